/*
 * Tests the helpers in cpSupport against a real space: point queries, per-body shape and
 * constraint counts, picking two bodies for a joint, placing a graphics item from a shape, shape
 * types, polygon offsets and taking every body out of a space. Each test gets a fresh space from
 * init, and the circle and staticSegment helpers record every body, shape and item they make so
 * that cleanup can take out whatever is still in the space and free it. Every body the helpers
 * make carries a BodyItem as user data, and the joint tests hide those items to change what the
 * helpers find.
 */
#include "Toolkit/cpSupport.h"

#include <QGraphicsEllipseItem>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// What a body's user data names: a QObject that is also a graphics item.
class BodyItem : public QObject, public QGraphicsEllipseItem
{
};

} // namespace

// The body, shape and item vectors are shared by init, cleanup and both helpers; tests that build
// shapes by hand push them too, so cleanup frees them.
class TestCpSupport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shapesAtPoint();
    void countsAndConstraintsOnBody();
    void bodiesForJoint_data();
    void bodiesForJoint();
    void hiddenItemsAreSkipped();
    void adjustPlacesItem();
    void shapeTypes();
    void polygonOffsetKeepsOrder();
    void takingOutAllBodies();

private:
    cpShape* circle(cpVect at, double radius = 10, cpBody* body = nullptr);
    cpShape* staticSegment(cpVect a, cpVect b);

    cpSpace* m_space = nullptr;
    std::vector<std::unique_ptr<BodyItem>> m_items;
    std::vector<cpBody*> m_bodies;
    std::vector<cpShape*> m_shapes;
};

void TestCpSupport::init()
{
    // A new space per test, so bodies and shapes never leak from one test into the next.
    m_space = cpSpaceNew();
}

void TestCpSupport::cleanup()
{
    // Shapes go before bodies because each shape points at its body; the contains check is there
    // because some tests take shapes or bodies out of the space themselves, and some shapes were
    // never added.
    for (cpShape* shape : m_shapes) {
        if (cpSpaceContainsShape(m_space, shape))
            cpSpaceRemoveShape(m_space, shape);
        cpShapeFree(shape);
    }
    // The space's own static body is never in this list; it is freed with the space.
    for (cpBody* body : m_bodies) {
        if (cpSpaceContainsBody(m_space, body))
            cpSpaceRemoveBody(m_space, body);
        cpBodyFree(body);
    }
    m_shapes.clear();
    m_bodies.clear();
    // Items go only after the bodies that name them in their user data are freed.
    m_items.clear();
    cpSpaceFree(m_space);
}

// A circle on a new dynamic body (or on the given one) whose item is visible.
cpShape* TestCpSupport::circle(cpVect at, double radius, cpBody* body)
{
    // With no body given, a dynamic body of mass 130 and moment 5000 sits at the point and the
    // circle is centred on it (offset zero). With a body given, the point is an offset in that
    // body's frame, as with the second shape at (8, 0) on the body at the origin.
    if (!body) {
        body = cpSpaceAddBody(m_space, cpBodyNew(130, 5000));
        cpBodySetPosition(body, at);
        m_bodies.push_back(body);
        m_items.emplace_back(new BodyItem);
        // The cast stores the QObject base of the multiply-inherited item, so a reader that takes
        // the user data as a QObject pointer gets a valid one.
        cpBodySetUserData(body, static_cast<QObject*>(m_items.back().get()));
        at = cpvzero;
    }
    cpShape* shape = cpSpaceAddShape(m_space, cpCircleShapeNew(body, radius, at));
    m_shapes.push_back(shape);
    return shape;
}

cpShape* TestCpSupport::staticSegment(cpVect a, cpVect b)
{
    cpBody* staticBody = cpSpaceGetStaticBody(m_space);
    // The static body gets its item only once, however many segments are made; segments are 2
    // units thick.
    if (!cpBodyGetUserData(staticBody)) {
        m_items.emplace_back(new BodyItem);
        cpBodySetUserData(staticBody, static_cast<QObject*>(m_items.back().get()));
    }
    cpShape* shape = cpSpaceAddShape(m_space, cpSegmentShapeNew(staticBody, a, b, 2));
    m_shapes.push_back(shape);
    return shape;
}

