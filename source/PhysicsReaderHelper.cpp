#include "PhysicsReaderHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QObject>
#include <QStringList>

#include "IO/IOTransformer.h"
#include "IO/TextCodec.h"
#include "Scene/EditorScene.h"
#include "Items/AbstractLineItem.h"
#include "Items/CircleShapeItem.h"
#include "Items/JointItems.h"
#include "Items/PolyShapeItem.h"
#include "Items/SegmentShapeItem.h"
#include "Toolkit/cpSupport.h"
#include "Tools/ShapeTools.h"
#include "Views/EditorView.h"

#include <vector>

namespace {

// The item made for the body's first shape, which a later shape is glued under.
QGraphicsItem* bodyItem(cpBody* body)
{
    return dynamic_cast<QGraphicsItem*>(static_cast<QObject*>(cpBodyGetUserData(body)));
}

// "3 joints and 1 shape", or empty when nothing was left out.
QString leftOut(int joints, int shapes)
{
    QStringList parts;
    if (joints > 0)
        parts << (joints == 1 ? PhysicsReaderHelper::tr("1 joint") : PhysicsReaderHelper::tr("%1 joints").arg(joints));
    if (shapes > 0)
        parts << (shapes == 1 ? PhysicsReaderHelper::tr("1 shape") : PhysicsReaderHelper::tr("%1 shapes").arg(shapes));
    return parts.join(PhysicsReaderHelper::tr(" and "));
}

// How the open's message names each kind of value the physics reader did not
// take as the file says it: for one, for several, and a value of it.
struct HeldText
{
    HeldValue kind;
    const char* one;
    const char* many;
    const char* what;
};

const HeldText heldTexts[] = {
    {HeldValue::Iterations, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "iteration count"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "iteration counts"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "the space's iteration count")},
    {HeldValue::Gravity, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "gravity"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "gravities"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "the space's gravity")},
    {HeldValue::Damping, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "damping"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "dampings"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "the space's damping")},
    {HeldValue::Elasticity, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "elasticity"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "elasticities"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's elasticity")},
    {HeldValue::Friction, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "friction"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "frictions"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's friction")},
    {HeldValue::SurfaceVelocity, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "surface velocity"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "surface velocities"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's surface velocity")},
    {HeldValue::Radius, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "radius"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "radii"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's radius")},
    {HeldValue::ShapePoint, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "shape point"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "shape points"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's point")},
    {HeldValue::Sensor, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "sensor flag"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "sensor flags"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's sensor flag")},
    {HeldValue::CollisionType, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "collision type"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "collision types"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's collision type")},
    {HeldValue::Group, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "group"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "groups"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's group")},
    {HeldValue::Layers, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "layer mask"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "layer masks"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a shape's layers")},
    {HeldValue::Mass, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "mass"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "masses"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a body's mass")},
    {HeldValue::Moment, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "moment of inertia"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "moments of inertia"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a body's moment of inertia")},
    {HeldValue::Position, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "position"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "positions"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a body's position")},
    {HeldValue::Velocity, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "velocity"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "velocities"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a body's velocity")},
    {HeldValue::Force, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "force"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "forces"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a body's force")},
    {HeldValue::Angle, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "angle"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "angles"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a body's angle")},
    {HeldValue::AngularVelocity, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "angular velocity"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "angular velocities"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a body's angular velocity")},
    {HeldValue::Torque, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "torque"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "torques"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a body's torque")},
    {HeldValue::JointValue, QT_TRANSLATE_NOOP("PhysicsReaderHelper", "joint value"),
     QT_TRANSLATE_NOOP("PhysicsReaderHelper", "joint values"), QT_TRANSLATE_NOOP("PhysicsReaderHelper", "a joint's value")},
};

// Each value the physics reader noted, told with the level's, as it counted them.
void noteHeldValues(IOTransformer& transformer, const cpSpaceSerializer& serializer)
{
    using Tr = PhysicsReaderHelper;
    using Read = ValueTally<HeldValue>;
    const Read& read = serializer.lastLoadValues();
    for (int way = 0; way < Read::WayCount; ++way) {
        for (const HeldValue value : read.notes(Read::Way(way))) {
            for (const HeldText& text : heldTexts) {
                if (text.kind == value)
                    transformer.values().note(IOTransformer::Values::Way(way),
                                              {Tr::tr(text.one), Tr::tr(text.many), Tr::tr(text.what)});
            }
        }
    }
}

void colorEachConstraint(cpConstraint* constraint, void*)
{
    auto* object = static_cast<QObject*>(cpConstraintGetUserData(constraint));
    if (auto* joint = dynamic_cast<AbstractLineJointItem*>(object))
        joint->determineColor();
}

} // namespace

PhysicsReaderHelper::PhysicsReaderHelper(EditorView* view)
    : m_view(view)
{
}

bool PhysicsReaderHelper::reading(cpShape* shape, long long)
{
    cpSpace* space = m_view->space();
    EditorScene* scene = m_view->editorScene();
    cpBody* body = cpShapeGetBody(shape);
    // The shape is not in the space yet: any shape counted is an earlier one.
    const bool glued = !isSharedStaticBody(space, body) && shapeCountOnBody(body) > 0;

    switch (shapeTypeOf(shape)) {
    case ShapeKind::Circle:
        if (glued) {
            QGraphicsItem* parent = bodyItem(body);
            if (!parent)
                break;
            auto* item = new CircleShapeItem(space, shape, parent);
            const double mass = CircleTool::defaultMass();
            const double radius = CircleTool::defaultRadius();
            // Made under its host, it stands on its offset there.
            item->setOldBody(cpBodyNew(mass, cpMomentForCircle(mass, radius, radius, cpvzero)));
        } else {
            scene->addItem(new CircleShapeItem(space, shape, nullptr));
        }
        break;
    case ShapeKind::Segment: {
        auto* item = new SegmentShapeItem(space, shape);
        scene->addItem(item);
        const QPointF a = item->pointA();
        const QPointF b = item->pointB();
        auto* nodeA = new LineItemNode(item, nullptr);
        auto* nodeB = new LineItemNode(item, nullptr);
        nodeA->setPos(a);
        nodeB->setPos(b);
        scene->addItem(nodeA);
        scene->addItem(nodeB);
        // An end lying on an existing node shares it, so loaded chains stay joined.
        nodeA->mergeWithTouchingNode();
        nodeB->mergeWithTouchingNode();
        break;
    }
    case ShapeKind::Poly:
        if (glued) {
            QGraphicsItem* parent = bodyItem(body);
            if (!parent)
                break;
            auto* item = new PolyShapeItem(space, shape, parent);
            const int count = cpPolyShapeGetCount(shape);
            std::vector<cpVect> verts;
            verts.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                verts.push_back(cpPolyShapeGetVert(shape, i));
            const double mass = PolyTool::defaultMass();
            // Made under its host, it keeps its place in its vertices.
            item->setOldBody(cpBodyNew(mass, cpMomentForPoly(mass, count, verts.data(), cpvzero, 0)));
        } else {
            scene->addItem(new PolyShapeItem(space, shape, nullptr));
        }
        break;
    default:
        break;
    }
    return true;
}

bool PhysicsReaderHelper::reading(cpBody*, long long)
{
    return true;
}

bool PhysicsReaderHelper::reading(cpConstraint* constraint, long long)
{
    AbstractLineJointItem* joint = newJointItem(m_view->space(), constraint);
    if (!joint) {
        ++m_refusedJoints;
        return false;
    }
    m_view->editorScene()->addItem(joint);
    joint->setupNodes();
    joint->adjust();
    // Unbound until the reader puts it into the space, which recolours it.
    joint->determineColor();
    return true;
}

bool PhysicsReaderHelper::holdsOutside(cpConstraint*, long long)
{
    return true;
}

LevelRead readLevel(EditorView* view, EditorContext* context, const QString& path)
{
    using Tr = PhysicsReaderHelper;
    PhysicsReaderHelper helper(view);
    cpSpaceSerializer serializer(&helper);
    IOTransformer transformer(QFile::encodeName(path).toStdString(), context, &serializer);
    const QString shown = QDir::toNativeSeparators(path);
    const QString physicsName = QDir::toNativeSeparators(path + QStringLiteral(".phyxml"));
    QString reason;
    // A level file that is not there yet opens as an empty level (with the
    // physics file beside it, when there is one), which Save creates.
    const bool loaded = transformer.loadLevel();
    if (!loaded) {
        if (!transformer.levelFileMissing())
            reason = transformer.errorString();
    } else if (transformer.rootName() != view->key()
               && !(transformer.rootName().empty() && transformer.loadedEmptyFile())) {
        reason = transformer.rootName().empty()
            ? Tr::tr("the file holds no level")
            : Tr::tr("the file is not a level (its root element is \"%1\", not \"%2\")")
                  .arg(decodeText(transformer.rootName()), decodeText(view->key()));
    } else if (transformer.rootCount() > 1) {
        reason = Tr::tr("the file holds more than one root element");
    }
    ProblemSink& problems = context->problems;
    // A level refused reads nothing into the canvas, its physics file neither.
    if (!reason.isEmpty()) {
        problems.report(ProblemSink::Error, Tr::tr("Could not open %1: %2").arg(shown, reason));
        return LevelRead::Failed;
    }
    // The shapes first: the level's sprites name them.
    transformer.loadPhysics(view->space());
    noteHeldValues(transformer, serializer);
    if (loaded)
        transformer.read(*view);
    // A level file that is not there, or empty, holds nothing the physics
    // file would carry.
    const bool physicsMissing = serializer.lastLoadFoundNoFile() && !transformer.levelFileMissing()
        && !transformer.loadedEmptyFile();
    QString untitled;
    if (serializer.lastLoadFailed())
        untitled = Tr::tr("its physics file %1 could not be read (%2)")
                       .arg(physicsName, decodeText(serializer.lastLoadError()));
    // A level a save wrote with its physics file, which is gone: what is known
    // is that it is missing, not how it went. Untitled all the same, so that a
    // Save does not write the level over without its shapes.
    else if (physicsMissing && !transformer.physicsMatches())
        untitled = Tr::tr("its physics file %1 was not found beside it").arg(physicsName);
    // Without a level file the physics file is all there is of the pair.
    else if (!transformer.levelFileMissing() && !transformer.physicsMatches())
        untitled = Tr::tr("its physics file %1 was not saved with it (a save was cut short)").arg(physicsName);
    else if (const QString what = leftOut(serializer.lastLoadSkippedJoints() + helper.refusedJoints(),
                                          serializer.lastLoadSkippedShapes());
             !what.isEmpty())
        untitled = Tr::tr("%1 of its physics file %2 could not be read").arg(what, physicsName);
    if (!untitled.isEmpty())
        problems.report(ProblemSink::Warning, Tr::tr("Opened %1 untitled: %2").arg(shown, untitled));
    else if (transformer.levelFileMissing())
        problems.report(ProblemSink::Note, Tr::tr("%1 does not exist yet; Save creates it").arg(shown));
    problems.report(ProblemSink::Warning, transformer.unshownFilesMessage());
    problems.report(ProblemSink::Warning, transformer.heldValuesMessage());
    problems.report(ProblemSink::Warning, transformer.untiedSpritesMessage());
    problems.report(ProblemSink::Warning, transformer.spritesOnSegmentsMessage());
    // Sprites that name shapes lose them without a word otherwise.
    if (physicsMissing && untitled.isEmpty())
        problems.report(ProblemSink::Note,
                        Tr::tr("%1 was not found beside the level: it opens without physics")
                            .arg(QFileInfo(path).fileName() + QStringLiteral(".phyxml")));
    cpSpaceEachConstraint(view->space(), colorEachConstraint, nullptr);
    cpSpaceReindexStatic(view->space());
    return untitled.isEmpty() ? LevelRead::Read : LevelRead::Untitled;
}
