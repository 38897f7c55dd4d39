/*
 * Qt Test suite that checks how ShapeItem ties a Chipmunk shape and its body to a graphics item
 * and its property panel. Before each test, init() builds a fresh space. Tests create circle items
 * through makeCircle and makeItem, which record them in m_items, then drive the space with step()
 * and compare item properties against the body, the shape, its filter and the space's constraints.
 * cleanup() deletes the remaining items, runs deferred deletions and only then frees the space, so
 * item destructors still find their bodies and joints. TestCircleItem copies pose both ways
 * between item and body; FollowerItem and TestJoint are minimal subclasses for the sync and
 * constraint tests.
 */
#include "Items/ConstraintItem.h"
#include "Items/ShapeItem.h"
#include "Toolkit/cpSupport.h"
#include "cpSpaceSerializer/cpCompat.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsRectItem>
#include <QPointer>
#include <QtTest>

#include <cmath>
#include <limits>

#include "SpaceTestSupport.h"

namespace {

// Fixed time step of one thirtieth of a second for every cpSpaceStep; forceKeepsActing's expected
// velocity of 3 * 30 * kStep = 3.0 depends on it.
const double kStep = 1.0 / 30.0;
// Float, like the mass, moment, elasticity and friction values the item compares as floats, so the
// data rows carry that type in their QVariant.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The smallest concrete shape item: a circle drawn as an ellipse, of the
// base's published form (it places itself and its sprite in adjust()).
class TestCircleItem : public ShapeItem, public QGraphicsEllipseItem
{
public:
    // The 20 by 20 ellipse centred on the origin matches the radius 10 circle that makeCircle
    // creates. Calling adjust() here places the item at its body's position from the start;
    // newItemNamesItself relies on this to read (5, 6).
    TestCircleItem(cpSpace* space, cpShape* shape)
        : ShapeItem(space, shape)
        , QGraphicsEllipseItem(-10, -10, 20, 20)
    {
        adjust();
    }

    // Body-to-item direction: ShapeItemAdjust copies the body's pose onto the item, as
    // adjustAfterStepping checks. The sync pair then moves any linked follower, which is how
    // spriteFollowsAndIsUnlinked sees the sprite track the item.
    void adjust() override
    {
        ShapeItemAdjust(this, cpshape());
        if (syncPair())
            syncPair()->sync();
    }

    // Item-to-body direction: writes the item's position and rotation into the body. It then
    // reindexes the body's shapes so that collisions and queries use the new place before the next
    // step.
    void adjustShape() override
    {
        cpBody* b = cpShapeGetBody(cpshape());
        cpBodySetPosition(b, cpv(pos().x(), pos().y()));
        // rotation() is in degrees, so 90 times radiansPerDegree gives about pi/2.
        cpBodySetAngle(b, rotation() * radiansPerDegree);
        cpSpaceReindexShapesForBody(space(), b);
    }
};

// A sprite stand-in that takes the position of the item it follows.
class FollowerItem : public AbstractSyncItem, public QGraphicsRectItem
{
public:
    // Copies position and rotation only when the leader is also a QGraphicsItem and ignores any
    // other syncer. The cross-cast works because TestCircleItem derives from both branches.
    void sync(AbstractSyncItem* other) override
    {
        if (QGraphicsItem* leader = dynamic_cast<QGraphicsItem*>(other)) {
            setPos(leader->pos());
            setRotation(leader->rotation());
        }
    }
};

// Counts adjust() calls in adjusted instead of drawing anything; construction and addToSpace come
// unchanged from ConstraintItem.
class TestJoint : public ConstraintItem
{
public:
    using ConstraintItem::ConstraintItem;
    void adjust() override { ++adjusted; }
    int adjusted = 0;
};

// cpSpaceEachBody callback; data must point to a QList<QObject*>. Bodies whose user data is null,
// such as one no item names any more, are skipped.
void collectBodyItem(cpBody* body, void* data)
{
    if (QObject* object = static_cast<QObject*>(cpBodyGetUserData(body)))
        static_cast<QList<QObject*>*>(data)->append(object);
}

} // namespace

class TestShapeItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newItemNamesItself();
    void negativeMassMakesBodyStatic();
    void infiniteMassCanReturnToTheSpace();
    void moment();
    void refusedValuesKeepTheOldOne_data();
    void refusedValuesKeepTheOldOne();
    void staticBodyIsNeverWritten();
    void layers();
    void layerRows_data();
    void layerRows();
    void shapeFields();
    void forceKeepsActing();
    void adjustAfterStepping();
    void teardownFreesLastBodyAndEndsJoints();
    void teardownKeepsSharedBodyAndHandsOverUserData();
    void staticBodyUserDataHandOver();
    void unownedConstraintLeavesBeforeBodyIsFreed();
    void gluedItemFreesItsOwnBody();
    void unsolvableJointsLeaveTheSpace();
    void spriteFollowsAndIsUnlinked();

private:
    cpShape* makeCircle(cpVect at, double mass = 130, double moment = 5000);
    TestCircleItem* makeItem(cpVect at, double mass = 130, double moment = 5000);
    void step(int times = 3);
    // The global qualifier calls the SpaceTestSupport function rather than recursing into this
    // member of the same name.
    int bodyCount() const { return ::bodyCount(m_space); }
    int constraintCount() const { return ::constraintCount(m_space); }

    cpSpace* m_space = nullptr;
    // An item a test deletes itself must first be removed from this list, otherwise cleanup would
    // delete it a second time.
    QList<QGraphicsItem*> m_items; // deleted before the space
};

void TestShapeItem::init()
{
    // Qt Test calls init before every test function, so no state carries over between tests.
    // Gravity points along negative y, which is why tests expect unsupported dynamic bodies to end
    // with y < 0.
    m_space = cpSpaceNew();
    cpSpaceSetIterations(m_space, 25);
    cpSpaceSetGravity(m_space, cpv(0, -10));
}

void TestShapeItem::cleanup()
{
    // Items go first, while their bodies, shapes and joints are still in a live space.
    // flushDeletes then runs the deferred joint deletions before cpSpaceFree releases the space.
    qDeleteAll(m_items);
    m_items.clear();
    flushDeletes();
    cpSpaceFree(m_space);
    m_space = nullptr;
}

cpShape* TestShapeItem::makeCircle(cpVect at, double mass, double moment)
{
    // The body enters the space before its shape. With the default mass of 130, a new item names
    // itself "mass: 130", which several tests compare against.
    cpBody* body = cpSpaceAddBody(m_space, cpBodyNew(mass, moment));
    cpBodySetPosition(body, at);
    cpShape* shape = cpSpaceAddShape(m_space, cpCircleShapeNew(body, 10, cpvzero));
    cpShapeSetFriction(shape, 0.8);
    cpShapeSetElasticity(shape, 0.5);
    return shape;
}

TestCircleItem* TestShapeItem::makeItem(cpVect at, double mass, double moment)
{
    // The space holds body and shape; deleting the item is what removes them, as the teardown
    // tests count.
    TestCircleItem* item = new TestCircleItem(m_space, makeCircle(at, mass, moment));
    m_items.append(item);
    return item;
}

void TestShapeItem::step(int times)
{
    // Each call advances by the fixed kStep; the default of 3 steps is enough for gravity or force
    // to change a position.
    for (int i = 0; i < times; ++i)
        cpSpaceStep(m_space, kStep);
}

// Checks the identity a fresh item gives itself: name from its mass, a uid property of -1, and the
// body's user data pointing back at it.
void TestShapeItem::newItemNamesItself()
{
    TestCircleItem* item = makeItem(cpv(5, 6), 130);
    cpBody* body = cpShapeGetBody(item->cpshape());
    QCOMPARE(item->objectName(), QStringLiteral("mass: 130"));
    QCOMPARE(item->property("uid"), QVariant(-1));
    // User data holds the QObject subobject, whose address need not equal the TestCircleItem
    // pointer under multiple inheritance, so both sides are cast to QObject* before comparing.
    QCOMPARE(cpBodyGetUserData(body), static_cast<void*>(static_cast<QObject*>(item)));
    QVERIFY(item->bodyInSpace());
    QCOMPARE(item->pos(), QPointF(5, 6));

    // A later item on the same body leaves the body naming the first one.
    cpShape* second = cpSpaceAddShape(m_space, cpCircleShapeNew(body, 3, cpv(4, 0)));
    TestCircleItem* other = new TestCircleItem(m_space, second);
    // Both items share one body; prepending makes cleanup delete the later shape's item before the
    // first.
    m_items.prepend(other);
    QCOMPARE(cpBodyGetUserData(body), static_cast<void*>(static_cast<QObject*>(item)));

    // Mass belongs to the shared body, so the other item reads 0.5 as well, and the name prints it
    // as "0.5".
    item->setMass(0.5f);
    QCOMPARE(item->objectName(), QStringLiteral("mass: 0.5"));
    QCOMPARE(other->mass(), 0.5f);
}

