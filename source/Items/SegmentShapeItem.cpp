/*
 * Keeps a Chipmunk segment shape and a Qt line drawing in step. updateEndpoints turns node scene
 * points into body-local ends, placeFromBody copies the shape's ends back into the line, and
 * adjustShape writes the line into the shape after moving any non-shared body to the item. Each
 * change to the ends or radius is followed by a reindex while the shape is in the space, so
 * collision queries see the new geometry. The pen width and bounding rectangle both follow the
 * radius.
 */
#include "Items/SegmentShapeItem.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>


#include <cmath>

#include "Items/ShapePaint.h"
#include "Toolkit/cpSupport.h"
#include "cpSpaceSerializer/cpCompat.h"

SegmentShapeItem::SegmentShapeItem(cpSpace* space, cpShape* shape)
    : ShapeItem(space, shape)
    , AbstractEdge()
    , QGraphicsLineItem(nullptr)
{
    QPen pen(physicsShapeColor);
    pen.setCapStyle(Qt::RoundCap);
    // The stroke is the segment's diameter, so the round caps trace its collision outline; radius
    // 3 gives a 6-wide pen.
    pen.setWidthF(2.0 * double(float(radius())));
    setZValue(PhysicsShapeZ);
    setPen(pen);
    // The drawing is named before adjust(), which hands placement to ShapeTie so the line follows
    // the body.
    m_drawing = this;
    adjust();
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable);
}

int SegmentShapeItem::type() const
{
    return SegmentShapeItemType;
}

double SegmentShapeItem::radius() const
{
    return cpshape() ? cpSegmentShapeGetRadius(cpshape()) : 0.0;
}

void SegmentShapeItem::setRadius(double r)
{
    cpShape* shape = cpshape();
    // The negated comparison also refuses NaN; Key_Down from radius 1.5 asks for 0.5 and leaves
    // the shape unchanged.
    if (!shape || !isSaneLength(r) || !(r > 1.0))
        return;
    // boundingRect grows with the radius, so the scene must hear of the change before it happens.
    prepareGeometryChange();
    setSegmentRadius(shape, r);
    if (space() && cpSpaceContainsShape(space(), shape))
        cpSpaceReindexShape(space(), shape);
    QPen p = pen();
    p.setWidthF(2.0 * r);
    setPen(p);
}

QPointF SegmentShapeItem::pointA() const
{
    if (!cpshape())
        return QPointF();
    const cpVect a = cpBodyLocalToWorld(cpShapeGetBody(cpshape()), cpSegmentShapeGetA(cpshape()));
    return QPointF(a.x, a.y);
}

QPointF SegmentShapeItem::pointB() const
{
    if (!cpshape())
        return QPointF();
    const cpVect b = cpBodyLocalToWorld(cpShapeGetBody(cpshape()), cpSegmentShapeGetB(cpshape()));
    return QPointF(b.x, b.y);
}

// Node positions are scene points; the shape keeps its ends in body
// coordinates (identical for the space's static body).
void SegmentShapeItem::updateEndpoints()
{
    cpShape* shape = cpshape();
    if (!shape)
        return;
    cpBody* body = cpShapeGetBody(shape);
    cpVect a = cpSegmentShapeGetA(shape);
    cpVect b = cpSegmentShapeGetB(shape);
    // An end whose node is missing or out of bounds keeps its stored value, so one bad node never
    // moves the other end.
    if (m_endA && isSanePoint(m_endA->scenePos()))
        a = cpBodyWorldToLocal(body, cpv(m_endA->scenePos().x(), m_endA->scenePos().y()));
    if (m_endB && isSanePoint(m_endB->scenePos()))
        b = cpBodyWorldToLocal(body, cpv(m_endB->scenePos().x(), m_endB->scenePos().y()));
    setVisible(true);
    setSegmentEndpoints(shape, a, b);
    if (space() && cpSpaceContainsShape(space(), shape))
        cpSpaceReindexShape(space(), shape);
    adjust();
}

void SegmentShapeItem::placeFromBody()
{
    cpShape* shape = cpshape();
    // The line is set in item coordinates from the body-local ends, matching the body placement
    // done just before.
    ShapeItemAdjust(this, shape);
    const cpVect a = cpSegmentShapeGetA(shape);
    const cpVect b = cpSegmentShapeGetB(shape);
    setLine(a.x, a.y, b.x, b.y);
}

void SegmentShapeItem::adjustShape()
{
    cpShape* shape = cpshape();
    if (!shape || !space())
        return;
    cpBody* body = cpShapeGetBody(shape);
    // The space's static body is shared by every static shape and never moves.
    if (!oldBody() && !isSharedStaticBody(space(), body))
        moveBodyToItem(body, this);
    // Item coordinates of the line become the body-local ends, the inverse of placeFromBody.
    const QLineF l = line();
    if (isSanePoint(l.p1()) && isSanePoint(l.p2()))
        setSegmentEndpoints(shape, cpv(l.x1(), l.y1()), cpv(l.x2(), l.y2()));
    // Every shape on the body is reindexed, since the body itself may have just moved.
    cpSpaceReindexShapesForBody(space(), body);
}

SegmentShapeItem* SegmentShapeItem::clone()
{
    cpShape* source = cpshape();
    if (!source || !space())
        return nullptr;
    const QPointF p = pos();
    const cpVect start = cpv(p.x(), p.y());
    // The copy starts as a 2-unit segment on the static body at this item's position, with the
    // source's radius.
    cpShape* shape = cpSegmentShapeNew(cpSpaceGetStaticBody(space()), start,
                                       cpvadd(start, cpv(2, 0)), cpSegmentShapeGetRadius(source));
    cpShapeSetCollisionType(shape, cpShapeGetCollisionType(source));
    cpShapeSetFilter(shape, cpShapeGetFilter(source));
    cpShapeSetElasticity(shape, cpShapeGetElasticity(source));
    cpShapeSetFriction(shape, cpShapeGetFriction(source));
    cpSpaceAddShape(space(), shape);

    SegmentShapeItem* copy = new SegmentShapeItem(space(), shape);
    if (scene())
        scene()->addItem(copy);
    return copy;
}

QRectF SegmentShapeItem::boundingRect() const
{
    // Covers the stroke's half-width plus the one-unit gap of the dotted ring drawn at the B end.
    const qreal grow = radius() + 1.0;
    return QGraphicsLineItem::boundingRect().adjusted(-grow, -grow, grow, grow);
}

void SegmentShapeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                             QWidget* widget)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (!paintFarLine(painter, option, *this))
        QGraphicsLineItem::paint(painter, option, widget);

    // A dotted ring under a pixel across shows no dots, only a costly stroke.
    const qreal ring = radius() + 1.0;
    // Radius 0.5 gives a ring of 1.5 and a diameter of 3; at a zoom of 0.3 that is 0.9 pixels, so
    // the ring is skipped.
    if (2 * ring * QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()) < 1.0
        || !nearTheView(painter, QRectF(line().p2() - QPointF(ring, ring), QSizeF(2 * ring, 2 * ring))))
        return;
    static const QPen ringPen(QBrush(Qt::black), 1.0, Qt::DotLine);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(ringPen);
    painter->drawEllipse(line().p2(), ring, ring);
}

void SegmentShapeItem::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        setRadius(radius() + 1.0);
        break;
    case Qt::Key_Down:
        setRadius(radius() - 1.0);
        break;
    default:
        break;
    }
    // Every key is accepted, handled or not, so none reaches other items.
    event->accept();
}
