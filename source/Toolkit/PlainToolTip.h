#ifndef PLAINTOOLTIP_H
#define PLAINTOOLTIP_H

#include <QStyledItemDelegate>

// plainToolTip() and the tool tip event of a delegate, shared with the
// property panel.
#include "propertyeditor/PlainToolTip.h"

// A list's entries with their tool tips shown as text (a tool tip there is a
// file path or a sheet frame's key).
class PlainToolTipDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

#endif // PLAINTOOLTIP_H
