#ifndef DROPPEDLEVEL_H
#define DROPPEDLEVEL_H

#include <QString>

class QMimeData;

// The rule by which a drag opens a level file, wherever it is dropped (the
// window or its canvas): the first local path among the drag's first 32 URLs
// that ends in "kfml", in any case; empty when there is none. The bound keeps a
// drag of thousands of files from being scanned on every move of the pointer.
QString droppedLevel(const QMimeData* data);

#endif // DROPPEDLEVEL_H
