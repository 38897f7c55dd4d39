/*
 * Turns a Chipmunk space into a TinyXML document and saves it through AtomicSave. addToSave resets
 * the per-save state (m_space, m_bodyMap, m_doc, m_stretchedPivots). It then writes the space's
 * settings, each shape in the order it was added, with its body nested inside, and then every
 * constraint through a C callback. Joint parameters come from the JointKind table, which clamps
 * them and decides where full precision is needed. Ids come from the delegate when there is one,
 * else from addresses; the static body is always 0. m_bodyMap makes sure each body is written in
 * full only once. save wraps addToSave and the commit.
 */
#include "cpSpaceSerializer/cpSpaceSerializer.h"
#include "fileio/AtomicSave.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "cpSpaceSerializer/JointKinds.h"
#include "WrittenText.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

template <typename T>
bool isPositiveInfinity(T value)
{
    // Integer types have no infinity, so for them this is always false.
    if constexpr (std::numeric_limits<T>::has_infinity)
        return value == std::numeric_limits<T>::infinity();
    else
        return false;
}

long long addressId(const void* p)
{
    // Uses the pointer's value as the id, which stays distinct between objects alive at the same
    // time.
    return static_cast<long long>(reinterpret_cast<std::intptr_t>(p));
}

} // namespace

// A value element: the value's stream text, or "INF" for positive infinity.
template <typename T>
TiXmlElement* createValueElm(const char* name, T value)
{
    TiXmlElement* elm = new TiXmlElement(name);
    // Negative infinity and NaN get no special text; they are written as the stream writes them.
    const std::string text = isPositiveInfinity(value) ? std::string("INF") : valueText(value);
    elm->LinkEndChild(new TiXmlText(text));
    return elm;
}

template <typename T>
void setAttribute(TiXmlElement* elm, const char* name, T value)
{
    // The stream's default of six significant digits, so 3.14159265 is written "3.14159".
    elm->SetAttribute(name, valueText(value));
}

template <>
void setAttribute<const char*>(TiXmlElement* elm, const char* name, const char* value)
{
    elm->SetAttribute(name, value);
}

template <>
void setAttribute<bool>(TiXmlElement* elm, const char* name, bool value)
{
    // Written as "1" or "0".
    elm->SetAttribute(name, value ? "1" : "0");
}

static void setExactPoint(TiXmlElement* elm, cpVect p)
{
    // Uses max_digits10 digits so that the reader gets back the very same double, as used for
    // points flagged exact.
    elm->SetAttribute("x", exactText(p.x));
    elm->SetAttribute("y", exactText(p.y));
}

struct WriteContext
{
    cpSpaceSerializer* serializer;
    TiXmlElement* spaceElm;
};

static void writeConstraint(cpConstraint* constraint, void* data)
{
    WriteContext* ctx = static_cast<WriteContext*>(data);
    // A null element, which happens when the delegate declines the constraint, adds nothing.
    if (TiXmlElement* elm = ctx->serializer->createConstraintElm(constraint))
        ctx->spaceElm->LinkEndChild(elm);
}

cpSpaceSerializer::cpSpaceSerializer()
    : m_delegate(nullptr), m_space(nullptr)
{
}

cpSpaceSerializer::cpSpaceSerializer(cpSpaceSerializerDelegate* d)
    : m_delegate(d), m_space(nullptr)
{
}

cpSpaceSerializer::~cpSpaceSerializer() = default;

bool cpSpaceSerializer::save(cpSpace* s, const char* filename)
{
    m_saveError.clear();
    if (!s) {
        m_saveError = "there is no space to write";
        return false;
    }
    AtomicSave file;
    // Builds the document and registers it in the group; nothing reaches the disk until commit.
    addToSave(file, *s, filename);
    if (file.commit())
        return true;
    m_saveError = file.errorString();
    return false;
}

