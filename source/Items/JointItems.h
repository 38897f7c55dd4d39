#ifndef JOINTITEMS_H
#define JOINTITEMS_H

#include <QPointF>

#include "Items/ConstraintItem.h"
#include "cpSpaceSerializer/cpCompat.h"

// The eight joint kinds drawn as one line. Each holds no values of its own:
// they live in the constraint, and the accessors forward to the kind's
// descriptor, whose bounds come from the physics rule book. Setters refuse
// values that are not finite, and points a million units or more out; the
// anchor setters re-lay the line from the bodies when the joint has both. How
// each kind lays its line, binds and shows is its row of jointItemKinds().

// Damped spring between two anchors.
class SpringJointItem : public AbstractLineJointItem
{
    Q_OBJECT
    JOINT_VALUE(restLength, setRestLength, "restLength")
    JOINT_VALUE(stiffness, setStiffness, "stiffness")
    JOINT_VALUE(damping, setDamping, "damping")
    JOINT_ANCHOR(anchor1, setAnchor1, "anchr1", false)
    JOINT_ANCHOR(anchor2, setAnchor2, "anchr2", false)

public:
    SpringJointItem(cpSpace* space, cpConstraint* constraint);

    // No bodies, anchors at the origin, rest length 0, stiffness 400, damping 0.97.
    static cpConstraint* defaultConstraint();
};

// Keeps the two anchors at a fixed distance.
class PinJointItem : public AbstractLineJointItem
{
    Q_OBJECT
    JOINT_VALUE(length, setLength, "dist")
    JOINT_ANCHOR(anchor1, setAnchor1, "anchr1", false)
    JOINT_ANCHOR(anchor2, setAnchor2, "anchr2", false)

public:
    PinJointItem(cpSpace* space, cpConstraint* constraint);

    // No bodies, anchors at the origin.
    static cpConstraint* defaultConstraint();
};

// Pins the two anchors onto one point. An anchor that would leave the pivot
// unsolvable is taken back.
class PivotJointItem : public AbstractLineJointItem
{
    Q_OBJECT
    JOINT_ANCHOR(anchor1, setAnchor1, "anchr1", true)
    JOINT_ANCHOR(anchor2, setAnchor2, "anchr2", true)
    Q_PROPERTY(QPointF worldPoint READ worldPoint WRITE setWorldPoint DESIGNABLE true SCRIPTABLE true STORED true USER true)

public:
    PivotJointItem(cpSpace* space, cpConstraint* constraint);

    // No bodies, pivot at the origin.
    static cpConstraint* defaultConstraint();

    // Anchor 1 in scene coordinates; (0, 0) without body a.
    QPointF worldPoint() const;
    // Both anchors (of the bodies the joint has) onto the scene point.
    void setWorldPoint(QPointF value);
};

// Turns body b against body a at a fixed rate.
class MotorJointItem : public AbstractLineJointItem
{
    Q_OBJECT
    JOINT_VALUE(rate, setRate, "rate")

public:
    MotorJointItem(cpSpace* space, cpConstraint* constraint);

    // No bodies, rate 0.
    static cpConstraint* defaultConstraint();
};

// Keeps the anchors' distance between a minimum and a maximum. Shares its type
// id with the groove joint: tell them apart with dynamic_cast.
class SlideJointItem : public AbstractLineJointItem
{
    Q_OBJECT
    JOINT_VALUE(minLength, setMinLength, "min")
    JOINT_VALUE(maxLength, setMaxLength, "max")
    JOINT_ANCHOR(anchor1, setAnchor1, "anchr1", false)
    JOINT_ANCHOR(anchor2, setAnchor2, "anchr2", false)

public:
    SlideJointItem(cpSpace* space, cpConstraint* constraint);

    // No bodies, anchors at the origin, minimum and maximum 0.
    static cpConstraint* defaultConstraint();
};

// Keeps the bodies' angles in a ratio. A ratio of 0 is refused: the engine
// keeps 1 / ratio, and the solver would get an infinity.
class GearJointItem : public AbstractLineJointItem
{
    Q_OBJECT
    JOINT_VALUE(ratio, setRatio, "ratio")
    JOINT_VALUE(phase, setPhase, "phase")

public:
    GearJointItem(cpSpace* space, cpConstraint* constraint);

    // No bodies, phase 0, ratio 0.
    static cpConstraint* defaultConstraint();
};

// Damped spring between the bodies' angles.
class RotarySpringJointItem : public AbstractLineJointItem
{
    Q_OBJECT
    JOINT_VALUE(restAngle, setRestAngle, "restAngle")
    JOINT_VALUE(stiffness, setStiffness, "stiffness")
    JOINT_VALUE(damping, setDamping, "damping")

public:
    RotarySpringJointItem(cpSpace* space, cpConstraint* constraint);

    // No bodies, rest angle 0, stiffness 100000, damping 0.97.
    static cpConstraint* defaultConstraint();
};

// Keeps the bodies' angle difference between two limits, shown in degrees.
class RotaryLimitJointItem : public AbstractLineJointItem
{
    Q_OBJECT
    JOINT_ANGLE(minAngle, setMinAngle, "min")
    JOINT_ANGLE(maxAngle, setMaxAngle, "max")

public:
    RotaryLimitJointItem(cpSpace* space, cpConstraint* constraint);

    // No bodies, minimum 0, maximum 0.7853981633975 radians.
    static cpConstraint* defaultConstraint();
};

// Every joint kind the editor draws, one row each (the groove's included); the
// table is static. A kind of the physics file without a row (the ratchet) is
// never drawn, so never saved: opening refuses such a joint, and the level
// opens without it, untitled, saying so.
const JointItemKind* jointItemKinds(int* count);
// The row of the serializer's element type; null when the editor has none.
const JointItemKind* jointItemKindNamed(const char* type);

// The item for a constraint of one of the editor's kinds, not yet in a scene;
// null for a kind the editor draws no item for. The item takes the constraint.
AbstractLineJointItem* newJointItem(cpSpace* space, cpConstraint* constraint);

#endif // JOINTITEMS_H