void TestShapeItem::negativeMassMakesBodyStatic()
{
    TestCircleItem* item = makeItem(cpv(0, 0), 130, 5000);
    cpBody* body = cpShapeGetBody(item->cpshape());

    // setProperty returns true because Mass is a declared property. A negative value switches the
    // body to infinite mass and moment and takes it out of the space, so three steps leave it at
    // (0, 0) despite gravity.
    QVERIFY(item->setProperty("Mass", -1.0f));
    QVERIFY(std::isinf(item->mass()));
    QVERIFY(std::isinf(item->moment()));
    QVERIFY(!item->bodyInSpace());
    QVERIFY(!cpSpaceContainsBody(m_space, body));
    QCOMPARE(item->objectName(), QStringLiteral("mass: static"));
    step();
    QCOMPARE(item->pos(), QPointF(0, 0));

    // A second negative mass keeps the moment put aside by the first.
    item->setMass(-1);
    // After the two negative values, setting 10 restores moment 5000, which shows the second -1
    // did not overwrite the moment stored by the first. The body still stays out of the space
    // until setBodyInSpace(true).
    item->setMass(10);
    QCOMPARE(item->mass(), 10.0f);
    QCOMPARE(item->moment(), 5000.0f);
    QCOMPARE(item->objectName(), QStringLiteral("mass: 10"));
    QVERIFY(!item->bodyInSpace());

    item->setBodyInSpace(true);
    QVERIFY(item->bodyInSpace());
    step();
    // Back in the space with gravity (0, -10), three steps carry the body below y = 0.
    QVERIFY(cpBodyGetPosition(body).y < 0);

    // Infinity typed in asks for infinite mass as well.
    item->setMass(kInf);
    QCOMPARE(item->objectName(), QStringLiteral("mass: static"));
    QVERIFY(!item->bodyInSpace());
}

// The two radius 10 circles are 15 apart and overlap, so the immovable item presses on the dynamic
// ground item for ten steps. The item stays at the origin while the ground ends below y = -15.
void TestShapeItem::infiniteMassCanReturnToTheSpace()
{
    TestCircleItem* item = makeItem(cpv(0, 0));
    TestCircleItem* ground = makeItem(cpv(0, -15));
    item->setMass(-1);
    item->setBodyInSpace(true);
    QVERIFY(item->bodyInSpace());
    // Resting on another body while immovable must step without trouble.
    step(10);
    QCOMPARE(item->pos(), QPointF(0, 0));
    QVERIFY(cpBodyGetPosition(cpShapeGetBody(ground->cpshape())).y < -15);

    // A finite mass keeps the body in the space and brings back the stored moment of 5000, so the
    // next steps make it fall.
    item->setMass(20);
    QVERIFY(item->bodyInSpace());
    QCOMPARE(item->moment(), 5000.0f);
    step();
    QVERIFY(item->velocity().y() < 0);
}

// A negative moment becomes infinite without touching mass or name, and the body still steps. A
// later finite moment is taken as it is.
void TestShapeItem::moment()
{
    TestCircleItem* item = makeItem(cpv(0, 0));
    QVERIFY(item->setProperty("Moment", -1.0f));
    QVERIFY(std::isinf(item->moment()));
    QCOMPARE(item->objectName(), QStringLiteral("mass: 130"));
    step();
    item->setMoment(250);
    QCOMPARE(item->moment(), 250.0f);
}