void TestCpSupport::shapesAtPoint()
{
    cpShape* a = circle(cpv(0, 0));
    cpShape* b = circle(cpv(5, 0));
    cpShape* far = circle(cpv(100, 0));
    // Even with a non-default filter on b, both circles of radius 10, centred at 0 and 5, contain
    // (2, 0); the one at 100 does not.
    cpShapeSetFilter(b, cpShapeFilterNew(7, 1, 1)); // any layer and group is found

    QList<cpShape*> found = getShapesAt(cpv(2, 0), m_space);
    QCOMPARE(found.size(), 2);
    QVERIFY(found.contains(a));
    QVERIFY(found.contains(b));
    QVERIFY(!found.contains(far));
    QVERIFY(getShapesAt(cpv(50, 50), m_space).isEmpty());
}

void TestCpSupport::countsAndConstraintsOnBody()
{
    cpShape* first = circle(cpv(0, 0));
    cpBody* body = cpShapeGetBody(first);
    cpShape* second = circle(cpv(8, 0), 3, body);
    QCOMPARE(shapeCountOnBody(body), 2);
    // A null body counts zero shapes rather than failing.
    QCOMPARE(shapeCountOnBody(nullptr), 0);

    // Only what the space holds is attached.
    cpSpaceRemoveShape(m_space, second);
    // After the shape leaves the space only one of the body's two shapes is counted, though the
    // shape still points at the body.
    QCOMPARE(shapeCountOnBody(body), 1);

    cpBody* other = cpShapeGetBody(circle(cpv(40, 0)));
    cpConstraint* pin = cpSpaceAddConstraint(m_space, cpPinJointNew(body, other, cpvzero, cpvzero));
    cpConstraint* pivot = cpSpaceAddConstraint(m_space, cpPivotJointNew(cpSpaceGetStaticBody(m_space), body, cpvzero));
    QList<cpConstraint*> constraints = getConstraintsOnBody(body);
    QCOMPARE(constraints.size(), 2);
    QVERIFY(constraints.contains(pin) && constraints.contains(pivot));
    // Each end of a joint sees it: the pin shows up on both of its bodies, the pivot only on the
    // one dynamic body it touches.
    QCOMPARE(getConstraintsOnBody(other), QList<cpConstraint*>() << pin);

    cpSpaceRemoveConstraint(m_space, pin);
    // A constraint taken out of the space is no longer listed for its bodies.
    QCOMPARE(getConstraintsOnBody(body), QList<cpConstraint*>() << pivot);
    QVERIFY(getConstraintsOnBody(nullptr).isEmpty());

    // Constraints are not tracked for cleanup, so they are taken out of the space and freed here.
    cpSpaceRemoveConstraint(m_space, pivot);
    cpConstraintFree(pin);
    cpConstraintFree(pivot);
}

void TestCpSupport::bodiesForJoint_data()
{
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    // The names are keys into the body table built in bodiesForJoint; "immovable" is the fourth.
    QTest::addColumn<QString>("bodyA"); // "circle", "other", "static"
    QTest::addColumn<QString>("bodyB");
    QTest::addColumn<bool>("accepted");

    // A circle at (0, 0) with a second shape glued at (0, 20), another circle at
    // (50, 0), an immovable circle at (0, -50) and a static segment along y = 100.
    QTest::newRow("circle to empty space") << QPointF(0, 0) << QPointF(200, 200) << "circle" << "static" << true;
    // A point over empty space gives the space's static body rather than null.
    QTest::newRow("empty to circle") << QPointF(200, 200) << QPointF(50, 0) << "static" << "other" << true;
    QTest::newRow("empty to empty") << QPointF(200, 200) << QPointF(-200, 200) << "static" << "static" << false;
    QTest::newRow("two circles") << QPointF(0, 0) << QPointF(50, 0) << "circle" << "other" << true;
    // Both points lie inside one circle of radius 10 at (50, 0), yet only the first end gets it
    // and the second falls back to the static body.
    QTest::newRow("inside one lone circle") << QPointF(48, 0) << QPointF(52, 0) << "other" << "static" << true;
    // Here the two points hit two different shapes of one body, and the pair is refused though
    // both ends name it.
    QTest::newRow("glued pair") << QPointF(0, 0) << QPointF(0, 20) << "circle" << "circle" << false;
    QTest::newRow("two static segments") << QPointF(-30, 100) << QPointF(30, 100) << "static" << "static" << false;
    // In this table a pair is refused whenever neither end is the dynamic circle or other body, as
    // with the static segment and the kinematic one.
    QTest::newRow("static and immovable") << QPointF(0, 100) << QPointF(0, -50) << "static" << "immovable" << false;
    QTest::newRow("circle and immovable") << QPointF(0, 0) << QPointF(0, -50) << "circle" << "immovable" << true;
}

