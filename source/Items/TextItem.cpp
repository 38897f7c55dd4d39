#include "Items/TextItem.h"

#include "IO/TextCodec.h"
#include "Items/ShapePaint.h"
#include "Items/Item.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTransform>

#include <algorithm>
#include <vector>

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
    // contentsChange names the part changed, and comes first; the document
    // can be edited again once contentsChanged says the change is done.
    QTextDocument* text = document();
    connect(text, &QTextDocument::contentsChange, this, [this](int from, int, int added) { noteChanged(from, added); });
    connect(text, &QTextDocument::contentsChanged, this, &TextItem::dropWhatASaveLeavesOut);
}

void TextItem::noteChanged(int from, int added)
{
    if (m_addedFrom < 0) {
        m_addedFrom = from;
        m_addedTo = from + added;
    } else {
        m_addedFrom = std::min(m_addedFrom, from);
        m_addedTo = std::max(m_addedTo, from + added);
    }
}

void TextItem::dropWhatASaveLeavesOut()
{
    if (m_dropping || m_addedFrom < 0)
        return;
    QTextDocument* text = document();
    // Each position is judged in the whole text (one character a position,
    // block breaks as U+2029), so that a half of a surrogate pair goes only
    // when its other half is missing: one position on each side of the change
    // tells a half whose other half was just taken away.
    const QString whole = text->toRawText();
    const int from = std::clamp(m_addedFrom - 1, 0, int(whole.size()));
    const int to = std::clamp(m_addedTo + 1, from, int(whole.size()));
    m_addedFrom = m_addedTo = -1;
    std::vector<int> dropped;
    for (int i = from; i < to; ++i)
        if (leftOutOnSave(whole, i))
            dropped.push_back(i);
    if (dropped.empty())
        return;

    QTextCursor cursor(text);
    m_dropping = true;
    // Undone with the edit that brought them (a paste, a drop and an input
    // method's text are each one block); a text just set has no history to
    // join, and gets none.
    const bool undoing = text->isUndoRedoEnabled();
    const bool history = text->isUndoAvailable() || text->isRedoAvailable();
    if (history) {
        cursor.joinPreviousEditBlock();
    } else {
        text->setUndoRedoEnabled(false);
        cursor.beginEditBlock();
    }
    for (auto at = dropped.rbegin(); at != dropped.rend(); ++at) {
        cursor.setPosition(*at);
        cursor.setPosition(*at + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    text->setUndoRedoEnabled(undoing);
    m_dropping = false;

    tellLeftOut(int(dropped.size()));
}

void TextItem::tellLeftOut(int count)
{
    tellLeftOutOnSave(this, count, tr("the text"));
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
        // These turn or delete the label. Every other Control key stops here,
        // so the editor's own shortcuts (undo, paste, select-all...) never
        // reach it; the editor claims them before the window's shortcuts are
        // tried, so the window's Undo and Redo do not fire on them either.
        switch (event->key()) {
        case Qt::Key_Left:
            setRotation(rotation() - 5);
            return;
        case Qt::Key_Right:
            setRotation(rotation() + 5);
            return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            deleteLater();
            return;
        default:
            return;
        }
    }
    // Typed text goes in as an edit of its own, which what is left out of it
    // later could not join on the text's undo history: it is taken out here.
    const QString typed = event->text();
    const QString kept = writableText(typed);
    if (kept == typed) {
        QGraphicsTextItem::keyPressEvent(event);
        return;
    }
    QKeyEvent held(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                   event->nativeModifiers(), kept, event->isAutoRepeat(), quint16(event->count()), event->device());
    const int revision = document()->revision();
    QGraphicsTextItem::keyPressEvent(&held);
    event->setAccepted(held.isAccepted());
    // A key that edits by itself (Backspace, Escape) is no text left out.
    if (!kept.isEmpty() && document()->revision() != revision)
        tellLeftOut(int(typed.size() - kept.size()));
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
    auto number = [&io](const char* name, const QString& kind, const QString& kinds) {
        return io.readNumber(name, kind, kinds, tr("the %1 of a text").arg(QLatin1String(name)));
    };
    double x = 0;
    double y = 0;
    {
        const IOTransformer::Values::Point point(io.values());
        x = number("x", tr("position"), tr("positions"));
        y = number("y", tr("position"), tr("positions"));
    }
    const double angle = number("angle", tr("angle"), tr("angles"));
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
