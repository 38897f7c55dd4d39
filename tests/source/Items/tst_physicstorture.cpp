// A small level with every shape and joint kind is put through one hostile
// action after another; the space is stepped after each and the level torn
// down. The engine aborts on anything it cannot solve, so every row passing is
// the proof that the editor kept those values and orders away from it.

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPointer>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "Items/AbstractLineItem.h"
#include "Items/CircleShapeItem.h"
#include "Items/GrooveJointItem.h"
#include "Items/JointItems.h"
#include "Items/PolyShapeItem.h"
#include "Commands/UndoCommands.h"
#include "IO/IOTransformer.h"
#include "PhysicsReaderHelper.h"
#include "Items/SegmentShapeItem.h"
#include "Toolkit/cpSupport.h"
#include "Tools/JointTools.h"
#include "Tools/ShapeTools.h"
#include "Tools/cpMouseTool.h"
#include "Views/EditorView.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "cpSpaceSerializer/cpSpaceSerializer.h"

#include "ChildProcess.h"
#include "SceneMouse.h"

#include "SpaceTestSupport.h"

namespace {

// Quiet NaN and infinity, used below as hostile property values and as the finiteness that
// saneBody and the engine must keep.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// True only when position, velocity, angle and angular velocity are all finite; a NaN in any of
// the six fails std::isfinite just as an infinity does. bodiesSane folds this over every body of
// the space.
bool saneBody(cpBody* body)
{
    const cpVect p = cpBodyGetPosition(body);
    const cpVect v = cpBodyGetVelocity(body);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y)
        && std::isfinite(cpBodyGetAngle(body)) && std::isfinite(cpBodyGetAngularVelocity(body));
}

// The canvas with its tick at hand: once the running timer has ticked, more
// of its events are sent at once.
class SteppedView : public EditorView
{
public:
    // Returns false until timerEvent has seen the view's running timer fire at least once, since
    // only then is an id known. Afterwards it sends a QTimerEvent with that id synchronously, so
    // EditorView handles it exactly like a real tick and the caller can step the level at its own
    // pace. Callers first wait with QTRY_VERIFY(view.tick()) for this to turn true.
    bool tick()
    {
        if (m_timerId == 0)
            return false;
        QTimerEvent event(m_timerId);
        QCoreApplication::sendEvent(this, &event);
        return true;
    }

protected:
    // The id of each incoming timer event is stored before the event is passed on, so the most
    // recent timer seen is the one tick() replays.
    void timerEvent(QTimerEvent* event) override
    {
        m_timerId = event->timerId();
        EditorView::timerEvent(event);
    }

private:
    // Zero means no timer event has arrived yet; Qt never hands out zero as a valid timer id.
    int m_timerId = 0;
};

// A level in a scene and space of its own, or in those of a canvas, whose tick
// then steps it.
struct Level
{
    // Always constructed, but used only when no view is given; otherwise scene points at the
    // view's editor scene.
    QGraphicsScene ownScene;
    QGraphicsScene* scene;
    cpSpace* space;
    // Set only when the space came from cpSpaceNew here; the destructor frees it, while a view's
    // space is left to the view.
    bool ownsSpace;
    // Null when no view is given or when the view is a plain EditorView, as dynamic_cast fails
    // then; step() falls back to stepping the space itself in that case.
    SteppedView* canvas;

    QPointer<CircleShapeItem> circle;   // dynamic, at (0, 100)
    QPointer<PolyShapeItem> box;        // dynamic, at (100, 100)
    QPointer<CircleShapeItem> glued;    // glued onto the box at (112, 112)
    QPointer<SegmentShapeItem> ground;  // on the space's static body
    QPointer<PolyShapeItem> staticBox;  // on the space's static body
    QList<QPointer<AbstractLineJointItem>> joints;

    // Builds the same level every time: gravity of -10 on y, the circle, the box with a circle
    // glued onto it, the static ground and box, then ten joints. The joint order matters to the
    // tests, which reach the spring as joints[0], the rotary spring as joints[6] and the groove as
    // joints[8].
    explicit Level(EditorView* view = nullptr)
        : scene(view ? static_cast<QGraphicsScene*>(view->editorScene()) : &ownScene)
        , space(view ? view->space() : cpSpaceNew())
        , ownsSpace(!view)
        , canvas(dynamic_cast<SteppedView*>(view))
    {
        cpSpaceSetGravity(space, cpv(0, -10));
        circle = newCircle(QPointF(0, 100));
        // Mass 130 with the moment of a 30 by 30 box; the body is not yet in the space, newBox
        // adds and places it.
        box = newBox(QPointF(100, 100), cpBodyNew(130, cpMomentForBox(130, 30, 30)));
        glued = newCircle(QPointF(112, 112));
        // Glues the second circle onto the box; afterwards its parent item is the box, which
        // hostShrinkingAfterGlueKeepsSceneIndex checks.
        box->dropped(glued);
        ground = newSegment(QPointF(-300, 0), QPointF(300, 0));
        // The static body is shared by every static shape and is not moved, so newBox puts this
        // box's vertices around (-100, 50) instead.
        staticBox = newBox(QPointF(-100, 50), cpSpaceGetStaticBody(space));

        // One joint of each kind between the two bodies, one more to the static body.
        const QPointF a(0, 100), b(100, 100);
        // Nine joints link the circle's centre to the box's centre and the tenth runs from the box
        // to (100, 300), so hostileActions expects ten constraints in the space before each
        // action.
        joints << joint(new SpringJointItem(space, SpringJointItem::defaultConstraint()), a, b)
               << joint(new PinJointItem(space, PinJointItem::defaultConstraint()), a, b)
               << joint(new PivotJointItem(space, PivotJointItem::defaultConstraint()), a, b)
               << joint(new MotorJointItem(space, MotorJointItem::defaultConstraint()), a, b)
               << joint(new SlideJointItem(space, SlideJointItem::defaultConstraint()), a, b)
               << joint(new GearJointItem(space, GearJointItem::defaultConstraint()), a, b)
               << joint(new RotarySpringJointItem(space, RotarySpringJointItem::defaultConstraint()), a, b)
               << joint(new RotaryLimitJointItem(space, RotaryLimitJointItem::defaultConstraint()), a, b)
               << joint(new GrooveJointItem(space, GrooveJointItem::defaultConstraint()), a, b)
               << joint(new PinJointItem(space, PinJointItem::defaultConstraint()), b, QPointF(100, 300));
    }

