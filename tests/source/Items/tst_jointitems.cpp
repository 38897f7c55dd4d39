/*
 * Qt Test suite that checks how each line-drawn joint item binds its Chipmunk constraint to the
 * bodies under its two end nodes. It also checks how the item colours itself, which values it
 * keeps or recomputes when an end node is dragged and dropped, how its line follows the bodies
 * after stepping, and which values its setters refuse. A World fixture owns a scene and a space,
 * builds circles on bodies and draws joints the way the tools do: set the line, add the item to
 * the scene, then call setupNodes. dragNode replays a node drag through each edge's dragStarted
 * and dragEnded, so the tests can look at a joint between press and release. The last two tables
 * tie each item property to the file parameter of its joint kind, and each file kind to its editor
 * row.
 */
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPointer>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

#include "Items/CircleShapeItem.h"
#include "Items/GrooveJointItem.h"
#include "Items/JointItems.h"
#include "Toolkit/cpSupport.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "cpSpaceSerializer/JointKinds.h"

#include "SpaceTestSupport.h"

namespace {

// The enum values double as indices: Kind(k) for k from 0 to kKindCount - 1 pairs with
// kKindNames[k] in the data tables, and makeJoint switches on the same values.
enum Kind { Spring, Pin, Pivot, Motor, Slide, Gear, RotarySpring, RotaryLimit, Groove };
const char* const kKindNames[] = {"spring", "pin", "pivot", "motor", "slide",
                                  "gear", "rotary spring", "rotary limit", "groove"};
// Must match both the enum and kKindNames, because every _data loop runs k up to this count and
// indexes kKindNames directly.
const int kKindCount = 9;

// The expected binding outcome; binding() uses the integer value as an index into its colour
// array, so ToStatic (1) selects kJointStatic.
enum State { Unbound, ToStatic, Between };

// Used as inputs that setters are expected to refuse; refused values read back as the old value.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Both axes must differ by strictly less than eps. With eps 1, the negated call in
// adjustAfterStepping asserts that at least one axis moved by one unit or more.
bool near(const QPointF& a, const QPointF& b, double eps = 1e-4)
{
    return std::fabs(a.x() - b.x()) < eps && std::fabs(a.y() - b.y()) < eps;
}

bool isRotaryKind(Kind k)
{
    // The kinds whose constraint acts on body angles, not anchor points: binding_data expects them
    // to stay unbound when neither body can turn, and adjustAfterStepping expects their line to
    // run from body centre to body centre.
    return k == Motor || k == Gear || k == RotarySpring || k == RotaryLimit;
}

// Builds a bare item around its kind's defaultConstraint, with no line, no scene and no nodes; the
// caller owns the result. The trailing nullptr is reached only for a value outside the enum.
AbstractLineJointItem* makeJoint(Kind kind, cpSpace* space)
{
    switch (kind) {
    case Spring: return new SpringJointItem(space, SpringJointItem::defaultConstraint());
    case Pin: return new PinJointItem(space, PinJointItem::defaultConstraint());
    case Pivot: return new PivotJointItem(space, PivotJointItem::defaultConstraint());
    case Motor: return new MotorJointItem(space, MotorJointItem::defaultConstraint());
    case Slide: return new SlideJointItem(space, SlideJointItem::defaultConstraint());
    case Gear: return new GearJointItem(space, GearJointItem::defaultConstraint());
    case RotarySpring: return new RotarySpringJointItem(space, RotarySpringJointItem::defaultConstraint());
    case RotaryLimit: return new RotaryLimitJointItem(space, RotaryLimitJointItem::defaultConstraint());
    case Groove: return new GrooveJointItem(space, GrooveJointItem::defaultConstraint());
    }
    return nullptr;
}

// A scene and a space with gravity; the scene is emptied before the space goes.
struct World
{
    // Cleared in the destructor body before the space is freed, so items holding constraints and
    // shapes of the space are gone while the space still exists.
    QGraphicsScene scene;
    // Created in the initializer list and released only in ~World by cpSpaceFree.
    cpSpace* space;

    World()
        : space(cpSpaceNew())
    {
        // Gravity along -y makes bodies fall while stepping; adjustAfterStepping relies on this to
        // see the anchors move away from where the joint was drawn.
        cpSpaceSetGravity(space, cpv(0, -10));
    }
    ~World()
    {
        scene.clear();
        // Runs after scene.clear and before cpSpaceFree, so whatever it deletes is deleted while
        // the space is still alive.
        flushDeletes();
        cpSpaceFree(space);
    }

    // Mass 130 and a default moment of 6500; passing INFINITY as the moment gives a body that
    // cannot turn, as the turnless scenario and kindRowsAgree need.
    cpBody* newBody(QPointF at, double moment = 6500)
    {
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(130, moment));
        cpBodySetPosition(body, toVect(at));
        return body;
    }

    // A circle of radius 10 on its own new body, or on the given body at the
    // given offset (a glued pair).
    CircleShapeItem* circle(QPointF at, cpBody* body = nullptr, QGraphicsItem* parent = nullptr)
    {
        // For a new body placed at `at` the offset stays zero. On an existing body the offset is
        // taken in body-local coordinates, so the circle still lands at `at` in world terms even
        // if the body is turned.
        cpVect offset = cpvzero;
        if (!body)
            body = newBody(at);
        else
            offset = cpBodyWorldToLocal(body, toVect(at));
        cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(body, 10, offset));
        auto* item = new CircleShapeItem(space, shape, parent);
        // A child item reaches the scene through its parent, so only top-level circles are added
        // here.
        if (!parent)
            scene.addItem(item);
        return item;
    }

    // A joint drawn from p1 to p2 as the joint tools do.
    AbstractLineJointItem* joint(Kind kind, QPointF p1, QPointF p2)
    {
        AbstractLineJointItem* j = makeJoint(kind, space);
        // The line is set first so setupNodes can place the two end nodes at its ends. The binding
        // tests find the joint already bound when this method returns, so binding happens within
        // these calls.
        j->setLine(QLineF(p1, p2));
        scene.addItem(j);
        j->setupNodes();
        return j;
    }

    // The tests treat membership of the constraint in the space as the sign that a joint is bound.
    bool inSpace(ConstraintItem* j) const { return cpSpaceContainsConstraint(space, j->constraint()); }

    // Fixed steps of 1/30 s; the default of 10 simulates one third of a second.
    void step(int n = 10)
    {
        for (int i = 0; i < n; ++i)
            cpSpaceStep(space, 1.0 / 30);
    }
};

cpBody* bodyOf(CircleShapeItem* item)
{
    return cpShapeGetBody(item->cpshape());
}

// A drag of one end node, as the node reports it to its edges.
void dragNode(LineItemNode* node, QPointF to, bool release = true)
{
    // The edge list is taken once, so the same edges that received dragStarted also receive
    // dragEnded.
    const QList<AbstractEdge*> edges = node->edges();
    for (AbstractEdge* e : edges)
        e->dragStarted(node);
    node->setPos(to);
    // Moving the node alone does not move the edges' lines; updateEdges relays the new position to
    // them.
    node->updateEdges();
    // With release false the drag stays open, so a test can inspect the pressed state and end the
    // drag itself.
    if (release) {
        for (AbstractEdge* e : edges)
            e->dragEnded(node);
    }
}

} // namespace

