#ifndef CPSPACESERIALIZER_H
#define CPSPACESERIALIZER_H

// Writes a Chipmunk space to the physics file ("space" document) and reads it
// back. The file format is the Chipmunk 6 one: shape layers, clockwise
// polygons and a bias coefficient per constraint; the mapping onto Chipmunk 7
// lives in the writer and reader, see cpCompat.h for the vocabulary.

#include <chipmunk/chipmunk.h>
#include <tinyxml.h>

#include "cpSpaceSerializer/ValueTally.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AtomicSave;
struct JointKind;

// The kinds of values a load holds at their bounds (PhysicsRules.h), replaces
// (no number, read as 0) or reads as the number their text begins with, as
// its owner tells them to the user.
enum class HeldValue {
    Iterations,
    Gravity,
    Damping,
    Elasticity,
    Friction,
    SurfaceVelocity,
    Radius,
    ShapePoint,
    Sensor,
    CollisionType,
    Group,
    Layers,
    Mass,
    Moment,
    Position,
    Velocity,
    Force,
    Angle,
    AngularVelocity,
    Torque,
    JointValue,
};

// The root attribute through which a level and its physics file name the save
// that wrote them, so that a pair torn by a save cut short between its renames
// is seen on the next open. Readers of the files ignore it.
constexpr const char* kSaveMarkAttribute = "saveMark";

// Callbacks through which the owner of a space chooses the ids written to the
// file and is asked whether each object read from it is kept. The default ids
// are the objects' addresses; the default answers are all true.
class cpSpaceSerializerDelegate
{
public:
    virtual long long makeId(cpShape* shape) { return static_cast<long long>(reinterpret_cast<std::intptr_t>(shape)); }
    virtual long long makeId(cpBody* body) { return static_cast<long long>(reinterpret_cast<std::intptr_t>(body)); }
    virtual long long makeId(cpConstraint* constraint) { return static_cast<long long>(reinterpret_cast<std::intptr_t>(constraint)); }

    // Told of each object as it is written. A constraint answered false is
    // left out of the file; the answers for shapes and bodies are not used.
    virtual bool writing(cpShape*, long long) { return true; }
    virtual bool writing(cpBody*, long long) { return true; }
    virtual bool writing(cpConstraint*, long long) { return true; }

    // Asked after an object is built from the file and before it goes into the
    // space; false makes the serializer free it.
    virtual bool reading(cpShape*, long long) { return true; }
    virtual bool reading(cpBody*, long long) { return true; }
    virtual bool reading(cpConstraint*, long long) { return true; }
    // Asked after reading() kept a constraint that stays outside the space
    // (marked so by an earlier version, or not solvable between its bodies):
    // true when the delegate holds it and frees it itself, false makes the
    // serializer free it (it then counts as not read).
    virtual bool holdsOutside(cpConstraint*, long long) { return false; }
};

class cpSpaceSerializer
{
public:
    cpSpaceSerializer();
    explicit cpSpaceSerializer(cpSpaceSerializerDelegate* delegate);
    // Frees the maps and the document only; never the space, its objects or the delegate.
    ~cpSpaceSerializer();

    cpSpaceSerializer(const cpSpaceSerializer&) = delete;
    cpSpaceSerializer& operator=(const cpSpaceSerializer&) = delete;

    // Loads the file into a new space made with cpSpaceNew().
    cpSpace* load(const char* filename);
    // Loads the file into the given space and returns it. A missing, unreadable
    // or malformed file, or one without "space", leaves space and maps unchanged.
    cpSpace* load(cpSpace* space, const char* filename);
    // True when the last load met a file with content that it could not read;
    // a missing or empty file is no failure, there is nothing in it to lose.
    bool lastLoadFailed() const { return m_loadFailed; }
    // Why the last load failed, in words a user can read; empty when it did not.
    const std::string& lastLoadError() const { return m_loadError; }
    // True when the last load found no file of that name: not a failure, but
    // the space holds nothing of it.
    bool lastLoadFoundNoFile() const { return m_loadFoundNoFile; }
    // Shapes and joints of the last load that could not be held and were left
    // out (an unknown kind, a polygon that is not convex, a joint naming a body
    // the file lacks, a gear of ratio 0). What the delegate refused is not counted.
    int lastLoadSkippedShapes() const { return m_skippedShapes; }
    int lastLoadSkippedJoints() const { return m_skippedJoints; }
    // The values of the last load held at their bounds, those whose text is
    // there but no number ("abc", "", "nan"), read as 0 (and held after, when
    // 0 is past the bound), and those whose text goes on past its number
    // ("12abc"), read as that number. Nothing of a shape, body or joint left
    // out is counted.
    const ValueTally<HeldValue>& lastLoadValues() const { return m_values; }
    // The save mark of the file last loaded ("" for a file without one).
    const std::string& loadedSaveMark() const { return m_loadedSaveMark; }
    // Written on the root of every file saved from now on; "" writes none.
    void setSaveMark(const std::string& mark) { m_saveMark = mark; }
    // Writes the space's own shapes and constraints (nothing outside it, which
    // the file's readers would take as part of the simulation) to filename through a temporary file beside it that is
    // renamed over the target, so a failed write leaves the old file intact.
    // False when the file could not be written, and lastSaveError() says why.
    bool save(cpSpace* space, const char* filename);
    // Prints the space into the document and adds filename to the group of
    // files saved together; the serializer must outlive the group's commit.
    // A write of the file fails only there, and the group's errorString() and
    // failedPath() say why and which file (a missing name among the reasons).
    void addToSave(AtomicSave& files, cpSpace& space, const char* filename);
    // Why the last save failed, in words a user can read and without the
    // file's name, which the caller gives once; empty when it did not.
    const std::string& lastSaveError() const { return m_saveError; }

