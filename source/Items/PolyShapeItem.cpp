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

    if (shape)
        addPoints(shapeOutline());
    adjust();
}

PolyShapeItem::~PolyShapeItem() = default;

int PolyShapeItem::type() const
{
    return PolyShapeItemType;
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
    return tr("A polygon shape keeps only a convex outline, its vertices clockwise, apart from each other "
              "and within %1 of the origin: the edit is refused")
        .arg(saneMaxMagnitude, 0, 'g', 6);
}

bool PolyShapeItem::setShapeVerts(const QList<QPointF>& clockwise)
{
    std::vector<cpVect> verts;
    verts.reserve(size_t(clockwise.size()));
    for (const QPointF& p : clockwise)
        verts.push_back(cpv(p.x(), p.y()));
    // The reader refuses any other outline, and the collision code cannot take it.
    const bool sane = std::all_of(clockwise.begin(), clockwise.end(), [](QPointF p) { return isSanePoint(p); });
    auto* s = qobject_cast<EditorScene*>(scene());
    if (!sane || !isValidClockwisePolygon(verts.data(), int(verts.size()))) {
        placeHandles(shapeOutline());
        if (s)
            s->refuseEdit(kOutlineValue, outlineRule());
        return false;
    }
    // Only a new outline answers a refusal: the shape placed again is no edit of it.
    const std::vector<cpVect> kept = polyVerticesClockwise(cpshape());
    const bool changed = !std::equal(verts.begin(), verts.end(), kept.begin(), kept.end(),
                                     [](cpVect a, cpVect b) { return cpveql(a, b); });
    setPolyVerticesClockwise(cpshape(), int(verts.size()), verts.data());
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
    const QList<QPointF> clockwise = handlePositions();
    cpBody* body = cpShapeGetBody(shape);
    // An outline the shape does not take keeps the moment of the one it has.
    if (setShapeVerts(clockwise)) {
        std::vector<cpVect> ccw;
        ccw.reserve(size_t(clockwise.size()));
        for (auto it = clockwise.crbegin(); it != clockwise.crend(); ++it)
            ccw.push_back(cpv(it->x(), it->y()));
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
        shapeItemAdjust(this, cpshape());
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

QPointF PolyShapeItem::addedNodePlace(qsizetype index) const
{
    const QPointF before = nodes[(index + nodes.size() - 1) % nodes.size()]->pos();
    return (before + nodes[index]->pos()) / 2;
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