    // The scene is cleared and pending deletions flushed before the space is freed, as the items
    // refer to the space's shapes and constraints; a view's space is never freed here.
    ~Level()
    {
        scene->clear();
        flushDeletes();
        if (ownsSpace)
            cpSpaceFree(space);
    }

    // A circle of radius 10 centred on a new body of mass 130, added to the space and placed at
    // the given point; the item wraps the added shape and is put in the level's scene.
    CircleShapeItem* newCircle(QPointF at)
    {
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(130, cpMomentForCircle(130, 10, 10, cpvzero)));
        cpBodySetPosition(body, toVect(at));
        auto* item = new CircleShapeItem(space, cpSpaceAddShape(space, cpCircleShapeNew(body, 10, cpvzero)));
        scene->addItem(item);
        return item;
    }

    // For a dynamic body the vertices are centred on its origin and the body is moved to the
    // point; for the static body the vertices themselves are offset. For the static box at (-100,
    // 50) they become (-115, 65), (-85, 65), (-85, 35) and (-115, 35), listed clockwise for
    // newClockwisePolyShape.
    PolyShapeItem* newBox(QPointF at, cpBody* body)
    {
        const bool onStatic = body == cpSpaceGetStaticBody(space);
        const cpVect c = onStatic ? toVect(at) : cpvzero;
        const cpVect cw[4] = {cpvadd(c, cpv(-15, 15)), cpvadd(c, cpv(15, 15)), cpvadd(c, cpv(15, -15)),
                              cpvadd(c, cpv(-15, -15))};
        if (!onStatic) {
            cpSpaceAddBody(space, body);
            cpBodySetPosition(body, toVect(at));
        }
        auto* item = new PolyShapeItem(space, cpSpaceAddShape(space, newClockwisePolyShape(body, 4, cw)));
        scene->addItem(item);
        return item;
    }

    // A segment of radius 3 on the static body, with one LineItemNode placed on each end; the two
    // nodes are given the segment on opposite sides of their constructor, and the tests reach them
    // as endA() and endB().
    SegmentShapeItem* newSegment(QPointF a, QPointF b)
    {
        cpShape* shape =
            cpSpaceAddShape(space, cpSegmentShapeNew(cpSpaceGetStaticBody(space), toVect(a), toVect(b), 3));
        auto* item = new SegmentShapeItem(space, shape);
        scene->addItem(item);
        auto* na = new LineItemNode(nullptr, item);
        na->setPos(a);
        scene->addItem(na);
        auto* nb = new LineItemNode(item, nullptr);
        nb->setPos(b);
        scene->addItem(nb);
        return item;
    }

    // The line is set before the joint enters the scene and setupNodes() runs only after
    // addItem(); the nodes are created from that line.
    AbstractLineJointItem* joint(AbstractLineJointItem* j, QPointF p1, QPointF p2)
    {
        j->setLine(QLineF(p1, p2));
        scene->addItem(j);
        j->setupNodes();
        return j;
    }

    // Gathers the five shape items, then the joints, as QObjects, skipping any already deleted;
    // joints go through ConstraintItem to reach their QObject. The pointers returned are raw, so a
    // deletion after the call can leave them dangling.
    QList<QObject*> items() const
    {
        QList<QObject*> out;
        for (QObject* o : {static_cast<QObject*>(circle.data()), static_cast<QObject*>(box.data()),
                           static_cast<QObject*>(glued.data()), static_cast<QObject*>(ground.data()),
                           static_cast<QObject*>(staticBox.data())}) {
            if (o)
                out << o;
        }
        for (const QPointer<AbstractLineJointItem>& j : joints) {
            if (j)
                out << static_cast<ConstraintItem*>(j.data());
        }
        return out;
    }

    // One tick of the canvas: step, then the item of each simulated body and
    // of each joint in the space follows the engine.
    void step(int n = 1)
    {
        // With a ticking SteppedView, the view's own tick both steps and updates the items.
        // Otherwise the space is stepped by 1/30 and the owners of each body and constraint are
        // collected into QPointers first, then adjusted, so an item removed while an earlier one
        // adjusts is skipped instead of read. Owners that are neither a ShapeItem nor a
        // ConstraintItem, or null, are left alone.
        for (int i = 0; i < n; ++i) {
            if (canvas && canvas->tick())
                continue;
            cpSpaceStep(space, 1.0 / 30);
            QList<QPointer<QObject>> owners;
            cpSpaceEachBody(space, [](cpBody* b, void* d) {
                static_cast<QList<QPointer<QObject>>*>(d)->append(static_cast<QObject*>(cpBodyGetUserData(b)));
            }, &owners);
            cpSpaceEachConstraint(space, [](cpConstraint* c, void* d) {
                static_cast<QList<QPointer<QObject>>*>(d)->append(static_cast<QObject*>(cpConstraintGetUserData(c)));
            }, &owners);
            for (const QPointer<QObject>& o : owners) {
                if (auto* shape = dynamic_cast<ShapeItem*>(o.data()))
                    shape->adjust();
                else if (auto* j = dynamic_cast<ConstraintItem*>(o.data()))
                    j->adjust();
            }
        }
    }

    // Each press is delivered through the scene to the item and followed by one step, so held keys
    // act as repeated presses with simulation in between.
    void key(QGraphicsItem* item, int key, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            scene->sendEvent(item, &event);
            step();
        }
    }

    // The key to each node still there; deletions are flushed and the level
    // stepped after each.
    void keyNodes(const QList<QPointer<LineItemNode>>& nodes, int key)
    {
        // A node removed by an earlier press, for instance together with its joint, is skipped
        // through the null QPointer.
        for (const QPointer<LineItemNode>& node : nodes) {
            if (!node)
                continue;
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
            scene->sendEvent(node, &event);
            flushDeletes();
            step();
        }
    }

    void mouse(QEvent::Type type, QPointF at, QPointF down, Qt::KeyboardModifiers mods)
    {
        sendSceneMouse(scene, type, at, down, mods);
    }

    // Press, four moves at quarter steps with a step after each, then release and a step; the
    // press point is reported as the button-down position throughout. From (0, 100) to (40, 40)
    // the moves land on (10, 85), (20, 70), (30, 55) and (40, 40).
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {})
    {
        mouse(QEvent::GraphicsSceneMousePress, from, from, mods);
        for (int i = 1; i <= 4; ++i) {
            mouse(QEvent::GraphicsSceneMouseMove, from + (to - from) * (i / 4.0), from, mods);
            step();
        }
        mouse(QEvent::GraphicsSceneMouseRelease, to, from, mods);
        step();
    }

    // An end node dragged as the node reports it to its edges.
    void dragNode(LineItemNode* node, QPointF to)
    {
        // A missing node is ignored, so callers may pass ends of joints already gone.
        if (!node)
            return;
        // The edges are copied before the move, so the same edges that saw dragStarted also see
        // dragEnded even if the move changes the node's edge list; the level is stepped once while
        // held and once after release.
        const QList<AbstractEdge*> edges = node->edges();
        for (AbstractEdge* e : edges)
            e->dragStarted(node);
        node->setPos(to);
        node->updateEdges();
        step();
        for (AbstractEdge* e : edges)
            e->dragEnded(node);
        step();
    }

    // Every writable property of every item gets each hostile value of its
    // type in turn, the space stepping after each; the last value of a list is
    // an ordinary one, so the way back from the extremes is taken too.
    void hostileProperties()
    {
        // The largest finite float, finite and thus not caught by an isfinite test.
        const float kHuge = std::numeric_limits<float>::max();
        // Each list ends on an ordinary value, 0.5, QPointF(20, 10), 1 and true, so every property
        // is left on something usable.
        const QList<QVariant> floats = {0.0f, -1.0f, -2.0f, kNaN, kInf, -kInf, kHuge, -kHuge, 0.5f};
        const QList<QVariant> points = {QPointF(0, 0), QPointF(-1, -1), QPointF(kNaN, 0), QPointF(kInf, -kInf),
                                        QPointF(kHuge, -kHuge), QPointF(20, 10)};
        const QList<QVariant> ints = {0, -1, INT_MAX, INT_MIN, 1};
        const QList<QVariant> bools = {false, true};
        for (QObject* o : items()) {
            const QMetaObject* meta = o->metaObject();
            for (int i = 0; i < meta->propertyCount(); ++i) {
                const QMetaProperty prop = meta->property(i);
                if (!prop.isWritable() || qstrcmp(prop.name(), "objectName") == 0)
                    continue;
                const QList<QVariant>* values = nullptr;
                // Double properties get the same float values, converted by QMetaProperty::write;
                // properties of any type not listed here are left untouched.
                switch (prop.metaType().id()) {
                case QMetaType::Float:
                case QMetaType::Double: values = &floats; break;
                case QMetaType::QPointF: values = &points; break;
                case QMetaType::Int: values = &ints; break;
                case QMetaType::Bool: values = &bools; break;
                default: break;
                }
                if (!values)
                    continue;
                for (const QVariant& v : *values) {
                    // A write can delete the item, and with it others in the raw list from
                    // items(), such as a glued child with its host; the walk ends there instead of
                    // touching freed objects.
                    QPointer<QObject> guard(o);
                    prop.write(o, v);
                    if (!guard)
                        return;
                    step();
                }
            }
        }
    }

    // The number of constraints now in the space, as constraintCount reports it.
    int constraintsInSpace() const { return constraintCount(space); }

    bool bodiesSane() const
    {
        bool ok = true;
        // Each body is folded in with a bitwise and, so a single bad body makes the result false.
        cpSpaceEachBody(space, [](cpBody* b, void* d) { *static_cast<bool*>(d) &= saneBody(b); }, &ok);
        return ok;
    }
};