void cpSpaceSerializer::addToSave(AtomicSave& files, cpSpace& s, const char* filename)
{
    // Id 0 is mapped to the static body up front, so createBodyElm writes no body details under id
    // 0.
    m_space = &s;
    m_bodyMap.clear();
    m_bodyMap[0] = cpSpaceGetStaticBody(m_space);
    m_stretchedPivots = 0;

    // Start from an empty document: a document left by an earlier save or
    // load would otherwise come first in the file and be what is read back.
    m_doc.Clear();

    TiXmlElement* spaceElm = new TiXmlElement("space");
    m_doc.LinkEndChild(spaceElm);
    if (!m_saveMark.empty())
        spaceElm->SetAttribute(kSaveMarkAttribute, m_saveMark.c_str());
    spaceElm->LinkEndChild(createValueElm("iterations", cpSpaceGetIterations(m_space)));
    spaceElm->LinkEndChild(createPointElm("gravity", cpSpaceGetGravity(m_space)));
    spaceElm->LinkEndChild(createValueElm("damping", cpSpaceGetDamping(m_space)));

    // Shapes are written before constraints, and each shape carries its body element.
    for (cpShape* shape : shapesInAddedOrder(m_space))
        if (TiXmlElement* elm = createShapeElm(shape))
            spaceElm->LinkEndChild(elm);
    WriteContext ctx { this, spaceElm };
    cpSpaceEachConstraint(m_space, writeConstraint, &ctx);

    // A name that is missing is refused by the group's commit, as every file's is.
    files.add(filename ? filename : "", [this](std::FILE* out) { return m_doc.SaveFile(out); });
}

TiXmlElement* cpSpaceSerializer::createShapeElm(cpShape* shape)
{
    cpBody* body = cpShapeGetBody(shape);
    long long shapeId;
    long long bodyId;
    if (m_delegate) {
        shapeId = m_delegate->makeId(shape);
        bodyId = m_delegate->makeId(body);
        // The delegate is told of the shape and of its body here, and of the body again in
        // createBodyElm.
        m_delegate->writing(shape, shapeId);
        m_delegate->writing(body, bodyId);
    } else {
        shapeId = addressId(shape);
        bodyId = addressId(body);
    }
    // The static body is written as 0 even when the delegate gave it another id.
    if (body == cpSpaceGetStaticBody(m_space))
        bodyId = 0;

    TiXmlElement* elm;
    switch (shapeTypeOf(shape)) {
    case ShapeKind::Circle: elm = createCircleElm(shape); break;
    case ShapeKind::Segment: elm = createSegmentElm(shape); break;
    case ShapeKind::Poly: elm = createPolyElm(shape); break;
    default: return nullptr;
    }

    const cpShapeFilter filter = cpShapeGetFilter(shape);
    elm->LinkEndChild(createValueElm("id", shapeId));
    elm->LinkEndChild(createValueElm("body_id", bodyId));
    elm->LinkEndChild(createValueElm("sensor", cpShapeGetSensor(shape) ? 1 : 0));
    // Elasticity and friction are held to the reader's bounds; the surface velocity is written as
    // it is.
    elm->LinkEndChild(createValueElm("e", boundedElasticity(cpShapeGetElasticity(shape))));
    elm->LinkEndChild(createValueElm("u", boundedFriction(cpShapeGetFriction(shape))));
    elm->LinkEndChild(createPointElm("surface_v", cpShapeGetSurfaceVelocity(shape)));
    elm->LinkEndChild(createValueElm("collision_type", static_cast<unsigned long>(cpShapeGetCollisionType(shape))));
    elm->LinkEndChild(createValueElm("group", static_cast<unsigned long>(filter.group)));
    // The filter's categories go under the element name "layers", cast to unsigned int.
    elm->LinkEndChild(createValueElm("layers", static_cast<unsigned int>(filter.categories)));
    elm->LinkEndChild(createBodyElm(body));
    return elm;
}

TiXmlElement* cpSpaceSerializer::createCircleElm(cpShape* shape)
{
    TiXmlElement* elm = new TiXmlElement("shape");
    setAttribute(elm, "type", "circle");
    elm->LinkEndChild(createPointElm("offset", boundedPoint(cpCircleShapeGetOffset(shape))));
    elm->LinkEndChild(createValueElm("radius", boundedLength(cpCircleShapeGetRadius(shape))));
    return elm;
}

TiXmlElement* cpSpaceSerializer::createSegmentElm(cpShape* shape)
{
    TiXmlElement* elm = new TiXmlElement("shape");
    setAttribute(elm, "type", "segment");
    elm->LinkEndChild(createPointElm("a", boundedPoint(cpSegmentShapeGetA(shape))));
    elm->LinkEndChild(createPointElm("b", boundedPoint(cpSegmentShapeGetB(shape))));
    elm->LinkEndChild(createValueElm("radius", boundedLength(cpSegmentShapeGetRadius(shape))));
    return elm;
}

