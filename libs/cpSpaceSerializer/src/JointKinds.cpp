#include "cpSpaceSerializer/JointKinds.h"

#include <algorithm>
#include <cstring>

#include "cpSpaceSerializer/cpCompat.h"
#include "cpSpaceSerializer/PhysicsRules.h"

namespace {

using Bound = JointParameter::Bound;

constexpr JointParameter point(const char* name, cpVect (*get)(const cpConstraint*),
                               void (*set)(cpConstraint*, cpVect) = nullptr)
{
    return JointParameter { name, Bound::Point, get, set, nullptr, nullptr };
}

constexpr JointParameter number(const char* name, Bound bound, cpFloat (*get)(const cpConstraint*),
                                void (*set)(cpConstraint*, cpFloat) = nullptr)
{
    return JointParameter { name, bound, nullptr, nullptr, get, set };
}

// Solver state the file keeps and no reader takes back.
constexpr JointParameter written(const char* name, cpFloat (*get)(const cpConstraint*))
{
    return number(name, Bound::Written, get);
}

constexpr JointParameter writtenPoint(const char* name, cpVect (*get)(const cpConstraint*))
{
    return JointParameter { name, Bound::Written, get, nullptr, nullptr, nullptr };
}

// Chipmunk 7 keeps no maximum correction or impulse; the fields stay for the file's readers.
cpFloat none(const cpConstraint*)
{
    return 0.0;
}

cpVect pivotWorldAnchor(const cpConstraint* c)
{
    return cpBodyLocalToWorld(cpConstraintGetBodyA(c), cpPivotJointGetAnchorA(c));
}

// The simulation may have carried it past the bound the reader keeps.
cpFloat ratchetAngle(const cpConstraint* c)
{
    return boundedMagnitude(cpRatchetJointGetAngle(c));
}

const JointParameter pinParameters[] = {
    point("anchr1", cpPinJointGetAnchorA, cpPinJointSetAnchorA),
    point("anchr2", cpPinJointGetAnchorB, cpPinJointSetAnchorB),
    number("dist", Bound::Length, cpPinJointGetDist, cpPinJointSetDist),
    written("jnAcc", pinJointJnAcc),
};

const JointParameter slideParameters[] = {
    point("anchr1", cpSlideJointGetAnchorA, cpSlideJointSetAnchorA),
    point("anchr2", cpSlideJointGetAnchorB, cpSlideJointSetAnchorB),
    number("min", Bound::Length, cpSlideJointGetMin, cpSlideJointSetMin),
    number("max", Bound::Length, cpSlideJointGetMax, cpSlideJointSetMax),
    written("jnAcc", slideJointJnAcc),
};

const JointParameter pivotParameters[] = {
    point("anchr1", cpPivotJointGetAnchorA, cpPivotJointSetAnchorA),
    point("anchr2", cpPivotJointGetAnchorB, cpPivotJointSetAnchorB),
    point("worldAnchor", pivotWorldAnchor),
    writtenPoint("jAcc", pivotJointJAcc),
};

const JointParameter grooveParameters[] = {
    point("grv_a", cpGrooveJointGetGrooveA, cpGrooveJointSetGrooveA),
    point("grv_b", cpGrooveJointGetGrooveB, cpGrooveJointSetGrooveB),
    point("anchr2", cpGrooveJointGetAnchorB, cpGrooveJointSetAnchorB),
    writtenPoint("jAcc", grooveJointJAcc),
    written("jMaxLen", none),
};

const JointParameter motorParameters[] = {
    number("rate", Bound::Magnitude, cpSimpleMotorGetRate, cpSimpleMotorSetRate),
    written("jMax", none),
};

const JointParameter gearParameters[] = {
    number("phase", Bound::Magnitude, cpGearJointGetPhase, cpGearJointSetPhase),
    number("ratio", Bound::Ratio, cpGearJointGetRatio, cpGearJointSetRatio),
    written("jAcc", gearJointJAcc),
};

const JointParameter springParameters[] = {
    point("anchr1", cpDampedSpringGetAnchorA, cpDampedSpringSetAnchorA),
    point("anchr2", cpDampedSpringGetAnchorB, cpDampedSpringSetAnchorB),
    number("restLength", Bound::Length, cpDampedSpringGetRestLength, cpDampedSpringSetRestLength),
    number("stiffness", Bound::Length, cpDampedSpringGetStiffness, cpDampedSpringSetStiffness),
    number("damping", Bound::Length, cpDampedSpringGetDamping, cpDampedSpringSetDamping),
};

const JointParameter rotaryLimitParameters[] = {
    number("min", Bound::Magnitude, cpRotaryLimitJointGetMin, cpRotaryLimitJointSetMin),
    number("max", Bound::Magnitude, cpRotaryLimitJointGetMax, cpRotaryLimitJointSetMax),
    written("jAcc", rotaryLimitJointJAcc),
};

const JointParameter ratchetParameters[] = {
    number("angle", Bound::Magnitude, ratchetAngle, cpRatchetJointSetAngle),
    number("phase", Bound::Magnitude, cpRatchetJointGetPhase, cpRatchetJointSetPhase),
    number("ratchet", Bound::Ratio, cpRatchetJointGetRatchet, cpRatchetJointSetRatchet),
    written("jAcc", ratchetJointJAcc),
};

const JointParameter rotarySpringParameters[] = {
    number("restAngle", Bound::Magnitude, cpDampedRotarySpringGetRestAngle, cpDampedRotarySpringSetRestAngle),
    number("stiffness", Bound::Length, cpDampedRotarySpringGetStiffness, cpDampedRotarySpringSetStiffness),
    number("damping", Bound::Length, cpDampedRotarySpringGetDamping, cpDampedRotarySpringSetDamping),
};

cpConstraint* makePin(cpBody* a, cpBody* b, const JointValues& v)
{
    cpConstraint* c = cpPinJointNew(a, b, v.points[0], v.points[1]);
    cpPinJointSetDist(c, v.numbers[2]);
    return c;
}

cpConstraint* makeSlide(cpBody* a, cpBody* b, const JointValues& v)
{
    return cpSlideJointNew(a, b, v.points[0], v.points[1], v.numbers[2], v.numbers[3]);
}

cpConstraint* makePivot(cpBody* a, cpBody* b, const JointValues& v)
{
    // As the format says: the world anchor, when there, joins the bodies at
    // that point and the two anchors are not read; without it, the anchors are.
    return v.present[2] ? cpPivotJointNew(a, b, v.points[2]) : cpPivotJointNew2(a, b, v.points[0], v.points[1]);
}

cpConstraint* makeGroove(cpBody* a, cpBody* b, const JointValues& v)
{
    return cpGrooveJointNew(a, b, v.points[0], v.points[1], v.points[2]);
}

bool grooveHasLength(const JointValues& v)
{
    return isSaneGroove(v.points[0], v.points[1]);
}

bool pivotSolvable(const cpConstraint* c, const cpBody* a, const cpBody* b)
{
    return isWellConditioned(a, b, cpvlengthsq(cpPivotJointGetAnchorA(c)), cpvlengthsq(cpPivotJointGetAnchorB(c)));
}

bool grooveSolvable(const cpConstraint* c, const cpBody* a, const cpBody* b)
{
    const cpVect ga = cpGrooveJointGetGrooveA(c);
    const cpVect gb = cpGrooveJointGetGrooveB(c);
    return isSaneGroove(ga, gb)
        && isWellConditioned(a, b, std::max(cpvlengthsq(ga), cpvlengthsq(gb)), cpvlengthsq(cpGrooveJointGetAnchorB(c)));
}

cpConstraint* makeMotor(cpBody* a, cpBody* b, const JointValues& v)
{
    return cpSimpleMotorNew(a, b, v.numbers[0]);
}

cpConstraint* makeGear(cpBody* a, cpBody* b, const JointValues& v)
{
    return cpGearJointNew(a, b, v.numbers[0], v.numbers[1]);
}

cpConstraint* makeSpring(cpBody* a, cpBody* b, const JointValues& v)
{
    return cpDampedSpringNew(a, b, v.points[0], v.points[1], v.numbers[2], v.numbers[3], v.numbers[4]);
}

cpConstraint* makeRotaryLimit(cpBody* a, cpBody* b, const JointValues& v)
{
    return cpRotaryLimitJointNew(a, b, v.numbers[0], v.numbers[1]);
}

cpConstraint* makeRatchet(cpBody* a, cpBody* b, const JointValues& v)
{
    cpConstraint* c = cpRatchetJointNew(a, b, v.numbers[1], v.numbers[2]);
    cpRatchetJointSetAngle(c, v.numbers[0]);
    return c;
}

cpConstraint* makeRotarySpring(cpBody* a, cpBody* b, const JointValues& v)
{
    return cpDampedRotarySpringNew(a, b, v.numbers[0], v.numbers[1], v.numbers[2]);
}

template <int N>
constexpr int countOf(const JointParameter (&)[N])
{
    static_assert(N <= JointValues::capacity, "more parameters than JointValues holds");
    return N;
}

// Type, kind test, parameters, builder, test of the values read, rotary, solver test.
const JointKind kinds[] = {
    { "pin", cpConstraintIsPinJoint, pinParameters, countOf(pinParameters), makePin, nullptr, false, nullptr },
    { "slide", cpConstraintIsSlideJoint, slideParameters, countOf(slideParameters), makeSlide, nullptr, false,
      nullptr },
    { "pivot", cpConstraintIsPivotJoint, pivotParameters, countOf(pivotParameters), makePivot, nullptr, false,
      pivotSolvable },
    { "groove", cpConstraintIsGrooveJoint, grooveParameters, countOf(grooveParameters), makeGroove, grooveHasLength,
      false, grooveSolvable },
    { "motor", cpConstraintIsSimpleMotor, motorParameters, countOf(motorParameters), makeMotor, nullptr, true,
      nullptr },
    { "gear", cpConstraintIsGearJoint, gearParameters, countOf(gearParameters), makeGear, nullptr, true, nullptr },
    { "spring", cpConstraintIsDampedSpring, springParameters, countOf(springParameters), makeSpring, nullptr, false,
      nullptr },
    { "rotaryLimit", cpConstraintIsRotaryLimitJoint, rotaryLimitParameters, countOf(rotaryLimitParameters),
      makeRotaryLimit, nullptr, true, nullptr },
    { "ratchet", cpConstraintIsRatchetJoint, ratchetParameters, countOf(ratchetParameters), makeRatchet, nullptr,
      true, nullptr },
    { "rotarySpring", cpConstraintIsDampedRotarySpring, rotarySpringParameters, countOf(rotarySpringParameters),
      makeRotarySpring, nullptr, true, nullptr },
};

} // namespace