using Action = std::function<void(Level&)>;


} // namespace

// Lets std::function lambdas travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(Action)

class TestPhysicsTorture : public QObject
{
    Q_OBJECT

private slots:
    void hostShrinkingAfterGlueKeepsSceneIndex();
    void staticBodyNamesNoShapeGluedAway();
    void clearAllTakesHeldItemsWithTheSpace();
    void hostileActions_data();
    void hostileActions();
    void clearAllWhileSimulating();
    void runawayBodiesLeaveTheSimulation_data();
    void runawayBodiesLeaveTheSimulation();
    void toolSequences_data();
    void toolSequences();
    void bodyPastTheBoundStopsAtTheTick_data();
    void bodyPastTheBoundStopsAtTheTick();
};

// Each row is a lambda run on a level already stepped twice with its ten constraints in the space;
// it may delete, drag or set anything, and may check counts on the way.
void TestPhysicsTorture::hostileActions_data()
{
    QTest::addColumn<Action>("action");

    QTest::newRow("nothing") << Action([](Level&) {});
    // The nine joints to the circle leave with it, leaving only the joint from the box to (100,
    // 300): one constraint.
    QTest::newRow("delete the circle before its joints") << Action([](Level& l) {
        delete l.circle.data();
        flushDeletes();
        QCOMPARE(l.constraintsInSpace(), 1);
    });
    // delete on a null QPointer is delete of nullptr, so already removed joints are harmless here;
    // with every joint gone no constraint is left.
    QTest::newRow("delete the joints before the shapes") << Action([](Level& l) {
        for (const auto& j : l.joints)
            delete j.data();
        l.step();
        delete l.circle.data();
        delete l.box.data();
        QCOMPARE(l.constraintsInSpace(), 0);
    });
    // The glued circle is a child item of the box and goes with it, and every joint touches the
    // box, so none is left.
    QTest::newRow("delete the host of a glued pair") << Action([](Level& l) {
        delete l.box.data();
        flushDeletes();
        QVERIFY(!l.glued);
        QCOMPARE(l.constraintsInSpace(), 0);
    });
    // The reverse order of the row above: the child goes first, the host is stepped alone, then
    // deleted.
    QTest::newRow("delete the glued shape, then its host") << Action([](Level& l) {
        delete l.glued.data();
        l.step();
        delete l.box.data();
        flushDeletes();
    });
    QTest::newRow("Delete key on every item") << Action([](Level& l) {
        // Deleting the host takes its glued shape along: hold the others weakly.
        QList<QPointer<QObject>> all;
        // Copied into QPointers, since removing the box also removes its glued circle further down
        // the list.
        for (QObject* o : l.items())
            all << o;
        for (const QPointer<QObject>& o : all) {
            // Objects that are not graphics items are skipped; deletions are flushed and the level
            // stepped after every item.
            if (auto* g = dynamic_cast<QGraphicsItem*>(o.data()))
                l.key(g, Qt::Key_Delete);
            flushDeletes();
            l.step();
        }
    });
    // The three keys go in the order Control, Space, Delete, and the node list is gathered afresh
    // for each key. A groove joint has a second line whose end node is pressed too; once Delete
    // has gone through every node, each joint must be gone.
    QTest::newRow("Delete, Space and Control on every joint node") << Action([](Level& l) {
        for (int key : {Qt::Key_Control, Qt::Key_Space, Qt::Key_Delete}) {
            QList<QPointer<LineItemNode>> nodes;
            for (const auto& j : l.joints) {
                if (!j)
                    continue;
                nodes << j->endA() << j->endB();
                if (auto* g = qobject_cast<GrooveJointItem*>(static_cast<ConstraintItem*>(j.data()))) {
                    if (g->bLine())
                        nodes << g->bLine()->endB();
                }
            }
            l.keyNodes(nodes, key);
        }
        for (const auto& j : l.joints)
            QVERIFY(!j);
    });
    // Both shapes on the static body go, the ground through its end node's deleteThis and the box
    // directly, with a step between them.
    QTest::newRow("delete the static segment by a node, then the static box") << Action([](Level& l) {
        l.ground->endA()->deleteThis();
        flushDeletes();
        l.step();
        delete l.staticBox.data();
    });
    QTest::newRow("hostile values on every property") << Action([](Level& l) { l.hostileProperties(); });
    // Every joint's ends are dragged to (500, 500) and (600, 500), where no shape lies, and each
    // constraint must have left the space; hostile values are then written to joints bound to
    // nothing.
    QTest::newRow("hostile values on unbound joints") << Action([](Level& l) {
        for (const auto& j : l.joints) {
            l.dragNode(j->endA(), QPointF(500, 500));
            l.dragNode(j->endB(), QPointF(600, 500));
            QVERIFY2(!cpSpaceContainsConstraint(l.space, j->constraint()), j->metaObject()->className());
        }
        l.hostileProperties();
    });
    // A mass of -1 on both bodies in turn, as the row's name has it, then finite masses again.
    // Each joint's second end is finally dragged onto its own line's second point, so every joint
    // passes through the drag handling once more.
    QTest::newRow("both bodies infinite, then finite again") << Action([](Level& l) {
        l.circle->setMass(-1);
        l.step();
        l.box->setMass(-1);
        l.step();
        l.box->setBodyInSpace(true);
        l.step();
        l.box->setMass(5);
        l.circle->setMass(5);
        l.step();
        for (const auto& j : l.joints)
            l.dragNode(j->endB(), j->line().p2());
    });
    // The same with moments of -1, under the gear, rotary spring and rotary limit joints among the
    // others.
    QTest::newRow("moments infinite under the rotary joints") << Action([](Level& l) {
        l.circle->setMoment(-1);
        l.step();
        l.box->setMoment(-1);
        l.step();
        for (const auto& j : l.joints)
            l.dragNode(j->endB(), j->line().p2());
    });
    // With both bodies out of the space the joints are dragged in place, then the bodies go back.
    QTest::newRow("bodies out of the space and back") << Action([](Level& l) {
        l.circle->setBodyInSpace(false);
        l.box->setBodyInSpace(false);
        l.step();
        for (const auto& j : l.joints)
            l.dragNode(j->endB(), j->line().p2());
        l.circle->setBodyInSpace(true);
        l.box->setBodyInSpace(true);
    });
    // The Level destructor then clears a scene whose circle body and glued shape are out of the
    // space and whose box has a mass of -1.
    QTest::newRow("bodies left out of the space at teardown") << Action([](Level& l) {
        l.circle->setBodyInSpace(false);
        l.step();
        l.box->setMass(-1);
        l.glued->setBodyInSpace(false);
        l.step();
    });
    // Each joint's second end is held through dragStarted with no dragEnded, then both shapes are
    // deleted beneath the held ends; the joints still alive get a negative max force and adjust()
    // at once.
    QTest::newRow("shapes deleted while joint ends are held") << Action([](Level& l) {
        for (const auto& j : l.joints)
            j->dragStarted(j->endB());
        l.step();
        delete l.circle.data();
        l.step();
        l.box->setMass(-1);
        l.step();
        delete l.box.data();
        flushDeletes();
        for (const auto& j : l.joints) {
            if (j) {
                j->setMaxForce(-1);
                j->adjust();
            }
        }
        l.step();
    });
    // (3, 100) lies within the radius 10 of the circle's starting centre; the first end is then
    // dragged onto the second, giving a joint of no length, and then out into empty space.
    QTest::newRow("joint ends dragged onto one body, one point, empty space") << Action([](Level& l) {
        for (const auto& j : l.joints) {
            l.dragNode(j->endB(), QPointF(3, 100));
            l.dragNode(j->endA(), j->endB()->pos());
            l.dragNode(j->endA(), QPointF(400, 400));
        }
    });
    // joints[8] is the groove from the constructor's order. Its groove line's end dragged onto its
    // start gives a groove of no length, and the constraint must leave the space.
    QTest::newRow("groove end dragged onto its start") << Action([](Level& l) {
        auto* groove = qobject_cast<GrooveJointItem*>(static_cast<ConstraintItem*>(l.joints[8].data()));
        QVERIFY(groove && groove->bLine());
        l.dragNode(groove->bLine()->endB(), groove->endA()->pos());
        QVERIFY(!cpSpaceContainsConstraint(l.space, groove->constraint()));
        // The joints have pulled the bodies together meanwhile: its ends go back onto them.
        l.dragNode(groove->bLine()->endB(), groove->endA()->pos() + QPointF(0, 20));
        l.dragNode(groove->endA(), l.circle->pos());
        l.dragNode(groove->endB(), l.box->pos());
        QVERIFY(cpSpaceContainsConstraint(l.space, groove->constraint()));
        l.step(60);
        QVERIFY(l.bodiesSane());
        // Setting the groove's end onto its start is refused: the end keeps its value.
        const QPointF end = groove->groove2();
        groove->setGroove2(groove->groove1());
        QCOMPARE(groove->groove2(), end);
        l.step(60);
        QVERIFY(l.bodiesSane());
    });
    // The spring (0) and the groove (8) have their second ends dragged onto the ground's end node
    // and merged with it, then the three node keys go to those nodes.
    QTest::newRow("joint ends merged with segment ends, then node keys") << Action([](Level& l) {
        QList<QPointer<LineItemNode>> nodes;
        for (int k : {0, 8}) {
            LineItemNode* node = l.joints[k]->endB();
            l.dragNode(node, l.ground->endB()->pos());
            node->mergeWithTouchingNode();
            l.step();
            nodes << node;
        }
        for (int key : {Qt::Key_Control, Qt::Key_Space, Qt::Key_Delete}) {
            l.keyNodes(nodes, key);
        }
    });
    // Mirroring every handle in x reverses the polygon's winding; handle 0 is then pulled between
    // itself and handle 2, all handles are put on one line, and finally all on one point. Each
    // stage runs 30 steps, first on the dynamic box, then on the static one.
    QTest::newRow("polygons turned inside out, concave and flat") << Action([](Level& l) {
        for (PolyShapeItem* poly : {l.box.data(), l.staticBox.data()}) {
            const QList<ItemNode*> handles = poly->handles();
            for (ItemNode* h : handles)
                h->setPos(QPointF(-h->pos().x(), h->pos().y()));
            l.step(30);
            handles[0]->setPos(handles[2]->pos() * 0.5 + handles[0]->pos() * 0.25);
            l.step(30);
            for (ItemNode* h : handles)
                h->setPos(QPointF(h->pos().x(), 0));
            l.step(30);
            for (ItemNode* h : handles)
                h->setPos(QPointF(0, 0));
            l.step(30);
        }
        QVERIFY(l.bodiesSane());
    });
    // With the joints gone, the ground is shrunk to a single point at (3, 80) under the circle's
    // start, and later at (100, 70) under the box's, each for 60 steps.
    QTest::newRow("segment without length under the falling bodies") << Action([](Level& l) {
        for (const auto& j : l.joints)
            delete j.data();
        l.dragNode(l.ground->endA(), QPointF(3, 80));
        l.dragNode(l.ground->endB(), QPointF(3, 80));
        l.step(60);
        l.dragNode(l.ground->endA(), QPointF(100, 70));
        l.dragNode(l.ground->endB(), QPointF(100, 70));
        l.step(60);
        QVERIFY(l.bodiesSane());
    });
    // An error bias of 1e30 on every joint, far outside the range up to one, kept for 600 steps.
    QTest::newRow("error bias above one") << Action([](Level& l) {
        for (const auto& j : l.joints)
            j->setErrorBias(1e30f);
        l.step(600);
        QVERIFY(l.bodiesSane());
    });
    QTest::newRow("keys on every item") << Action([](Level& l) {
        for (QObject* o : l.items()) {
            auto* g = dynamic_cast<QGraphicsItem*>(o);
            // Joints are skipped; each shape gets 15 presses of each of five keys, with a step
            // after every press.
            if (!g || dynamic_cast<ConstraintItem*>(o))
                continue;
            for (int k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_Space})
                l.key(g, k, 15);
        }
    });
    QTest::newRow("drag, glue and unglue with the mouse") << Action([](Level& l) {
        l.drag(QPointF(0, 100), QPointF(40, 40));
        l.drag(QPointF(40, 40), QPointF(100, 100), Qt::ShiftModifier);   // circle onto the box
        l.drag(l.glued->scenePos(), QPointF(-60, 200), Qt::ShiftModifier); // glued one freed
        l.drag(QPointF(-100, 50), QPointF(-140, 80));                      // static box moved
        l.drag(QPointF(100, 100), QPointF(-100, 50), Qt::ShiftModifier);  // box onto the static box
        l.drag(QPointF(-100, 50), QPointF(300, 200), Qt::ShiftModifier);  // and off again
    });
    // Negative damping and stiffness on both springs, then 1800 steps.
    QTest::newRow("long run with soft springs") << Action([](Level& l) {
        for (const auto& j : l.joints) {
            if (auto* s = qobject_cast<SpringJointItem*>(static_cast<ConstraintItem*>(j.data()))) {
                s->setDamping(-1);
                s->setStiffness(-400);
            }
            if (auto* s = qobject_cast<RotarySpringJointItem*>(static_cast<ConstraintItem*>(j.data()))) {
                s->setDamping(-1);
                s->setStiffness(-100000);
            }
        }
        l.step(1800);
        QVERIFY(l.bodiesSane());
    });
}

