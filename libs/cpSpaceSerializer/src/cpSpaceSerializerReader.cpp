#include "cpSpaceSerializer/cpSpaceSerializer.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "cpSpaceSerializer/JointKinds.h"
#include "fileio/RegularFile.h"
#include "fileio/XmlNesting.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

// The installed Chipmunk aborts on any value it cannot simulate, so every value
// taken from a file is held here to its bound in PhysicsRules.h, as the writer
// holds it, before it reaches Chipmunk. An object that cannot be built from its
// values is left out and counted, so that the owner can tell the user.
namespace {

// More attributes on one element than this are refused before parsing: the
// parser checks each new attribute against all earlier ones of its element.
// The editor writes at most two per element (a point's x and y), the
// declaration has three; the bound leaves room for files written by hand.
const int kMaxAttributes = 64;


// Reads the file as TinyXML's own loader does (line ends normalised to \n).
FileRead readText(const char* path, std::string& out)
{
    std::string raw;
    FileRead read = readRegularFile(path ? std::string(path) : std::string(), raw);
    out.clear();
    if (!read.ok())
        return read;
    // A UTF-8 byte order mark, which the parser only skips when it detects encodings.
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
        raw.erase(0, 3);
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            out += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            out += raw[i];
        }
    }
    return read;
}

} // namespace

template <typename T>
T stringToValue(const char* text)
{
    if (!text)
        return T(0);
    std::istringstream in(text);
    T value = T(0);
    in >> value;
    return value;
}

template <>
bool stringToValue<bool>(const char* text)
{
    if (!text)
        return false;
    std::istringstream in(text);
    bool value = false;
    in >> value;
    return value;
}