void TestCpSupport::bodiesForJoint()
{
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(QString, bodyA);
    QFETCH(QString, bodyB);
    QFETCH(bool, accepted);

    QHash<QString, cpBody*> bodies;
    bodies["circle"] = cpShapeGetBody(circle(cpv(0, 0)));
    circle(cpv(0, 20), 5, bodies["circle"]);
    bodies["other"] = cpShapeGetBody(circle(cpv(50, 0)));
    bodies["immovable"] = cpShapeGetBody(circle(cpv(0, -50)));
    // The body leaves the space while its shape stays, then turns kinematic, so the point query
    // still finds the shape. Cleanup's contains check covers this body being out of the space.
    cpSpaceRemoveBody(m_space, bodies["immovable"]);
    cpBodySetType(bodies["immovable"], CP_BODY_TYPE_KINEMATIC);
    staticSegment(cpv(-50, 100), cpv(0, 100));
    staticSegment(cpv(0, 100), cpv(50, 100));
    // The static body is looked up after the segments are added so it is the one that now carries
    // their item.
    bodies["static"] = cpSpaceGetStaticBody(m_space);

    cpBody* a = nullptr;
    cpBody* b = nullptr;
    QCOMPARE(getBodiesAtPoints(cpv(p1.x(), p1.y()), cpv(p2.x(), p2.y()), &a, &b, m_space), accepted);
    QCOMPARE(a, bodies[bodyA]);
    QCOMPARE(b, bodies[bodyB]);
}

void TestCpSupport::hiddenItemsAreSkipped()
{
    cpBody* left = cpShapeGetBody(circle(cpv(0, 0)));
    cpBody* right = cpShapeGetBody(circle(cpv(50, 0)));
    cpBody* a = nullptr;
    cpBody* b = nullptr;
    // Both circles are visible here, so the pair is accepted first, showing that the later
    // refusals come from hiding alone.
    QVERIFY(getBodiesAtPoints(cpv(0, 0), cpv(50, 0), &a, &b, m_space));

    for (const auto& item : m_items)
        item->setVisible(false);
    // With every item hidden both ends fall back to the static body and the joint is refused.
    QVERIFY(!getBodiesAtPoints(cpv(0, 0), cpv(50, 0), &a, &b, m_space));
    QCOMPARE(a, cpSpaceGetStaticBody(m_space));
    QCOMPARE(b, cpSpaceGetStaticBody(m_space));

    // A body that names no item counts as hidden too.
    m_items.front()->setVisible(true);
    // left's item is visible again, but left no longer names it.
    cpBodySetUserData(left, nullptr);
    QVERIFY(!getBodiesAtPoints(cpv(0, 0), cpv(50, 0), &a, &b, m_space));
    Q_UNUSED(right);
}

void TestCpSupport::adjustPlacesItem()
{
    cpShape* shape = circle(cpv(3, 4));
    cpBodySetAngle(cpShapeGetBody(shape), M_PI / 2);
    QGraphicsEllipseItem item;
    // The item needs no user data; only the shape's body position and angle are read.
    ShapeItemAdjust(&item, shape);
    QCOMPARE(item.pos(), QPointF(3, 4));
    // The body angle is in radians and the item rotation in degrees: a quarter turn of pi/2 gives
    // 90, checked within a tolerance because of floating-point conversion.
    QVERIFY(qAbs(item.rotation() - 90.0) < 1e-4);
}