// The level lives in a SteppedView, so level.step() runs the view's own tick. QTRY_VERIFY waits
// until the physics timer has fired and tick() can replay it. Physics is stopped inside the scope,
// before the level's destructor clears the scene, and the view outlives the level since it is
// declared outside that scope.
void TestPhysicsTorture::hostileActions()
{
    QFETCH(Action, action);
    SteppedView view;
    {
        Level level(&view);
        view.startPhysics();
        QTRY_VERIFY(view.tick());
        level.step(2);
        QCOMPARE(level.constraintsInSpace(), 10);
        action(level);
        flushDeletes();
        level.step(10);
        // Torn down with whatever is left, the simulation as it stands.
        view.stopPhysics();
    }
    flushDeletes();
}

// The level is cleared while the canvas ticks and the physics pointer holds a body.
void TestPhysicsTorture::clearAllWhileSimulating()
{
    // A plain EditorView: the level gets no SteppedView and view.tick() drives the simulation
    // instead.
    EditorView view;
    view.resize(400, 300);
    {
        Level level(&view);
        view.startPhysics();
        for (int i = 0; i < 7; ++i)
            view.tick();
        view.clearAll();
        flushDeletes();
        // Only the first joint is checked among the joints.
        QVERIFY(!level.circle && !level.box && !level.glued && level.joints.first().isNull());
        view.init();
        // A tick after clearAll() and init() meets the fresh space only.
        for (int i = 0; i < 4; ++i)
            view.tick();
        view.stopPhysics();
    }
    flushDeletes();
}

