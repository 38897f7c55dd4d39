#ifndef WRITTENTEXT_H
#define WRITTENTEXT_H

// How the physics file writes a value and what a reader gets back from it:
// the writer's texts, and the values and bodies as a reader will build them,
// for the writers that must know what will be read (a pivot, a groove, a
// polygon). Private to the serializer.

#include <chipmunk/chipmunk.h>

#include "cpSpaceSerializer/PhysicsRules.h"

#include <limits>
#include <sstream>
#include <string>

// The value's usual text: the stream's six significant digits.
template <typename T>
std::string valueText(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// Enough digits to give back the very same double.
inline std::string exactText(double value)
{
    std::ostringstream out;
    out.precision(std::numeric_limits<double>::max_digits10);
    out << value;
    return out.str();
}

// The value as the reader gets it from its usual text.
inline double readBack(double value)
{
    std::istringstream in(valueText(value));
    double out = 0;
    in >> out;
    return out;
}

// The point as the reader gets it from its usual text.
inline cpVect readBackPoint(cpVect p)
{
    p = boundedPoint(p);
    return cpv(readBack(p.x), readBack(p.y));
}

// A free body placed as the reader will place this one, from its position
// and angle as written; the caller frees it.
inline cpBody* bodyAsRead(const cpBody* body)
{
    cpBody* asRead = cpBodyNew(1, 1);
    cpBodySetPosition(asRead, readBackPoint(cpBodyGetPosition(body)));
    cpBodySetAngle(asRead, readBack(boundedMagnitude(cpBodyGetAngle(body))));
    return asRead;
}

#endif // WRITTENTEXT_H