// Each row names a property and a value the item must refuse; the test then expects the property
// to read as before.
void TestShapeItem::refusedValuesKeepTheOldOne_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("mass 0") << QByteArray("Mass") << QVariant(0.0f);
    QTest::newRow("mass NaN") << QByteArray("Mass") << QVariant(kNaN);
    QTest::newRow("moment 0") << QByteArray("Moment") << QVariant(0.0f);
    QTest::newRow("moment NaN") << QByteArray("Moment") << QVariant(kNaN);
    QTest::newRow("elasticity negative") << QByteArray("Elasticity") << QVariant(-0.5f);
    QTest::newRow("elasticity NaN") << QByteArray("Elasticity") << QVariant(kNaN);
    QTest::newRow("elasticity infinite") << QByteArray("Elasticity") << QVariant(kInf);
    QTest::newRow("friction negative") << QByteArray("Friction") << QVariant(-1.0f);
    QTest::newRow("friction NaN") << QByteArray("Friction") << QVariant(kNaN);
    QTest::newRow("friction infinite") << QByteArray("Friction") << QVariant(kInf);
    QTest::newRow("velocity NaN") << QByteArray("Velocity") << QVariant(QPointF(qQNaN(), 1));
    QTest::newRow("velocity infinite") << QByteArray("Velocity") << QVariant(QPointF(1, qInf()));
    QTest::newRow("force NaN") << QByteArray("Force") << QVariant(QPointF(2, qQNaN()));
    QTest::newRow("force infinite") << QByteArray("Force") << QVariant(QPointF(-qInf(), 0));
    // Finite but absurd: a few steps later the velocity overflows and Chipmunk aborts.
    QTest::newRow("mass tiny") << QByteArray("Mass") << QVariant(1e-30f);
    QTest::newRow("mass huge") << QByteArray("Mass") << QVariant(1e30f);
    QTest::newRow("moment tiny") << QByteArray("Moment") << QVariant(1e-30f);
    QTest::newRow("velocity huge") << QByteArray("Velocity") << QVariant(QPointF(1e300, 0));
    QTest::newRow("force huge") << QByteArray("Force") << QVariant(QPointF(0, -1e30));
}

// Values that would make Chipmunk abort, at once or in the next step.
void TestShapeItem::refusedValuesKeepTheOldOne()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    TestCircleItem* item = makeItem(cpv(0, 0));
    // Nonzero velocity and force give the Velocity and Force rows a real earlier value to keep,
    // rather than zero.
    item->setVelocity(QPointF(1, 2));
    item->setForce(QPointF(3, 4));
    const QVariant before = item->property(property);

    // After a refused value, the property and the mass-based name must be unchanged. The final
    // steps would abort the process if a bad value had reached the body.
    item->setProperty(property, value);
    QCOMPARE(item->property(property), before);
    QCOMPARE(item->objectName(), QStringLiteral("mass: 130"));
    step();
}

// A segment on the space's own static body: every body-level setter must leave that body as it is,
// while shape-level values still apply.
void TestShapeItem::staticBodyIsNeverWritten()
{
    cpBody* staticBody = cpSpaceGetStaticBody(m_space);
    cpShape* segment = cpSpaceAddShape(m_space, cpSegmentShapeNew(staticBody, cpv(-50, 0), cpv(50, 0), 1));
    TestCircleItem* item = new TestCircleItem(m_space, segment);
    m_items.append(item);

    QCOMPARE(item->objectName(), QStringLiteral("mass: static"));
    QVERIFY(!item->bodyInSpace());

    item->setMass(10);
    item->setMass(-1);
    item->setMoment(5);
    item->setMoment(-1);
    item->setBodyInSpace(true);
    item->setBodyInSpace(false);
    item->setVelocity(QPointF(3, 3));
    item->setForce(QPointF(3, 3));

    QVERIFY(!item->bodyInSpace());
    QCOMPARE(item->objectName(), QStringLiteral("mass: static"));
    QCOMPARE(cpBodyGetType(staticBody), CP_BODY_TYPE_STATIC);
    QVERIFY(std::isinf(cpBodyGetMass(staticBody)));
    QCOMPARE(item->velocity(), QPointF(0, 0));
    QCOMPARE(item->force(), QPointF(0, 0));

    // Shape values still apply to a static shape.
    item->setFriction(0.3f);
    QCOMPARE(item->friction(), 0.3f);
    // A dynamic circle 20 above the segment falls onto it during 20 steps, so contact with the
    // static shape is simulated too.
    makeItem(cpv(0, 20));
    step(20);
}