// Values a designer may well type (a stiff spring, a light body under the
// default rotary spring) make the motion grow by a factor each step. A body
// running away leaves the simulation before the engine meets an infinite
// value, its joints leave the space, and the rest of the level goes on.
void TestPhysicsTorture::runawayBodiesLeaveTheSimulation_data()
{
    // Index of the one joint kept: 0 is the spring, 6 the rotary spring, from the Level
    // constructor's order.
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("property");
    QTest::addColumn<float>("value");
    QTest::newRow("spring of stiffness 1e6") << 0 << "stiffness" << 1e6f;
    // The "Mass" row is not written as a property; the test sets the mass and a moment of -2 on
    // both bodies instead.
    QTest::newRow("rotary spring between bodies of mass 0.1") << 6 << "Mass" << 0.1f;
}

// Every joint but the kept one is deleted before physics starts. A bystander circle at (500, 200)
// lies past the ground's end at 300, so it falls freely through all 1800 ticks, stays in the
// simulation and ends with a y velocity below -100.
void TestPhysicsTorture::runawayBodiesLeaveTheSimulation()
{
    QFETCH(int, keep);
    QFETCH(QString, property);
    QFETCH(float, value);

    SteppedView view;
    {
        Level level(&view);
        for (int k = 0; k < level.joints.size(); ++k) {
            if (k != keep)
                delete level.joints[k].data();
        }
        ConstraintItem* joint = static_cast<ConstraintItem*>(level.joints[keep].data());
        if (property == "Mass") {
            for (ShapeItem* shape : {static_cast<ShapeItem*>(level.circle.data()), static_cast<ShapeItem*>(level.box.data())}) {
                shape->setMass(value);
                shape->setMoment(-2);
            }
        } else {
            QVERIFY(joint->setProperty(property.toLatin1().constData(), value));
        }
        CircleShapeItem* bystander = level.newCircle(QPointF(500, 200)); // beside the ground: falls on

        // The kept joint must be in the space before the run, so its absence afterwards is the
        // test's result.
        QVERIFY(cpSpaceContainsConstraint(level.space, joint->constraint()));
        view.startPhysics();
        QTRY_VERIFY(view.tick());
        for (int i = 0; i < 1800; ++i)
            view.tick();
        view.stopPhysics();

        QVERIFY(!cpSpaceContainsConstraint(level.space, joint->constraint()));
        // The first body to run away leaves; with the joint gone the other calms down.
        ShapeItem* gone = level.circle->bodyInSpace() ? static_cast<ShapeItem*>(level.box.data()) : level.circle.data();
        QVERIFY(!gone->bodyInSpace());
        QCOMPARE(gone->velocity(), QPointF(0, 0));
        QVERIFY(bystander->bodyInSpace());
        QVERIFY(bystander->velocity().y() < -100);
        QVERIFY(level.bodiesSane());
    }
    flushDeletes();
}