// Lets QTest data columns carry a Kind value.
Q_DECLARE_METATYPE(Kind)

class TestJointItems : public QObject
{
    Q_OBJECT

private slots:
    // Each name ending in _data fills the table that QTest runs its same-named test slot over,
    // once per row.
    void binding_data();
    void binding();
    void valuesAfterBindingAndRebinding_data();
    void valuesAfterBindingAndRebinding();
    void adjustAfterStepping_data();
    void adjustAfterStepping();
    void anchorSettersRelayTheLine();
    void grooveLines();
    void sharedNodeRebindsBoth();
    void keys();
    void loadedJointKeepsTheFileValues();
    void faults_data();
    void faults();
    void propertiesReachTheirFileValue_data();
    void propertiesReachTheirFileValue();
    void kindRowsAgree_data();
    void kindRowsAgree();
};

// The binding table: every kind under every arrangement of its two ends.
void TestJointItems::binding_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("expected");

    // Six rows per kind, 54 rows in all.
    for (int k = 0; k < kKindCount; ++k) {
        const Kind kind = Kind(k);
        const QByteArray name(kKindNames[k]);
        // Both ends at x = -300, away from any circle, so nothing lies under either end.
        QTest::newRow(name + ", empty canvas") << kind << "empty" << int(Unbound);
        // Only p1 lies on a circle; p2 at (300, 300) is over empty canvas, so that end takes the
        // static body.
        QTest::newRow(name + ", shape to empty") << kind << "toStatic" << int(ToStatic);
        QTest::newRow(name + ", two bodies") << kind << "between" << int(Between);
        QTest::newRow(name + ", hidden shape") << kind << "hidden" << int(ToStatic);
        // Both ends lie on one body, and the joint is expected to stay out of the space.
        QTest::newRow(name + ", glued pair") << kind << "glued" << int(Unbound);
        // Rotary kinds need one body that can turn.
        QTest::newRow(name + ", bodies that cannot turn")
            << kind << "turnless" << int(isRotaryKind(kind) ? Unbound : Between);
    }
}

void TestJointItems::binding()
{
    QFETCH(Kind, kind);
    QFETCH(QString, scenario);
    QFETCH(int, expected);

    World w;
    CircleShapeItem* a = nullptr;
    CircleShapeItem* b = nullptr;
    // The default ends sit on the centres of the two circles, 100 apart along x.
    QPointF p1(0, 0), p2(100, 0);
    if (scenario == "empty") {
        p1 = QPointF(-300, 0);
        p2 = QPointF(-300, 80);
    } else if (scenario == "toStatic") {
        a = w.circle(p1);
        p2 = QPointF(300, 300);
    } else if (scenario == "between") {
        a = w.circle(p1);
        b = w.circle(p2);
    } else if (scenario == "hidden") {
        // This shape is not stored in a, so the check of body A below expects the static body.
        CircleShapeItem* hidden = w.circle(p1);
        hidden->setVisible(false);
        // The hidden shape is passed over: its end takes the static body.
        b = w.circle(p2);
    } else if (scenario == "glued") {
        a = w.circle(p1);
        // The second circle is placed on a's body and parented to a, so both ends of the joint
        // fall on a single body.
        w.circle(p2, bodyOf(a), a);
    } else if (scenario == "turnless") {
        // Infinite moments on both bodies: non-rotary kinds still bind between them, rotary kinds
        // are expected to stay unbound.
        a = w.circle(p1, w.newBody(p1, INFINITY));
        b = w.circle(p2, w.newBody(p2, INFINITY));
    }

    AbstractLineJointItem* j = w.joint(kind, p1, p2);
    cpConstraint* c = j->constraint();
    cpBody* staticBody = cpSpaceGetStaticBody(w.space);

    // A joint is in the space exactly when it is expected to be bound in some way.
    QCOMPARE(w.inSpace(j), expected != Unbound);
    // Indexed by State, so for example expected == Between (2) selects kJointBetween.
    const QColor colours[] = {kJointUnbound, kJointStatic, kJointBetween};
    QCOMPARE(j->pen().color(), colours[expected]);
    // The pen width is 4 whatever the binding state.
    QCOMPARE(j->pen().widthF(), 4.0);
    QVERIFY(j->endA() && j->endB());
    QCOMPARE(j->endA()->pos(), p1);
    QCOMPARE(j->endB()->pos(), p2);
    QVERIFY(j->symbol());

    if (expected == Unbound) {
        QVERIFY(!j->hasBodies());
    } else {
        QCOMPARE(j->endA()->pen().color(), colours[expected]);
        QCOMPARE(j->endB()->pen().color(), colours[expected]);
        // The pointer is compared at the item's QObject subobject, because the item is also a
        // QGraphicsItem and the address of another base could differ.
        QCOMPARE(cpConstraintGetUserData(c), static_cast<void*>(static_cast<QObject*>(j)));
        // An end with no shape under it maps to the static body, so the null a and b of the hidden
        // and toStatic scenarios expect cpSpaceGetStaticBody.
        QCOMPARE(cpConstraintGetBodyA(c), a ? bodyOf(a) : staticBody);
        QCOMPARE(cpConstraintGetBodyB(c), b ? bodyOf(b) : staticBody);
    }
    // Stepping and adjusting must run through for every row, unbound joints included.
    w.step();
    j->adjust();
}

void TestJointItems::valuesAfterBindingAndRebinding_data()
{
    QTest::addColumn<Kind>("kind");
    for (int k = 0; k < kKindCount; ++k)
        QTest::newRow(kKindNames[k]) << Kind(k);
}

