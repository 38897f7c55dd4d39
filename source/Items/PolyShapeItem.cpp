#include "Items/PolyShapeItem.h"

#include <QBrush>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>


#include <algorithm>
#include <cmath>
#include <vector>

#include "Items/ShapePaint.h"
#include "Items/ShapeTie.h"
#include "Scene/EditorScene.h"
#include "cpSpaceSerializer/PhysicsRules.h"
#include "Toolkit/cpSupport.h"
#include "cpSpaceSerializer/cpCompat.h"

namespace {
// The value named in the problem sink for a refused outline.
const QString kOutlineValue = QStringLiteral("polygon outline");

// The corners of the handles' outline: handles in a row on one point (the
// outline is closed, so the last and the first too) are one corner, which a
// reader of the file could not take twice. cornerOf gets each handle's corner.
std::vector<cpVect> cornersOf(const QList<QPointF>& handles, QList<int>* cornerOf)
{
    std::vector<cpVect> corners;
    corners.reserve(size_t(handles.size()));
    cornerOf->clear();
    cornerOf->reserve(handles.size());
    for (const QPointF& p : handles) {
        const cpVect v = cpv(p.x(), p.y());
        if (corners.empty() || !cpveql(corners.back(), v))
            corners.push_back(v);
        cornerOf->append(int(corners.size()) - 1);
    }
    if (corners.size() > 1 && cpveql(corners.back(), corners.front())) {
        corners.pop_back();
        for (int& corner : *cornerOf)
            if (corner == int(corners.size()))
                corner = 0;
    }
    return corners;
}
} // namespace

PolyShapeItem::PolyShapeItem(cpSpace* space, cpShape* shape, QGraphicsItem* parent)
    : ShapeItem(space, shape)
    , ShapeGraphicsItem<AbstractPolyItem>(this, true, parent)
{
    color = shapeColor(false);
    setZValue(PhysicsShapeZ);
    // Geometry changes are sent so that every move of the drawing reaches the body.
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsFocusable
             | QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges);

    if (shape) {
        addPoints(shapeOutline());
        for (int i = 0; i < nodes.size(); ++i)
            m_cornerOf.append(i);
    }
    adjust();
}

PolyShapeItem::~PolyShapeItem() = default;

int PolyShapeItem::type() const
{
    return PolyShapeItemType;
}

std::string PolyShapeItem::key()
{
    return "invalid-polyshapeitem";
}

const QList<ItemNode*>& PolyShapeItem::handles() const
{
    return nodes;
}

QList<QPointF> PolyShapeItem::shapeOutline()
{
    cpShape* shape = cpshape();
    const bool standsForBody = ShapeDragDropBehavior::standsForBody(this, shape, space());
    const std::vector<cpVect> verts = polyVerticesClockwise(shape);
    QList<QPointF> points;
    points.reserve(qsizetype(verts.size()));
    for (const cpVect& v : verts) {
        QPointF p(v.x, v.y);
        if (!standsForBody)
            p = mapFromParent(ShapeDragDropBehavior::mapFromBodyFrame(this, shape, space(), p));
        points.append(p);
    }
    return points;
}

QString PolyShapeItem::outlineRule()
{
    return tr("A polygon shape keeps only a convex outline, its vertices clockwise and within %1 of the "
              "origin: the edit is refused")
        .arg(saneMaxMagnitude, 0, 'g', 6);
}

QString PolyShapeItem::outlineStop()
{
    return tr("A polygon shape keeps only a convex outline, its vertices clockwise and within %1 of the "
              "origin: the drag stops at the last outline the shape could keep")
        .arg(saneMaxMagnitude, 0, 'g', 6);
}

QList<QPointF> PolyShapeItem::keptHandles()
{
    const QList<QPointF> corners = shapeOutline();
    QList<QPointF> out;
    out.reserve(m_cornerOf.size());
    for (int corner : m_cornerOf) {
        if (corner >= corners.size())
            return corners;
        out.append(corners[corner]);
    }
    return out;
}

void PolyShapeItem::handlePressed()
{
    m_handlesAtPress = handlePositions();
}

