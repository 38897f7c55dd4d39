/*
 * Gives list entries plain-text tool tips through the shared helper.
 */
#include "Toolkit/PlainToolTip.h"

bool PlainToolTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    // When the helper does not show one, the default delegate answers.
    return showPlainToolTip(event, view, option, index) || QStyledItemDelegate::helpEvent(event, view, option, index);
}