// Each kind's values after the first binding, then after the user changed them
// and dropped an end node elsewhere: the three engine-wide values survive, the
// kind's own ones follow the binding rules.
void TestJointItems::valuesAfterBindingAndRebinding()
{
    QFETCH(Kind, kind);

    World w;
    CircleShapeItem* a = w.circle(QPointF(0, 0));
    CircleShapeItem* b = w.circle(QPointF(100, 0));
    // Non-zero angles make each body's local frame differ from world offsets, so an anchor stored
    // in the wrong frame would fail the near checks.
    cpBodySetAngle(bodyOf(a), 0.5);
    cpBodySetAngle(bodyOf(b), 0.2);
    // The body angles were set directly, so the shapes are reindexed to let the lookup of shapes
    // under the ends see them turned.
    cpSpaceReindexShapesForBody(w.space, bodyOf(a));
    cpSpaceReindexShapesForBody(w.space, bodyOf(b));

    // Each end is 5 units inside a radius-10 circle, and the drawn length is 90.
    const QPointF p1(5, 0), p2(95, 0);
    AbstractLineJointItem* j = w.joint(kind, p1, p2);
    QVERIFY(w.inSpace(j));
    const QPointF local1 = toPoint(cpBodyWorldToLocal(bodyOf(a), toVect(p1)));
    const QPointF local2 = toPoint(cpBodyWorldToLocal(bodyOf(b), toVect(p2)));

    switch (kind) {
    case Spring: {
        auto* s = static_cast<SpringJointItem*>(j);
        // The rest length is the drawn distance, 90; stiffness 400 and damping 0.97 are the
        // defaults.
        QCOMPARE(s->restLength(), 90.0f);
        QCOMPARE(s->stiffness(), 400.0f);
        QCOMPARE(s->damping(), 0.97f);
        QVERIFY(near(s->anchor1(), local1));
        QVERIFY(near(s->anchor2(), local2));
        // Changed to 800 so the later check can show that stiffness survives a rebinding while the
        // rest length is recomputed.
        s->setStiffness(800);
        break;
    }
    case Pin: {
        auto* s = static_cast<PinJointItem*>(j);
        QCOMPARE(s->length(), 90.0f);
        QVERIFY(near(s->anchor1(), local1));
        // Set to 7 here, but after the drop the length is the new drawn distance of 95, so a user
        // length does not survive.
        s->setLength(7);
        break;
    }
    case Pivot: {
        auto* s = static_cast<PivotJointItem*>(j);
        QVERIFY(near(s->anchor1(), local1));
        QVERIFY(near(s->anchor2(), local2));
        // The pivot's world point starts at the first end of the drawn line.
        QVERIFY(near(s->worldPoint(), p1));
        break;
    }
    case Motor: {
        auto* s = static_cast<MotorJointItem*>(j);
        QCOMPARE(s->rate(), 2.0f);
        // Set to 5 here; after the drop the rate is back at its default of 2.
        s->setRate(5);
        break;
    }
    case Slide: {
        auto* s = static_cast<SlideJointItem*>(j);
        QCOMPARE(s->minLength(), 0.0f);
        QCOMPARE(s->maxLength(), 90.0f);
        // Set to 3 and 10 here; after the drop the limits are 0 and the new drawn length of 95.
        s->setMinLength(3);
        s->setMaxLength(10);
        break;
    }
    case Gear: {
        auto* s = static_cast<GearJointItem*>(j);
        QCOMPARE(s->phase(), 0.3f);
        QCOMPARE(s->ratio(), -1.0f);
        // Set to 3 here; after the drop the ratio is back at -1 and the phase at 0.3.
        s->setRatio(3);
        break;
    }
    case RotarySpring: {
        auto* s = static_cast<RotarySpringJointItem*>(j);
        QCOMPARE(s->restAngle(), 0.0f);
        QCOMPARE(s->stiffness(), 100000.0f);
        QCOMPARE(s->damping(), 0.97f);
        // Unlike the other kinds, all three rotary spring values survive rebinding, as the second
        // switch checks.
        s->setRestAngle(0.4f);
        s->setStiffness(5);
        s->setDamping(0.5f);
        break;
    }
    case RotaryLimit: {
        auto* s = static_cast<RotaryLimitJointItem*>(j);
        QCOMPARE(s->minAngle(), 0.0f);
        QCOMPARE(s->maxAngle(), 45.0f);
        // Set in degrees but stored in radians in the constraint: 90 becomes 90 *
        // radiansPerDegree.
        s->setMaxAngle(90);
        QCOMPARE(cpRotaryLimitJointGetMax(j->constraint()), 90.0f * radiansPerDegree);
        break;
    }
    case Groove: {
        auto* s = static_cast<GrooveJointItem*>(j);
        QVERIFY(near(s->groove1(), local1));
        // Groove end 2 lies at world (40, 0) on body a, which is 35 units along +x from p1;
        // grooveLines shows the same 35-unit offset from (-5, 0) to (30, 0).
        QVERIFY(near(s->groove2(), toPoint(cpBodyWorldToLocal(bodyOf(a), cpv(40, 0)))));
        QVERIFY(near(s->anchor2(), local2));
        break;
    }
    }

    // These three values are set before the drag to check that rebinding keeps them.
    j->setMaxForce(1000);
    j->setMaxBias(5);
    j->setErrorBias(0.25f);

    // Pressing the end node takes the joint out of the space and turns it red.
    dragNode(j->endB(), QPointF(100, 0), false);
    QVERIFY(!w.inSpace(j));
    QCOMPARE(j->pen().color(), kJointUnbound);
    // dragDepth counts open drags: 1 after this press, 0 after the matching dragEnded.
    QCOMPARE(j->dragDepth(), 1);
    j->dragEnded(j->endB());
    QCOMPARE(j->dragDepth(), 0);
    QVERIFY(w.inSpace(j));
    QCOMPARE(j->pen().color(), kJointBetween);
    QCOMPARE(j->maxForce(), 1000.0f);
    QCOMPARE(j->maxBias(), 5.0f);
    QCOMPARE(j->errorBias(), 0.25f);
    // The dropped end in b's local frame, used below to check the recomputed anchor 2.
    const QPointF moved = toPoint(cpBodyWorldToLocal(bodyOf(b), cpv(100, 0)));

    switch (kind) {
    case Spring: {
        auto* s = static_cast<SpringJointItem*>(j);
        // Recomputed from the new ends, 5 to 100, so 95, while the user's stiffness of 800 is
        // kept.
        QCOMPARE(s->restLength(), 95.0f);
        QCOMPARE(s->stiffness(), 800.0f);
        QVERIFY(near(s->anchor2(), moved));
        break;
    }
    case Pin:
        QCOMPARE(static_cast<PinJointItem*>(j)->length(), 95.0f);
        break;
    case Pivot:
        QVERIFY(near(static_cast<PivotJointItem*>(j)->anchor2(), moved));
        break;
    case Motor:
        QCOMPARE(static_cast<MotorJointItem*>(j)->rate(), 2.0f);
        break;
    case Slide:
        QCOMPARE(static_cast<SlideJointItem*>(j)->minLength(), 0.0f);
        QCOMPARE(static_cast<SlideJointItem*>(j)->maxLength(), 95.0f);
        break;
    case Gear:
        QCOMPARE(static_cast<GearJointItem*>(j)->ratio(), -1.0f);
        QCOMPARE(static_cast<GearJointItem*>(j)->phase(), 0.3f);
        break;
    case RotarySpring: {
        auto* s = static_cast<RotarySpringJointItem*>(j);
        QCOMPARE(s->restAngle(), 0.4f);
        QCOMPARE(s->stiffness(), 5.0f);
        QCOMPARE(s->damping(), 0.5f);
        break;
    }
    case RotaryLimit:
        QCOMPARE(static_cast<RotaryLimitJointItem*>(j)->minAngle(), 0.0f);
        QCOMPARE(static_cast<RotaryLimitJointItem*>(j)->maxAngle(), 90.0f);
        break;
    case Groove:
        QVERIFY(near(static_cast<GrooveJointItem*>(j)->anchor2(), moved));
        break;
    }
    w.step();
}

