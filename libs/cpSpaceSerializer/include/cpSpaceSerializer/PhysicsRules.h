#ifndef PHYSICSRULES_H
#define PHYSICSRULES_H

// The one rule book of the physics values the editor takes: what the physics
// reader keeps, what the property setters and tools accept, and what the writer
// puts into a file all follow these bounds, so that a value the editor accepts
// is a value it reads back. The debug build of Chipmunk aborts on any value it
// cannot simulate; a finite but absurd one (a velocity of 1e300, a mass of
// 1e-300) overflows or divides by zero within a few steps and ends the same way.

#include <chipmunk/chipmunk.h>

#include "cpSpaceSerializer/JointKinds.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Bounds.

// Largest coordinate, speed, force, angle, length, anchor or spring constant.
constexpr double saneMaxMagnitude = 1e9;
// Range of a finite mass or moment of inertia: their inverses are taken.
const double saneMinMass = 1e-9;
const double saneMaxMass = 1e15;
// Range of the size of a gear ratio or ratchet interval: their inverses are taken.
const double physicsMinRatio = 1e-9;
const double physicsMaxRatio = 1e9;
// Shortest groove: below it the groove's direction is lost and the solver divides 0 by 0.
const double physicsMinGrooveLength = 1e-9;
// A pivot or groove whose rotational term outweighs the linear one by more than
// this cannot be solved in double precision (the solver's determinant cancels to
// 0, which Chipmunk treats as fatal).
const double physicsMaxConditioning = 1e12;
// Elasticity: two shapes multiply theirs, so a bounce gains at most 1e4 times its
// speed; sensible values lie in [0, 1], a few toys go slightly above.
const double physicsMaxElasticity = 100;
// Friction: two shapes multiply theirs; sensible values lie in [0, 2].
const double physicsMaxFriction = 1e4;
// Gravity per axis: a million times the usual pull still takes a body a thousand
// seconds of falling to reach saneMaxMagnitude.
const double physicsMaxGravity = 1e6;
// Largest size of the product of the scales down a nest of sprites, and its
// inverse the smallest: nested, the scales multiply, and past this the painter's
// transform no longer places an image to the pixel, and further down the nest
// no longer holds a number.
const double spriteMaxNestedScale = 1e9;
// Upper bound of the solver iterations: more only makes a step take seconds.
const int physicsMaxIterations = 1000;

// ---------------------------------------------------------------------------
// Tests of single values.

// True for a finite value no larger in size than saneMaxMagnitude.
inline bool isSaneMagnitude(double v) { return std::isfinite(v) && std::fabs(v) <= saneMaxMagnitude; }
// True for a point whose coordinates are both sane magnitudes.
inline bool isSanePoint(cpVect p) { return isSaneMagnitude(p.x) && isSaneMagnitude(p.y); }
// True for a finite mass (or moment) within [saneMinMass, saneMaxMass].
inline bool isSaneMass(double m) { return std::isfinite(m) && m >= saneMinMass && m <= saneMaxMass; }
// A moment may also be infinite: the body then never turns.
inline bool isSaneMoment(double i) { return i == INFINITY || isSaneMass(i); }
// A length, distance, radius or spring constant: a sane magnitude that is not
// negative (a negative spring constant or pin length drives the bodies apart
// ever faster until the step aborts).
inline bool isSaneLength(double v) { return isSaneMagnitude(v) && v >= 0; }
// A gear ratio or ratchet interval.
inline bool isSaneRatio(double r)
{
    return std::isfinite(r) && std::fabs(r) >= physicsMinRatio && std::fabs(r) <= physicsMaxRatio;
}
// The product of the scales from the top of a nest down to one sprite. Scales
// pass through single precision, which may leave one a hair past the bound.
inline bool isSaneNestedScale(double product)
{
    const double slack = 1 + 1e-6;
    return std::isfinite(product) && std::fabs(product) * slack >= 1 / spriteMaxNestedScale
        && std::fabs(product) <= spriteMaxNestedScale * slack;
}
inline bool isSaneElasticity(double e) { return e >= 0 && e <= physicsMaxElasticity; }
inline bool isSaneFriction(double u) { return u >= 0 && u <= physicsMaxFriction; }
inline bool isSaneGravity(cpVect g) { return std::fabs(g.x) <= physicsMaxGravity && std::fabs(g.y) <= physicsMaxGravity; }
// Damping is the fraction of velocity kept per second: above 1 it speeds every
// body up each step until the velocity overflows; below 0 Chipmunk aborts.
inline bool isSaneDamping(double d) { return d >= 0 && d <= 1; }
// The bias of a constraint is the fraction of its error left after a second:
// above 1 the solver pushes the bodies apart ever faster.
inline bool isSaneErrorBias(double b) { return b >= 0 && b <= 1; }
inline bool isSaneIterations(int n) { return n > 0 && n <= physicsMaxIterations; }
// A groove from a to b: both ends sane and apart.
inline bool isSaneGroove(cpVect a, cpVect b)
{
    return isSanePoint(a) && isSanePoint(b) && cpvdist(a, b) >= physicsMinGrooveLength;
}
// A value the editor holds within its bound (a coordinate, z, angle, anchor,
// scale, opacity, the level's bounds and edit scale): any finite one is taken
// and then held at the bound; infinity and no number are refused, since a scene
// cannot index an item there and a file could not say them.
inline bool isHeldValue(double v) { return std::isfinite(v); }
inline bool isHeldPoint(cpVect p) { return isHeldValue(p.x) && isHeldValue(p.y); }
// A mass or moment as a setter takes it: any number but 0 (on which Chipmunk
// aborts); a negative or infinite one asks for an infinite one.
inline bool isMassSetting(double m) { return !std::isnan(m) && m != 0; }
inline bool meansInfiniteMass(double m) { return m < 0 || std::isinf(m); }
// A joint's largest force or bias as a setter takes it: any number; a negative
// one means no limit.
inline bool isLimitSetting(double v) { return !std::isnan(v); }
inline double limitFromSetting(double v) { return v < 0 ? INFINITY : v; }