bool JointParameter::accepts(double value) const
{
    switch (bound) {
    case Bound::Magnitude: return isSaneMagnitude(value);
    case Bound::Length: return isSaneLength(value);
    case Bound::Ratio: return isSaneRatio(value);
    case Bound::Point: return isSaneMagnitude(value);
    case Bound::Written: return true;
    }
    return false;
}

bool JointParameter::accepts(cpVect value) const
{
    return bound == Bound::Written || isSanePoint(value);
}

double JointParameter::kept(double value) const
{
    switch (bound) {
    case Bound::Magnitude:
    case Bound::Point: return boundedMagnitude(value);
    case Bound::Length: return boundedLength(value);
    case Bound::Ratio: return boundedRatio(value);
    case Bound::Written: return value;
    }
    return value;
}

const JointParameter* JointKind::parameter(const char* name) const
{
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(parameters[i].name, name) == 0)
            return &parameters[i];
    }
    return nullptr;
}

bool JointKind::accepts(const JointValues& values) const
{
    for (int i = 0; i < count; ++i) {
        if (parameters[i].bound == Bound::Ratio && !parameters[i].accepts(values.numbers[i]))
            return false;
    }
    return !acceptsValues || acceptsValues(values);
}

bool JointKind::withinRules(const cpConstraint* constraint, const cpBody* a, const cpBody* b) const
{
    // Only the points the joint is set with: a written one (the pivot's world
    // anchor, an impulse) is worked out from them.
    for (int i = 0; i < count; ++i) {
        const JointParameter& p = parameters[i];
        if (p.bound == Bound::Point && p.setPoint && !isSanePoint(p.point(constraint)))
            return false;
    }
    return !solvable || solvable(constraint, a, b);
}

const JointKind* jointKinds(int* count)
{
    if (count)
        *count = int(sizeof(kinds) / sizeof(kinds[0]));
    return kinds;
}

const JointKind* jointKindOf(const cpConstraint* constraint)
{
    if (!constraint)
        return nullptr;
    for (const JointKind& kind : kinds) {
        if (kind.is(constraint))
            return &kind;
    }
    return nullptr;
}

const JointKind* jointKindNamed(const char* type)
{
    if (!type)
        return nullptr;
    for (const JointKind& kind : kinds) {
        if (std::strcmp(kind.type, type) == 0)
            return &kind;
    }
    return nullptr;
}
