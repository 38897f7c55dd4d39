#ifndef PLAINTOOLTIP_H
#define PLAINTOOLTIP_H

#include <QString>
#include <QStyledItemDelegate>

// Qt shows a tool tip as markup whenever its text might be markup, so a file
// named "<img src=...>.png" would draw an image. These show a text exactly as
// it reads.

// The tool tip that shows text as it reads; empty for an empty text, which
// shows no tool tip.
QString plainToolTip(const QString& text);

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