    // After a save: the pivots written whose two anchors were apart in the
    // world by more than 1e-3 and than the file's digits hold (isStretchedPivot),
    // which a reader joins at their first body's anchor.
    int stretchedPivots() const { return m_stretchedPivots; }

    // Shape ids of the last load, mapped to the new shapes (null for refused ones).
    std::map<long long, cpShape*>& shapeMap() { return m_shapeMap; }

    virtual cpShape* createShape(TiXmlElement* elm);
    virtual cpConstraint* createConstraint(TiXmlElement* elm);
    virtual TiXmlElement* createShapeElm(cpShape* shape);
    virtual TiXmlElement* createConstraintElm(cpConstraint* constraint);

    // Writer helpers: the "shape" element with its type and kind children, the
    // "body" element, the constraint element with its type and kind children,
    // and a point element.
    TiXmlElement* createCircleElm(cpShape* shape);
    TiXmlElement* createSegmentElm(cpShape* shape);
    TiXmlElement* createPolyElm(cpShape* shape);
    TiXmlElement* createBodyElm(cpBody* body);
    // The constraint element of a joint of the kind, its values in the kind's
    // order; null when the constraint is not of that kind.
    TiXmlElement* createJointElm(const JointKind& kind, cpConstraint* constraint);
    // The same for each kind by name.
    TiXmlElement* createPinJointElm(cpConstraint* constraint);
    TiXmlElement* createSlideJointElm(cpConstraint* constraint);
    TiXmlElement* createPivotJointElm(cpConstraint* constraint);
    TiXmlElement* createGrooveJointElm(cpConstraint* constraint);
    TiXmlElement* createMotorJointElm(cpConstraint* constraint);
    TiXmlElement* createGearJointElm(cpConstraint* constraint);
    TiXmlElement* createSpringJointElm(cpConstraint* constraint);
    TiXmlElement* createRotaryLimitJointElm(cpConstraint* constraint);
    TiXmlElement* createRatchetJointElm(cpConstraint* constraint);
    TiXmlElement* createRotarySpringJointElm(cpConstraint* constraint);
    TiXmlElement* createPointElm(const char* name, cpVect point);

    // Reader helpers.
    cpBody* createBody(TiXmlElement* shapeElm);
    void createBodies(TiXmlElement* constraintElm, cpBody** a, cpBody** b);
    cpShape* createCircle(TiXmlElement* elm);
    cpShape* createSegment(TiXmlElement* elm);
    cpShape* createPoly(TiXmlElement* elm);
    // A joint of the kind from its element; null when its bodies or values are refused.
    cpConstraint* createJoint(const JointKind& kind, TiXmlElement* elm);
    // The same for each kind by name.
    cpConstraint* createPinJoint(TiXmlElement* elm);
    cpConstraint* createSlideJoint(TiXmlElement* elm);
    cpConstraint* createPivotJoint(TiXmlElement* elm);
    cpConstraint* createGrooveJoint(TiXmlElement* elm);
    cpConstraint* createMotorJoint(TiXmlElement* elm);
    cpConstraint* createGearJoint(TiXmlElement* elm);
    cpConstraint* createSpringJoint(TiXmlElement* elm);
    cpConstraint* createRotaryLimitJoint(TiXmlElement* elm);
    cpConstraint* createRatchetJoint(TiXmlElement* elm);
    cpConstraint* createRotarySpringJoint(TiXmlElement* elm);
    // The parent's child point of that name, held within the bounds of a
    // point; (0, 0) when there is none. What is held counts under the kind
    // given, and as a shape's point without one.
    cpVect createPoint(const char* name, TiXmlElement* parent, HeldValue kind);
    cpVect createPoint(const char* name, TiXmlElement* parent);

protected:
    cpSpaceSerializerDelegate* m_delegate;
    TiXmlDocument m_doc;
    cpSpace* m_space;
    std::map<long long, cpBody*> m_bodyMap;
    std::map<long long, cpShape*> m_shapeMap;

private:
    bool m_loadFailed = false;
    std::string m_loadError;
    std::string m_saveError;
    std::string m_loadedSaveMark;
    std::string m_saveMark;
    int m_skippedShapes = 0;
    int m_skippedJoints = 0;
    bool m_loadFoundNoFile = false;
    int m_stretchedPivots = 0;
    // Bodies built during the current load, so that a body left without any
    // shape (all refused or invalid) can be taken out and freed again.
    std::vector<cpBody*> m_loadedBodies;

    ValueTally<HeldValue> m_values;
    // What each body built during the current load noted, so that a body left
    // without any shape is not told of.
    std::vector<std::pair<ValueTally<HeldValue>::Mark, ValueTally<HeldValue>::Mark>> m_loadedBodyValues;

    // The number a value's text holds: 0 for no text (null), and for text
    // that is no number, which is counted as replaced; text that goes on past
    // its number reads as that number, counted as truncated.
    template <typename T>
    T readNumber(HeldValue kind, const char* text);
    // The same of the text of the parent's child element of that name ("INF"
    // is infinity), and of an attribute of the element.
    template <typename T>
    T numberElement(HeldValue kind, const char* name, TiXmlElement* parent);
    double numberAttribute(HeldValue kind, TiXmlElement* elm, const char* name);
    // The x and y attributes of a point's element, as one value.
    cpVect numberPoint(HeldValue kind, TiXmlElement* elm);
    // The value kept of one read: counted as held when it is not the value read.
    double held(HeldValue kind, double read, double kept);
    cpVect heldPoint(HeldValue kind, TiXmlElement* elm);

    // True when the shape element names a body the delegate refused.
    bool refusedBody(TiXmlElement* shapeElm) const;
};

#endif // CPSPACESERIALIZER_H