bool stringEquals(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

bool elementEquals(const TiXmlNode* node, const char* text)
{
    return node && stringEquals(node->Value(), text);
}

template <typename T>
T createValue(const char* name, TiXmlElement* parent)
{
    TiXmlElement* elm = parent ? parent->FirstChildElement(name) : nullptr;
    if (!elm)
        return T(0);
    TiXmlNode* text = elm->FirstChild();
    if (!text)
        return T(0);
    if (stringEquals(text->Value(), "INF")) {
        if constexpr (std::numeric_limits<T>::has_infinity)
            return std::numeric_limits<T>::infinity();
        else
            return std::numeric_limits<T>::max();
    }
    return stringToValue<T>(text->Value());
}

template <typename T>
T getAttribute(TiXmlElement* elm, const char* name)
{
    return stringToValue<T>(elm ? elm->Attribute(name) : nullptr);
}

template <typename T>
T cpSpaceSerializer::readNumber(HeldValue kind, const char* text)
{
    if (!text)
        return T(0);
    std::istringstream in(text);
    T value = T(0);
    in >> value;
    // Past its type's range the stream gives the largest value: a whole number
    // is held there, a decimal one is held at its bound by its reader; only
    // text that is no number at all reads as 0.
    if (in.fail()) {
        if (value == T(0))
            m_values.note(ValueTally<HeldValue>::Replaced, kind);
        else if constexpr (std::is_integral_v<T>)
            m_values.note(ValueTally<HeldValue>::Held, kind);
        return value;
    }
    // The stream stops where the number ends, and so does the game's reader.
    in >> std::ws;
    if (!in.eof())
        m_values.note(ValueTally<HeldValue>::Truncated, kind);
    return value;
}

template <typename T>
T cpSpaceSerializer::numberElement(HeldValue kind, const char* name, TiXmlElement* parent)
{
    TiXmlElement* elm = parent ? parent->FirstChildElement(name) : nullptr;
    if (!elm)
        return T(0);
    // An element that is there with no text holds no number either.
    TiXmlNode* text = elm->FirstChild();
    if (text && stringEquals(text->Value(), "INF"))
        return std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity()
                                                    : std::numeric_limits<T>::max();
    return readNumber<T>(kind, text ? text->Value() : "");
}

double cpSpaceSerializer::numberAttribute(HeldValue kind, TiXmlElement* elm, const char* name)
{
    return readNumber<double>(kind, elm ? elm->Attribute(name) : nullptr);
}

cpVect cpSpaceSerializer::numberPoint(HeldValue kind, TiXmlElement* elm)
{
    const ValueTally<HeldValue>::Point point(m_values);
    const double x = numberAttribute(kind, elm, "x");
    return cpv(x, numberAttribute(kind, elm, "y"));
}

double cpSpaceSerializer::held(HeldValue kind, double read, double kept)
{
    if (!(kept == read))
        m_values.note(ValueTally<HeldValue>::Held, kind);
    return kept;
}

cpVect cpSpaceSerializer::heldPoint(HeldValue kind, TiXmlElement* elm)
{
    const ValueTally<HeldValue>::Point point(m_values);
    const cpVect read = numberPoint(kind, elm);
    const cpVect kept = boundedPoint(read);
    if (!(kept.x == read.x && kept.y == read.y))
        m_values.note(ValueTally<HeldValue>::Held, kind);
    return kept;
}

cpSpace* cpSpaceSerializer::load(const char* filename)
{
    return load(cpSpaceNew(), filename);
}

cpSpace* cpSpaceSerializer::load(cpSpace* s, const char* filename)
{
    m_loadFailed = false;
    m_loadError.clear();
    m_loadedSaveMark.clear();
    m_skippedShapes = 0;
    m_skippedJoints = 0;
    m_values.clear();
    m_loadFoundNoFile = false;
    if (!s)
        return s;
    std::string text;
    const FileRead read = readText(filename, text);
    m_loadFoundNoFile = read.status == FileRead::Missing;
    if (read.status == FileRead::Refused) {
        m_loadFailed = true;
        m_loadError = read.error;
        return s;
    }
    // A missing or empty file holds nothing to lose.
    if (text.empty())
        return s;
    m_loadFailed = true;
    m_loadError = "it is not a well-formed physics file";
    if (const XmlGuardResult fault = xmlGuardCheck(text.c_str(), XmlParser::Tiny, kMaxXmlNesting, kMaxAttributes)) {
        m_loadError = fault.fault == XmlFault::TooDeep ? "its elements nest too deeply"
                                                       : "it has an element with too many attributes";
        return s;
    }
    m_doc.Clear();
    // Without encoding detection every byte is one character, which the nesting
    // check above relies on; the file holds only ASCII numbers and names.
    m_doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    if (m_doc.Error())
        return s;
    TiXmlElement* root = m_doc.FirstChildElement("space");
    if (!root)
        return s;
    // The parser takes a second root; the next save would drop it.
    if (m_doc.FirstChildElement() != root || root->NextSiblingElement()) {
        m_loadError = "it holds more than one root element";
        return s;
    }
    m_loadFailed = false;
    m_loadError.clear();
    if (const char* mark = root->Attribute(kSaveMarkAttribute))
        m_loadedSaveMark = mark;

    m_space = s;
    m_bodyMap.clear();
    m_shapeMap.clear();
    m_loadedBodies.clear();
    m_loadedBodyValues.clear();
    m_bodyMap[0] = cpSpaceGetStaticBody(m_space);

    // Without the element the space keeps its own count.
    if (root->FirstChildElement("iterations")) {
        // Held past an int and at the solver's bound, it counts once.
        const ValueTally<HeldValue>::Point once(m_values);
        const int iterations = numberElement<int>(HeldValue::Iterations, "iterations", root);
        cpSpaceSetIterations(m_space, int(held(HeldValue::Iterations, iterations, boundedIterations(iterations))));
    }
    cpVect gravity = cpvzero;
    if (TiXmlElement* gravityElm = root->FirstChildElement("gravity")) {
        const ValueTally<HeldValue>::Point point(m_values);
        const cpVect read = numberPoint(HeldValue::Gravity, gravityElm);
        gravity = cpv(boundedGravity(read.x), boundedGravity(read.y));
        if (!(gravity.x == read.x && gravity.y == read.y))
            m_values.note(ValueTally<HeldValue>::Held, HeldValue::Gravity);
    }
    cpSpaceSetGravity(m_space, gravity);
    const double damping = numberElement<double>(HeldValue::Damping, "damping", root);
    cpSpaceSetDamping(m_space, held(HeldValue::Damping, damping, boundedDamping(damping)));

    for (TiXmlElement* elm = root->FirstChildElement("shape"); elm; elm = elm->NextSiblingElement("shape")) {
        cpShape* shape = createShape(elm);
        // A delegate may already have put the shape into a space.
        if (shape && !cpShapeGetSpace(shape))
            cpSpaceAddShape(m_space, shape);
    }

    // A body none of whose shapes made it into the space (refused or invalid)
    // has no owner: take it out again, and let constraints on it see no body.
    // Its values are not there to be told of; the last body's notes go first,
    // so that the earlier ones stay where they were noted.
    for (std::size_t i = m_loadedBodies.size(); i-- > 0;) {
        cpBody* body = m_loadedBodies[i];
        bool hasShape = false;
        cpBodyEachShape(body, [](cpBody*, cpShape*, void* data) { *static_cast<bool*>(data) = true; }, &hasShape);
        if (hasShape)
            continue;
        m_values.forgetBetween(m_loadedBodyValues[i].first, m_loadedBodyValues[i].second);
        for (auto& entry : m_bodyMap)
            if (entry.second == body)
                entry.second = nullptr;
        if (cpSpaceContainsBody(m_space, body) && body != cpSpaceGetStaticBody(m_space))
            cpSpaceRemoveBody(m_space, body);
        if (!cpBodyGetSpace(body))
            cpBodyFree(body);
    }
    m_loadedBodies.clear();
    m_loadedBodyValues.clear();

    for (TiXmlElement* elm = root->FirstChildElement("constraint"); elm; elm = elm->NextSiblingElement("constraint")) {
        // A joint left out is not there to be told of.
        const ValueTally<HeldValue>::Mark before = m_values.mark();
        cpConstraint* constraint = createConstraint(elm);
        if (!constraint)
            m_values.forgetSince(before);
        if (!constraint || cpConstraintGetSpace(constraint))
            continue;
        // A constraint marked as saved outside the space (earlier versions wrote
        // such), or one the solver cannot take between its bodies, stays outside
        // it, held by the delegate when it will.
        if (!getAttribute<bool>(elm, "rogue") && constraintSolvableNow(constraint)) {
            cpSpaceAddConstraint(m_space, constraint);
            continue;
        }
        const long long id = createValue<long long>("id", elm);
        if (!m_delegate || !m_delegate->holdsOutside(constraint, id)) {
            ++m_skippedJoints;
            cpConstraintFree(constraint);
            m_values.forgetSince(before);
        }
    }
    return m_space;
}

cpShape* cpSpaceSerializer::createShape(TiXmlElement* elm)
{
    const char* type = elm->Attribute("type");
    cpShape* shape;
    if (stringEquals(type, "circle"))
        shape = createCircle(elm);
    else if (stringEquals(type, "segment"))
        shape = createSegment(elm);
    else if (stringEquals(type, "poly"))
        shape = createPoly(elm);
    else
        shape = nullptr;
    if (!shape) {
        // A shape on a body the delegate refused was refused with it.
        if (!refusedBody(elm))
            ++m_skippedShapes;
        return nullptr;
    }

    const long long id = createValue<long long>("id", elm);
    m_shapeMap[id] = shape;

    cpShapeSetSensor(shape, numberElement<int>(HeldValue::Sensor, "sensor", elm) != 0);
    const double elasticity = numberElement<double>(HeldValue::Elasticity, "e", elm);
    cpShapeSetElasticity(shape, held(HeldValue::Elasticity, elasticity, boundedElasticity(elasticity)));
    const double friction = numberElement<double>(HeldValue::Friction, "u", elm);
    cpShapeSetFriction(shape, held(HeldValue::Friction, friction, boundedFriction(friction)));
    cpShapeSetSurfaceVelocity(shape, createPoint("surface_v", elm, HeldValue::SurfaceVelocity));
    cpShapeSetCollisionType(shape, static_cast<cpCollisionType>(
                                       numberElement<unsigned long>(HeldValue::CollisionType, "collision_type", elm)));
    const cpGroup group = static_cast<cpGroup>(numberElement<unsigned long>(HeldValue::Group, "group", elm));
    const cpBitmask layers = static_cast<cpBitmask>(numberElement<unsigned int>(HeldValue::Layers, "layers", elm));
    cpShapeSetFilter(shape, cpShapeFilterNew(group, layers, layers));

    if (m_delegate && !m_delegate->reading(shape, id)) {
        if (cpSpace* owner = cpShapeGetSpace(shape))
            cpSpaceRemoveShape(owner, shape);
        cpShapeFree(shape);
        m_shapeMap[id] = nullptr;
        return nullptr;
    }
    return shape;
}

cpShape* cpSpaceSerializer::createCircle(TiXmlElement* elm)
{
    cpBody* body = createBody(elm);
    if (!body)
        return nullptr;
    const double radius = numberElement<double>(HeldValue::Radius, "radius", elm);
    const double kept = held(HeldValue::Radius, radius, boundedLength(radius));
    return cpCircleShapeNew(body, kept, createPoint("offset", elm, HeldValue::ShapePoint));
}

cpShape* cpSpaceSerializer::createSegment(TiXmlElement* elm)
{
    cpBody* body = createBody(elm);
    if (!body)
        return nullptr;
    const cpVect a = createPoint("a", elm, HeldValue::ShapePoint);
    const cpVect b = createPoint("b", elm, HeldValue::ShapePoint);
    const double radius = numberElement<double>(HeldValue::Radius, "radius", elm);
    return cpSegmentShapeNew(body, a, b, held(HeldValue::Radius, radius, boundedLength(radius)));
}

cpShape* cpSpaceSerializer::createPoly(TiXmlElement* elm)
{
    cpBody* body = createBody(elm);
    if (!body)
        return nullptr;
    const ValueTally<HeldValue>::Mark before = m_values.mark();
    std::vector<TiXmlElement*> vertElms;
    if (TiXmlElement* vertsElm = elm->FirstChildElement("verts")) {
        const int expected = getAttribute<int>(vertsElm, "numVerts");
        for (TiXmlElement* v = vertsElm->FirstChildElement("vert");
             v && static_cast<long long>(vertElms.size()) < expected; v = v->NextSiblingElement("vert"))
            vertElms.push_back(v);
    }
    const cpVect offset = createPoint("offset", elm, HeldValue::ShapePoint);
    std::vector<cpVect> verts;
    verts.reserve(vertElms.size());
    for (TiXmlElement* v : vertElms) {
        // A vertex held as written and again when the offset moves it is one value.
        const ValueTally<HeldValue>::Point point(m_values);
        const cpVect moved = cpvadd(heldPoint(HeldValue::ShapePoint, v), offset);
        verts.push_back(boundedPoint(moved));
        if (!cpveql(verts.back(), moved))
            m_values.note(ValueTally<HeldValue>::Held, HeldValue::ShapePoint);
    }
    // The file holds the vertices clockwise; anything that is not a convex
    // clockwise outline would break the collision code. Left out, its values
    // are not told of.
    if (!isValidClockwisePolygon(verts.data(), static_cast<int>(verts.size()))) {
        m_values.forgetSince(before);
        return nullptr;
    }
    return newClockwisePolyShape(body, static_cast<int>(verts.size()), verts.data());
}

cpBody* cpSpaceSerializer::createBody(TiXmlElement* shapeElm)
{
    const long long bodyId = createValue<long long>("body_id", shapeElm);
    auto found = m_bodyMap.find(bodyId);
    if (found != m_bodyMap.end())
        return found->second;

    TiXmlElement* elm = shapeElm->FirstChildElement("body");
    if (!elm) {
        // Not mapped: a second such shape gets a body of its own.
        cpBody* body = cpBodyNewStatic();
        m_loadedBodies.push_back(body);
        m_loadedBodyValues.emplace_back(m_values.mark(), m_values.mark());
        return body;
    }

    const ValueTally<HeldValue>::Mark before = m_values.mark();

    const double mass = numberElement<double>(HeldValue::Mass, "mass", elm);
    const double inertia = numberElement<double>(HeldValue::Moment, "inertia", elm);
    // As the editor makes a body of infinite mass: one that forces never move,
    // kept outside the space, whose mass can be made finite again.
    cpBody* body = nullptr;
    if (mass == INFINITY) {
        body = cpBodyNewKinematic();
    } else {
        const double kept = held(HeldValue::Mass, mass, boundedMass(mass));
        body = cpBodyNew(kept, inertia == INFINITY ? INFINITY : held(HeldValue::Moment, inertia, boundedMass(inertia)));
    }

    cpBodySetPosition(body, createPoint("p", elm, HeldValue::Position));
    cpBodySetVelocity(body, createPoint("v", elm, HeldValue::Velocity));
    cpBodySetForce(body, createPoint("f", elm, HeldValue::Force));
    const double w = numberElement<double>(HeldValue::AngularVelocity, "w", elm);
    cpBodySetAngularVelocity(body, held(HeldValue::AngularVelocity, w, boundedMagnitude(w)));
    const double t = numberElement<double>(HeldValue::Torque, "t", elm);
    cpBodySetTorque(body, held(HeldValue::Torque, t, boundedMagnitude(t)));
    const double a = numberElement<double>(HeldValue::Angle, "a", elm);
    cpBodySetAngle(body, held(HeldValue::Angle, a, boundedMagnitude(a)));
    m_bodyMap[bodyId] = body;

    if (m_delegate && bodyId != 0 && !m_delegate->reading(body, bodyId)) {
        if (cpSpace* owner = cpBodyGetSpace(body))
            cpSpaceRemoveBody(owner, body);
        cpBodyFree(body);
        m_bodyMap[bodyId] = nullptr;
        m_values.forgetSince(before);
        return nullptr;
    }

    // A "rogue" mark of earlier versions is not followed: the body was stopped
    // where it is, and the file's readers simulate it.
    if (!std::isinf(cpBodyGetMass(body)) && !cpBodyGetSpace(body))
        cpSpaceAddBody(m_space, body);
    m_loadedBodies.push_back(body);
    m_loadedBodyValues.emplace_back(before, m_values.mark());
    return body;
}

bool cpSpaceSerializer::refusedBody(TiXmlElement* shapeElm) const
{
    const auto found = m_bodyMap.find(createValue<long long>("body_id", shapeElm));
    return found != m_bodyMap.end() && !found->second;
}

void cpSpaceSerializer::createBodies(TiXmlElement* elm, cpBody** a, cpBody** b)
{
    auto lookup = [this](long long id) -> cpBody* {
        auto found = m_bodyMap.find(id);
        return found == m_bodyMap.end() ? nullptr : found->second;
    };
    *a = lookup(createValue<long long>("body_a_id", elm));
    *b = lookup(createValue<long long>("body_b_id", elm));
}

namespace {

// Two bodies a constraint can name. Whether it can be solved between them is
// asked later: one that cannot is still built, and stays outside the space.
// A joint from a body to itself holds nothing, and Chipmunk's per-body joint
// list cannot hold it (removing it later walks off the list).
bool usableBodies(cpBody* a, cpBody* b)
{
    return a && b && a != b;
}

} // namespace

cpConstraint* cpSpaceSerializer::createConstraint(TiXmlElement* elm)
{
    const JointKind* kind = jointKindNamed(elm->Attribute("type"));
    cpConstraint* constraint = kind ? createJoint(*kind, elm) : nullptr;
    if (!constraint) {
        ++m_skippedJoints;
        return nullptr;
    }

    // Negative or undefined limits mean "no limit"; a bias outside [0, 1]
    // would feed the error back instead of correcting it.
    const double maxForce = numberElement<double>(HeldValue::JointValue, "maxForce", elm);
    cpConstraintSetMaxForce(constraint, maxForce >= 0 ? maxForce : INFINITY);
    const double bias = numberElement<double>(HeldValue::JointValue, "biasCoef", elm);
    cpConstraintSetErrorBias(constraint, held(HeldValue::JointValue, bias, boundedErrorBias(bias)));
    const double maxBias = numberElement<double>(HeldValue::JointValue, "maxBias", elm);
    cpConstraintSetMaxBias(constraint, maxBias >= 0 ? maxBias : INFINITY);

    const long long id = createValue<long long>("id", elm);
    if (m_delegate && !m_delegate->reading(constraint, id)) {
        takeOutConstraint(cpConstraintGetSpace(constraint), constraint);
        cpConstraintFree(constraint);
        return nullptr;
    }
    return constraint;
}

cpConstraint* cpSpaceSerializer::createJoint(const JointKind& kind, TiXmlElement* elm)
{
    cpBody *a, *b;
    createBodies(elm, &a, &b);
    if (!usableBodies(a, b))
        return nullptr;
    JointValues values;
    for (int i = 0; i < kind.count; ++i) {
        const JointParameter& parameter = kind.parameters[i];
        if (parameter.bound == JointParameter::Bound::Written)
            continue;
        values.present[i] = elm->FirstChildElement(parameter.name) != nullptr;
        if (parameter.isPoint()) {
            values.points[i] = createPoint(parameter.name, elm, HeldValue::JointValue);
        } else {
            const double read = numberElement<double>(HeldValue::JointValue, parameter.name, elm);
            values.numbers[i] = held(HeldValue::JointValue, read, parameter.kept(read));
        }
    }
    if (!kind.accepts(values))
        return nullptr;
    return kind.make(a, b, values);
}

cpConstraint* cpSpaceSerializer::createPinJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("pin"), elm);
}

