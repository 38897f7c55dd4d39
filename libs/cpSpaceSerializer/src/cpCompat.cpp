/*
 * Gives the serializer its only access to Chipmunk's private fields and unsafe setters. It covers
 * body checks and resets, shape kinds and raw shape setters, and the conversion between the file's
 * clockwise polygons and Chipmunk's counter-clockwise ones. It also reads the joints' accumulated
 * impulses and marks pointer joints. For a space, it lists shapes in the order they were added,
 * frees the space with everything it holds, removes every body, and swaps a collision handler's
 * post-solve function. No state is shared except the address of one empty pre-solve function,
 * which serves as the pointer-joint mark. setPairPostSolve's return value is meant to be handed
 * back to resetPairPostSolve.
 */
#include "cpSpaceSerializer/cpCompat.h"

// The only file that reaches into Chipmunk's private structures and its unsafe
// setters; every caller goes through the named functions of cpCompat.h.
#include <chipmunk/chipmunk_private.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <set>
#include <vector>

// Takes the position from the body's transform (the image of the origin) rather than from its
// stored position, and checks it together with velocity, angle and angular velocity; force and
// torque are not checked.
bool bodyMotionSane(const cpBody* body)
{
    const cpVect p = cpTransformPoint(body->transform, cpvzero);
    return isSaneMagnitude(p.x) && isSaneMagnitude(p.y) && isSaneMagnitude(body->v.x)
        && isSaneMagnitude(body->v.y) && isSaneMagnitude(body->a) && isSaneMagnitude(body->w);
}

bool bodyCarriesOtherShapes(const cpBody* body, const cpShape* shape)
{
    // A null body has no shapes and gives false; any shape other than the one passed, found
    // anywhere in the list, gives true.
    for (const cpShape* on = body ? body->shapeList : nullptr; on; on = on->next) {
        if (on != shape)
            return true;
    }
    return false;
}

void settleBody(cpBody* body, cpVect position, cpFloat angle)
{
    // The fields are written before the setters run: those check the whole
    // body and abort on the very values (infinite or no number) being replaced.
    body->v = cpvzero;
    body->w = 0;
    body->f = cpvzero;
    body->t = 0;
    // Both the transform's position and the stored position are tested; when all of them and the
    // angle are sane, the body keeps its place and the given position and angle go unused.
    const cpVect p = cpTransformPoint(body->transform, cpvzero);
    const bool placeSane = isSaneMagnitude(p.x) && isSaneMagnitude(p.y) && isSaneMagnitude(body->a)
        && isSaneMagnitude(body->p.x) && isSaneMagnitude(body->p.y);
    if (placeSane)
        return;
    body->a = angle;
    body->p = position;
    cpBodySetAngle(body, angle);
    cpBodySetPosition(body, position);
}

ShapeKind shapeTypeOf(const cpShape* shape)
{
    // Any shape type other than circle or segment is taken as a polygon.
    switch (shape->klass->type) {
    case CP_CIRCLE_SHAPE: return ShapeKind::Circle;
    case CP_SEGMENT_SHAPE: return ShapeKind::Segment;
    default: return ShapeKind::Poly;
    }
}

void setCircleOffset(cpShape* circle, cpVect offset) { cpCircleShapeSetOffset(circle, offset); }
void setCircleRadius(cpShape* circle, cpFloat radius) { cpCircleShapeSetRadius(circle, radius); }
void setSegmentEndpoints(cpShape* segment, cpVect a, cpVect b) { cpSegmentShapeSetEndpoints(segment, a, b); }
void setSegmentRadius(cpShape* segment, cpFloat radius) { cpSegmentShapeSetRadius(segment, radius); }
void setPolyVertsRaw(cpShape* polygon, int count, const cpVect* verts)
{
    cpPolyShapeSetVertsRaw(polygon, count, const_cast<cpVect*>(verts));
}

// Reverses a copy of the clockwise input, so that [A, B, C] becomes [C, B, A], and builds the
// polygon with radius 0; the caller's array is not changed.
cpShape* newClockwisePolyShape(cpBody* body, int count, const cpVect* clockwiseVerts)
{
    std::vector<cpVect> counterClockwise(clockwiseVerts, clockwiseVerts + count);
    std::reverse(counterClockwise.begin(), counterClockwise.end());
    return cpPolyShapeNewRaw(body, count, counterClockwise.data(), 0);
}

void setPolyVerticesClockwise(cpShape* shape, int count, const cpVect* clockwiseVerts)
{
    std::vector<cpVect> counterClockwise(clockwiseVerts, clockwiseVerts + count);
    std::reverse(counterClockwise.begin(), counterClockwise.end());
    cpPolyShapeSetVertsRaw(shape, count, counterClockwise.data());
}

// Each cast takes c to be a joint of the named kind; createJointElm checks the kind through
// JointKind::is before the joint table's getters reach these.
cpFloat pinJointJnAcc(const cpConstraint* c) { return reinterpret_cast<const cpPinJoint*>(c)->jnAcc; }
cpFloat slideJointJnAcc(const cpConstraint* c) { return reinterpret_cast<const cpSlideJoint*>(c)->jnAcc; }
cpVect pivotJointJAcc(const cpConstraint* c) { return reinterpret_cast<const cpPivotJoint*>(c)->jAcc; }
cpVect grooveJointJAcc(const cpConstraint* c) { return reinterpret_cast<const cpGrooveJoint*>(c)->jAcc; }
cpFloat gearJointJAcc(const cpConstraint* c) { return reinterpret_cast<const cpGearJoint*>(c)->jAcc; }
cpFloat rotaryLimitJointJAcc(const cpConstraint* c) { return reinterpret_cast<const cpRotaryLimitJoint*>(c)->jAcc; }
cpFloat ratchetJointJAcc(const cpConstraint* c) { return reinterpret_cast<const cpRatchetJoint*>(c)->jAcc; }

