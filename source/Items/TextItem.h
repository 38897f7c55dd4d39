#ifndef TEXTITEM_H
#define TEXTITEM_H

#include "IO/IOTransformer.h"

#include <QGraphicsTextItem>

#include <string>

class QFocusEvent;
class QKeyEvent;
class QPainter;
class QStyleOptionGraphicsItem;
class QWidget;

// A free plain-text label, edited in place and drawn upright on the y-up canvas.
// Stored as the "text" element.
class TextItem : public QGraphicsTextItem, public IONode
{
    Q_OBJECT

public:
    explicit TextItem(QGraphicsItem* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    int type() const override;

    // Whether the text holds a typed backslash followed by "n": the format
    // knows no escape for it, and a reader takes it for a line break.
    bool holdsBackslashN() const;

    void read(IOTransformer& io) override;
    void write(IOTransformer& io) override;
    std::string key() override;
    static std::string key_str();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Every road into the document (a paste, a drop, an input method,
    // setPlainText) ends in one change of it: what was added is held as a
    // save writes it, and the user is told of what was left out. Typing is
    // held before it goes in (keyPressEvent).
    void noteChanged(int from, int added);
    void dropWhatASaveLeavesOut();
    void tellLeftOut(int count);

    // The part of the document changed since it was last checked ([m_addedFrom,
    // m_addedTo), positions after the change, empty where text was only taken
    // away); m_addedFrom < 0 for none.
    int m_addedFrom = -1;
    int m_addedTo = -1;
    bool m_dropping = false;
};

#endif // TEXTITEM_H