cpConstraint* cpSpaceSerializer::createSlideJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("slide"), elm);
}

cpConstraint* cpSpaceSerializer::createPivotJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("pivot"), elm);
}

cpConstraint* cpSpaceSerializer::createGrooveJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("groove"), elm);
}

cpConstraint* cpSpaceSerializer::createMotorJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("motor"), elm);
}

cpConstraint* cpSpaceSerializer::createGearJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("gear"), elm);
}

cpConstraint* cpSpaceSerializer::createSpringJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("spring"), elm);
}

cpConstraint* cpSpaceSerializer::createRotaryLimitJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("rotaryLimit"), elm);
}

cpConstraint* cpSpaceSerializer::createRatchetJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("ratchet"), elm);
}

cpConstraint* cpSpaceSerializer::createRotarySpringJoint(TiXmlElement* elm)
{
    return createJoint(*jointKindNamed("rotarySpring"), elm);
}

cpVect cpSpaceSerializer::createPoint(const char* name, TiXmlElement* parent, HeldValue kind)
{
    TiXmlElement* elm = parent ? parent->FirstChildElement(name) : nullptr;
    if (!elm)
        return cpvzero;
    return heldPoint(kind, elm);
}

cpVect cpSpaceSerializer::createPoint(const char* name, TiXmlElement* parent)
{
    return createPoint(name, parent, HeldValue::ShapePoint);
}
