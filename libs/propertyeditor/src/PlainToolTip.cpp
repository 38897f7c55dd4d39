/*
 * Converts text into Qt markup that displays it literally, and answers an item view's tool tip
 * events with that markup, built from the index's ToolTipRole text.
 */
#include "propertyeditor/PlainToolTip.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionViewItem>
#include <QTextDocument>
#include <QToolTip>

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Markup that reads as the text, spaces and line breaks kept.
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

bool showPlainToolTip(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                      const QModelIndex& index)
{
    // A null event or view, or any other event type, is left to the delegate's usual handling.
    if (!event || !view || event->type() != QEvent::ToolTip)
        return false;
    const QString tip = plainToolTip(index.data(Qt::ToolTipRole).toString());
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view, option.rect);
    return true;
}
