#include "Items/TextItem.h"

#include "IO/TextCodec.h"
#include "Items/ShapePaint.h"
#include "Items/Item.h"

#include <QKeyEvent>
#include <QTextDocument>
#include <QTransform>

namespace {

// A line break is stored as \n and every other character as it is, which is
// how every reader of the format takes it; a typed backslash before an "n"
// is therefore read as a line break, and a save says so.
QString encodedText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return out;
}

// Files that once marked a text "escaped" doubled its backslashes; they still
// read as they were written.
QString unescapedText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (text.at(i) == QLatin1Char('\\') && next == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
        } else if (text.at(i) == QLatin1Char('\\') && next == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// The document's text with its block, line and frame marks as line breaks,
// as toPlainText() gives it, but keeping non-breaking spaces, which that
// turns into plain ones.
QString storedText(const QTextDocument* document)
{
    QString text = document->toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xfdd0: // beginning of a frame
        case 0xfdd1: // end of a frame
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace

TextItem::TextItem(QGraphicsItem* parent)
    : QGraphicsTextItem(parent)
{
    // The canvas is y-up; mirroring the item keeps the glyphs upright.
    setTransform(QTransform::fromScale(1, -1), true);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setFlag(QGraphicsItem::ItemIsSelectable);
    setFlag(QGraphicsItem::ItemIsMovable);
}

void TextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsTextItem::paint(painter, option, widget);
}

int TextItem::type() const
{
    return TextItemType;
}

void TextItem::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Control keys turn or delete the label; none of them reaches the editor.
        switch (event->key()) {
        case Qt::Key_Left:
            setRotation(rotation() - 5);
            break;
        case Qt::Key_Right:
            setRotation(rotation() + 5);
            break;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            deleteLater();
            break;
        default:
            break;
        }
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void TextItem::focusInEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusInEvent(event);
}

void TextItem::focusOutEvent(QFocusEvent* event)
{
    QGraphicsTextItem::focusOutEvent(event);
}

void TextItem::write(IOTransformer& io)
{
    io.writeAttribute("x", encodeNumber(pos().x()));
    io.writeAttribute("y", encodeNumber(pos().y()));
    // Left out when written as 0, as a level saved again after reopening would.
    const QString angle = textFromNumber(rotation());
    if (angle != textFromNumber(0))
        io.writeAttribute("angle", encodeText(angle));
    io.writeAttribute("text", encodeText(encodedText(storedText(document()))));
}

bool TextItem::holdsBackslashN() const
{
    return storedText(document()).contains(QLatin1String("\\n"));
}

void TextItem::read(IOTransformer& io)
{
    const double x = decodeNumber(io.readAttribute("x"));
    const double y = decodeNumber(io.readAttribute("y"));
    const double angle = decodeNumber(io.readAttribute("angle"));
    QString text = decodeText(io.readAttribute("text"));
    if (io.readAttribute("escaped") == "1")
        text = unescapedText(text);
    else
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // Never interpreted as markup: a level's text is plain.
    setPlainText(text);
    setPos(x, y);
    setRotation(angle);
}

std::string TextItem::key()
{
    return key_str();
}

std::string TextItem::key_str()
{
    return "text";
}