TiXmlElement* cpSpaceSerializer::createPolyElm(cpShape* shape)
{
    TiXmlElement* elm = new TiXmlElement("shape");
    setAttribute(elm, "type", "poly");
    TiXmlElement* verts = new TiXmlElement("verts");
    const int count = cpPolyShapeGetCount(shape);
    setAttribute(verts, "numVerts", count);
    // Chipmunk 7 keeps the vertices counter-clockwise; the file keeps them
    // clockwise, each held to the bound the reader holds it to.
    std::vector<cpVect> clockwise = polyVerticesClockwise(shape);
    for (cpVect& v : clockwise)
        v = boundedPoint(v);
    // The usual six digits can turn a fine polygon (thousands of vertices, nearly
    // collinear neighbours) into one the reader refuses as not convex: such a
    // polygon is written with every digit instead.
    bool exact = false;
    if (isValidClockwisePolygon(clockwise.data(), count)) {
        std::vector<cpVect> asRead;
        asRead.reserve(clockwise.size());
        for (const cpVect& v : clockwise)
            asRead.push_back(cpv(readBack(v.x), readBack(v.y)));
        exact = !isValidClockwisePolygon(asRead.data(), count);
    }
    for (const cpVect& v : clockwise) {
        if (exact) {
            TiXmlElement* vert = new TiXmlElement("vert");
            setExactPoint(vert, v);
            verts->LinkEndChild(vert);
        } else {
            verts->LinkEndChild(createPointElm("vert", v));
        }
    }
    elm->LinkEndChild(verts);
    return elm;
}

TiXmlElement* cpSpaceSerializer::createBodyElm(cpBody* body)
{
    TiXmlElement* elm = new TiXmlElement("body");
    long long id;
    if (m_delegate) {
        id = m_delegate->makeId(body);
        m_delegate->writing(body, id);
    } else {
        id = addressId(body);
    }
    // Returns an empty body element for a body already written or for the static body. For two
    // shapes on one body, the first shape carries the full body and the second an empty one.
    if (m_bodyMap.count(id) || body == cpSpaceGetStaticBody(m_space))
        return elm;

    // A moving body out of the simulation is written as standing where it is,
    // which is how its readers will simulate it. A body of infinite mass made
    // apart from the space's own is marked as outside the space, which its
    // readers take it to be whether marked or not.
    const bool stopped = isStoppedBody(m_space, body);
    if (!stopped && !spaceSimulatesBody(m_space, body))
        setAttribute(elm, "rogue", true);
    // Positive infinity is kept, and createValueElm writes it as "INF". Any other mass or moment,
    // negative infinity included, goes through boundedMass.
    const auto bounded = [](double m) { return std::isinf(m) && m > 0 ? m : boundedMass(m); };
    elm->LinkEndChild(createValueElm("id", id));
    elm->LinkEndChild(createValueElm("mass", bounded(cpBodyGetMass(body))));
    elm->LinkEndChild(createValueElm("inertia", bounded(cpBodyGetMoment(body))));
    // The simulation may have carried these past the bound the reader keeps.
    elm->LinkEndChild(createPointElm("p", boundedPoint(cpBodyGetPosition(body))));
    // A stopped body gets zero velocity and zero angular velocity; force and torque are kept.
    elm->LinkEndChild(createPointElm("v", stopped ? cpvzero : boundedPoint(cpBodyGetVelocity(body))));
    elm->LinkEndChild(createPointElm("f", boundedPoint(cpBodyGetForce(body))));
    elm->LinkEndChild(createValueElm("a", boundedMagnitude(cpBodyGetAngle(body))));
    elm->LinkEndChild(createValueElm("w", stopped ? 0.0 : boundedMagnitude(cpBodyGetAngularVelocity(body))));
    elm->LinkEndChild(createValueElm("t", boundedMagnitude(cpBodyGetTorque(body))));
    // Recorded only after the body is written, so later shapes sharing the body skip it.
    m_bodyMap[id] = body;
    return elm;
}

