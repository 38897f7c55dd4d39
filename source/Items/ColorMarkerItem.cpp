/*
 * Builds a small grey dot with a white numbered label, keeps the pixel colour of each sprite image
 * under its centre after every drop, and reads and writes its position, group, name and id. The
 * samples are retaken on each mouse release and formatted on request by colorStringMap(); the id
 * set by the constructor from the shared counter is replaced by the file's id when read() runs.
 */
#include "Items/ColorMarkerItem.h"

#include <QBrush>
#include <QFileInfo>
#include <QGraphicsTextItem>
#include <QImage>
#include <QKeyEvent>
#include <QPen>
#include <QTransform>

#include "IO/TextCodec.h"
#include "Items/GraphicItem.h"

namespace {
// The next marker's number; never reset while the program runs.
int counter = 1;
} // namespace

// The dot is 4 units across, centred on the item's origin.
ColorMarkerItem::ColorMarkerItem()
    : QObject(nullptr)
    , QGraphicsEllipseItem(-2, -2, 4, 4)
    , GroupableItem(this)
    , m_label(nullptr)
{
    setBrush(QBrush(Qt::darkGray, Qt::SolidPattern));
    // Qt 4's default pen: cosmetic, width 0.
    setPen(QPen(Qt::black, 0));
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable
             | QGraphicsItem::ItemIsFocusable);
    setZValue(ColorMarkerZ);

    m_label = new QGraphicsTextItem(this);
    m_label->setPos(1, -1);
    // Upright on the y-up canvas.
    m_label->setTransform(QTransform::fromScale(1, -1));
    m_label->setDefaultTextColor(Qt::white);
    // Post-increment: the first marker shows "1", the next "2", and so on.
    setIdentifier(QString::number(counter++));
}

int ColorMarkerItem::type() const
{
    return ColorMarkerItemType;
}

std::string ColorMarkerItem::key()
{
    return key_str();
}

void ColorMarkerItem::setIdentifier(const QString& identifier)
{
    // Held as a save writes it.
    m_identifier = writableText(identifier);
    // The label is part of the bounding rectangle.
    prepareGeometryChange();
    m_label->setPlainText(m_identifier);
}

QRectF ColorMarkerItem::boundingRect() const
{
    return QGraphicsEllipseItem::boundingRect() | childrenBoundingRect();
}

void ColorMarkerItem::mapColors()
{
    const QList<QGraphicsItem*> touched = collidingItems(Qt::IntersectsItemBoundingRect);
    m_samples.clear();
    for (QGraphicsItem* item : touched) {
        if (item->type() != GraphicItemType)
            continue;
        GraphicItem* sprite = static_cast<GraphicItem*>(item);
        // The marker's centre in the sprite's coordinates, less the pixmap offset, is the pixel
        // position in the image.
        const QPointF p = sprite->mapFromItem(this, QPointF(0, 0)) - sprite->offset();
        // Truncated toward zero, as the sample point has always been taken.
        const int x = int(p.x());
        // For example -0.5 truncates to 0, so a centre half a unit left of the image still samples
        // column 0.
        const int y = int(p.y());
        const QImage image = sprite->pixmap().toImage();
        if (!image.valid(x, y))
            continue;
        // Keyed by base name, so two sprites whose file names share it keep only the one inserted
        // last.
        m_samples.insert(QFileInfo(sprite->pixmapKey()).baseName(), image.pixel(x, y));
    }
}

QHash<QString, QString> ColorMarkerItem::colorStringMap() const
{
    QHash<QString, QString> strings;
    for (auto it = m_samples.constBegin(); it != m_samples.constEnd(); ++it) {
        // Alpha is dropped: an opaque red of (255, 0, 30) gives "255-0-30".
        strings.insert(it.key(), QStringLiteral("%1-%2-%3")
                                     .arg(qRed(it.value()))
                                     .arg(qGreen(it.value()))
                                     .arg(qBlue(it.value())));
    }
    return strings;
}

void ColorMarkerItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsEllipseItem::mouseReleaseEvent(event);
    // The drop point is final here, so the samples match where the marker rests.
    mapColors();
}

void ColorMarkerItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // Deferred, so the item is not destroyed while its own event handler runs.
        deleteLater();
        return;
    }
    QGraphicsEllipseItem::keyPressEvent(event);
}

void ColorMarkerItem::write(IOTransformer& io)
{
    io.writeAttribute("x", encodeNumber(pos().x()));
    io.writeAttribute("y", encodeNumber(pos().y()));
    // Group and name are written only when non-empty; the id is always written.
    if (!groupId().isEmpty())
        io.writeAttribute("group", encodeText(groupId()));
    if (!name().isEmpty())
        io.writeAttribute("name", encodeText(name()));
    io.writeAttribute("id", encodeText(identifier()));
}

void ColorMarkerItem::read(IOTransformer& io)
{
    auto coordinate = [&io](const char* name) {
        return io.readNumber(name, tr("position"), tr("positions"),
                             tr("the %1 of a colour marker").arg(QLatin1String(name)));
    };
    const IOTransformer::Values::Point point(io.values());
    const double x = coordinate("x");
    const double y = coordinate("y");
    setPos(x, y);
    const QString group = decodeText(io.readAttribute("group"));
    // Assigned to the field directly, not through setName().
    m_name = decodeText(io.readAttribute("name"));
    // An empty group leaves the item's group as it was.
    if (!group.isEmpty())
        setGroupId(group);
    // Replaces the number the constructor took; the counter stays advanced.
    setIdentifier(decodeText(io.readAttribute("id")));
}
