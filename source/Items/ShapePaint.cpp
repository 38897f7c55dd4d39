#include "Items/ShapePaint.h"

#include "Items/Item.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QStyleOptionGraphicsItem>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Rows of a band: an antialiased edge gives a few spans a row.
const int kBandRows = 12;
// Above this many device rows a shape is drawn in one pass.
const int kMostRows = 6 * kBandRows;

// How far past its device's edges an item may reach and still be painted.
const qreal kReach = 1 << 16;
// The widest span on the device whose every point a double still places to
// the pixel: a coordinate's last bit is 2^-53 of its size.
const qreal kPlaceable = qreal(std::int64_t(1) << 53);

bool translucent(const QPen& pen, const QBrush& brush)
{
    return (pen.style() != Qt::NoPen && pen.color().alpha() < 255)
        || (brush.style() != Qt::NoBrush && brush.color().alpha() < 255);
}

} // namespace

bool placedToThePixel(const QPainter* painter, const QRectF& bounds)
{
    const QRectF mapped = painter->worldTransform().mapRect(bounds);
    // Written so that a side that is no number fails as well.
    return mapped.width() <= kPlaceable && mapped.height() <= kPlaceable;
}

bool crossesTheView(const QPainter* painter, const QRectF& bounds)
{
    const QRectF mapped = painter->worldTransform().mapRect(bounds);
    const QPaintDevice* device = painter->device();
    if (!device)
        return false;
    return mapped.right() >= 0 && mapped.left() <= device->width() && mapped.bottom() >= 0
        && mapped.top() <= device->height();
}

bool nearTheView(const QPainter* painter, const QRectF& bounds)
{
    const QRectF mapped = painter->worldTransform().mapRect(bounds);
    const QPaintDevice* device = painter->device();
    const QRectF view = device ? QRectF(0, 0, device->width(), device->height()) : QRectF();
    // Written so that a side that is no number fails as well.
    return mapped.left() >= view.left() - kReach && mapped.right() <= view.right() + kReach
        && mapped.top() >= view.top() - kReach && mapped.bottom() <= view.bottom() + kReach;
}

void paintInBands(QPainter* painter, const QRectF& bounds, const QPen& pen, const QBrush& brush,
                  const std::function<void()>& draw)
{
    if (!nearTheView(painter, bounds)) {
        draw();
        return;
    }
    const QRect device = painter->worldTransform().mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
    const bool opaque = !translucent(pen, brush) && painter->opacity() >= 1.0;
    if (opaque || device.height() <= kBandRows || device.height() > kMostRows) {
        draw();
        return;
    }
    const QTransform world = painter->worldTransform();
    for (int top = device.top(); top <= device.bottom(); top += kBandRows) {
        painter->save();
        // The band in device pixels, so that the bands meet on whole rows.
        painter->resetTransform();
        painter->setClipRect(QRect(device.left(), top, device.width(), kBandRows), Qt::IntersectClip);
        painter->setWorldTransform(world);
        draw();
        painter->restore();
    }
}

namespace {

// What makes two stamps alike; lengths in 1/64 device pixel.
struct StampKey {
    qint64 diameter;
    qint64 penWidth;
    QRgb penColor;
    QRgb brushColor;
    quint8 flags; // pen, brush, antialiased, cosmetic pen
    quint8 phaseX;
    quint8 phaseY;
    bool operator==(const StampKey& o) const
    {
        return diameter == o.diameter && penWidth == o.penWidth && penColor == o.penColor
            && brushColor == o.brushColor && flags == o.flags && phaseX == o.phaseX && phaseY == o.phaseY;
    }
};

size_t qHash(const StampKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.diameter, k.penWidth, k.penColor, k.brushColor, k.flags, k.phaseX, k.phaseY);
}

// Places within a pixel a stamp is made for, per axis: a disc lands within
// an eighth of a pixel of where it belongs.
const int kPhases = 4;
// A disc wider than this on screen is filled directly: few such show at once.
const qreal kWidestStamp = 48;
// The stamps of the sizes, colours and places in use at once (lines may have
// colours of their own) stay far below this; past it they are made afresh.
const qsizetype kMostStampBytes = qsizetype(16) << 20;
// Device places beyond this are not counted in whole pixels.
const qreal kFarthest = 1 << 24;

// The length a transform gives every direction when it gives all the same
// one (turns, flips, even scales); 0 otherwise.
qreal evenScale(const QTransform& t)
{
    if (t.type() > QTransform::TxRotate)
        return 0;
    const qreal a = std::hypot(t.m11(), t.m12());
    const qreal b = std::hypot(t.m21(), t.m22());
    if (!(a > 0) || std::abs(a - b) > 1e-9 * a || std::abs(t.m11() * t.m21() + t.m12() * t.m22()) > 1e-9 * a * b)
        return 0;
    return a;
}