void TestShapeItem::layers()
{
    // Layer_n maps to bit n-1. Layer_32 is the sign bit, so layers() turns negative: 0x80000001
    // read as int.
    TestCircleItem* item = makeItem(cpv(0, 0));
    item->setLayers(0);
    QVERIFY(item->setProperty("Layer_1", true));
    QCOMPARE(item->layers(), 1);
    item->setProperty("Layer_32", true);
    QCOMPARE(item->layers(), int(0x80000001u));
    QVERIFY(item->layers() < 0);
    QCOMPARE(item->property("Layer_32"), QVariant(true));
    QCOMPARE(item->property("Layer_2"), QVariant(false));
    item->setProperty("Layer_1", false);
    QCOMPARE(item->layers(), int(0x80000000u));

    // Layers set to -1 sets all 32 bits, so every row from Layer_1 to Layer_32 must read true.
    item->setProperty("Layers", -1);
    for (int n = 1; n <= 32; ++n)
        QVERIFY2(item->property(QByteArray("Layer_") + QByteArray::number(n)).toBool(), QByteArray::number(n));

    // Layers are the filter's categories and mask alike.
    item->setLayers(0x0F0u);
    const cpShapeFilter filter = cpShapeGetFilter(item->cpshape());
    QCOMPARE(filter.categories, cpBitmask(0x0F0u));
    QCOMPARE(filter.mask, cpBitmask(0x0F0u));
}

void TestShapeItem::layerRows_data()
{
    QTest::addColumn<int>("n");
    // One data row for each of the 32 layer bits.
    for (int n = 1; n <= 32; ++n)
        QTest::newRow(qPrintable(QStringLiteral("Layer_%1").arg(n))) << n;
}

// Each layer row is a panel property of its own, right after Layers in bit
// order, and reads and writes bit n-1 alone.
void TestShapeItem::layerRows()
{
    QFETCH(int, n);
    const QByteArray name = QByteArray("Layer_") + QByteArray::number(n);
    const QMetaObject* meta = &ShapeItem::staticMetaObject;
    const int index = meta->indexOfProperty(name);
    QVERIFY(index >= 0);
    // For n = 3 the row sits three indexes after Layers and owns bit 1u << 2 = 4.
    QCOMPARE(index, meta->indexOfProperty("Layers") + n);
    const QMetaProperty row = meta->property(index);
    QCOMPARE(row.metaType(), QMetaType::fromType<bool>());
    QVERIFY(row.isReadable() && row.isWritable() && row.isDesignable() && row.isScriptable());
    QVERIFY(row.isStored() && row.isUser());

    TestCircleItem* item = makeItem(cpv(0, 0));
    // Shifting an unsigned 1 keeps n = 32 well defined and gives 0x80000000.
    const unsigned int bit = 1u << (n - 1);
    item->setLayers(0);
    QVERIFY(item->setProperty(name, true));
    QCOMPARE(static_cast<unsigned int>(item->layers()), bit);
    // With every other bit set, the row must read false; setting it must then give all 32 bits
    // (int -1), and clearing it must give back exactly ~bit. This shows the row touches only its
    // own bit.
    item->setLayers(~bit);
    QCOMPARE(item->property(name), QVariant(false));
    QVERIFY(item->setProperty(name, true));
    QCOMPARE(item->layers(), -1);
    item->setProperty(name, false);
    QCOMPARE(static_cast<unsigned int>(item->layers()), ~bit);
}

// Sensor, CollisionType, Group and Elasticity must round-trip through properties onto the cpShape
// itself. A collision type of -1 is stored as it is.
void TestShapeItem::shapeFields()
{
    TestCircleItem* item = makeItem(cpv(0, 0));
    QCOMPARE(item->property("Sensor"), QVariant(false));
    item->setProperty("Sensor", true);
    QVERIFY(item->sensor());
    QVERIFY(cpShapeGetSensor(item->cpshape()));
    item->setSensor(false);
    QVERIFY(!item->sensor());

    item->setProperty("CollisionType", 7);
    QCOMPARE(item->collisionType(), 7);
    item->setCollisionType(-1);
    QCOMPARE(item->collisionType(), -1);

    item->setProperty("Group", 3);
    // QGraphicsItem has a group() of its own.
    QCOMPARE(static_cast<ShapeItem*>(item)->group(), 3);
    QCOMPARE(cpShapeGetFilter(item->cpshape()).group, cpGroup(3));

    // Zero elasticity is accepted; only the negative, NaN and infinite rows above are refused.
    item->setProperty("Elasticity", 0.0f);
    QCOMPARE(item->elasticity(), 0.0f);
    step();
}