namespace {

// Kinds 0 to 12 match kToolNames: three shape tools, nine joint tools looked up by name through
// types[kind - 3], and the physics pointer for 12 or any other value. The looked-up kind is
// dereferenced, so each name in types must be one jointItemKindNamed knows.
AbstractItemTool* makeTool(int kind, EditorView* view)
{
    switch (kind) {
    case 0: return new CircleTool(view);
    case 1: return new PolyTool(view);
    case 2: return new SegmentTool(view);
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: {
        static const char* const types[] = {"pin", "slide", "pivot", "groove", "motor",
                                            "gear", "spring", "rotarySpring", "rotaryLimit"};
        return new JointTool(view, *jointItemKindNamed(types[kind - 3]));
    }
    default: return new cpMouseTool(view);
    }
}

// Used only for row names; its order must follow makeTool's kinds, and toolSequences_data walks
// all 13 entries.
const char* const kToolNames[] = {"circle", "box", "segment", "pin", "slide", "pivot", "groove", "motor",
                                  "gear", "spring", "rotary spring", "rotary limit", "physics pointer"};

} // namespace

// Every tool takes presses, moves, releases and Control in any order, with the
// level cleared in the middle, while the simulation runs.
void TestPhysicsTorture::toolSequences_data()
{
    // 13 tools times six sequences make 78 rows, including a release with no press ("mr"), doubled
    // presses ("ppmmrr") and a clear in the middle ("pcmkr").
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("events");
    // p press, m move, r release, k Control, c level cleared and made anew.
    for (int t = 0; t < 13; ++t) {
        for (const char* events : {"pmr", "ppmmrr", "mr", "pmkmkmr", "pcmkr", "prprpr"})
            QTest::newRow(QByteArray(kToolNames[t]) + ": " + events) << t << QString::fromLatin1(events);
    }
}

