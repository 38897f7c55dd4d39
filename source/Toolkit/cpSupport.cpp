/*
 * Helpers over Chipmunk for the canvas. They place an item where its shape's body is, count and
 * collect a body's shapes and constraints, query the shapes under a point, pick the two bodies a
 * joint would link, and shift a polygon's vertices. Collectors are passed as Chipmunk callbacks,
 * with a QList as their data.
 */
#include "Toolkit/cpSupport.h"

#include <QGraphicsItem>
#include <QObject>

#include <vector>

namespace {

// Chipmunk 7's point-query callback carries more than the collector needs.
void collectQueriedShape(cpShape* shape, cpVect, cpFloat, cpVect, void* data)
{
    collectShapes(shape, data);
}

// The shapes under a point whose body's item is shown. A body without an item
// counts as hidden.
QList<cpShape*> visibleShapesAt(cpVect point, cpSpace* space)
{
    QList<cpShape*> visible;
    const QList<cpShape*> shapes = getShapesAt(point, space);
    for (cpShape* shape : shapes) {
        // The body's user data is read as a QObject; null data gives a null item, so that body's
        // shapes are left out.
        QObject* object = static_cast<QObject*>(cpBodyGetUserData(cpShapeGetBody(shape)));
        QGraphicsItem* item = dynamic_cast<QGraphicsItem*>(object);
        if (item && item->isVisible())
            visible.append(shape);
    }
    return visible;
}

} // namespace

void ShapeItemAdjust(QGraphicsItem* item, cpShape* shape)
{
    if (!item || !shape)
        return;
    cpBody* body = cpShapeGetBody(shape);
    if (!body)
        return;
    const cpVect p = cpBodyGetPosition(body);
    item->setPos(p.x, p.y);
    // Turning asks the scene for a geometry change even when the angle stays;
    // a resting body keeps its angle.
    const qreal rotation = degreesFromRadians(cpBodyGetAngle(body));
    if (rotation != item->rotation())
        item->setRotation(rotation);
}

void countShapesOnBody(cpBody*, cpShape*, void* data)
{
    ++*static_cast<int*>(data);
}

cpShapeType getShapeType(cpShape* shape)
{
    // Circle and Segment map to their own Chipmunk type; Poly falls through to the return after
    // the switch.
    switch (shapeTypeOf(shape)) {
    case ShapeKind::Circle:
        return CP_CIRCLE_SHAPE;
    case ShapeKind::Segment:
        return CP_SEGMENT_SHAPE;
    case ShapeKind::Poly:
        break;
    }
    return CP_POLY_SHAPE;
}

int shapeCountOnBody(cpBody* body)
{
    int count = 0;
    if (body)
        cpBodyEachShape(body, countShapesOnBody, &count);
    return count;
}

void collectShapes(cpShape* shape, void* data)
{
    static_cast<QList<cpShape*>*>(data)->append(shape);
}

void collectConstraints(cpBody*, cpConstraint* constraint, void* data)
{
    static_cast<QList<cpConstraint*>*>(data)->append(constraint);
}

QList<cpConstraint*> getConstraintsOnBody(cpBody* body)
{
    QList<cpConstraint*> constraints;
    if (body)
        cpBodyEachConstraint(body, collectConstraints, &constraints);
    return constraints;
}

QList<cpShape*> getShapesAt(cpVect point, cpSpace* space)
{
    QList<cpShape*> shapes;
    // A distance of 0 takes only shapes that contain or touch the point; a null space gives an
    // empty list.
    if (space)
        cpSpacePointQuery(space, point, 0, CP_SHAPE_FILTER_ALL, collectQueriedShape, &shapes);
    return shapes;
}

bool getBodiesAtPoints(cpVect p1, cpVect p2, cpBody** a, cpBody** b, cpSpace* space)
{
    // Null out-pointers give false with nothing written; a null space gives false after both are
    // set to null.
    if (!a || !b)
        return false;
    *a = nullptr;
    *b = nullptr;
    if (!space)
        return false;

    const QList<cpShape*> first = visibleShapesAt(p1, space);
    const QList<cpShape*> second = visibleShapesAt(p2, space);

    cpShape* s1 = first.isEmpty() ? nullptr : first.first();
    cpShape* s2 = nullptr;
    // The second body comes from the first shape at p2 other than s1: if both points lie over one
    // shape A alone, s2 stays null and b falls back to the static body.
    for (cpShape* shape : second) {
        if (shape != s1) {
            s2 = shape;
            break;
        }
    }

    cpBody* staticBody = cpSpaceGetStaticBody(space);
    *a = s1 ? cpShapeGetBody(s1) : staticBody;
    *b = s2 ? cpShapeGetBody(s2) : staticBody;

    // Both pointers are set even when the pair is refused.
    return jointBodiesSolvable(*a, *b, false);
}

void cpPolyShapeApplyOffset(cpShape* polygon, cpVect offset)
{
    // Shapes other than polygons are left untouched.
    if (!polygon || shapeTypeOf(polygon) != ShapeKind::Poly)
        return;
    const int count = cpPolyShapeGetCount(polygon);
    std::vector<cpVect> verts;
    verts.reserve(count);
    for (int i = 0; i < count; ++i)
        verts.push_back(cpvadd(cpPolyShapeGetVert(polygon, i), offset));
    // Raw: keep the vertices as they are instead of taking their hull.
    setPolyVertsRaw(polygon, count, verts.data());
}