void TestShapeItem::forceKeepsActing()
{
    // With gravity off, only the set force moves the body. force() still reads (0, 300) after
    // three steps, so the item keeps the force acting across steps.
    cpSpaceSetGravity(m_space, cpvzero);
    TestCircleItem* item = makeItem(cpv(0, 0), 10);
    item->setProperty("Force", QPointF(0, 300));
    step(3);
    QCOMPARE(item->force(), QPointF(0, 300));
    // Three steps of a = F/m = 30.
    QVERIFY(qAbs(item->velocity().y() - 3 * 30 * kStep) < 1e-9);

    // With no gravity and no force, three more steps must leave the velocity exactly as it was.
    item->setForce(QPointF(0, 0));
    const QPointF velocity = item->velocity();
    step(3);
    QCOMPARE(item->velocity(), velocity);
}

// The canvas's tick: step, then adjust the item named by every body.
void TestShapeItem::adjustAfterStepping()
{
    TestCircleItem* falling = makeItem(cpv(10, 100));
    TestCircleItem* turned = makeItem(cpv(-40, 0));
    // The second body is turned to pi/2 and made immovable, but it stays in the space, so it is
    // both stepped and collected.
    cpBodySetAngle(cpShapeGetBody(turned->cpshape()), M_PI / 2);
    turned->setMass(-1);
    turned->setBodyInSpace(true);

    // Chipmunk moves a body by the velocity it had before the step.
    step(2);
    QList<QObject*> objects;
    cpSpaceEachBody(m_space, collectBodyItem, &objects);
    QCOMPARE(objects.size(), 2);
    // Mirrors a canvas tick: every body in the space names its item through user data, and
    // adjust() pulls the body's pose onto that item.
    for (QObject* object : objects)
        dynamic_cast<ShapeItem*>(object)->adjust();

    const cpVect p = cpBodyGetPosition(cpShapeGetBody(falling->cpshape()));
    QVERIFY(p.y < 100);
    QCOMPARE(falling->pos(), QPointF(p.x, p.y));
    // pi/2 radians is 90 degrees; the tolerance absorbs the conversion.
    QVERIFY(qAbs(turned->rotation() - 90.0) < 1e-4);
}

void TestShapeItem::teardownFreesLastBodyAndEndsJoints()
{
    TestCircleItem* a = makeItem(cpv(0, 0));
    TestCircleItem* b = makeItem(cpv(50, 0));
    cpBody* bodyA = cpShapeGetBody(a->cpshape());
    cpBody* bodyB = cpShapeGetBody(b->cpshape());

    // QPointer turns null once the joint object is deleted, so the test can see when the deferred
    // deletion happens.
    QPointer<TestJoint> bound = new TestJoint(m_space, cpPinJointNew(bodyA, bodyB, cpvzero, cpvzero));
    bound->addToSpace();
    QPointer<TestJoint> other = new TestJoint(m_space, cpPivotJointNew(bodyB, cpSpaceGetStaticBody(m_space), cpv(50, 0)));
    other->addToSpace();
    QCOMPARE(constraintCount(), 2);

    m_items.removeOne(a);
    // Deleting a frees its body, which drops bodyCount from 2 to 1. The pin joint on that body
    // leaves the space at once, while the pivot joint on b remains.
    delete a;
    // The joint left the space at once and dies with the next deferred deletion.
    QCOMPARE(constraintCount(), 1);
    QVERIFY(bound);
    QCOMPARE(bodyCount(), 1);
    flushDeletes();
    QVERIFY(!bound);
    QVERIFY(other);
    step();

    m_items.removeOne(b);
    // b owns the last body, so its deletion also ends the pivot joint to the static body and
    // leaves the space empty.
    delete b;
    flushDeletes();
    QVERIFY(!other);
    QCOMPARE(bodyCount(), 0);
    QCOMPARE(constraintCount(), 0);
    step();
}