// Events go straight to the tool's handlers rather than through the view. The n-th event lands on
// path[n % 4]: for "prprpr", presses at (0, 100), (50, 0) and (0, 100) and releases at (100, 100),
// (400, 300) and (100, 100).
void TestPhysicsTorture::toolSequences()
{
    QFETCH(int, tool);
    QFETCH(QString, events);

    SteppedView view;
    view.resize(600, 400);
    {
        Level level(&view);
        view.startPhysics();
        QTRY_VERIFY(view.tick());
        // Declared after the level, so the tool is destroyed before the level and its view.
        QScopedPointer<AbstractItemTool> t(makeTool(tool, &view));
        // On the circle, then over the box, then on the ground and beyond.
        const QList<QPointF> path = {QPointF(0, 100), QPointF(100, 100), QPointF(50, 0), QPointF(400, 300)};
        int at = 0;
        for (const QChar e : events) {
            const QPoint p = view.mapFromScene(path[at % path.size()]);
            // Moves carry no button, as Qt mouse moves do, and a release reports no buttons still
            // held.
            const Qt::MouseButton button = e == QLatin1Char('m') ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons buttons = e == QLatin1Char('r') ? Qt::NoButton : Qt::LeftButton;
            if (e == QLatin1Char('p')) {
                QMouseEvent m(QEvent::MouseButtonPress, QPointF(p), QPointF(p), button, buttons, Qt::NoModifier);
                t->mousePressEvent(&m);
            } else if (e == QLatin1Char('m')) {
                QMouseEvent m(QEvent::MouseMove, QPointF(p), QPointF(p), button, buttons, Qt::NoModifier);
                t->mouseMoveEvent(&m);
            } else if (e == QLatin1Char('r')) {
                QMouseEvent m(QEvent::MouseButtonRelease, QPointF(p), QPointF(p), button, buttons, Qt::NoModifier);
                t->mouseReleaseEvent(&m);
            } else if (e == QLatin1Char('k')) {
                QKeyEvent k(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
                t->keyPressEvent(&k);
            } else if (e == QLatin1Char('c')) {
                // The level is cleared and a fresh one made, with physics restarted and one tick
                // taken; the Level's pointers to the old items are null from then on.
                view.clearAll();
                flushDeletes();
                view.init();
                view.startPhysics();
                view.tick();
            }
            ++at;
            // Five ticks after every event, then pending deletions are flushed.
            for (int i = 0; i < 5; ++i)
                view.tick();
            flushDeletes();
        }
        for (int i = 0; i < 10; ++i)
            view.tick();
        view.stopPhysics();
    }
    flushDeletes();
}

// Generates main(); the slot definitions below it are already declared in the class.
QTEST_MAIN(TestPhysicsTorture)
// A glued child moved out widens its host's bounding rectangle, freeing it
// narrows it again: the scene's index must drop the host under the rectangle it
// was filed under each time, or it keeps the host after its deletion.
void TestPhysicsTorture::hostShrinkingAfterGlueKeepsSceneIndex()
{
    // A level without a view, in its own scene and space.
    Level level;
    QGraphicsScene* scene = level.scene;
    QPointer<PolyShapeItem> box = level.box;
    CircleShapeItem* glued = level.glued;
    QCOMPARE(glued->parentItem(), static_cast<QGraphicsItem*>(box.data()));

    // Index lookups by bounding rectangle, as a click's item search makes them.
    auto hits = [scene](QPointF at) {
        return scene->items(QRectF(at - QPointF(1, 1), QSizeF(2, 2)), Qt::IntersectsItemBoundingRect);
    };
    // In the box's coordinates; the glued circle now lies 300 to the right and 300 up from its
    // place, and the box must still be found there.
    glued->setPos(glued->pos() + QPointF(300, 300));
    const QPointF far = glued->scenePos();
    QVERIFY(hits(far).contains(box.data()));
    // The box is moved while its child is far out; the lookup's result is left unused, only the
    // lookup itself is made.
    box->setPos(box->pos() + QPointF(5, 0));
    hits(far);

    // Shift-released on empty ground: the circle leaves the box.
    sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, far, far, Qt::ShiftModifier);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, far + QPointF(40, 0), far, Qt::ShiftModifier);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, far + QPointF(40, 0), far, Qt::ShiftModifier);
    QVERIFY(!glued->parentItem());

    // One more change of the box's geometry before it is deleted.
    box->setRotation(box->rotation() + 10);
    delete box;
    QVERIFY(!box);
    // Each item found must still be live; calling type() on an entry left over from the deleted
    // box would read freed memory.
    const QList<QGraphicsItem*> found = hits(far);
    for (QGraphicsItem* item : found)
        QVERIFY(item->type() >= 0);
}

// The space's static body names one live static shape. A static circle glued
// onto a dynamic one and deleted there must not stay named, or the next joint's
// body search reads the freed item.
void TestPhysicsTorture::staticBodyNamesNoShapeGluedAway()
{
    QGraphicsScene scene;
    cpSpace* space = cpSpaceNew();
    {
        cpBody* staticBody = cpSpaceGetStaticBody(space);
        auto* staticCircle =
            new CircleShapeItem(space, cpSpaceAddShape(space, cpCircleShapeNew(staticBody, 10, cpv(-50, 50))));
        scene.addItem(staticCircle);
        staticCircle->adjust();
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(130, cpMomentForCircle(130, 10, 10, cpvzero)));
        cpBodySetPosition(body, cpv(50, 50));
        auto* dynamicCircle = new CircleShapeItem(space, cpSpaceAddShape(space, cpCircleShapeNew(body, 10, cpvzero)));
        scene.addItem(dynamicCircle);
        dynamicCircle->adjust();
        auto* ground = new SegmentShapeItem(
            space, cpSpaceAddShape(space, cpSegmentShapeNew(staticBody, cpv(-300, 0), cpv(300, 0), 3)));
        scene.addItem(ground);
        QCOMPARE(static_cast<QObject*>(cpBodyGetUserData(staticBody)), static_cast<QObject*>(staticCircle));

        // Gluing moves the static circle's shape onto the dynamic body, and the static body must
        // name the ground from then on.
        dynamicCircle->dropped(staticCircle);
        QCOMPARE(cpShapeGetBody(staticCircle->cpshape()), body);
        QCOMPARE(static_cast<QObject*>(cpBodyGetUserData(staticBody)), static_cast<QObject*>(ground));
        delete staticCircle;
        QCOMPARE(static_cast<QObject*>(cpBodyGetUserData(staticBody)), static_cast<QObject*>(ground));

        // A pin from (0, 0) on the ground to (50, 50), the dynamic circle's centre, whose setup
        // searches the bodies by their named items; it must bind and enter the space.
        auto* pin = new PinJointItem(space, PinJointItem::defaultConstraint());
        pin->setLine(QLineF(QPointF(0, 0), QPointF(50, 50)));
        scene.addItem(pin);
        pin->setupNodes();
        QVERIFY(cpSpaceContainsConstraint(space, pin->constraint()));
        scene.clear();
        flushDeletes();
    }
    cpSpaceFree(space);
}

// Deleted items held by the undo stack belong to the level's space: a cleared
// level takes them along, and no undo brings them into the next one.
void TestPhysicsTorture::clearAllTakesHeldItemsWithTheSpace()
{
    // A context with an undo stack, tied to the view both ways, so that view.clearAll() can reach
    // the stack.
    EditorView view;
    EditorContext context;
    context.view = &view;
    view.setContext(&context);
    Level level(&view);
    QPointer<CircleShapeItem> circle = level.circle;
    // QUndoStack::push runs the command's redo, so the circle is out of the scene while the stack
    // holds it.
    context.undoStack->push(new DeleteCommand(circle));
    QVERIFY(!circle->scene());

    // Clearing must delete the held circle and empty the stack; the undo that follows on the fresh
    // level therefore has nothing to bring back.
    view.clearAll();
    QVERIFY(!circle);
    QCOMPARE(context.undoStack->count(), 0);
    view.init();
    context.undoStack->undo();
    context.undoStack->clear();
    // No item of the new scene may be a shape, as checked by shapeType on its item type.
    for (QGraphicsItem* item : view.scene()->items())
        QVERIFY(!shapeType(ItemType(item->type())));
    flushDeletes();
}