namespace {
// The mark: a pre-solve function of its own, which the solver calls and which
// does nothing. No reader or tool sets a pre-solve function on a joint.
void pointerJointPreSolve(cpConstraint*, cpSpace*) {}
} // namespace

// Setting the mark replaces whatever pre-solve function the joint had; the test compares function
// addresses only.
void markPointerJoint(cpConstraint* c) { cpConstraintSetPreSolveFunc(c, pointerJointPreSolve); }
bool isPointerJoint(const cpConstraint* c) { return cpConstraintGetPreSolveFunc(c) == pointerJointPreSolve; }

// Only the matching side or sides are cleared, so a joint whose two ends are the same body loses
// both ends. freeSpaceWithContents later erases the resulting null from its body set.
void constraintForgetBody(cpConstraint* c, const cpBody* body)
{
    if (c->a == body)
        c->a = nullptr;
    if (c->b == body)
        c->b = nullptr;
}

// Writes the three fields directly, with no setter run and no check on the values.
void storeConstraintLimits(cpConstraint* c, cpFloat maxForce, cpFloat maxBias, cpFloat errorBias)
{
    c->maxForce = maxForce;
    c->maxBias = maxBias;
    c->errorBias = errorBias;
}

// Dynamic shapes come first, then static ones. Each group is sorted by hashid on its own, so the
// index's walking order does not decide the file's order.
std::vector<cpShape*> shapesInAddedOrder(cpSpace* space)
{
    std::vector<cpShape*> shapes;
    for (cpSpatialIndex* index : {space->dynamicShapes, space->staticShapes}) {
        const size_t first = shapes.size();
        cpSpatialIndexEach(index, [](void* s, void* d) { static_cast<std::vector<cpShape*>*>(d)->push_back(static_cast<cpShape*>(s)); }, &shapes);
        // The space numbers each shape it takes from a counter.
        std::sort(shapes.begin() + std::ptrdiff_t(first), shapes.end(),
                  [](const cpShape* a, const cpShape* b) { return a->hashid < b->hashid; });
    }
    return shapes;
}

// Everything is gathered before anything is removed, so the space is not changed while it is being
// walked. Bodies go into a set, so a body reached through several shapes, joints or the space is
// freed once. Bodies reached only through a shape or joint are freed too.
void freeSpaceWithContents(cpSpace* space)
{
    std::vector<cpConstraint*> constraints;
    std::vector<cpShape*> shapes;
    std::set<cpBody*> bodies;
    cpSpaceEachConstraint(space, [](cpConstraint* c, void* d) { static_cast<std::vector<cpConstraint*>*>(d)->push_back(c); }, &constraints);
    cpSpaceEachShape(space, [](cpShape* s, void* d) { static_cast<std::vector<cpShape*>*>(d)->push_back(s); }, &shapes);
    cpSpaceEachBody(space, [](cpBody* b, void* d) { static_cast<std::set<cpBody*>*>(d)->insert(b); }, &bodies);
    for (cpConstraint* c : constraints) {
        bodies.insert(cpConstraintGetBodyA(c));
        bodies.insert(cpConstraintGetBodyB(c));
        cpSpaceRemoveConstraint(space, c);
        cpConstraintFree(c);
    }
    for (cpShape* s : shapes) {
        bodies.insert(cpShapeGetBody(s));
        cpSpaceRemoveShape(space, s);
        cpShapeFree(s);
    }
    // The space's own static body is not freed here, and a null left by constraintForgetBody is
    // dropped.
    bodies.erase(cpSpaceGetStaticBody(space));
    bodies.erase(nullptr);
    for (cpBody* b : bodies) {
        // A body that a shape or joint uses but the space never held is freed without being
        // removed.
        if (cpSpaceContainsBody(space, b))
            cpSpaceRemoveBody(space, b);
        cpBodyFree(b);
    }
    cpSpaceFree(space);
}

namespace {

void collectBodyByType(cpBody* body, void* data)
{
    auto* lists = static_cast<std::vector<cpBody*>*>(data);
    // Index 1 collects static bodies and index 0 all others.
    lists[cpBodyGetType(body) == CP_BODY_TYPE_STATIC ? 1 : 0].push_back(body);
}

} // namespace

void takeOutAllBodies(cpSpace* space)
{
    // Listed in the engine's own order, static and other bodies apart, as it
    // keeps them: the first, then from the last back, is always at the front.
    std::vector<cpBody*> lists[2];
    cpSpaceEachBody(space, collectBodyByType, lists);
    for (const std::vector<cpBody*>& list : lists) {
        if (list.empty())
            continue;
        cpSpaceRemoveBody(space, list.front());
        // For [B0, B1, B2, B3], B0 goes first, then B3, B2 and B1; index 0 is skipped because it
        // is already removed, and a one-body list runs no loop.
        for (size_t i = list.size() - 1; i > 0; --i)
            cpSpaceRemoveBody(space, list[i]);
    }
}

cpCollisionPostSolveFunc setPairPostSolve(cpCollisionHandler* handler, cpCollisionPostSolveFunc func,
                                                   cpDataPointer data)
{
    // Only the previous function is handed back; the handler's previous user data is overwritten
    // and is not kept.
    cpCollisionPostSolveFunc previous = handler->postSolveFunc;
    handler->postSolveFunc = func;
    handler->userData = data;
    return previous;
}

void resetPairPostSolve(cpCollisionHandler* handler, cpCollisionPostSolveFunc previous)
{
    // User data is cleared to null, not restored.
    handler->postSolveFunc = previous;
    handler->userData = nullptr;
}