void TestShapeItem::teardownKeepsSharedBodyAndHandsOverUserData()
{
    TestCircleItem* first = makeItem(cpv(0, 0));
    cpBody* body = cpShapeGetBody(first->cpshape());
    // A second shape on the first item's body, so the body outlives either item alone.
    TestCircleItem* second = new TestCircleItem(m_space, cpSpaceAddShape(m_space, cpCircleShapeNew(body, 4, cpv(12, 0))));
    m_items.append(second);
    QPointer<TestJoint> joint = new TestJoint(m_space, cpPivotJointNew(body, cpSpaceGetStaticBody(m_space), cpvzero));
    joint->addToSpace();

    m_items.removeOne(first);
    delete first;
    QCOMPARE(shapeCountOnBody(body), 1);
    QCOMPARE(bodyCount(), 1);
    // The surviving shape's item takes over the body's user data, so the next tick's
    // collectBodyItem finds second instead of a deleted object.
    QCOMPARE(cpBodyGetUserData(body), static_cast<void*>(static_cast<QObject*>(second)));
    // The joints of the shared body end with either shape.
    QCOMPARE(constraintCount(), 0);
    flushDeletes();
    QVERIFY(!joint);

    QList<QObject*> objects;
    step();
    cpSpaceEachBody(m_space, collectBodyItem, &objects);
    QCOMPARE(objects, QList<QObject*>() << second);
    second->adjust();

    m_items.removeOne(second);
    delete second;
    // Deleting the last shape on the body frees the body.
    QCOMPARE(bodyCount(), 0);
}

void TestShapeItem::staticBodyUserDataHandOver()
{
    cpBody* staticBody = cpSpaceGetStaticBody(m_space);
    TestCircleItem* left = new TestCircleItem(m_space, cpSpaceAddShape(m_space, cpSegmentShapeNew(staticBody, cpv(-50, 0), cpv(0, 0), 1)));
    TestCircleItem* right = new TestCircleItem(m_space, cpSpaceAddShape(m_space, cpSegmentShapeNew(staticBody, cpv(0, 0), cpv(50, 0), 1)));
    m_items << left << right;
    TestCircleItem* ball = makeItem(cpv(0, 30));
    QPointer<TestJoint> joint = new TestJoint(m_space, cpPivotJointNew(cpShapeGetBody(ball->cpshape()), staticBody, cpv(0, 30)));
    joint->addToSpace();
    // The first item on the static body names it; deleting left hands the name to right, and
    // deleting right leaves null.
    QCOMPARE(cpBodyGetUserData(staticBody), static_cast<void*>(static_cast<QObject*>(left)));

    m_items.removeOne(left);
    delete left;
    QCOMPARE(cpBodyGetUserData(staticBody), static_cast<void*>(static_cast<QObject*>(right)));
    m_items.removeOne(right);
    delete right;
    QCOMPARE(cpBodyGetUserData(staticBody), static_cast<void*>(nullptr));

    // Deleting a static shape ends no joint.
    flushDeletes();
    QVERIFY(joint);
    QCOMPARE(constraintCount(), 1);
    step();
    // The joint is not tracked in m_items, so the test deletes it before cleanup frees the space.
    delete joint;
}

void TestShapeItem::unownedConstraintLeavesBeforeBodyIsFreed()
{
    TestCircleItem* item = makeItem(cpv(0, 0));
    cpBody* body = cpShapeGetBody(item->cpshape());
    // A constraint no item owns, such as the physics pointer's.
    cpConstraint* pointer = cpSpaceAddConstraint(m_space, cpPivotJointNew(cpSpaceGetStaticBody(m_space), body, cpvzero));
    // An unbound joint still naming the body.
    TestJoint* unbound = new TestJoint(m_space, cpPinJointNew(body, cpSpaceGetStaticBody(m_space), cpvzero, cpv(0, 50)));
    QVERIFY(unbound->hasBodies());

    m_items.removeOne(item);
    delete item;
    QCOMPARE(constraintCount(), 0);
    QVERIFY(!cpSpaceContainsConstraint(m_space, pointer));
    // The unbound joint forgets the freed body, so the later addToSpace adds nothing and the step
    // runs without it.
    QVERIFY(!unbound->hasBodies());
    unbound->addToSpace();
    QVERIFY(!cpSpaceContainsConstraint(m_space, unbound->constraint()));
    step();

    cpConstraintFree(pointer);
    delete unbound;
}