namespace {

// Stricter than saneBody: each of the six values must pass isSaneMagnitude, the shared bound, not
// just be finite.
bool saneState(cpBody* body)
{
    const cpVect p = cpBodyGetPosition(body);
    const cpVect v = cpBodyGetVelocity(body);
    for (double x : {p.x, p.y, v.x, v.y, cpBodyGetAngle(body), cpBodyGetAngularVelocity(body)}) {
        if (!isSaneMagnitude(x))
            return false;
    }
    return true;
}

} // namespace

// The engine takes one step of state it accepts to values past the shared
// bound (a velocity nobody typed, a gravity of 1e200 or a spin of 1e300 set
// in the engine itself): the tick stops such a body where its item last
// showed it, so the drag, the property panel, the writer and the reader that
// come next all meet values they accept. Run in a child process: an abort
// there fails the row instead of ending the test run.
void TestPhysicsTorture::bodyPastTheBoundStopsAtTheTick_data()
{
    QTest::addColumn<Action>("action");
    // Whether the step carried the body's place past the bound, so that it goes
    // back where it was shown.
    QTest::addColumn<bool>("placeLost");
    // Gravity acts on velocity, so the body's place is still within the bound after the step and
    // need not go back.
    QTest::newRow("gravity of 1e200")
        << Action([](Level& l) { cpSpaceSetGravity(l.space, cpv(0, -1e200)); }) << false;
    QTest::newRow("velocity of 5e11") << Action([](Level& l) {
        cpBodySetVelocity(cpShapeGetBody(l.circle->cpshape()), cpv(5e11, 0));
    }) << true;
    QTest::newRow("spin of 1e300") << Action([](Level& l) {
        cpBodySetAngularVelocity(cpShapeGetBody(l.circle->cpshape()), 1e300);
    }) << true;
}

// The whole check runs in a child process through runsToEnd, writing to runaway.kfml in a
// temporary directory. The view's physics is never started here: view.tick() alone advances it.
void TestPhysicsTorture::bodyPastTheBoundStopsAtTheTick()
{
    QFETCH(Action, action);
    QFETCH(bool, placeLost);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("runaway.kfml"));

    const auto stopDragEditSaveReopen = [&] {
        EditorView view;
        Level level(&view);
        for (int i = 0; i < 3; ++i)
            view.tick();
        CircleShapeItem* circle = level.circle.data();
        cpBody* body = cpShapeGetBody(circle->cpshape());
        const QPointF shown = circle->pos();
        const qreal shownRotation = circle->rotation();

        action(level);
        // One tick after the hostile change: the body must be within the bound, out of the space
        // and at rest, with its item showing its position; if the place was lost, both place and
        // rotation must be the ones shown before.
        view.tick();
        QVERIFY(saneState(body));
        QVERIFY(!circle->bodyInSpace());
        QCOMPARE(circle->velocity(), QPointF(0, 0));
        const cpVect stopped = cpBodyGetPosition(body);
        QCOMPARE(circle->pos(), QPointF(stopped.x, stopped.y));
        if (placeLost) {
            QCOMPARE(circle->pos(), shown);
            QCOMPARE(circle->rotation(), shownRotation);
        }

        // Dragged with the simulation on, then edited through its properties.
        const QPointF to = shown + QPointF(40, 30);
        level.mouse(QEvent::GraphicsSceneMousePress, shown, shown, {});
        for (int i = 1; i <= 4; ++i) {
            level.mouse(QEvent::GraphicsSceneMouseMove, shown + (to - shown) * (i / 4.0), shown, {});
            view.tick();
        }
        level.mouse(QEvent::GraphicsSceneMouseRelease, to, shown, {});
        // Each property is written by name, and setProperty returning true means the property
        // exists; with gravity normal again the body must stay within the bound for three ticks.
        QVERIFY(circle->setProperty("Moment", 50.0f));
        QVERIFY(circle->setProperty("Velocity", QPointF(3, 4)));
        QVERIFY(circle->setProperty("Mass", 20.0f));
        QVERIFY(circle->setProperty("bodyInSpace", true));
        cpSpaceSetGravity(level.space, cpv(0, -10));
        for (int i = 0; i < 3; ++i)
            view.tick();
        QVERIFY(saneState(body));
        const cpVect kept = cpBodyGetPosition(body);

        {
            cpSpaceSerializer serializer;
            // The writer lives in its own scope, so it is gone before the file is read back.
            IOTransformer out(QFile::encodeName(path).toStdString(), nullptr, &serializer);
            out.write(view);
            QVERIFY(out.save(view.space()));
        }
        EditorView reopened;
        EditorContext context;
        // Anything but a full read fails, with the latest problem the context recorded as the
        // message.
        QVERIFY2(readLevel(&reopened, &context, path) == LevelRead::Read, qPrintable(context.problems.latest()));
        bool found = false;
        for (QGraphicsItem* item : reopened.editorScene()->items()) {
            auto* shape = dynamic_cast<CircleShapeItem*>(item);
            // Two circles of the level share radius 10, so each such circle must be sane and one
            // must sit within 1e-3 of the position kept before saving.
            if (!shape || cpCircleShapeGetRadius(shape->cpshape()) != cpCircleShapeGetRadius(circle->cpshape()))
                continue;
            cpBody* b = cpShapeGetBody(shape->cpshape());
            QVERIFY(saneState(b));
            found = found || cpvdist(cpBodyGetPosition(b), kept) < 1e-3;
        }
        QVERIFY(found);
        reopened.tick();
    };
    // Fails the row if the child process does not run the lambda to its end, an engine abort
    // included.
    QVERIFY(runsToEnd(stopDragEditSaveReopen));
}

#include "tst_physicstorture.moc"
