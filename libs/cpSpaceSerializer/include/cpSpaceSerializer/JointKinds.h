#ifndef JOINTKINDS_H
#define JOINTKINDS_H

#include <chipmunk/chipmunk.h>

// The joint kinds a physics file holds, each described once: its element type,
// its Chipmunk kind test, the values the file keeps (with getters, setters and
// the bound of PhysicsRules.h each is read with), how a joint is built from
// the values read and how its values are written to be read so, and what the
// solver can take of it. The writer, the reader,
// the rule book and the editor's joint items (whose own rows, keyed by the
// element type, are in the editor's JointItems.cpp) all work from these
// descriptors; the table is static and owned by no one.

// The values of one constraint element, by parameter index: those the reader
// took from it, or those the writer puts into it.
struct JointValues
{
    static const int capacity = 6;
    cpVect points[capacity] = {};
    double numbers[capacity] = {};
    // The parameter's element was in the file.
    bool present[capacity] = {};
    // Written with every digit of the double, not the usual six.
    bool exact[capacity] = {};
};

struct JointParameter
{
    // How a value is bounded where it enters: a Magnitude, Length or Ratio past
    // its rule is held at it (a Ratio of 0 refuses the joint), a Point holds
    // each coordinate as a magnitude, Written is only written (solver state).
    enum class Bound { Point, Magnitude, Length, Ratio, Written };

    const char* name;
    Bound bound;
    // Exactly one pair is set, for a point or for a number.
    cpVect (*point)(const cpConstraint*);
    void (*setPoint)(cpConstraint*, cpVect);
    cpFloat (*number)(const cpConstraint*);
    void (*setNumber)(cpConstraint*, cpFloat);

    bool isPoint() const { return point != nullptr; }
    // True when the value passes this parameter's bound.
    bool accepts(double value) const;
    bool accepts(cpVect value) const;
    // The value as the writer writes it and the reader keeps it: held at its bound.
    double kept(double value) const;
};

struct JointKind
{
    const char* type;
    cpBool (*is)(const cpConstraint*);
    const JointParameter* parameters;
    int count;
    // Builds the joint between two usable bodies from values that passed accepts().
    cpConstraint* (*make)(cpBody* a, cpBody* b, const JointValues& values);
    // Turns the values written (each its getter's, held at its bound) into
    // those from which make() builds the joint as it is, read back from the
    // file's digits; null when they are that already.
    void (*writeAsRead)(const cpConstraint* constraint, JointValues& values);
    // A test over several values (a groove's length); null when there is none.
    bool (*acceptsValues)(const JointValues& values);
    // Acts on the bodies' angles only: one of the two bodies must be able to turn.
    bool rotary;
    // The solver's test of the joint between its two bodies beyond sane points
    // (a pivot's or groove's conditioning); null when there is none.
    bool (*solvable)(const cpConstraint* constraint, const cpBody* a, const cpBody* b);

    // The values the writer puts into the file for the joint.
    JointValues written(const cpConstraint* constraint) const;
    // The parameter of that name; null when the kind has none.
    const JointParameter* parameter(const char* name) const;
    // True when every Ratio parameter and the kind's own test pass.
    bool accepts(const JointValues& values) const;
    // True when every point the joint is set with is sane and the kind's
    // solver test passes between the bodies a and b it names.
    bool withinRules(const cpConstraint* constraint, const cpBody* a, const cpBody* b) const;
};

// Every kind, in the order the writer tests them.
const JointKind* jointKinds(int* count);
// The kind of the constraint, or of the element type; null when none matches.
const JointKind* jointKindOf(const cpConstraint* constraint);
const JointKind* jointKindNamed(const char* type);

#endif // JOINTKINDS_H