// The own body a glued shape keeps aside goes with it.
void TestShapeItem::gluedItemFreesItsOwnBody()
{
    TestCircleItem* host = makeItem(cpv(0, 0));
    TestCircleItem* glued = makeItem(cpv(15, 0));
    cpBody* hostBody = cpShapeGetBody(host->cpshape());
    cpBody* ownBody = cpShapeGetBody(glued->cpshape());

    // Reproduces gluing by hand: the shape's own body is recorded and taken out of the space, and
    // the shape is moved onto the host body and added back.
    glued->setOldBody(ownBody);
    cpSpaceRemoveBody(m_space, ownBody);
    cpSpaceRemoveShape(m_space, glued->cpshape());
    cpShapeSetBody(glued->cpshape(), hostBody);
    cpSpaceAddShape(m_space, glued->cpshape());
    QCOMPARE(shapeCountOnBody(hostBody), 2);

    glued->setMass(20); // acts on the host's body
    QCOMPARE(host->mass(), 20.0f);

    m_items.removeOne(glued);
    delete glued; // ASan reports if the own body leaks or the host's is freed
    // The host body keeps only its own shape, and the set-aside body is freed with the glued item,
    // leaving one body in the space.
    QCOMPARE(shapeCountOnBody(hostBody), 1);
    QCOMPARE(bodyCount(), 1);
    step();
}

// The solver aborts on joints between two bodies that cannot move or turn.
void TestShapeItem::unsolvableJointsLeaveTheSpace()
{
    TestCircleItem* item = makeItem(cpv(0, 0));
    TestCircleItem* other = makeItem(cpv(40, 0));
    cpBody* body = cpShapeGetBody(item->cpshape());
    cpBody* staticBody = cpSpaceGetStaticBody(m_space);
    // pivot and gear tie the item to the static body; pin ties it to another dynamic body.
    TestJoint* pivot = new TestJoint(m_space, cpPivotJointNew(body, staticBody, cpvzero));
    TestJoint* gear = new TestJoint(m_space, cpGearJointNew(body, staticBody, 0, 1));
    TestJoint* pin = new TestJoint(m_space, cpPinJointNew(body, cpShapeGetBody(other->cpshape()), cpvzero, cpvzero));
    pivot->addToSpace();
    gear->addToSpace();
    pin->addToSpace();
    step();

    // An infinite moment makes the gear joint, which acts only on rotation, unsolvable, so it
    // leaves the space; the pivot joint still has finite mass to act on.
    item->setMoment(-1);
    QVERIFY(!cpSpaceContainsConstraint(m_space, gear->constraint()));
    QVERIFY(cpSpaceContainsConstraint(m_space, pivot->constraint()));
    step();

    // With infinite mass as well, the pivot joint leaves the space and its user data is cleared.
    // The pin joint stays because its other body can still move.
    item->setMass(-1);
    item->setBodyInSpace(true);
    QVERIFY(!cpSpaceContainsConstraint(m_space, pivot->constraint()));
    QVERIFY(cpSpaceContainsConstraint(m_space, pin->constraint()));
    QCOMPARE(cpConstraintGetUserData(pivot->constraint()), static_cast<void*>(nullptr));
    step();

    // None of these joints is in m_items, so the test deletes them itself.
    delete pivot;
    delete gear;
    delete pin;
}

void TestShapeItem::spriteFollowsAndIsUnlinked()
{
    TestCircleItem* item = makeItem(cpv(20, 30));
    FollowerItem* sprite = new FollowerItem;
    m_items.append(sprite);

    // Linking to null creates no pair.
    item->syncWithSyncee(nullptr);
    QVERIFY(!item->syncPair());

    // Linking snaps the sprite to the item's position at once, and the pair records the item as
    // syncer.
    item->syncWithSyncee(sprite);
    QCOMPARE(sprite->pos(), QPointF(20, 30));
    QVERIFY(sprite->syncPair());
    QCOMPARE(sprite->syncPair()->syncer(), static_cast<AbstractSyncItem*>(item));

    step();
    item->adjust();
    QCOMPARE(sprite->pos(), item->pos());

    // Linking again replaces the pairing instead of stacking a second one.
    item->syncWithSyncee(sprite);
    QCOMPARE(item->syncPair(), sprite->syncPair());

    m_items.removeOne(item);
    delete item;
    // Deleting the leading item clears the sprite's pair, so the sprite is not left pointing at a
    // dead item.
    QVERIFY(!sprite->syncPair());
}

// Runs every private slot in declaration order, calling init() before and cleanup() after each
// one, and repeats data-driven tests once per row.
QTEST_MAIN(TestShapeItem)
#include "tst_shapeitem.moc"
