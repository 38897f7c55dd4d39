/*
 * Places Chipmunk bodies and shapes in the view's space together with the items that show them.
 * The circle and box tools forward every event to an owned DropItemTool built from a Rule. That
 * rule's make creates a dynamic body and shape at the pointer, and dragPlaced moves the body after
 * it, reindexing the shape. SegmentTool draws static segments itself. Press creates a segment with
 * a start handle, moves set its end B, Control starts a further segment at B joined by a shared
 * handle, and release adds the end handle. Points outside isSanePoint's bounds never create or
 * move anything.
 */
#include "Tools/ShapeTools.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>

#include "Items/AbstractLineItem.h"
#include "Items/CircleShapeItem.h"
#include "Items/PolyShapeItem.h"
#include "Items/SegmentShapeItem.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "Tools/ToolSupport.h"
#include "Views/EditorView.h"

namespace {

// Friction and elasticity every new shape gets through addShape.
const double kElasticity = 0.5;
const double kFriction = 0.8;
const double kSegmentRadius = 3;

// A new dynamic body at p, in the space.
cpBody* addBody(cpSpace* space, double mass, double moment, cpVect p)
{
    // The position is set before the body joins the space.
    cpBody* body = cpBodyNew(mass, moment);
    cpBodySetPosition(body, p);
    cpSpaceAddBody(space, body);
    return body;
}

// Puts a new shape into the space with the surface every new shape gets.
cpShape* addShape(cpSpace* space, cpShape* shape)
{
    cpSpaceAddShape(space, shape);
    cpShapeSetFriction(shape, kFriction);
    cpShapeSetElasticity(shape, kElasticity);
    return shape;
}

// The item for a new shape made at p, shown in the scene; empty when the view
// has no space.
template <typename Item>
DropItemTool::Placed placeItem(EditorView* view, QGraphicsScene* scene, const QPointF& p,
                               cpShape* (*createShape)(cpSpace*, cpVect))
{
    // An empty Placed means nothing was dropped, so there is nothing for the drag to follow.
    cpSpace* space = view ? view->space() : nullptr;
    // Out past the bounds the physics file keeps, the shape would not come back.
    if (!space || !isSanePoint(cpv(p.x(), p.y())))
        return {};
    Item* item = new Item(space, createShape(space, cpv(p.x(), p.y())), nullptr);
    scene->addItem(item);
    return item;
}

DropItemTool::Placed makeCircle(EditorView* view, QGraphicsScene* scene, const QPointF& p)
{
    return placeItem<CircleShapeItem>(view, scene, p, &CircleTool::createDefaultShape);
}

DropItemTool::Placed makeBox(EditorView* view, QGraphicsScene* scene, const QPointF& p)
{
    return placeItem<PolyShapeItem>(view, scene, p, &PolyTool::createDefaultShape);
}

// Placement moves the new body with the pointer.
void dragPlaced(const DropItemTool::Placed& held, const QPointF& p)
{
    // A point out of bounds leaves the body at the last accepted position.
    auto* item = qobject_cast<ShapeItem*>(held.object);
    if (!item || !isSanePoint(cpv(p.x(), p.y())))
        return;
    cpSpace* space = item->space();
    cpShape* shape = item->cpshape();
    cpBodySetPosition(cpShapeGetBody(shape), cpv(p.x(), p.y()));
    // Without reindexing, the space's spatial index would still find the shape at its old place in
    // point queries.
    if (space && cpSpaceContainsShape(space, shape))
        cpSpaceReindexShape(space, shape);
    item->adjust();
}

// The shared drop gesture, held by a tool of another base.
class DropGesture : public DropItemTool
{
public:
    DropGesture(EditorView* view, const Rule& rule)
        : DropItemTool(view, rule)
    {
    }
};

using Tool = DropItemTool;
//                                make         follow       finish               move  release keeps  click  Control
const Tool::Rule kCircleRule = {&makeCircle, &dragPlaced, &Tool::takeSelection, true, true,   false, false, false};
// Same as the circle rule apart from the make function.
const Tool::Rule kBoxRule    = {&makeBox,    &dragPlaced, &Tool::takeSelection, true, true,   false, false, false};

} // namespace

// ---------------------------------------------------------------------------

AbstractPhysicItemTool::AbstractPhysicItemTool(EditorView* view)
    : AbstractItemTool(view)
{
}

QPointF AbstractPhysicItemTool::scenePoint(QMouseEvent* event) const
{
    return ::scenePoint(view, event);
}

cpSpace* AbstractPhysicItemTool::space() const
{
    // Null when the tool has no view.
    return view ? view->space() : nullptr;
}

// ---------------------------------------------------------------------------

ShapeDropTool::ShapeDropTool(EditorView* view, const DropItemTool::Rule& rule)
    : AbstractPhysicItemTool(view)
    , m_drop(std::make_unique<DropGesture>(view, rule))
{
}

bool ShapeDropTool::mousePressEvent(QMouseEvent* event)
{
    // Each event goes to the owned gesture, which was built on the same view.
    return m_drop->mousePressEvent(event);
}

bool ShapeDropTool::mouseMoveEvent(QMouseEvent* event)
{
    return m_drop->mouseMoveEvent(event);
}