// A value as the writer puts it into a file and the reader takes it from one:
// a value that is no number as 0, one past its bound at the bound, so that what
// is written is what is read and a stored value is never lost to its bound.
inline double boundedValue(double v, double low, double high)
{
    if (std::isnan(v))
        return std::clamp(0.0, low, high);
    return std::clamp(v, low, high);
}
inline double boundedMagnitude(double v) { return boundedValue(v, -saneMaxMagnitude, saneMaxMagnitude); }
inline cpVect boundedPoint(cpVect p) { return cpv(boundedMagnitude(p.x), boundedMagnitude(p.y)); }
inline double boundedLength(double v) { return boundedValue(v, 0, saneMaxMagnitude); }
// A finite mass or moment (an infinite one is the file's "INF" and kept apart).
inline double boundedMass(double m) { return boundedValue(m, saneMinMass, saneMaxMass); }
inline double boundedElasticity(double e) { return boundedValue(e, 0, physicsMaxElasticity); }
inline double boundedFriction(double u) { return boundedValue(u, 0, physicsMaxFriction); }
inline double boundedGravity(double g) { return boundedValue(g, -physicsMaxGravity, physicsMaxGravity); }
inline double boundedDamping(double d) { return boundedValue(d, 0, 1); }
inline double boundedErrorBias(double b) { return boundedValue(b, 0, 1); }
inline int boundedIterations(int n) { return std::clamp(n, 1, physicsMaxIterations); }
// A ratio keeps its sign and is held to its range of sizes; one of no size
// (0 or no number) has no sign to keep and stays 0, which no reader takes.
inline double boundedRatio(double r)
{
    if (std::isnan(r) || r == 0)
        return 0;
    return std::copysign(std::clamp(std::fabs(r), physicsMinRatio, physicsMaxRatio), r);
}

// ---------------------------------------------------------------------------
// What the solver can take of a joint between two bodies.

// True when a pivot or groove with anchors at squared distances ra2 and rb2 from
// the bodies' origins has a 2x2 mass whose determinant survives in doubles.
inline bool isWellConditioned(const cpBody* a, const cpBody* b, double ra2, double rb2)
{
    const auto inverse = [](double v) { return std::isinf(v) ? 0.0 : 1.0 / v; };
    cpBody* ma = const_cast<cpBody*>(a);
    cpBody* mb = const_cast<cpBody*>(b);
    const double massTerm = inverse(cpBodyGetMass(ma)) + inverse(cpBodyGetMass(mb));
    const double turnTerm = ra2 * inverse(cpBodyGetMoment(ma)) + rb2 * inverse(cpBodyGetMoment(mb));
    return massTerm > 0 && turnTerm <= physicsMaxConditioning * massTerm;
}

// True when the constraint's own values, between the bodies it names, are ones
// the solver can take and the reader keeps: its kind's rules in JointKinds.h
// (sane anchors, a pivot's or groove's conditioning, a groove's length).
inline bool isConstraintWithinRules(const cpConstraint* constraint)
{
    cpConstraint* c = const_cast<cpConstraint*>(constraint);
    cpBody* a = cpConstraintGetBodyA(c);
    cpBody* b = cpConstraintGetBodyB(c);
    if (!a || !b)
        return false;
    const JointKind* kind = jointKindOf(c);
    return !kind || kind->withinRules(c, a, b);
}

// True when a pivot's two anchors are apart in the world by more than 1e-3
// and by more than the six digits a file writes of them can hold them
// together: the reader joins it at its first body's anchor.
inline bool isStretchedPivot(const cpConstraint* constraint)
{
    cpConstraint* c = const_cast<cpConstraint*>(constraint);
    const cpVect anchorA = cpPivotJointGetAnchorA(c);
    const cpVect anchorB = cpPivotJointGetAnchorB(c);
    const cpVect worldA = cpBodyLocalToWorld(cpConstraintGetBodyA(c), anchorA);
    const cpVect worldB = cpBodyLocalToWorld(cpConstraintGetBodyB(c), anchorB);
    // A pivot read back keeps each anchor as written, six digits each, at a
    // world anchor written to give each back to its six digits.
    const double digits = 2e-5 * (cpvlength(anchorA) + cpvlength(anchorB)) + 1e-9;
    return cpvdist(worldA, worldB) > std::max(1e-3, digits);
}

#endif // PHYSICSRULES_H