void TestJointItems::adjustAfterStepping_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("toStatic");
    for (int k = 0; k < kKindCount; ++k) {
        QTest::newRow(QByteArray(kKindNames[k]) + ", two bodies") << Kind(k) << false;
        QTest::newRow(QByteArray(kKindNames[k]) + ", to the static body") << Kind(k) << true;
    }
}

// After steps the line follows the bodies: anchored kinds from anchor to anchor,
// rotary kinds from centre to centre (the static body sits at the origin).
void TestJointItems::adjustAfterStepping()
{
    QFETCH(Kind, kind);
    QFETCH(bool, toStatic);

    World w;
    // a is at (20, 50); in the two-body case b is at (120, 50), and each joint end is drawn 5
    // units inside its circle.
    CircleShapeItem* a = w.circle(QPointF(20, 50));
    if (!toStatic)
        w.circle(QPointF(120, 50));
    // The static end at (200, 300) lies over empty canvas.
    AbstractLineJointItem* j = w.joint(kind, QPointF(25, 50), toStatic ? QPointF(200, 300) : QPointF(115, 50));
    QVERIFY(w.inSpace(j));
    // Spinning body a makes its anchors rotate as well as fall.
    cpBodySetAngularVelocity(bodyOf(a), 1.5);
    // Twenty steps, two thirds of a second of motion.
    w.step(20);
    // adjust reads the current body poses back into the line, nodes and symbol.
    j->adjust();

    cpConstraint* c = j->constraint();
    // The expected ends are read from the constraint's own bodies and anchors, not from the test's
    // circles.
    cpBody* ba = cpConstraintGetBodyA(c);
    cpBody* bb = cpConstraintGetBodyB(c);
    QPointF from, to;
    switch (kind) {
    case Spring:
        from = toPoint(cpBodyLocalToWorld(ba, cpDampedSpringGetAnchorA(c)));
        to = toPoint(cpBodyLocalToWorld(bb, cpDampedSpringGetAnchorB(c)));
        break;
    case Pin:
        from = toPoint(cpBodyLocalToWorld(ba, cpPinJointGetAnchorA(c)));
        to = toPoint(cpBodyLocalToWorld(bb, cpPinJointGetAnchorB(c)));
        break;
    case Pivot:
        from = toPoint(cpBodyLocalToWorld(ba, cpPivotJointGetAnchorA(c)));
        to = toPoint(cpBodyLocalToWorld(bb, cpPivotJointGetAnchorB(c)));
        break;
    case Slide:
        from = toPoint(cpBodyLocalToWorld(ba, cpSlideJointGetAnchorA(c)));
        to = toPoint(cpBodyLocalToWorld(bb, cpSlideJointGetAnchorB(c)));
        break;
    case Groove: {
        // For a groove the main line runs from groove end A to the pin anchor on body B, and the
        // dashed line from groove end A to groove end B.
        from = toPoint(cpBodyLocalToWorld(ba, cpGrooveJointGetGrooveA(c)));
        to = toPoint(cpBodyLocalToWorld(bb, cpGrooveJointGetAnchorB(c)));
        auto* g = static_cast<GrooveJointItem*>(j);
        const QPointF grooveB = toPoint(cpBodyLocalToWorld(ba, cpGrooveJointGetGrooveB(c)));
        QVERIFY(near(g->bLine()->line().p1(), from));
        QVERIFY(near(g->bLine()->line().p2(), grooveB));
        QVERIFY(near(g->bLine()->endB()->pos(), grooveB));
        break;
    }
    default:
        // Rotary kinds have no anchors; the line joins the body positions, and the static body
        // sits at the origin.
        from = toPoint(cpBodyGetPosition(ba));
        to = toPoint(cpBodyGetPosition(bb));
        if (toStatic)
            QCOMPARE(to, QPointF(0, 0));
        break;
    }
    // The body has fallen and turned since the joint was drawn.
    QVERIFY(!near(from, QPointF(25, 50), 1));
    QVERIFY(near(j->line().p1(), from));
    QVERIFY(near(j->line().p2(), to));
    QVERIFY(near(j->endA()->pos(), from));
    QVERIFY(near(j->endB()->pos(), to));
    // The symbol sits at the midpoint of the two ends.
    QVERIFY(near(j->symbol()->pos(), (from + to) / 2));
}

void TestJointItems::anchorSettersRelayTheLine()
{
    World w;
    CircleShapeItem* a = w.circle(QPointF(0, 0));
    CircleShapeItem* b = w.circle(QPointF(100, 0));
    // Turning a by 0.3 makes local (3, 4) map to a different world point, so the check proves the
    // frame conversion.
    cpBodySetAngle(bodyOf(a), 0.3);

    auto* pin = static_cast<PinJointItem*>(w.joint(Pin, QPointF(0, 0), QPointF(100, 0)));
    // The anchor setter moves the line end and node at once, unlike setGroove2, which waits for
    // adjust.
    pin->setAnchor1(QPointF(3, 4));
    QVERIFY(near(pin->line().p1(), toPoint(cpBodyLocalToWorld(bodyOf(a), cpv(3, 4)))));
    QVERIFY(near(pin->endA()->pos(), pin->line().p1()));

    auto* pivot = static_cast<PivotJointItem*>(w.joint(Pivot, QPointF(2, 0), QPointF(98, 0)));
    // Setting the world point puts both anchors on that point, so the line collapses to it and its
    // end, node and symbol all sit there.
    pivot->setWorldPoint(QPointF(50, 20));
    QVERIFY(near(pivot->worldPoint(), QPointF(50, 20)));
    QVERIFY(near(pivot->line().p1(), QPointF(50, 20)));
    QVERIFY(near(pivot->line().p2(), QPointF(50, 20)));
    QVERIFY(near(pivot->endB()->pos(), QPointF(50, 20)));
    QVERIFY(near(pivot->symbol()->pos(), QPointF(50, 20)));
    QVERIFY(near(toPoint(cpBodyLocalToWorld(bodyOf(b), toVect(pivot->anchor2()))), QPointF(50, 20)));

    // Never bound: no bodies to read, the line stays.
    auto* loose = static_cast<PivotJointItem*>(w.joint(Pivot, QPointF(-300, 0), QPointF(-250, 0)));
    // With no bodies bound, the world point reads as (0, 0) and the setters below leave the drawn
    // line as it was.
    QCOMPARE(loose->worldPoint(), QPointF(0, 0));
    loose->setWorldPoint(QPointF(7, 7));
    loose->setAnchor1(QPointF(1, 1));
    QCOMPARE(loose->line(), QLineF(-300, 0, -250, 0));
    w.step();
}