bool ShapeDropTool::mouseReleaseEvent(QMouseEvent* event)
{
    return m_drop->mouseReleaseEvent(event);
}

bool ShapeDropTool::keyPressEvent(QKeyEvent* event)
{
    return m_drop->keyPressEvent(event);
}

bool ShapeDropTool::priorityClick(QMouseEvent* event)
{
    return m_drop->priorityClick(event);
}

// ---------------------------------------------------------------------------

CircleTool::CircleTool(EditorView* view)
    : ShapeDropTool(view, kCircleRule)
{
}

double CircleTool::defaultMass()
{
    return 130;
}

double CircleTool::defaultRadius()
{
    return 10;
}

cpShape* CircleTool::createDefaultShape(cpSpace* space, cpVect p)
{
    // Inner and outer radius are both 10, so the moment is 130 × (10² + 10²) / 2 = 13000.
    const double moment = cpMomentForCircle(defaultMass(), defaultRadius(), defaultRadius(), cpvzero);
    cpBody* body = addBody(space, defaultMass(), moment, p);
    return addShape(space, cpCircleShapeNew(body, defaultRadius(), cpvzero));
}

// ---------------------------------------------------------------------------

PolyTool::PolyTool(EditorView* view)
    : ShapeDropTool(view, kBoxRule)
{
}

double PolyTool::defaultMass()
{
    return 130;
}

cpShape* PolyTool::createDefaultShape(cpSpace* space, cpVect p)
{
    // Clockwise in the y-up scene, as the item and the physics file keep them.
    const cpVect clockwise[4] = {cpv(-15, 15), cpv(15, 15), cpv(15, -15), cpv(-15, -15)};
    // For this 30 by 30 square, the moment is 130 × (30² + 30²) / 12 = 19500.
    const double moment = cpMomentForPoly(defaultMass(), 4, clockwise, cpvzero, 0);
    cpBody* body = addBody(space, defaultMass(), moment, p);
    return addShape(space, newClockwisePolyShape(body, 4, clockwise));
}

// ---------------------------------------------------------------------------

SegmentTool::SegmentTool(EditorView* view)
    : AbstractPhysicItemTool(view)
{
}

cpShape* SegmentTool::createDefaultShape(cpSpace* space, cpVect p)
{
    // The segment hangs on the space's static body, so it stays fixed. It starts 2 units long,
    // from p to p + (2, 0), before the drag sets its end.
    return addShape(space, cpSegmentShapeNew(cpSpaceGetStaticBody(space), p, cpvadd(p, cpv(2, 0)),
                                             kSegmentRadius));
}

void SegmentTool::createNewSegment(cpVect p)
{
    cpSpace* sp = space();
    // On failure, m_segment is cleared so that move, release and Control do nothing.
    if (!sp || !view->scene() || !isSanePoint(p)) {
        m_segment = nullptr;
        return;
    }
    m_segment = new SegmentShapeItem(sp, createDefaultShape(sp, p));
    view->scene()->addItem(m_segment);
}

LineItemNode* SegmentTool::createHandle(SegmentShapeItem* a, SegmentShapeItem* b, QPointF pos)
{
    LineItemNode* node = new LineItemNode(a, b);
    node->setPos(pos);
    // The node joins the scene only when there is one; either way, the caller gets it back.
    if (view && view->scene())
        view->scene()->addItem(node);
    return node;
}

bool SegmentTool::mousePressEvent(QMouseEvent* event)
{
    const QPointF p = scenePoint(event);
    createNewSegment(cpv(p.x(), p.y()));
    // The start handle has no edge before it, only the new segment.
    if (m_segment)
        createHandle(nullptr, m_segment, p);
    return true;
}

bool SegmentTool::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_segment)
        return false;
    const QPointF p = scenePoint(event);
    // Out-of-bounds points are taken but ignored, so the segment keeps its last valid end.
    if (!isSanePoint(cpv(p.x(), p.y())))
        return true;
    cpShape* shape = m_segment->cpshape();
    // End A stays at the press point, and only B follows the pointer; the item and the index are
    // updated after the change.
    setSegmentEndpoints(shape, cpSegmentShapeGetA(shape), cpv(p.x(), p.y()));
    m_segment->adjust();
    if (m_segment->space() && cpSpaceContainsShape(m_segment->space(), shape))
        cpSpaceReindexShape(m_segment->space(), shape);
    return true;
}

bool SegmentTool::mouseReleaseEvent(QMouseEvent*)
{
    if (m_segment) {
        const cpVect b = cpSegmentShapeGetB(m_segment->cpshape());
        // The end handle has only the finished segment on its first side.
        createHandle(m_segment, nullptr, QPointF(b.x, b.y));
    }
    m_segment = nullptr;
    return true;
}

bool SegmentTool::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Control || !m_segment)
        return false;
    const cpVect b = cpSegmentShapeGetB(m_segment->cpshape());
    SegmentShapeItem* previous = m_segment;
    // The new segment starts at the old end B. The handle built next joins the two segments there,
    // so the old segment gets no separate end handle.
    createNewSegment(b);
    if (!m_segment)
        return true;
    createHandle(previous, m_segment, QPointF(b.x, b.y));
    return true;
}

