#include "cpSpaceSerializer/JointKinds.h"

#include <algorithm>
#include <cstring>

#include "cpSpaceSerializer/cpCompat.h"
#include "cpSpaceSerializer/PhysicsRules.h"
#include "WrittenText.h"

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

// True when the body carries the anchor onto the world anchor as a writer
// writes it from that anchor: to the same six digits, or to every digit.
bool meetsWorldAsWritten(const cpBody* body, cpVect anchor, cpVect world)
{
    const cpVect carried = cpBodyLocalToWorld(body, anchor);
    return cpveql(carried, world) || cpveql(readBackPoint(carried), world);
}

cpConstraint* makePivot(cpBody* a, cpBody* b, const JointValues& v)
{
    // As the format says: the world anchor, when there, joins the bodies at
    // that point; without it, the anchors are read.
    if (!v.present[2])
        return cpPivotJointNew2(a, b, v.points[0], v.points[1]);
    const cpVect world = v.points[2];
    cpConstraint* c = cpPivotJointNew(a, b, world);
    // An anchor that meets the world anchor to the digits written is taken as
    // written: carried back from the world point it would come out a rounding
    // off (0 as -1.4e-14), and the next save would write other text.
    if (v.present[0] && meetsWorldAsWritten(a, v.points[0], world))
        cpPivotJointSetAnchorA(c, v.points[0]);
    if (v.present[1] && meetsWorldAsWritten(b, v.points[1], world))
        cpPivotJointSetAnchorB(c, v.points[1]);
    return c;
}

// True when a reader building the pivot from this world anchor on the body
// as read gives the anchor back to its own six digits.
bool placesAnchor(const cpBody* asRead, cpVect anchor, cpVect world)
{
    return cpvdist(cpBodyWorldToLocal(asRead, world), anchor) <= 1e-5 * cpvlength(anchor) + 1e-9;
}

// Written as it will be read, so that what is read writes the same text
// again. A reader builds a pivot at its world anchor and keeps anchor A as
// written where the anchor meets that point to its six digits (makePivot),
// else takes it from the point. The point written is the joint's own, with
// six digits, where anchor A read either way keeps its text (an ordinary
// pivot, as always); else body A's anchor carried into the world by body A as
// read, with six digits, or with every digit when the bodies are so far out
// that six would move the joint. Body B's anchor is that point seen from body
// B as read, so a stretched pivot is read joined there. The choice follows
// only from what reads back as it was (the bodies and anchor A as read), not
// from body B's anchor, which a reader moves.
void writePivot(const cpConstraint* c, JointValues& v)
{
    cpBody* readA = bodyAsRead(cpConstraintGetBodyA(c));
    cpBody* readB = bodyAsRead(cpConstraintGetBodyB(c));
    const cpVect anchorA = readBackPoint(v.points[0]);
    const cpVect world = cpBodyLocalToWorld(readA, anchorA);
    const cpVect seenFromB = cpBodyWorldToLocal(readB, world);
    // Six digits of the point give both anchors back to a reader that builds
    // the joint from the point alone.
    const auto places = [&](cpVect point) {
        return placesAnchor(readA, anchorA, point) && placesAnchor(readB, seenFromB, point);
    };
    const auto keepsAnchorA = [&](cpVect point) {
        return cpveql(readBackPoint(world), point) || cpveql(readBackPoint(cpBodyWorldToLocal(readA, point)), anchorA);
    };
    cpVect written = readBackPoint(v.points[2]);
    if (!places(written) || !keepsAnchorA(written)) {
        written = readBackPoint(world);
        v.points[2] = world;
        if (!places(written)) {
            written = boundedPoint(world);
            v.points[2] = written;
            v.exact[2] = true;
        }
    }
    v.points[1] = boundedPoint(cpBodyWorldToLocal(readB, written));
    cpBodyFree(readA);
    cpBodyFree(readB);
}

cpConstraint* makeGroove(cpBody* a, cpBody* b, const JointValues& v)
{
    return cpGrooveJointNew(a, b, v.points[0], v.points[1], v.points[2]);
}

// The usual six digits put the two ends of a very short groove far from the
// origin on the same point, which the reader refuses: such a groove is written
// with every digit instead.
void writeGroove(const cpConstraint*, JointValues& v)
{
    if (isSaneGroove(v.points[0], v.points[1]) && !isSaneGroove(readBackPoint(v.points[0]), readBackPoint(v.points[1])))
        v.exact[0] = v.exact[1] = true;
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

// Type, kind test, parameters, builder, writer, test of the values read, rotary, solver test.
const JointKind kinds[] = {
    { "pin", cpConstraintIsPinJoint, pinParameters, countOf(pinParameters), makePin, nullptr, nullptr, false,
      nullptr },
    { "slide", cpConstraintIsSlideJoint, slideParameters, countOf(slideParameters), makeSlide, nullptr, nullptr,
      false, nullptr },
    { "pivot", cpConstraintIsPivotJoint, pivotParameters, countOf(pivotParameters), makePivot, writePivot, nullptr,
      false, pivotSolvable },
    { "groove", cpConstraintIsGrooveJoint, grooveParameters, countOf(grooveParameters), makeGroove, writeGroove,
      grooveHasLength, false, grooveSolvable },
    { "motor", cpConstraintIsSimpleMotor, motorParameters, countOf(motorParameters), makeMotor, nullptr, nullptr,
      true, nullptr },
    { "gear", cpConstraintIsGearJoint, gearParameters, countOf(gearParameters), makeGear, nullptr, nullptr, true,
      nullptr },
    { "spring", cpConstraintIsDampedSpring, springParameters, countOf(springParameters), makeSpring, nullptr,
      nullptr, false, nullptr },
    { "rotaryLimit", cpConstraintIsRotaryLimitJoint, rotaryLimitParameters, countOf(rotaryLimitParameters),
      makeRotaryLimit, nullptr, nullptr, true, nullptr },
    { "ratchet", cpConstraintIsRatchetJoint, ratchetParameters, countOf(ratchetParameters), makeRatchet, nullptr,
      nullptr, true, nullptr },
    { "rotarySpring", cpConstraintIsDampedRotarySpring, rotarySpringParameters, countOf(rotarySpringParameters),
      makeRotarySpring, nullptr, nullptr, true, nullptr },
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

JointValues JointKind::written(const cpConstraint* constraint) const
{
    JointValues values;
    for (int i = 0; i < count; ++i) {
        const JointParameter& p = parameters[i];
        // Held to the bound the reader holds it to; solver state as it is.
        if (p.isPoint())
            values.points[i] = p.bound == Bound::Written ? p.point(constraint) : boundedPoint(p.point(constraint));
        else
            values.numbers[i] = p.kept(p.number(constraint));
        values.present[i] = true;
    }
    if (writeAsRead)
        writeAsRead(constraint, values);
    return values;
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