bool solid(const QPen& pen)
{
    return pen.style() == Qt::NoPen || (pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern);
}

bool solid(const QBrush& brush)
{
    return brush.style() == Qt::NoBrush || brush.style() == Qt::SolidPattern;
}

// The painter's world transform reaches the device as it stands, but for a
// whole-pixel offset (a widget's place in its window): no view transform and
// no device pixel ratio scale it.
bool plainRasterTarget(QPainter* painter)
{
    QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform& world = painter->worldTransform();
    const QTransform& device = painter->deviceTransform();
    const qreal dx = device.dx() - world.dx(), dy = device.dy() - world.dy();
    return device.m11() == world.m11() && device.m12() == world.m12() && device.m21() == world.m21()
        && device.m22() == world.m22() && device.type() <= QTransform::TxRotate
        && std::abs(dx - std::round(dx)) < 1e-6 && std::abs(dy - std::round(dy)) < 1e-6;
}

} // namespace

bool drawDiscStamp(QPainter* painter, const QRectF& disc, const QPen& pen, const QBrush& brush)
{
    if (disc.width() != disc.height() || !solid(pen) || !solid(brush) || !plainRasterTarget(painter))
        return false;
    const QTransform world = painter->worldTransform();
    const qreal scale = evenScale(world);
    const qreal diameter = disc.width() * scale;
    const bool withPen = pen.style() != Qt::NoPen;
    const bool withBrush = brush.style() != Qt::NoBrush;
    const qreal penWidth = !withPen ? 0 : pen.isCosmetic() ? std::max<qreal>(pen.widthF(), 1) : pen.widthF() * scale;
    if (!(scale > 0) || !(diameter > 0) || !(diameter + penWidth <= kWidestStamp))
        return false;

    const QPointF centre = world.map(disc.center());
    if (!(std::abs(centre.x()) < kFarthest && std::abs(centre.y()) < kFarthest))
        return false;
    const QPoint cells(int(std::floor(centre.x() * kPhases + 0.5)), int(std::floor(centre.y() * kPhases + 0.5)));
    const QPoint whole(int(std::floor(qreal(cells.x()) / kPhases)), int(std::floor(qreal(cells.y()) / kPhases)));
    const QPoint phase = cells - whole * kPhases;
    const bool antialiased = painter->testRenderHint(QPainter::Antialiasing);
    // A cosmetic pen keeps its own width; a hairline is drawn a pixel wide.
    const StampKey key{std::llround(diameter * 64), std::llround((pen.isCosmetic() ? pen.widthF() : penWidth) * 64),
                       withPen ? pen.color().rgba() : 0, withBrush ? brush.color().rgba() : 0,
                       quint8((withPen ? 1 : 0) | (withBrush ? 2 : 0) | (antialiased ? 4 : 0) | (pen.isCosmetic() ? 8 : 0)),
                       quint8(phase.x()), quint8(phase.y())};
    const int half = int(std::ceil((diameter + penWidth) / 2)) + 2;

    // Painting happens on the GUI thread only.
    static QHash<StampKey, QImage> stamps;
    static qsizetype stampBytes = 0;
    auto found = stamps.constFind(key);
    if (found == stamps.constEnd()) {
        if (stampBytes >= kMostStampBytes) {
            stamps.clear();
            stampBytes = 0;
        }
        QImage image(2 * half, 2 * half, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter stamp(&image);
        stamp.setRenderHint(QPainter::Antialiasing, antialiased);
        stamp.translate(half + qreal(phase.x()) / kPhases, half + qreal(phase.y()) / kPhases);
        stamp.scale(scale, scale);
        stamp.setPen(pen);
        stamp.setBrush(brush);
        const qreal r = disc.width() / 2;
        stamp.drawEllipse(QRectF(-r, -r, 2 * r, 2 * r));
        stamp.end();
        stampBytes += image.sizeInBytes();
        found = stamps.insert(key, image);
    }
    painter->setWorldTransform(QTransform());
    painter->drawImage(whole - QPoint(half, half), *found);
    painter->setWorldTransform(world);
    return true;
}

bool drawDiscStamp(QPainter* painter, const QStyleOptionGraphicsItem* option, const QGraphicsEllipseItem& item)
{
    if ((option->state & QStyle::State_Selected) || item.spanAngle() != 360 * 16)
        return false;
    return drawDiscStamp(painter, item.rect(), item.pen(), item.brush());
}

bool paintSmallEllipse(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget,
                       QGraphicsEllipseItem& item)
{
    if (!nearTheView(painter, item.boundingRect())) {
        // A disc reaching far past the view may still cross it (a planet's
        // rim at a close zoom): Qt fills one of any finite size in about a
        // millisecond. One wholly outside it needs nothing.
        if (!crossesTheView(painter, item.boundingRect()))
            return false;
        item.QGraphicsEllipseItem::paint(painter, option, widget);
        return true;
    }
    if (drawDiscStamp(painter, option, item))
        return true;
    paintInBands(painter, item.boundingRect(), item.pen(), item.brush(),
                 [&] { item.QGraphicsEllipseItem::paint(painter, option, widget); });
    return true;
}

bool clipLine(QLineF& line, const QRectF& rect)
{
    const double dx = line.dx();
    const double dy = line.dy();
    double t0 = 0;
    double t1 = 1;
    const double p[4] = { -dx, dx, -dy, dy };
    const double q[4] = { line.x1() - rect.left(), rect.right() - line.x1(), line.y1() - rect.top(),
                          rect.bottom() - line.y1() };
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = line.p1();
    line = QLineF(start + QPointF(dx, dy) * t0, start + QPointF(dx, dy) * t1);
    return true;
}

namespace {

// The pen as it is to be drawn in device pixels, and the view grown by more
// than it reaches past a corner or an end (and a pixel of antialiasing): edges
// cut there never show. False where the shape is near the view, or the pen or
// brush would not look the same drawn so.
bool clipWindow(QPainter* painter, const QRectF& bounds, const QBrush& brush, QPen& pen, QRectF& window)
{
    const QPaintDevice* device = painter->device();
    const QTransform& world = painter->worldTransform();
    pen = painter->pen();
    if (!device || nearTheView(painter, bounds) || world.type() > QTransform::TxShear
        || !(pen.style() == Qt::NoPen || pen.style() == Qt::SolidLine) || !solid(pen) || !solid(brush))
        return false;
    qreal width = 0;
    if (pen.style() != Qt::NoPen && pen.isCosmetic()) {
        width = std::max<qreal>(pen.widthF(), 1);
    } else if (pen.style() != Qt::NoPen) {
        const qreal scale = evenScale(world);
        if (!(scale > 0))
            return false;
        width = pen.widthF() * scale;
        pen.setWidthF(width);
    }
    const qreal margin = 2 + width * std::max<qreal>(1, pen.miterLimit());
    window = QRectF(0, 0, device->width(), device->height()).adjusted(-margin, -margin, margin, margin);
    return true;
}

// The part of the polygon inside the rectangle (Sutherland and Hodgman's clip:
// the rectangle is convex). Inside it, it covers the same points as the whole.
QPolygonF clipPolygon(const QPolygonF& polygon, const QRectF& rect)
{
    QPolygonF out = polygon;
    for (int side = 0; side < 4 && !out.isEmpty(); ++side) {
        const QPolygonF in = out;
        out.clear();
        // How far inside this side a point lies.
        auto depth = [&](QPointF p) {
            switch (side) {
            case 0: return p.x() - rect.left();
            case 1: return rect.right() - p.x();
            case 2: return p.y() - rect.top();
            default: return rect.bottom() - p.y();
            }
        };
        for (qsizetype i = 0; i < in.size(); ++i) {
            const QPointF from = in[(i + in.size() - 1) % in.size()], to = in[i];
            const qreal a = depth(from), b = depth(to);
            if ((a >= 0) != (b >= 0))
                out << from + (to - from) * (a / (a - b));
            if (b >= 0)
                out << to;
        }
    }
    return out;
}

} // namespace

bool drawFarPolygon(QPainter* painter, const QPointF* points, int count, Qt::FillRule rule)
{
    if (count <= 0)
        return false;
    QRectF bounds(points[0], points[0]);
    for (int i = 1; i < count; ++i)
        bounds |= QRectF(points[i], points[i]);
    QPen pen;
    QRectF window;
    if (!clipWindow(painter, bounds, painter->brush(), pen, window))
        return false;
    const QTransform world = painter->worldTransform();
    const QPolygonF visible = clipPolygon(world.map(QPolygonF(QList<QPointF>(points, points + count))), window);
    if (visible.size() < 3)
        return true;
    painter->save();
    painter->resetTransform();
    painter->setPen(pen);
    painter->drawPolygon(visible, rule);
    painter->restore();
    return true;
}

bool paintFarLine(QPainter* painter, const QStyleOptionGraphicsItem* option, const QGraphicsLineItem& item)
{
    painter->setPen(item.pen());
    QPen pen;
    QRectF window;
    if (!clipWindow(painter, item.boundingRect(), QBrush(), pen, window))
        return false;
    QLineF visible = painter->worldTransform().map(item.line());
    if (clipLine(visible, window)) {
        painter->save();
        painter->resetTransform();
        painter->setPen(pen);
        painter->drawLine(visible);
        painter->restore();
    }
    if (option->state & QStyle::State_Selected)
        SelectableQGraphicsItem::paintSelection(painter, option, item.boundingRect());
    return true;
}