void TestJointItems::grooveLines()
{
    World w;
    CircleShapeItem* a = w.circle(QPointF(0, 0));
    CircleShapeItem* b = w.circle(QPointF(100, 0));
    // The joint is drawn from (-5, 0) on a to (100, 5) on b.
    auto* g = static_cast<GrooveJointItem*>(w.joint(Groove, QPointF(-5, 0), QPointF(100, 5)));
    // The dashed line is a second edge that shares end node A with the joint.
    GrooveJointItem::GrooveBLine* dashed = g->bLine();
    QVERIFY(dashed);
    QCOMPARE(dashed->endA(), g->endA());
    // It runs from groove end A at the joint's start to groove end B at (30, 0).
    QCOMPARE(dashed->line(), QLineF(-5, 0, 30, 0));
    QCOMPARE(dashed->pen().style(), Qt::DashLine);

    // One type id for groove and slide; only the class tells them apart.
    SlideJointItem slide(w.space, SlideJointItem::defaultConstraint());
    // The type id alone would treat a groove as a slide, so code telling them apart must cast to
    // the class.
    QCOMPARE(g->type(), slide.type());
    QGraphicsItem* asItem = g;
    QVERIFY(!dynamic_cast<SlideJointItem*>(asItem));
    QVERIFY(dynamic_cast<GrooveJointItem*>(asItem));

    // The dashed line's own handle re-binds with the new groove end B; the
    // joint's line stays.
    const QLineF before = g->line();
    // Dropping the dashed line's own end at (5, 3) on a sets groove end 2 there and rebinds, while
    // the main line stays put.
    dragNode(dashed->endB(), QPointF(5, 3));
    QVERIFY(w.inSpace(g));
    QCOMPARE(g->line(), before);
    QVERIFY(near(g->groove2(), toPoint(cpBodyWorldToLocal(bodyOf(a), cpv(5, 3)))));

    // The shared handle A moves both lines and re-binds once.
    dragNode(g->endA(), QPointF(-2, -2));
    QVERIFY(w.inSpace(g));
    QCOMPARE(g->line().p1(), QPointF(-2, -2));
    QCOMPARE(dashed->line().p1(), QPointF(-2, -2));
    QCOMPARE(g->dragDepth(), 0);
    QVERIFY(near(g->groove1(), toPoint(cpBodyWorldToLocal(bodyOf(a), cpv(-2, -2)))));
    // The pin anchor on b keeps pointing at the joint's unmoved end (100, 5).
    QVERIFY(near(g->anchor2(), toPoint(cpBodyWorldToLocal(bodyOf(b), cpv(100, 5)))));

    // groove2 moves the dashed line at the next adjust, not at once.
    const QLineF dashedBefore = dashed->line();
    // The setter only updates the constraint; the dashed line catches up at the next adjust.
    g->setGroove2(QPointF(8, 0));
    QCOMPARE(dashed->line(), dashedBefore);
    g->adjust();
    QVERIFY(near(dashed->line().p2(), toPoint(cpBodyLocalToWorld(bodyOf(a), cpv(8, 0)))));
    w.step();

    // Deleting the joint takes the dashed line and all three handles along.
    QPointer<LineItemNode> nodeA = g->endA();
    QPointer<LineItemNode> nodeB = g->endB();
    QPointer<LineItemNode> dashedB = dashed->endB();
    // deleteLater defers the deletion until flushDeletes runs, and the QPointers turn null once
    // the nodes are destroyed.
    g->deleteLater();
    flushDeletes();
    flushDeletes();
    QVERIFY(!nodeA && !nodeB && !dashedB);
    // The constraint has left the space, and no line item or node is left in the scene.
    QCOMPARE(constraintCount(w.space), 0);
    for (QGraphicsItem* item : w.scene.items())
        QVERIFY(item->type() != QGraphicsLineItem::Type && item->type() != LineItemNodeType);
}

// A node shared by two joints takes both out while pressed and binds both again.
void TestJointItems::sharedNodeRebindsBoth()
{
    World w;
    w.circle(QPointF(0, 0));
    w.circle(QPointF(100, 0));
    w.circle(QPointF(0, 100));
    // j1 runs from (0, 100) down to (0, 0), and j2 from (0, 0) to (100, 0), so j1's end B and j2's
    // end A coincide.
    AbstractLineJointItem* j1 = w.joint(Pin, QPointF(0, 100), QPointF(0, 0));
    AbstractLineJointItem* j2 = w.joint(Slide, QPointF(0, 0), QPointF(100, 0));
    LineItemNode* shared = j1->endB();
    // After the merge and the flush, j2's end A is the very node that j1 uses as end B.
    shared->mergeWithNode(j2->endA());
    flushDeletes();
    QCOMPARE(j2->endA(), shared);

    // Pressing the shared node takes both joints out of the space.
    dragNode(shared, QPointF(3, 3), false);
    QVERIFY(!w.inSpace(j1) && !w.inSpace(j2));
    // Ending the drag through every edge of the node binds both joints again, at the new point (3,
    // 3).
    for (AbstractEdge* e : shared->edges())
        e->dragEnded(shared);
    QVERIFY(w.inSpace(j1) && w.inSpace(j2));
    QCOMPARE(j1->line().p2(), QPointF(3, 3));
    QCOMPARE(j2->line().p1(), QPointF(3, 3));
    w.step();
}

void TestJointItems::keys()
{
    World w;
    w.circle(QPointF(0, 0));
    // A motor from the circle at the origin to (50, 50), where no shape lies, so it binds to the
    // static body.
    AbstractLineJointItem* j = w.joint(Motor, QPointF(0, 0), QPointF(50, 50));
    QPointer<LineItemNode> nodeA = j->endA();
    QPointer<LineItemNode> nodeB = j->endB();
    // Keys given to a handle reach the joint.
    QCOMPARE(nodeA->focusProxy(), static_cast<QGraphicsItem*>(j));

    // Arrows and A are sent to the joint; neither its pen width nor its line may change.
    for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_A}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        w.scene.sendEvent(j, &press);
    }
    QCOMPARE(j->pen().widthF(), 4.0);
    QCOMPARE(j->line(), QLineF(0, 0, 50, 50));

    QPointer<QObject> alive(static_cast<ConstraintItem*>(j));
    // Backspace deletes the joint together with both nodes, and its constraint leaves the space.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    w.scene.sendEvent(j, &del);
    flushDeletes();
    flushDeletes();
    QVERIFY(!alive && !nodeA && !nodeB);
    QCOMPARE(constraintCount(w.space), 0);
    w.step();
}