void TestCpSupport::shapeTypes()
{
    // In the engine's numbering, as a caller compares it.
    const cpShapeType round = getShapeType(circle(cpv(0, 0)));
    QCOMPARE(round, CP_CIRCLE_SHAPE);
    // The numeric value is pinned as well, so a caller that compares against plain integers stays
    // correct.
    QCOMPARE(int(round), 0);
    QCOMPARE(getShapeType(staticSegment(cpv(0, 0), cpv(1, 0))), CP_SEGMENT_SHAPE);
    cpVect verts[] = { cpv(0, 0), cpv(0, 10), cpv(10, 10), cpv(10, 0) };
    // Built raw with radius 0 and never added to the space; it is pushed into the shape list only
    // so that cleanup frees it.
    cpShape* box = cpPolyShapeNewRaw(cpSpaceGetStaticBody(m_space), 4, verts, 0);
    m_shapes.push_back(box);
    QCOMPARE(getShapeType(box), CP_POLY_SHAPE);
}

void TestCpSupport::polygonOffsetKeepsOrder()
{
    cpVect verts[] = { cpv(0, 0), cpv(10, 0), cpv(10, 10), cpv(0, 10) };
    cpShape* box = cpPolyShapeNewRaw(cpSpaceGetStaticBody(m_space), 4, verts, 0);
    m_shapes.push_back(box);
    // Each vertex moves by (5, -2), so (10, 0) becomes (15, -2), and its index stays the same.
    cpPolyShapeApplyOffset(box, cpv(5, -2));
    QCOMPARE(cpPolyShapeGetCount(box), 4);
    for (int i = 0; i < 4; ++i) {
        const cpVect v = cpPolyShapeGetVert(box, i);
        QCOMPARE(QPointF(v.x, v.y), QPointF(verts[i].x + 5, verts[i].y - 2));
    }
    // Not a polygon: nothing happens.
    cpPolyShapeApplyOffset(circle(cpv(0, 0)), cpv(1, 1));
}

// Every body of every kind leaves the space, whatever the order they were
// added in; their shapes and joints stay for their owners, and the space's
// own static body stays its own.
void TestCpSupport::takingOutAllBodies()
{
    const cpBodyType kinds[] = {CP_BODY_TYPE_DYNAMIC, CP_BODY_TYPE_STATIC, CP_BODY_TYPE_KINEMATIC};
    // Types cycle through dynamic, static and kinematic, ten of each, with one circle of radius 10
    // per body every 30 units along x.
    for (int i = 0; i < 30; ++i) {
        cpBody* body = cpSpaceAddBody(m_space, cpBodyNew(1, 1));
        cpBodySetType(body, kinds[i % 3]);
        m_bodies.push_back(body);
        circle(cpv(i * 30, 0), 10, body);
    }
    // Bodies 0 and 3 are both dynamic (index mod 3 is 0); the joint is checked to survive.
    cpConstraint* joint = cpSpaceAddConstraint(m_space, cpPinJointNew(m_bodies[0], m_bodies[3], cpvzero, cpvzero));
    // Body 4 is a static-type body taken out beforehand, so the run also meets a tracked body that
    // is no longer in the space.
    cpSpaceRemoveBody(m_space, m_bodies[4]);

    takeOutAllBodies(m_space);
    for (cpBody* body : m_bodies)
        QVERIFY(!cpSpaceContainsBody(m_space, body));
    // The space keeps its own static body.
    QVERIFY(cpSpaceContainsBody(m_space, cpSpaceGetStaticBody(m_space)));
    for (cpShape* shape : m_shapes)
        QVERIFY(cpSpaceContainsShape(m_space, shape));
    // The joint still sits in the space after its bodies leave, so it is taken out and freed here;
    // the shapes are left for cleanup.
    QVERIFY(cpSpaceContainsConstraint(m_space, joint));
    cpSpaceRemoveConstraint(m_space, joint);
    cpConstraintFree(joint);
}

QTEST_MAIN(TestCpSupport)
#include "tst_cpsupport.moc"