TiXmlElement* cpSpaceSerializer::createConstraintElm(cpConstraint* constraint)
{
    cpBody* a = cpConstraintGetBodyA(constraint);
    cpBody* b = cpConstraintGetBodyB(constraint);
    long long id;
    long long aId;
    long long bId;
    if (m_delegate) {
        id = m_delegate->makeId(constraint);
        // A constraint the delegate declines is left out entirely, and its bodies are not reported
        // to the delegate.
        if (!m_delegate->writing(constraint, id))
            return nullptr;
        aId = m_delegate->makeId(a);
        bId = m_delegate->makeId(b);
    } else {
        id = addressId(constraint);
        aId = addressId(a);
        bId = addressId(b);
    }
    cpBody* staticBody = cpSpaceGetStaticBody(m_space);
    if (a == staticBody)
        aId = 0;
    if (b == staticBody)
        bId = 0;

    const JointKind* kind = jointKindOf(constraint);
    // A constraint of no known kind still gets the shared id, body and limit fields under an
    // "unknown" element. A known kind was picked by its own test, so createJointElm does not
    // return null here.
    TiXmlElement* elm = kind ? createJointElm(*kind, constraint) : new TiXmlElement("unknown");

    elm->LinkEndChild(createValueElm("id", id));
    elm->LinkEndChild(createValueElm("body_a_id", aId));
    elm->LinkEndChild(createValueElm("body_b_id", bId));
    elm->LinkEndChild(createValueElm("maxForce", cpConstraintGetMaxForce(constraint)));
    // The error bias is written under the name "biasCoef".
    elm->LinkEndChild(createValueElm("biasCoef", cpConstraintGetErrorBias(constraint)));
    elm->LinkEndChild(createValueElm("maxBias", cpConstraintGetMaxBias(constraint)));
    return elm;
}

TiXmlElement* cpSpaceSerializer::createJointElm(const JointKind& kind, cpConstraint* constraint)
{
    // Chipmunk's getters of one kind abort on a joint of another.
    if (!constraint || !kind.is(constraint))
        return nullptr;
    TiXmlElement* elm = new TiXmlElement("constraint");
    setAttribute(elm, "type", kind.type);
    // Values come from the kind's table: clamped, and for a pivot or groove possibly reworked so
    // that they read back as written.
    const JointValues values = kind.written(constraint);
    for (int i = 0; i < kind.count; ++i) {
        const JointParameter& parameter = kind.parameters[i];
        if (!parameter.isPoint()) {
            elm->LinkEndChild(createValueElm(parameter.name, values.numbers[i]));
        } else if (values.exact[i]) {
            TiXmlElement* point = new TiXmlElement(parameter.name);
            setExactPoint(point, values.points[i]);
            elm->LinkEndChild(point);
        } else {
            elm->LinkEndChild(createPointElm(parameter.name, values.points[i]));
        }
    }
    // m_stretchedPivots counts these for the current save and is reset by addToSave.
    if (cpConstraintIsPivotJoint(constraint) && isStretchedPivot(constraint))
        ++m_stretchedPivots;
    return elm;
}

TiXmlElement* cpSpaceSerializer::createPinJointElm(cpConstraint* constraint)
{
    // Each of these ten names appears in the kinds table, so the lookup here does not return null.
    return createJointElm(*jointKindNamed("pin"), constraint);
}

TiXmlElement* cpSpaceSerializer::createSlideJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("slide"), constraint);
}

TiXmlElement* cpSpaceSerializer::createPivotJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("pivot"), constraint);
}

TiXmlElement* cpSpaceSerializer::createGrooveJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("groove"), constraint);
}

TiXmlElement* cpSpaceSerializer::createMotorJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("motor"), constraint);
}

TiXmlElement* cpSpaceSerializer::createGearJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("gear"), constraint);
}

TiXmlElement* cpSpaceSerializer::createSpringJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("spring"), constraint);
}

TiXmlElement* cpSpaceSerializer::createRotaryLimitJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("rotaryLimit"), constraint);
}

TiXmlElement* cpSpaceSerializer::createRatchetJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("ratchet"), constraint);
}

TiXmlElement* cpSpaceSerializer::createRotarySpringJointElm(cpConstraint* constraint)
{
    return createJointElm(*jointKindNamed("rotarySpring"), constraint);
}

TiXmlElement* cpSpaceSerializer::createPointElm(const char* name, cpVect point)
{
    TiXmlElement* elm = new TiXmlElement(name);
    // Both coordinates use six significant digits; exact points go through setExactPoint instead.
    setAttribute(elm, "x", point.x);
    setAttribute(elm, "y", point.y);
    return elm;
}
