/*
 * Builds the editor's table of joint kinds, one row per joint item class, and the lookups over it:
 * all rows with their count, a row by stored name, and a row from a live constraint through the
 * serializer's kind. Each row pairs a factory that wraps a constraint in its item class with a
 * binding function. The binding re-initializes the constraint in place between two bodies along a
 * drawn line and keeps the values it should not change. The item constructors find their row by
 * stored name, and each defaultConstraint() makes the unbound constraint that a new joint starts
 * from.
 */
#include "Items/JointItems.h"

#include <QLineF>
#include <QtGlobal>

#include <cstring>

#include "Items/GrooveJointItem.h"
#include "Items/Item.h"
#include "cpSpaceSerializer/JointKinds.h"
#include "cpSpaceSerializer/cpCompat.h"

namespace {

using Layout = JointItemKind::Layout;

// The line's two ends in the local coordinates of a and b.
void anchorsOnBodies(const QLineF& l, cpBody* a, cpBody* b, cpVect* anchorA, cpVect* anchorB)
{
    *anchorA = cpBodyWorldToLocal(a, cpv(l.x1(), l.y1()));
    *anchorB = cpBodyWorldToLocal(b, cpv(l.x2(), l.y2()));
}

// Views the constraint as the concrete Chipmunk struct of its kind, so the matching Init function
// can re-initialize it in place without allocating a new one.
template <typename T>
T* as(cpConstraint* c)
{
    return reinterpret_cast<T*>(c);
}

// One instantiation per item class lets each row hold a plain function pointer.
template <typename Item>
AbstractLineJointItem* makeItem(cpSpace* space, cpConstraint* constraint)
{
    return new Item(space, constraint);
}

// Rest length := the line's length; stiffness and damping stay.
void bindSpring(cpConstraint* c, cpBody* a, cpBody* b, const QLineF& l)
{
    // Stiffness and damping are read as arguments, before the Init call rewrites the struct, so
    // the old values survive re-initialization.
    cpVect anchorA, anchorB;
    anchorsOnBodies(l, a, b, &anchorA, &anchorB);
    cpDampedSpringInit(as<cpDampedSpring>(c), a, b, anchorA, anchorB, l.length(), cpDampedSpringGetStiffness(c),
                       cpDampedSpringGetDamping(c));
}

// The engine measures the distance between the two anchor points.
void bindPin(cpConstraint* c, cpBody* a, cpBody* b, const QLineF& l)
{
    cpVect anchorA, anchorB;
    anchorsOnBodies(l, a, b, &anchorA, &anchorB);
    cpPinJointInit(as<cpPinJoint>(c), a, b, anchorA, anchorB);
}

void bindPivot(cpConstraint* c, cpBody* a, cpBody* b, const QLineF& l)
{
    cpVect anchorA, anchorB;
    // Each line end becomes the anchor on its own body, taken in that body's local frame.
    anchorsOnBodies(l, a, b, &anchorA, &anchorB);
    cpPivotJointInit(as<cpPivotJoint>(c), a, b, anchorA, anchorB);
}

// The rate returns to 2.
void bindMotor(cpConstraint* c, cpBody* a, cpBody* b, const QLineF&)
{
    cpSimpleMotorInit(as<cpSimpleMotor>(c), a, b, 2.0);
}

// Minimum 0, maximum the line's length.
void bindSlide(cpConstraint* c, cpBody* a, cpBody* b, const QLineF& l)
{
    cpVect anchorA, anchorB;
    anchorsOnBodies(l, a, b, &anchorA, &anchorB);
    cpSlideJointInit(as<cpSlideJoint>(c), a, b, anchorA, anchorB, 0, l.length());
}

// Ratio -1, phase the bodies' present angle difference.
void bindGear(cpConstraint* c, cpBody* a, cpBody* b, const QLineF&)
{
    // Neither value of the old constraint is kept: the ratio is fixed and the phase comes from the
    // bodies' angles at bind time.
    cpGearJointInit(as<cpGearJoint>(c), a, b, cpBodyGetAngle(a) - cpBodyGetAngle(b), -1.0);
}

// All three values stay.
void bindRotarySpring(cpConstraint* c, cpBody* a, cpBody* b, const QLineF&)
{
    // As with the spring, the getters run before Init rewrites the struct.
    cpDampedRotarySpringInit(as<cpDampedRotarySpring>(c), a, b, cpDampedRotarySpringGetRestAngle(c),
                             cpDampedRotarySpringGetStiffness(c), cpDampedRotarySpringGetDamping(c));
}

// Both limits stay, passed through the panel's float degrees as they are shown.
double keptLimit(cpFloat radians)
{
    // Converts to degrees, rounds to float there and converts back, so the bound limit equals what
    // a float degree field shows; any precision finer than a float in degrees is dropped.
    return float(radians * degreesPerRadian) * radiansPerDegree;
}

void bindRotaryLimit(cpConstraint* c, cpBody* a, cpBody* b, const QLineF&)
{
    cpRotaryLimitJointInit(as<cpRotaryLimitJoint>(c), a, b, keptLimit(cpRotaryLimitJointGetMin(c)),
                           keptLimit(cpRotaryLimitJointGetMax(c)));
}

} // namespace

