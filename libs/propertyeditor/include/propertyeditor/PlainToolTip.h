#ifndef PROPERTYEDITOR_PLAINTOOLTIP_H
#define PROPERTYEDITOR_PLAINTOOLTIP_H

#include <QString>

class QAbstractItemView;
class QHelpEvent;
class QModelIndex;
class QStyleOptionViewItem;

// Qt shows a tool tip as markup whenever its text might be markup, so a file
// named "<img src=...>.png" would draw an image. These show a text exactly as
// it reads: the property panel's values, and the editor's lists and messages.

// The tool tip that shows text as it reads; empty for an empty text, which
// shows no tool tip.
QString plainToolTip(const QString& text);

// An item delegate's answer to a tool tip event: shows the index's tool tip
// as it reads (or hides the one shown, for an index without one) and returns
// true. False for any other event, which the delegate answers as it would.
bool showPlainToolTip(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                      const QModelIndex& index);

#endif // PROPERTYEDITOR_PLAINTOOLTIP_H