// The physics reader sets up a joint whose constraint already has the bodies,
// anchors and values of the file, and adds it to the space itself afterwards.
void TestJointItems::loadedJointKeepsTheFileValues()
{
    World w;
    CircleShapeItem* a = w.circle(QPointF(0, 0));
    CircleShapeItem* b = w.circle(QPointF(100, 0));
    // Anchor (1, 2) on a at the origin and (-3, 4) on b at (100, 0); with both angles 0 the world
    // ends are (1, 2) and (97, 4).
    cpConstraint* c = cpPinJointNew(bodyOf(a), bodyOf(b), cpv(1, 2), cpv(-3, 4));
    cpPinJointSetDist(c, 33);
    auto* pin = new PinJointItem(w.space, c);
    w.scene.addItem(pin);
    pin->setupNodes();
    // Building the item and its nodes around a finished constraint does not add that constraint to
    // the space.
    QVERIFY(!w.inSpace(pin));
    cpSpaceAddConstraint(w.space, c); // the reader's add
    // adjust draws the line from the file's anchors, and determineColor, called after the add,
    // picks the between-bodies colour.
    pin->adjust();
    pin->determineColor();

    // The file's length of 33 is kept, not replaced by the drawn distance.
    QCOMPARE(pin->length(), 33.0f);
    QCOMPARE(pin->anchor1(), QPointF(1, 2));
    QCOMPARE(pin->line(), QLineF(1, 2, 97, 4));
    QCOMPARE(pin->endB()->pos(), QPointF(97, 4));
    QCOMPARE(pin->pen().color(), kJointBetween);
    QCOMPARE(cpConstraintGetUserData(c), static_cast<void*>(static_cast<QObject*>(pin)));
    w.step();
}

void TestJointItems::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("setters and adjust of a joint never bound") << "unbound";
    QTest::newRow("body freed while the joint is dragged") << "freedWhileDragged";
    QTest::newRow("body freed under a bound joint") << "freedWhileBound";
    QTest::newRow("gear ratio 0") << "gearRatioZero";
    QTest::newRow("error bias negative, above one or infinite") << "errorBias";
    QTest::newRow("values that are no numbers, points far out") << "nan";
    QTest::newRow("release without press") << "releaseWithoutPress";
}

// Each runs, then the space is stepped: nothing may reach a Chipmunk abort or a
// freed body.
void TestJointItems::faults()
{
    QFETCH(QString, fault);

    World w;
    CircleShapeItem* a = w.circle(QPointF(0, 0));
    CircleShapeItem* b = w.circle(QPointF(100, 0));

    // Properties are set by name on every kind. Qt's setProperty stores an undeclared name as a
    // dynamic property, so kinds without that property are unaffected.
    if (fault == "unbound") {
        for (int k = 0; k < kKindCount; ++k) {
            AbstractLineJointItem* j = w.joint(Kind(k), QPointF(-300, 0), QPointF(-200, 0));
            QVERIFY(!w.inSpace(j));
            j->setProperty("anchor1", QPointF(5, 5));
            j->setProperty("anchor2", QPointF(5, 5));
            j->setProperty("worldPoint", QPointF(5, 5));
            j->setProperty("groove2", QPointF(5, 5));
            j->adjust();
            QCOMPARE(j->line(), QLineF(-300, 0, -200, 0));
        }
    } else if (fault == "freedWhileDragged") {
        auto* pivot = static_cast<PivotJointItem*>(w.joint(Pivot, QPointF(0, 0), QPointF(100, 0)));
        auto* gear = static_cast<GearJointItem*>(w.joint(Gear, QPointF(0, 0), QPointF(100, 0)));
        // Both joints are pressed, and so out of the space, when a's shape item is deleted.
        dragNode(pivot->endB(), QPointF(100, 3), false);
        dragNode(gear->endB(), QPointF(100, 3), false);
        cpBody* freed = bodyOf(a);
        delete a;
        flushDeletes();
        // Out of the space they were not ended, but they name the body no more.
        QVERIFY(pivot && gear);
        QVERIFY(cpConstraintGetBodyA(pivot->constraint()) != freed);
        QVERIFY(!pivot->hasBodies());
        const QLineF line = pivot->line();
        pivot->adjust();
        pivot->setWorldPoint(QPointF(1, 1));
        pivot->setAnchor2(QPointF(1, 1));
        gear->adjust();
        gear->setPhase(1);
        QCOMPARE(pivot->line(), line);
        // Dropped again: bound to what lies under the ends now.
        pivot->dragEnded(pivot->endB());
        gear->dragEnded(gear->endB());
        QVERIFY(w.inSpace(pivot) && w.inSpace(gear));
        // Nothing lies under (0, 0) any more, so end A takes the static body and the pivot shows
        // the static colour.
        QCOMPARE(cpConstraintGetBodyA(pivot->constraint()), cpSpaceGetStaticBody(w.space));
        QCOMPARE(pivot->pen().color(), kJointStatic);
    } else if (fault == "freedWhileBound") {
        // A spring bound between a and b; the QPointer shows whether the item survives b's
        // deletion.
        QPointer<QObject> bound(static_cast<ConstraintItem*>(w.joint(Spring, QPointF(0, 0), QPointF(100, 0))));
        // An unbound joint on the same body: pressed, so out of the space.
        AbstractLineJointItem* loose = w.joint(Pin, QPointF(0, 0), QPointF(100, 0));
        dragNode(loose->endB(), QPointF(100, 0), false);
        // Only the spring counts; the pressed pin is outside the space.
        QCOMPARE(constraintCount(w.space), 1);
        delete b;
        flushDeletes();
        // Deleting b takes the bound spring item and its constraint with it.
        QVERIFY(!bound);
        QCOMPARE(constraintCount(w.space), 0);
        QVERIFY(!loose->hasBodies());
        loose->adjust();
        loose->dragEnded(loose->endB());
        // Only the static body lies under the end: the joint binds to a and the
        // static body.
        QVERIFY(w.inSpace(loose));
    } else if (fault == "gearRatioZero") {
        auto* gear = static_cast<GearJointItem*>(w.joint(Gear, QPointF(0, 0), QPointF(100, 0)));
        // A ratio of 0 and an infinite ratio are refused and leave -1; a finite non-zero ratio
        // such as 0.5 is taken.
        gear->setRatio(0);
        QCOMPARE(gear->ratio(), -1.0f);
        gear->setRatio(kInf);
        QCOMPARE(gear->ratio(), -1.0f);
        gear->setRatio(0.5f);
        QCOMPARE(gear->ratio(), 0.5f);
    } else if (fault == "errorBias") {
        AbstractLineJointItem* j = w.joint(Pin, QPointF(0, 0), QPointF(100, 0));
        // 0.25 and 1 are accepted, while -1, infinity and 1.5 leave the previous 0.25.
        j->setErrorBias(0.25f);
        j->setErrorBias(-1);
        j->setErrorBias(kInf);
        j->setErrorBias(1.5f);
        QCOMPARE(j->errorBias(), 0.25f);
        j->setErrorBias(1);
        QCOMPARE(j->errorBias(), 1.0f);
        // After the negative values, max force and max bias read back as infinity.
        j->setMaxForce(-1);
        j->setMaxBias(-1);
        QCOMPARE(j->maxForce(), kInf);
        QCOMPARE(j->maxBias(), kInf);
    } else if (fault == "nan") {
        auto* spring = static_cast<SpringJointItem*>(w.joint(Spring, QPointF(0, 0), QPointF(100, 0)));
        auto* limit = static_cast<RotaryLimitJointItem*>(w.joint(RotaryLimit, QPointF(0, 0), QPointF(100, 0)));
        auto* pivot = static_cast<PivotJointItem*>(w.joint(Pivot, QPointF(0, 0), QPointF(100, 0)));
        auto* rotarySpring = static_cast<RotarySpringJointItem*>(w.joint(RotarySpring, QPointF(0, 0), QPointF(100, 0)));
        const float damping = spring->damping();
        const float rotaryStiffness = rotarySpring->stiffness();
        const float rotaryDamping = rotarySpring->damping();
        // A negative spring constant only pushes the bodies apart until the step aborts.
        spring->setStiffness(-5);
        spring->setDamping(-1);
        rotarySpring->setStiffness(-5);
        rotarySpring->setDamping(-1);
        spring->setStiffness(kNaN);
        spring->setRestLength(kInf);
        spring->setAnchor1(QPointF(kNaN, 0));
        limit->setMaxAngle(kNaN);
        limit->setMinAngle(-kInf);
        pivot->setWorldPoint(QPointF(0, kInf));
        // So far out the engine finds the pivot unsolvable and aborts.
        pivot->setAnchor2(QPointF(3e38, -3e38));
        pivot->setWorldPoint(QPointF(1e30, 0));
        spring->setMaxForce(kNaN);
        // Negative and NaN stiffness are both refused, so the default of 400 stays.
        QCOMPARE(spring->stiffness(), 400.0f);
        QCOMPARE(spring->damping(), damping);
        QCOMPARE(rotarySpring->stiffness(), rotaryStiffness);
        QCOMPARE(rotarySpring->damping(), rotaryDamping);
        // The infinite rest length is refused, leaving the drawn distance of 100.
        QCOMPARE(spring->restLength(), 100.0f);
        QCOMPARE(spring->anchor1(), QPointF(0, 0));
        QCOMPARE(limit->maxAngle(), 45.0f);
        QCOMPARE(limit->minAngle(), 0.0f);
        // None of the three world points is taken: the pivot's world point stays at its first end,
        // the origin.
        QVERIFY(near(pivot->worldPoint(), QPointF(0, 0)));
        QCOMPARE(spring->maxForce(), kInf);
    } else if (fault == "releaseWithoutPress") {
        AbstractLineJointItem* j = w.joint(Pin, QPointF(0, 0), QPointF(100, 0));
        // An unmatched release leaves the depth at 0 and does not unbind the joint.
        j->dragEnded(j->endA());
        QCOMPARE(j->dragDepth(), 0);
        QVERIFY(w.inSpace(j));
    }
    // Thirty steps, one second, run with every fault in place; reaching the end is the pass
    // condition.
    w.step(30);
}