namespace {

// Stored name, type id, icon, layout, item, new constraint, binding, tool-bar
// action, status tip. A kind is its class and one row here beside its row in
// cpSpaceSerializer/JointKinds.h.
const JointItemKind kinds[] = {
    { "pin", PinJointItemType, ":/images/pin.png", Layout::Anchors, makeItem<PinJointItem>,
      PinJointItem::defaultConstraint, bindPin, "cpPinAction", nullptr },
    { "spring", SpringJointItemType, ":/images/spring.png", Layout::Anchors, makeItem<SpringJointItem>,
      SpringJointItem::defaultConstraint, bindSpring, "cpSpringAction", nullptr },
    { "pivot", PivotJointItemType, ":/images/pivot.png", Layout::Anchors, makeItem<PivotJointItem>,
      PivotJointItem::defaultConstraint, bindPivot, "cpPivotAction", nullptr },
    { "motor", MotorJointItemType, ":/images/motor.png", Layout::Bodies, makeItem<MotorJointItem>,
      MotorJointItem::defaultConstraint, bindMotor, "cpMotorAction", nullptr },
    { "slide", SlideJointItemType, ":/images/sliding.png", Layout::Anchors, makeItem<SlideJointItem>,
      SlideJointItem::defaultConstraint, bindSlide, "cpSlideAction", nullptr },
    { "gear", GearJointItemType, ":/images/gear.png", Layout::Bodies, makeItem<GearJointItem>,
      GearJointItem::defaultConstraint, bindGear, "cpGearAction",
      QT_TRANSLATE_NOOP("KFLevelEditor", "Click and drag to create a Gear Joint, connect ends to shapes") },
    // Its line runs from groove end A to the pin, laid and bound by the item itself.
    { "groove", SlideJointItemType, ":/images/groove.png", Layout::Own, makeItem<GrooveJointItem>,
      GrooveJointItem::defaultConstraint, nullptr, "cpGrooveAction",
      QT_TRANSLATE_NOOP("KFLevelEditor", "Click and drag to create a Groove Joint, connect ends to shapes") },
    { "rotarySpring", RotarySpringJointItemType, ":/images/rotaryspring.png", Layout::Bodies,
      makeItem<RotarySpringJointItem>, RotarySpringJointItem::defaultConstraint, bindRotarySpring,
      "cpRotarySpringAction",
      QT_TRANSLATE_NOOP("KFLevelEditor", "Click and drag to create a Rotary Spring Joint, connect ends to shapes") },
    { "rotaryLimit", RotaryLimitJointItemType, ":/images/rotarylimit.png", Layout::Bodies,
      makeItem<RotaryLimitJointItem>, RotaryLimitJointItem::defaultConstraint, bindRotaryLimit,
      "cpRotaryLimitAction", nullptr },
};

} // namespace

const JointItemKind* jointItemKinds(int* count)
{
    // count may be null when only the rows are wanted; the count comes from the array's size, so
    // it follows the rows as they stand.
    if (count)
        *count = int(sizeof(kinds) / sizeof(kinds[0]));
    return kinds;
}

const JointItemKind* jointItemKindNamed(const char* type)
{
    // A null name returns null instead of reaching strcmp; otherwise the rows are searched in
    // order by exact name.
    if (!type)
        return nullptr;
    for (const JointItemKind& kind : kinds) {
        if (std::strcmp(kind.type, type) == 0)
            return &kind;
    }
    return nullptr;
}

AbstractLineJointItem* newJointItem(cpSpace* space, cpConstraint* constraint)
{
    // Two lookups: the serializer's kind of the constraint gives a stored name, and that name
    // picks the editor's row. If either fails, as for a kind without a row, no item is made and
    // null is returned.
    const JointKind* kind = jointKindOf(constraint);
    const JointItemKind* item = kind ? jointItemKindNamed(kind->type) : nullptr;
    return item ? item->make(space, constraint) : nullptr;
}

// The name passed here must match this class's stored name in kinds; otherwise the item gets a
// null descriptor.
SpringJointItem::SpringJointItem(cpSpace* space, cpConstraint* constraint)
    : AbstractLineJointItem(space, constraint, jointItemKindNamed("spring"))
{
}

cpConstraint* SpringJointItem::defaultConstraint()
{
    return cpDampedSpringNew(nullptr, nullptr, cpvzero, cpvzero, 0, 400, 0.97);
}

PinJointItem::PinJointItem(cpSpace* space, cpConstraint* constraint)
    : AbstractLineJointItem(space, constraint, jointItemKindNamed("pin"))
{
}

