#ifndef DROPPEDLEVEL_H
#define DROPPEDLEVEL_H

#include <QString>

class QDropEvent;
class QMimeData;

// The rule by which a drag opens a level file, wherever it is dropped (the
// window or its canvas): the first local path among the drag's first 32 URLs
// that ends in "kfml", in any case; empty when there is none. The bound keeps a
// drag of thousands of files from being scanned on every move of the pointer.
QString droppedLevel(const QMimeData* data);

// Takes a level drag (enter, move or drop) as a copy, whatever the source
// proposes: a source told that its file was moved may delete it.
void acceptLevelDrop(QDropEvent* event);

#endif // DROPPEDLEVEL_H