// Every property of a kind's own is the value the file keeps under its element
// name: the item and the file read one descriptor, and a property that reached
// another value (or none, by a misspelt name) would save what the panel does
// not show. A value outside the rule book is refused by both.
void TestJointItems::propertiesReachTheirFileValue_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QVariant>("value");
    // A value the setter must refuse; afterwards the property still reads as `value`.
    QTest::addColumn<QVariant>("refused");
    // The file's value per unit of the property's (degrees shown, radians kept).
    QTest::addColumn<double>("scale");

    // A point 2e9 units out, used as the refused value for every anchor and groove point except
    // groove end 1.
    const QVariant far = QVariant(QPointF(2e9, 0));
    const QVariant nan = QVariant(kNaN);
    // Only the rotary limit angles use this scale: a property of 30 degrees is checked as 30 *
    // radiansPerDegree in the file.
    const double radians = radiansPerDegree;
    QTest::newRow("spring rest length") << Spring << QByteArray("restLength") << QByteArray("restLength")
                                        << QVariant(12.5f) << QVariant(-1.0f) << 1.0;
    QTest::newRow("spring stiffness") << Spring << QByteArray("stiffness") << QByteArray("stiffness")
                                      << QVariant(300.0f) << QVariant(-1.0f) << 1.0;
    QTest::newRow("spring damping") << Spring << QByteArray("damping") << QByteArray("damping") << QVariant(0.5f)
                                    << QVariant(-1.0f) << 1.0;
    // Element names need not match property names: anchor1 is stored as "anchr1", pin length as
    // "dist", slide and rotary limit bounds as "min" and "max".
    QTest::newRow("spring anchor 1") << Spring << QByteArray("anchor1") << QByteArray("anchr1")
                                     << QVariant(QPointF(3, 4)) << far << 1.0;
    QTest::newRow("spring anchor 2") << Spring << QByteArray("anchor2") << QByteArray("anchr2")
                                     << QVariant(QPointF(5, 6)) << far << 1.0;
    QTest::newRow("pin length") << Pin << QByteArray("length") << QByteArray("dist") << QVariant(7.0f)
                                << QVariant(-1.0f) << 1.0;
    QTest::newRow("pin anchor 1") << Pin << QByteArray("anchor1") << QByteArray("anchr1") << QVariant(QPointF(3, 4))
                                  << far << 1.0;
    QTest::newRow("pin anchor 2") << Pin << QByteArray("anchor2") << QByteArray("anchr2") << QVariant(QPointF(5, 6))
                                  << far << 1.0;
    QTest::newRow("pivot anchor 1") << Pivot << QByteArray("anchor1") << QByteArray("anchr1")
                                    << QVariant(QPointF(3, 4)) << far << 1.0;
    QTest::newRow("pivot anchor 2") << Pivot << QByteArray("anchor2") << QByteArray("anchr2")
                                    << QVariant(QPointF(5, 6)) << far << 1.0;
    QTest::newRow("motor rate") << Motor << QByteArray("rate") << QByteArray("rate") << QVariant(3.0f) << nan << 1.0;
    QTest::newRow("slide minimum") << Slide << QByteArray("minLength") << QByteArray("min") << QVariant(2.0f)
                                   << QVariant(-1.0f) << 1.0;
    QTest::newRow("slide maximum") << Slide << QByteArray("maxLength") << QByteArray("max") << QVariant(9.0f)
                                   << QVariant(-1.0f) << 1.0;
    QTest::newRow("slide anchor 1") << Slide << QByteArray("anchor1") << QByteArray("anchr1")
                                    << QVariant(QPointF(3, 4)) << far << 1.0;
    QTest::newRow("slide anchor 2") << Slide << QByteArray("anchor2") << QByteArray("anchr2")
                                    << QVariant(QPointF(5, 6)) << far << 1.0;
    QTest::newRow("gear ratio") << Gear << QByteArray("ratio") << QByteArray("ratio") << QVariant(2.5f)
                                << QVariant(0.0f) << 1.0;
    QTest::newRow("gear phase") << Gear << QByteArray("phase") << QByteArray("phase") << QVariant(0.25f)
                                << QVariant(kInf) << 1.0;
    QTest::newRow("rotary spring rest angle") << RotarySpring << QByteArray("restAngle") << QByteArray("restAngle")
                                              << QVariant(0.5f) << nan << 1.0;
    QTest::newRow("rotary spring stiffness") << RotarySpring << QByteArray("stiffness") << QByteArray("stiffness")
                                             << QVariant(250.0f) << QVariant(-1.0f) << 1.0;
    QTest::newRow("rotary spring damping") << RotarySpring << QByteArray("damping") << QByteArray("damping")
                                           << QVariant(0.25f) << QVariant(-1.0f) << 1.0;
    QTest::newRow("rotary limit minimum") << RotaryLimit << QByteArray("minAngle") << QByteArray("min")
                                          << QVariant(30.0f) << nan << radians;
    QTest::newRow("rotary limit maximum") << RotaryLimit << QByteArray("maxAngle") << QByteArray("max")
                                          << QVariant(60.0f) << nan << radians;
    // Groove end 1 lists the origin as its refused value, not the far point.
    QTest::newRow("groove end 1") << Groove << QByteArray("groove1") << QByteArray("grv_a")
                                  << QVariant(QPointF(1, 2)) << QVariant(QPointF(0, 0)) << 1.0;
    QTest::newRow("groove end 2") << Groove << QByteArray("groove2") << QByteArray("grv_b")
                                  << QVariant(QPointF(8, 9)) << far << 1.0;
    QTest::newRow("groove pin") << Groove << QByteArray("anchor2") << QByteArray("anchr2")
                                << QVariant(QPointF(5, 6)) << far << 1.0;
}