cpConstraint* PinJointItem::defaultConstraint()
{
    // Made apart and then closed, so that Chipmunk does not warn about a pin
    // of length 0 for every new joint; the result is the same.
    cpConstraint* c = cpPinJointNew(nullptr, nullptr, cpvzero, cpv(1, 0));
    cpPinJointSetAnchorB(c, cpvzero);
    cpPinJointSetDist(c, 0);
    return c;
}

PivotJointItem::PivotJointItem(cpSpace* space, cpConstraint* constraint)
    : AbstractLineJointItem(space, constraint, jointItemKindNamed("pivot"))
{
}

cpConstraint* PivotJointItem::defaultConstraint()
{
    return cpPivotJointNew(nullptr, nullptr, cpvzero);
}

QPointF PivotJointItem::worldPoint() const
{
    // Anchor 1 through body a's frame is the pivot's scene point, since setWorldPoint puts both
    // anchors on one world point.
    cpBody* a = cpConstraintGetBodyA(m_constraint);
    if (!a)
        return QPointF(0, 0);
    const cpVect p = cpBodyLocalToWorld(a, cpPivotJointGetAnchorA(m_constraint));
    return QPointF(p.x, p.y);
}

void PivotJointItem::setWorldPoint(QPointF value)
{
    const cpVect p = cpv(value.x(), value.y());
    // A point that is not finite or is too far out is refused before anything changes, so the
    // joint stays untouched.
    if (!isSanePoint(p))
        return;
    // The old anchors are kept so that a rejected result can be put back whole.
    const cpVect oldA = cpPivotJointGetAnchorA(m_constraint);
    const cpVect oldB = cpPivotJointGetAnchorB(m_constraint);
    // An anchor whose body is missing stays as it was.
    if (cpBody* a = cpConstraintGetBodyA(m_constraint))
        cpPivotJointSetAnchorA(m_constraint, cpBodyWorldToLocal(a, p));
    if (cpBody* b = cpConstraintGetBodyB(m_constraint))
        cpPivotJointSetAnchorB(m_constraint, cpBodyWorldToLocal(b, p));
    // The conversion into a body's local frame can still give an unusable point, and the new
    // anchors may leave the pivot unsolvable; in either case both anchors are restored and
    // adjust() is skipped.
    if (!isSanePoint(cpPivotJointGetAnchorA(m_constraint)) || !isSanePoint(cpPivotJointGetAnchorB(m_constraint))
        || !canBeSolved()) {
        cpPivotJointSetAnchorA(m_constraint, oldA);
        cpPivotJointSetAnchorB(m_constraint, oldB);
        return;
    }
    // Reached only once both anchors are accepted.
    adjust();
}

MotorJointItem::MotorJointItem(cpSpace* space, cpConstraint* constraint)
    : AbstractLineJointItem(space, constraint, jointItemKindNamed("motor"))
{
}

cpConstraint* MotorJointItem::defaultConstraint()
{
    // Rate 0 here; binding sets the rate to 2 when it gives the joint its bodies.
    return cpSimpleMotorNew(nullptr, nullptr, 0);
}

SlideJointItem::SlideJointItem(cpSpace* space, cpConstraint* constraint)
    : AbstractLineJointItem(space, constraint, jointItemKindNamed("slide"))
{
}

cpConstraint* SlideJointItem::defaultConstraint()
{
    // Both limits are 0 until binding sets the maximum to the drawn line's length.
    return cpSlideJointNew(nullptr, nullptr, cpvzero, cpvzero, 0, 0);
}

GearJointItem::GearJointItem(cpSpace* space, cpConstraint* constraint)
    : AbstractLineJointItem(space, constraint, jointItemKindNamed("gear"))
{
}

cpConstraint* GearJointItem::defaultConstraint()
{
    // The ratio of 0 made here is the value the gear setter refuses; binding sets it to -1
    // together with the bodies.
    return cpGearJointNew(nullptr, nullptr, 0, 0);
}

RotarySpringJointItem::RotarySpringJointItem(cpSpace* space, cpConstraint* constraint)
    : AbstractLineJointItem(space, constraint, jointItemKindNamed("rotarySpring"))
{
}

cpConstraint* RotarySpringJointItem::defaultConstraint()
{
    return cpDampedRotarySpringNew(nullptr, nullptr, 0, 100000, 0.97);
}

RotaryLimitJointItem::RotaryLimitJointItem(cpSpace* space, cpConstraint* constraint)
    : AbstractLineJointItem(space, constraint, jointItemKindNamed("rotaryLimit"))
{
}

cpConstraint* RotaryLimitJointItem::defaultConstraint()
{
    // Binding keeps both limits, so a new rotary limit joint ends up with these, up to the float
    // rounding in keptLimit.
    return cpRotaryLimitJointNew(nullptr, nullptr, 0, 0.7853981633975);
}