bool PolyShapeItem::setShapeVerts(const QList<QPointF>& clockwise)
{
    QList<int> cornerOf;
    const std::vector<cpVect> verts = cornersOf(clockwise, &cornerOf);
    // The reader refuses any other outline, and the collision code cannot take it.
    const bool sane = std::all_of(verts.begin(), verts.end(), [](cpVect v) { return isSanePoint(v); });
    auto* s = qobject_cast<EditorScene*>(scene());
    if (!sane || !isValidClockwisePolygon(verts.data(), int(verts.size()))) {
        placeHandles(keptHandles());
        const QGraphicsItem* grabbed = s ? s->mouseGrabberItem() : nullptr;
        const bool dragged = grabbed && grabbed->parentItem() == this && isVertexHandle(grabbed);
        if (s)
            s->refuseEdit(kOutlineValue, dragged && handlePositions() != m_handlesAtPress ? outlineStop()
                                                                                           : outlineRule());
        return false;
    }
    // Only a new outline answers a refusal: the shape placed again is no edit of it.
    const std::vector<cpVect> kept = polyVerticesClockwise(cpshape());
    const bool changed = !std::equal(verts.begin(), verts.end(), kept.begin(), kept.end(),
                                     [](cpVect a, cpVect b) { return cpveql(a, b); });
    setPolyVerticesClockwise(cpshape(), int(verts.size()), verts.data());
    m_cornerOf = cornerOf;
    if (s && changed)
        s->editTaken(kOutlineValue);
    return true;
}

void PolyShapeItem::adjustVerts()
{
    cpShape* shape = cpshape();
    // A polygon below three vertices is on its way out; Chipmunk never sees it.
    if (!shape || nodes.size() < 3)
        return;
    cpBody* body = cpShapeGetBody(shape);
    // An outline the shape does not take keeps the moment of the one it has.
    if (setShapeVerts(handlePositions())) {
        const int count = cpPolyShapeGetCount(shape);
        std::vector<cpVect> ccw;
        ccw.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            ccw.push_back(cpPolyShapeGetVert(shape, i));
        const double moment =
            cpMomentForPoly(cpBodyGetMass(body), int(ccw.size()), ccw.data(), cpvzero, 0);
        if (std::isfinite(moment) && moment > 0 && cpBodyGetType(body) == CP_BODY_TYPE_DYNAMIC)
            ShapeItem::setMoment(float(moment));
    }

    if (space())
        cpSpaceReindexShapesForBody(space(), body);
}

// A glued or static polygon carries its placement in its vertices.
void PolyShapeItem::placeFromBody()
{
    if (ShapeDragDropBehavior::standsForBody(this, cpshape(), space()))
        ShapeItemAdjust(this, cpshape());
}

void PolyShapeItem::adjustShape()
{
    cpShape* shape = cpshape();
    if (!shape || !space() || nodes.size() < 3)
        return;
    cpBody* body = cpShapeGetBody(shape);
    if (ShapeDragDropBehavior::standsForBody(this, shape, space())) {
        moveBodyToItem(body, this);
        adjustVerts();
    } else {
        QList<QPointF> clockwise;
        for (ItemNode* node : nodes)
            clockwise.append(ShapeDragDropBehavior::mapToBodyFrame(this, shape, space(), node->pos()));
        setShapeVerts(clockwise);
        cpSpaceReindexShapesForBody(space(), body);

        // Shapes glued onto this one share its body frame: place them again too.
        adjustGluedChildren(this);
    }
    ShapeTie::bodyPlacedByHand(this);
}

void PolyShapeItem::setOldBody(cpBody* body)
{
    ShapeItem::setOldBody(body);
    color = shapeColor(body != nullptr);
    update();
}

void PolyShapeItem::setMoment(float moment)
{
    if (moment == computedMomentRequest) {
        if (ShapeDragDropBehavior::standsForBody(this, cpshape(), space()))
            adjustVerts();
        return;
    }
    ShapeItem::setMoment(moment);
}

void PolyShapeItem::addPoint(QPointF point)
{
    AbstractPolyItem::addPoint(point);
}

void PolyShapeItem::updatePosition(ItemNode* node)
{
    AbstractPolyItem::updatePosition(node);
    adjustShape();
}

void PolyShapeItem::deleteNode(ItemNode* node)
{
    const int index = nodes.indexOf(node);
    if (index < 0)
        return;
    nodes.removeAt(index);
    // The handle goes at once: left behind it could still be dragged.
    delete node;
    if (nodes.size() >= 3) {
        adjustShape();
        calcRect();
        colorNodes();
        return;
    }
    const QList<ItemNode*> rest = nodes;
    nodes.clear();
    qDeleteAll(rest);
    deleteLater();
}

void PolyShapeItem::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        turnBy(1.0f);
        break;
    case Qt::Key_Right:
        turnBy(-1.0f);
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        deleteLater();
        break;
    default:
        AbstractPolyItem::keyPressEvent(event);
        break;
    }
}

void PolyShapeItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                          QWidget* widget)
{
    AbstractPolyItem::paint(painter, option, widget);
    // The centre mark is 4 units across: below a pixel it does not show.
    if (4 * QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform()) < 1.0)
        return;
    static const QPen markPen(QBrush(Qt::yellow), 0);
    static const QBrush markBrush(QColor(0, 0, 255, 110), Qt::SolidPattern);
    painter->setPen(markPen);
    painter->setBrush(markBrush);
    painter->drawRect(QRect(-2, -2, 4, 4));
}