void TestJointItems::propertiesReachTheirFileValue()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, property);
    QFETCH(QByteArray, element);
    QFETCH(QVariant, value);
    QFETCH(QVariant, refused);
    QFETCH(double, scale);

    World w;
    // The item is never put in a scene, and since it is declared after w it is destroyed before
    // the world.
    std::unique_ptr<AbstractLineJointItem> item(makeJoint(kind, w.space));
    ConstraintItem* object = item.get();
    // The file's joint kind is looked up from the constraint itself, so the check reads the same
    // constraint the item writes.
    const JointKind* fileKind = jointKindOf(item->constraint());
    QVERIFY(fileKind);
    const JointParameter* parameter = fileKind->parameter(element.constData());
    // QVERIFY2 prints the element name if the kind has no parameter of that name.
    QVERIFY2(parameter, element.constData());

    // Qt's setProperty returns true only for a declared property, so a misspelt name fails here.
    QVERIFY(object->setProperty(property.constData(), value));
    QCOMPARE(object->property(property.constData()), value);
    if (value.typeId() == QMetaType::QPointF) {
        QVERIFY(parameter->isPoint());
        QCOMPARE(toPoint(parameter->point(item->constraint())), value.toPointF());
    } else {
        QVERIFY(!parameter->isPoint());
        // Numbers are compared with tolerance 1e-6 after scaling, e.g. 60 degrees against 60 *
        // radiansPerDegree.
        QVERIFY(std::fabs(parameter->number(item->constraint()) - value.toDouble() * scale) < 1e-6);
    }

    // The refused value's own return is not checked; only that the old value reads back.
    object->setProperty(property.constData(), refused);
    QCOMPARE(object->property(property.constData()), value);
}

// Every kind of the physics file against the editor's row of the same stored
// name: which kinds are rotary, which the editor draws, and that the item a
// constraint of the kind gets is the row's, published with the values its
// class lists, in that order.
void TestJointItems::kindRowsAgree_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rotary");
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QString>("properties");
    QTest::newRow("pin") << "pin" << false << int(PinJointItemType) << "length anchor1 anchor2";
    QTest::newRow("slide") << "slide" << false << int(SlideJointItemType) << "minLength maxLength anchor1 anchor2";
    QTest::newRow("pivot") << "pivot" << false << int(PivotJointItemType) << "anchor1 anchor2 worldPoint";
    // A groove carries the slide type id; only the published properties tell its row apart.
    QTest::newRow("groove") << "groove" << false << int(SlideJointItemType) << "groove1 groove2 anchor2";
    QTest::newRow("motor") << "motor" << true << int(MotorJointItemType) << "rate";
    QTest::newRow("gear") << "gear" << true << int(GearJointItemType) << "ratio phase";
    QTest::newRow("spring") << "spring" << false << int(SpringJointItemType)
                            << "restLength stiffness damping anchor1 anchor2";
    QTest::newRow("rotary limit") << "rotaryLimit" << true << int(RotaryLimitJointItemType) << "minAngle maxAngle";
    // Ratchet is a rotary file kind with no editor row; typeId -1 marks that no item is expected.
    QTest::newRow("ratchet") << "ratchet" << true << -1 << "";
    QTest::newRow("rotary spring") << "rotarySpring" << true << int(RotarySpringJointItemType)
                                   << "restAngle stiffness damping";
}

void TestJointItems::kindRowsAgree()
{
    QFETCH(QString, type);
    QFETCH(bool, rotary);
    QFETCH(int, typeId);
    QFETCH(QString, properties);
    const QByteArray name = type.toLatin1();
    const JointKind* kind = jointKindNamed(name.constData());
    QVERIFY(kind);
    QCOMPARE(kind->rotary, rotary);

    World w;
    cpBody* a = w.newBody(QPointF(0, 0));
    cpBody* b = w.newBody(QPointF(50, 0));
    JointValues values;
    // Every slot is filled so any kind finds its values: points (0, 0), (10, 0), (20, 0) and so
    // on, numbers all 1.
    for (int i = 0; i < JointValues::capacity; ++i) {
        values.points[i] = cpv(10 * i, 0);
        values.numbers[i] = 1;
    }
    // make builds the constraint between a and b without adding it to the space.
    cpConstraint* constraint = kind->make(a, b, values);
    QCOMPARE(jointKindOf(constraint), kind);
    QCOMPARE(isRotaryConstraint(constraint), rotary);
    // The rotary kinds need a body that can turn; the others one that can move.
    cpBodySetMoment(a, INFINITY);
    cpBodySetMoment(b, INFINITY);
    QCOMPARE(constraintSolvable(constraint, a, b), !rotary);

    const JointItemKind* row = jointItemKindNamed(name.constData());
    std::unique_ptr<AbstractLineJointItem> item(newJointItem(w.space, constraint));
    // Without a row no item takes the constraint, so the test frees it here itself.
    if (typeId < 0) {
        QVERIFY(!row);
        QVERIFY(!item);
        cpConstraintFree(constraint);
        return;
    }
    QVERIFY(row);
    QVERIFY(item);
    QCOMPARE(item->type(), typeId);
    QCOMPARE(row->typeId, typeId);
    QStringList published;
    const QMetaObject* meta = item->metaObject();
    // Starting at the superclass's property count lists only the properties the item's own class
    // declares, in declaration order.
    for (int i = meta->superClass()->propertyCount(); i < meta->propertyCount(); ++i)
        published << QString::fromLatin1(meta->property(i).name());
    QCOMPARE(published.join(QLatin1Char(' ')), properties);
}

QTEST_MAIN(TestJointItems)
#include "tst_jointitems.moc"
