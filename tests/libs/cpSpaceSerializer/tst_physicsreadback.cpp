// What the writer puts into a file is what the reader takes out of it, for the
// values the simulation or the editor can reach: stretched pivots, polygons of
// thousands of vertices, bodies flung past the bounds, coefficients at their
// bounds. Steps run on what was read, so a value the engine cannot take ends
// this program, not the others.

#include "SpaceHelpers.h"
#include "TestSupport.h"
#include "cpSpaceSerializer/JointKinds.h"
#include "cpSpaceSerializer/PhysicsRules.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdint>

class TestPhysicsReadBack : public QObject
{
    Q_OBJECT

private slots:
    void pivotAnchorsComeBack_data();
    void pivotAnchorsComeBack();
    void stretchedPivotSavesAgainTheSame();
    void pivotAnchorsAreReadAsWritten_data();
    void pivotAnchorsAreReadAsWritten();
    void pivotIsReadAtItsWorldAnchor_data();
    void pivotIsReadAtItsWorldAnchor();
    void finePolygonsReopen_data();
    void finePolygonsReopen();
    void ordinaryPolygonsKeepTheirText();
    void runawayStateIsWrittenAtTheBound();
    void coefficientsAtTheirBounds_data();
    void coefficientsAtTheirBounds();
    void coefficientsAtTheirBoundsStepFinite();
    void shortGroovesReopen_data();
    void shortGroovesReopen();
    void polygonPastTheBoundIsWrittenAtIt();
    void jointOfEachKindByName_data();
    void jointOfEachKindByName();
    void pointByName();

private:
    QByteArray path(const char* name) { return dir.filePath(QString::fromLatin1(name)).toLocal8Bit(); }
    // Writes the space, frees it, and loads the file into a new space.
    cpSpace* roundTrip(cpSpace* space, const char* name)
    {
        const QByteArray p = path(name);
        const bool saved = cpSpaceSerializer().save(space, p.constData());
        freeSpaceAndContents(space);
        if (!saved)
            return nullptr;
        cpSpace* loaded = cpSpaceNew();
        cpSpaceSerializer().load(loaded, p.constData());
        return loaded;
    }
    QTemporaryDir dir;
};

namespace {

cpBody* addBody(cpSpace* space, cpVect at, double mass = 1, double moment = 100)
{
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(mass, moment));
    cpBodySetPosition(body, at);
    cpSpaceAddShape(space, cpCircleShapeNew(body, 5, cpvzero));
    return body;
}

bool finiteBody(cpBody* body, void*)
{
    const cpVect p = cpBodyGetPosition(body);
    const cpVect v = cpBodyGetVelocity(body);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y)
        && std::isfinite(cpBodyGetAngle(body)) && std::isfinite(cpBodyGetAngularVelocity(body));
}

bool allBodiesFinite(cpSpace* space)
{
    bool finite = true;
    cpSpaceEachBody(space, [](cpBody* b, void* d) { *static_cast<bool*>(d) &= finiteBody(b, nullptr); }, &finite);
    return finite;
}

// n vertices on a circle of the given radius around centre, clockwise.
std::vector<cpVect> clockwiseCircle(int n, double radius, cpVect centre)
{
    std::vector<cpVect> out;
    for (int i = 0; i < n; ++i) {
        const double t = -2 * M_PI * i / n;
        out.push_back(cpvadd(centre, cpv(radius * std::cos(t), radius * std::sin(t))));
    }
    return out;
}

} // namespace

void TestPhysicsReadBack::pivotAnchorsComeBack_data()
{
    QTest::addColumn<QByteArray>("anchors");
    QTest::addColumn<QPointF>("anchorB");
    // As written: both anchors and the world anchor; the two bodies have pulled
    // apart. The world anchor joins them, as the format reads it.
    QTest::newRow("written") << QByteArray("<anchr1 x=\"50\" y=\"0\" /><anchr2 x=\"50\" y=\"0\" />"
                                           "<worldAnchor x=\"50\" y=\"0\" />")
                             << QPointF(-50, 0);
    QTest::newRow("anchors meeting") << QByteArray("<anchr1 x=\"50\" y=\"0\" /><anchr2 x=\"-50\" y=\"0\" />"
                                                   "<worldAnchor x=\"50\" y=\"0\" />")
                                     << QPointF(-50, 0);
    // Files of older writers hold the world anchor only.
    QTest::newRow("world anchor only") << QByteArray("<worldAnchor x=\"50\" y=\"0\" />") << QPointF(-50, 0);
}

void TestPhysicsReadBack::pivotAnchorsComeBack()
{
    QFETCH(QByteArray, anchors);
    QFETCH(QPointF, anchorB);
    const QByteArray body = "<body><mass>1</mass><inertia>100</inertia><p x=\"%1\" y=\"0\" /></body>";
    const QByteArray file = "<space><iterations>10</iterations>"
        "<shape type=\"circle\"><radius>5</radius><id>1</id><body_id>2</body_id>"
        + QByteArray(body).replace("%1", "0") + "</shape>"
        "<shape type=\"circle\"><radius>5</radius><id>3</id><body_id>4</body_id>"
        + QByteArray(body).replace("%1", "100") + "</shape>"
        "<constraint type=\"pivot\">" + anchors + "<id>5</id><body_a_id>2</body_a_id><body_b_id>4</body_b_id></constraint>"
        "</space>";
    const QByteArray p = path("pivot.phyxml");
    QVERIFY(writeAll(QString::fromLocal8Bit(p), file));
    cpSpace* s = cpSpaceNew();
    cpSpaceSerializer().load(s, p.constData());
    const std::vector<cpConstraint*> joints = constraintsOf(s);
    QCOMPARE(joints.size(), size_t(1));
    QCOMPARE(cpPivotJointGetAnchorA(joints[0]).x, 50.0);
    QCOMPARE(cpPivotJointGetAnchorB(joints[0]).x, anchorB.x());
    QCOMPARE(cpPivotJointGetAnchorB(joints[0]).y, anchorB.y());

    // Written and read again, the joint stays as it was read.
    cpSpace* again = roundTrip(s, "pivot2.phyxml");
    QVERIFY(again);
    const std::vector<cpConstraint*> reread = constraintsOf(again);
    QCOMPARE(reread.size(), size_t(1));
    QCOMPARE(cpPivotJointGetAnchorB(reread[0]).x, anchorB.x());
    freeSpaceAndContents(again);
}

// A pivot whose anchors have pulled apart, on bodies whose position and angle
// take more than the six digits written: read back joined at its first body's
// anchor, and from then on saved again the same.
void TestPhysicsReadBack::stretchedPivotSavesAgainTheSame()
{
    cpSpace* s = cpSpaceNew();
    cpBody* a = addBody(s, cpv(12.3456789, -7.7777777));
    cpBody* b = addBody(s, cpv(140.1234567, 33.3333333));
    cpBodySetAngle(a, 10.74641234);
    cpBodySetAngle(b, -3.21987654);
    const cpVect world = cpv(80.5, 10.25);
    cpConstraint* pivot = cpSpaceAddConstraint(s, cpPivotJointNew(a, b, world));
    cpPivotJointSetAnchorB(pivot, cpvadd(cpPivotJointGetAnchorB(pivot), cpv(30, -20)));
    const QByteArray first = path("first.phyxml");
    const QByteArray second = path("second.phyxml");
    QVERIFY(cpSpaceSerializer().save(s, first.constData()));
    freeSpaceAndContents(s);
    cpSpace* loaded = cpSpaceNew();
    cpSpaceSerializer().load(loaded, first.constData());
    QCOMPARE(constraintsOf(loaded).size(), size_t(1));
    QVERIFY(cpSpaceSerializer().save(loaded, second.constData()));
    freeSpaceAndContents(loaded);
    loaded = cpSpaceNew();
    cpSpaceSerializer().load(loaded, second.constData());
    const QByteArray third = path("third.phyxml");
    QVERIFY(cpSpaceSerializer().save(loaded, third.constData()));
    freeSpaceAndContents(loaded);
    QCOMPARE(normaliseIds(QString::fromUtf8(readAll(QString::fromLocal8Bit(third)))),
             normaliseIds(QString::fromUtf8(readAll(QString::fromLocal8Bit(second)))));
}

void TestPhysicsReadBack::pivotAnchorsAreReadAsWritten_data()
{
    // How far each anchor written is moved off the world anchor, in the body's frame.
    QTest::addColumn<QPointF>("offA");
    QTest::addColumn<QPointF>("offB");
    QTest::addColumn<bool>("keptA");
    QTest::addColumn<bool>("keptB");
    QTest::newRow("both meet it") << QPointF() << QPointF() << true << true;
    QTest::newRow("a hair off, within the digits") << QPointF(2e-5, 0) << QPointF(0, -3e-5) << true << true;
    QTest::newRow("the second a little apart") << QPointF() << QPointF(8e-4, -3e-4) << true << false;
    QTest::newRow("the first far apart") << QPointF(30, -20) << QPointF() << false << true;
}

// Anchors written beside the world anchor, each meeting it to within the six
// digits written, are read as written: the world anchor alone would give
// them back only to within those digits (0 as -1.4e-14), and a second save
// would write other text. An anchor that does not meet it is joined there.
// Whatever is read is written again the same.
void TestPhysicsReadBack::pivotAnchorsAreReadAsWritten()
{
    QFETCH(QPointF, offA);
    QFETCH(QPointF, offB);
    QFETCH(bool, keptA);
    QFETCH(bool, keptB);
    const auto text = [](double v) { return QByteArray::number(v, 'g', 6); };
    const auto point = [&](const char* name, cpVect p) {
        return "<" + QByteArray(name) + " x=\"" + text(p.x) + "\" y=\"" + text(p.y) + "\" />";
    };
    const auto body = [&](int id, cpVect p, double angle) {
        return "<shape type=\"circle\"><radius>5</radius><id>" + QByteArray::number(id) + "</id><body_id>"
            + QByteArray::number(id + 1) + "</body_id><body><id>" + QByteArray::number(id + 1)
            + "</id><mass>1</mass><inertia>100</inertia>" + point("p", p) + "<a>" + text(angle) + "</a></body></shape>";
    };
    // Bodies as the file places them, and anchors as their six digits read.
    cpBody* a = cpBodyNew(1, 100);
    cpBody* b = cpBodyNew(1, 100);
    cpBodySetPosition(a, cpv(12.5, -7.25));
    cpBodySetAngle(a, 0.3);
    cpBodySetPosition(b, cpv(140.125, 33.5));
    cpBodySetAngle(b, -1.2);
    const cpVect world = cpv(80.5, 10.25);
    const auto written = [&](cpVect p) { return cpv(text(p.x).toDouble(), text(p.y).toDouble()); };
    const cpVect anchorA = written(cpvadd(cpBodyWorldToLocal(a, world), cpv(offA.x(), offA.y())));
    const cpVect anchorB = written(cpvadd(cpBodyWorldToLocal(b, world), cpv(offB.x(), offB.y())));
    const QByteArray file = "<space><iterations>10</iterations>" + body(1, cpBodyGetPosition(a), 0.3)
        + body(3, cpBodyGetPosition(b), -1.2) + "<constraint type=\"pivot\">" + point("anchr1", anchorA)
        + point("anchr2", anchorB) + point("worldAnchor", world)
        + "<id>5</id><body_a_id>2</body_a_id><body_b_id>4</body_b_id></constraint></space>";
    const QByteArray p = path("asWritten.phyxml");
    QVERIFY(writeAll(QString::fromLocal8Bit(p), file));
    cpSpace* s = cpSpaceNew();
    cpSpaceSerializer().load(s, p.constData());
    std::vector<cpConstraint*> joints = constraintsOf(s);
    QCOMPARE(joints.size(), size_t(1));
    const cpVect readA = cpPivotJointGetAnchorA(joints[0]);
    const cpVect readB = cpPivotJointGetAnchorB(joints[0]);
    const cpVect joinedA = cpBodyWorldToLocal(a, world);
    const cpVect joinedB = cpBodyWorldToLocal(b, world);
    QVERIFY(cpveql(readA, keptA ? anchorA : joinedA));
    QVERIFY(cpveql(readB, keptB ? anchorB : joinedB));
    cpBodyFree(a);
    cpBodyFree(b);

    const QByteArray first = path("asWritten1.phyxml");
    const QByteArray second = path("asWritten2.phyxml");
    QVERIFY(cpSpaceSerializer().save(s, first.constData()));
    freeSpaceAndContents(s);
    s = cpSpaceNew();
    cpSpaceSerializer().load(s, first.constData());
    QVERIFY(cpSpaceSerializer().save(s, second.constData()));
    freeSpaceAndContents(s);
    const QString firstText = QString::fromUtf8(readAll(QString::fromLocal8Bit(first)));
    QCOMPARE(normaliseIds(QString::fromUtf8(readAll(QString::fromLocal8Bit(second)))), normaliseIds(firstText));
}

void TestPhysicsReadBack::pivotIsReadAtItsWorldAnchor_data()
{
    QTest::addColumn<QPointF>("bodyA");
    QTest::addColumn<QPointF>("bodyB");
    // Where each anchor is in the world; the pivot is joined when they meet.
    QTest::addColumn<QPointF>("worldA");
    QTest::addColumn<QPointF>("worldB");
    QTest::addColumn<int>("stretched");
    QTest::newRow("joined") << QPointF(12.5, -7.25) << QPointF(140.125, 33.5) << QPointF(80.5, 10.25)
                            << QPointF(80.5, 10.25) << 0;
    QTest::newRow("joined far out") << QPointF(1234567.8125, -7654321.25) << QPointF(1234590.5, -7654300.75)
                                    << QPointF(1234578.123456, -7654310.987654)
                                    << QPointF(1234578.123456, -7654310.987654) << 0;
    QTest::newRow("apart by a hair") << QPointF(12.5, -7.25) << QPointF(140.125, 33.5) << QPointF(80.5, 10.25)
                                     << QPointF(80.5005, 10.25) << 0;
    QTest::newRow("stretched") << QPointF(12.5, -7.25) << QPointF(140.125, 33.5) << QPointF(80.5, 10.25)
                               << QPointF(110.5, -9.75) << 1;
    QTest::newRow("stretched far out") << QPointF(1234567.8125, -7654321.25) << QPointF(1234590.5, -7654300.75)
                                       << QPointF(1234578.123456, -7654310.987654)
                                       << QPointF(1234599.5, -7654280.5) << 1;
}

// Whatever reads the file builds the pivot from its world anchor alone: the
// joint read back has body A's anchor where it was, body B's joined to it, and
// the save tells how many it wrote stretched.
void TestPhysicsReadBack::pivotIsReadAtItsWorldAnchor()
{
    QFETCH(QPointF, bodyA);
    QFETCH(QPointF, bodyB);
    QFETCH(QPointF, worldA);
    QFETCH(QPointF, worldB);
    QFETCH(int, stretched);
    cpSpace* s = cpSpaceNew();
    cpBody* a = addBody(s, cpv(bodyA.x(), bodyA.y()));
    cpBody* b = addBody(s, cpv(bodyB.x(), bodyB.y()));
    const cpVect anchorA = cpBodyWorldToLocal(a, cpv(worldA.x(), worldA.y()));
    cpSpaceAddConstraint(s, cpPivotJointNew2(a, b, anchorA, cpBodyWorldToLocal(b, cpv(worldB.x(), worldB.y()))));
    const QByteArray p = path("world.phyxml");
    cpSpaceSerializer writer;
    QVERIFY(writer.save(s, p.constData()));
    QCOMPARE(writer.stretchedPivots(), stretched);
    freeSpaceAndContents(s);

    cpSpace* loaded = cpSpaceNew();
    cpSpaceSerializer().load(loaded, p.constData());
    const std::vector<cpConstraint*> joints = constraintsOf(loaded);
    QCOMPARE(joints.size(), size_t(1));
    cpConstraint* pivot = joints[0];
    const cpVect readA = cpBodyLocalToWorld(cpConstraintGetBodyA(pivot), cpPivotJointGetAnchorA(pivot));
    const cpVect readB = cpBodyLocalToWorld(cpConstraintGetBodyB(pivot), cpPivotJointGetAnchorB(pivot));
    QVERIFY2(cpvdist(readA, readB) < 1e-6, qPrintable(QStringLiteral("%1 apart").arg(cpvdist(readA, readB))));
    // To the six digits the anchor itself is written with.
    QVERIFY2(cpvdist(cpPivotJointGetAnchorA(pivot), anchorA) <= 1e-5 * cpvlength(anchorA) + 1e-9,
             qPrintable(QStringLiteral("anchor A (%1, %2)").arg(cpPivotJointGetAnchorA(pivot).x, 0, 'g', 12)
                            .arg(cpPivotJointGetAnchorA(pivot).y, 0, 'g', 12)));
    freeSpaceAndContents(loaded);
}

void TestPhysicsReadBack::finePolygonsReopen_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("radius");
    QTest::addColumn<QPointF>("centre");
    QTest::newRow("2000") << 2000 << 100.0 << QPointF(0, 0);
    QTest::newRow("4000") << 4000 << 100.0 << QPointF(0, 0);
    QTest::newRow("20000") << 20000 << 100.0 << QPointF(0, 0);
    QTest::newRow("4000 far out") << 4000 << 50.0 << QPointF(1e5, -1e5);
}

// Neighbours of a fine polygon are so nearly collinear that six digits make
// some of them turn the wrong way, or fall onto one another.
void TestPhysicsReadBack::finePolygonsReopen()
{
    QFETCH(int, count);
    QFETCH(double, radius);
    QFETCH(QPointF, centre);
    const std::vector<cpVect> verts = clockwiseCircle(count, radius, cpv(centre.x(), centre.y()));
    QVERIFY(isValidClockwisePolygon(verts.data(), count));
    cpSpace* s = cpSpaceNew();
    cpBody* body = cpSpaceAddBody(s, cpBodyNew(1, 100));
    cpSpaceAddShape(s, newClockwisePolyShape(body, count, verts.data()));

    cpSpace* loaded = roundTrip(s, "fine.phyxml");
    QVERIFY(loaded);
    const std::vector<cpShape*> shapes = shapesOf(loaded);
    QCOMPARE(shapes.size(), size_t(1));
    QCOMPARE(cpPolyShapeGetCount(shapes[0]), count);
    const std::vector<cpVect> back = polyVerticesClockwise(shapes[0]);
    for (int i = 0; i < count; ++i)
        QVERIFY(cpvdist(back[i], verts[i]) <= 1e-5 * cpvlength(verts[i]));
    cpSpaceStep(loaded, 1.0 / 60);
    freeSpaceAndContents(loaded);
}

// A polygon that survives six digits is written with six digits, as before.
void TestPhysicsReadBack::ordinaryPolygonsKeepTheirText()
{
    cpSpace* s = cpSpaceNew();
    cpBody* body = cpSpaceAddBody(s, cpBodyNew(1, 100));
    const cpVect box[] = { cpv(-12.3456789, 10), cpv(10, 10), cpv(10, -10), cpv(-10, -10) };
    cpSpaceAddShape(s, newClockwisePolyShape(body, 4, box));
    const QByteArray p = path("box.phyxml");
    QVERIFY(cpSpaceSerializer().save(s, p.constData()));
    freeSpaceAndContents(s);
    const QByteArray text = readAll(QString::fromLocal8Bit(p));
    QVERIFY(text.contains("<vert x=\"-12.3457\" y=\"10\" />"));
}

// A body the simulation carried past the bound comes back at the bound, not
// at the origin.
void TestPhysicsReadBack::runawayStateIsWrittenAtTheBound()
{
    cpSpace* s = cpSpaceNew();
    cpBody* body = addBody(s, cpv(2e9, -3e9));
    cpBodySetVelocity(body, cpv(5e9, 7));
    cpBodySetAngle(body, 4e9);
    cpBodySetAngularVelocity(body, -2e9);

    cpSpace* loaded = roundTrip(s, "runaway.phyxml");
    QVERIFY(loaded);
    const std::vector<cpShape*> shapes = shapesOf(loaded);
    QCOMPARE(shapes.size(), size_t(1));
    cpBody* back = cpShapeGetBody(shapes[0]);
    QCOMPARE(cpBodyGetPosition(back).x, saneMaxMagnitude);
    QCOMPARE(cpBodyGetPosition(back).y, -saneMaxMagnitude);
    QCOMPARE(cpBodyGetVelocity(back).x, saneMaxMagnitude);
    QCOMPARE(cpBodyGetVelocity(back).y, 7.0);
    QCOMPARE(cpBodyGetAngle(back), saneMaxMagnitude);
    QCOMPARE(cpBodyGetAngularVelocity(back), -saneMaxMagnitude);
    freeSpaceAndContents(loaded);
}

void TestPhysicsReadBack::coefficientsAtTheirBounds_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // A value past its bound is held at it, never zeroed.
    QTest::newRow("elasticity at bound") << QByteArray("e") << 100.0 << 100.0;
    QTest::newRow("elasticity past") << QByteArray("e") << 150.0 << 100.0;
    QTest::newRow("elasticity negative") << QByteArray("e") << -2.0 << 0.0;
    QTest::newRow("friction at bound") << QByteArray("u") << 1e4 << 1e4;
    QTest::newRow("friction past") << QByteArray("u") << 2e4 << 1e4;
    QTest::newRow("gravity at bound") << QByteArray("gravity") << -1e6 << -1e6;
    QTest::newRow("gravity past") << QByteArray("gravity") << 1e9 << 1e6;
    QTest::newRow("gravity past, negative") << QByteArray("gravity") << -1e300 << -1e6;
    QTest::newRow("mass past") << QByteArray("mass") << 1e16 << 1e15;
    QTest::newRow("mass below") << QByteArray("mass") << 1e-12 << 1e-9;
}

void TestPhysicsReadBack::coefficientsAtTheirBounds()
{
    QFETCH(QByteArray, element);
    QFETCH(double, value);
    QFETCH(double, expected);
    const QByteArray number = QByteArray::number(value, 'g', 17);
    const QByteArray gravity = element == "gravity" ? "<gravity x=\"" + number + "\" y=\"" + number + "\" />" : "";
    const QByteArray coefficient = element == "gravity" || element == "mass"
        ? QByteArray()
        : "<" + element + ">" + number + "</" + element + ">";
    const QByteArray mass = element == "mass" ? number : QByteArray("1");
    const QByteArray p = path("coefficients.phyxml");
    QVERIFY(writeAll(QString::fromLocal8Bit(p),
                     "<space><iterations>10</iterations>" + gravity
                         + "<shape type=\"circle\"><radius>5</radius><id>1</id>" + coefficient
                         + "<body_id>2</body_id><body><mass>" + mass + "</mass><inertia>1</inertia></body></shape></space>"));
    cpSpace* s = cpSpaceNew();
    cpSpaceSetGravity(s, cpvzero);
    cpSpaceSerializer().load(s, p.constData());
    const std::vector<cpShape*> shapes = shapesOf(s);
    QCOMPARE(shapes.size(), size_t(1));
    if (element == "gravity") {
        QCOMPARE(cpSpaceGetGravity(s).x, expected);
        QCOMPARE(cpSpaceGetGravity(s).y, expected);
    } else if (element == "mass") {
        QCOMPARE(cpBodyGetMass(cpShapeGetBody(shapes[0])), expected);
    } else if (element == "e") {
        QCOMPARE(cpShapeGetElasticity(shapes[0]), expected);
    } else {
        QCOMPARE(cpShapeGetFriction(shapes[0]), expected);
    }
    freeSpaceAndContents(s);
}

// Light bodies thrown into each other and onto a floor with the coefficients
// and gravity at their bounds: every step stays finite.
void TestPhysicsReadBack::coefficientsAtTheirBoundsStepFinite()
{
    const QByteArray shape = "<shape type=\"circle\"><radius>50</radius><id>%1</id><e>E</e><u>U</u>"
                             "<body_id>%1</body_id><body><mass>1e-9</mass><inertia>1e-9</inertia>"
                             "<p x=\"%2\" y=\"0\" /><v x=\"%3\" y=\"0\" /></body></shape>";
    QByteArray shapes;
    for (int i = 0; i < 4; ++i)
        shapes += QByteArray(shape)
                      .replace("%1", QByteArray::number(i + 1))
                      .replace("%2", QByteArray::number(i * 60))
                      .replace("%3", i % 2 ? "-1e9" : "1e9");
    const QByteArray floor = "<shape type=\"segment\"><a x=\"-1e6\" y=\"-40\" /><b x=\"1e6\" y=\"-40\" /><radius>1</radius>"
                             "<id>9</id><e>E</e><u>U</u><body_id>0</body_id></shape>";
    const QByteArray p = path("extreme.phyxml");
    const QByteArray file = "<space><iterations>10</iterations><gravity x=\"G\" y=\"-G\" />" + shapes + floor + "</space>";
    QVERIFY(writeAll(QString::fromLocal8Bit(p),
                     QByteArray(file).replace("E", "100").replace("U", "1e4").replace("G", "1e6")));
    cpSpace* s = cpSpaceNew();
    cpSpaceSerializer().load(s, p.constData());
    QCOMPARE(shapeCount(s), 5);
    for (int i = 0; i < 30; ++i) {
        cpSpaceStep(s, 1.0 / 60);
        QVERIFY2(allBodiesFinite(s), qPrintable(QStringLiteral("step %1").arg(i)));
    }
    freeSpaceAndContents(s);
}

// The rule book keeps a groove of 1e-9 or longer; far from the origin six
// digits put both ends of such a groove on one point, which the reader refuses.
// Such a groove is written with the digits it needs; an ordinary one keeps its text.
void TestPhysicsReadBack::shortGroovesReopen_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("length");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("ordinary") << 12.3456789 << 40.0 << QByteArray("<grv_a x=\"12.3457\" y=\"3\" />");
    QTest::newRow("2e-9 long, near the origin") << 0.0 << 2e-9 << QByteArray();
    QTest::newRow("2e-9 long, at 1000") << 1000.0 << 2e-9 << QByteArray();
    QTest::newRow("1e-6 long, at 1e6") << 1e6 << 1e-6 << QByteArray();
}

void TestPhysicsReadBack::shortGroovesReopen()
{
    QFETCH(double, x);
    QFETCH(double, length);
    QFETCH(QByteArray, text);
    cpSpace* s = cpSpaceNew();
    cpBody* body = addBody(s, cpv(0, 0));
    const cpVect a = cpv(x, 3);
    const cpVect b = cpv(x + length, 3);
    QVERIFY(isSaneGroove(a, b));
    cpSpaceAddConstraint(s, cpGrooveJointNew(cpSpaceGetStaticBody(s), body, a, b, cpvzero));
    const QByteArray p = path("groove.phyxml");
    QVERIFY(cpSpaceSerializer().save(s, p.constData()));
    if (!text.isEmpty())
        QVERIFY(readAll(QString::fromLocal8Bit(p)).contains(text));

    cpSpace* loaded = roundTrip(s, "groove.phyxml");
    QVERIFY(loaded);
    const std::vector<cpConstraint*> joints = constraintsOf(loaded);
    QCOMPARE(joints.size(), size_t(1));
    QVERIFY(cpConstraintIsGrooveJoint(joints[0]));
    if (text.isEmpty()) {
        QCOMPARE(cpGrooveJointGetGrooveA(joints[0]).x, a.x);
        QCOMPARE(cpGrooveJointGetGrooveB(joints[0]).x, b.x);
    }
    freeSpaceAndContents(loaded);
}

// A polygon the engine holds past the bound is written at the bound, as the
// reader holds it, with the digits that keep it a polygon.
void TestPhysicsReadBack::polygonPastTheBoundIsWrittenAtIt()
{
    cpSpace* s = cpSpaceNew();
    cpBody* body = cpSpaceAddBody(s, cpBodyNew(1, 100));
    const cpVect box[] = { cpv(-1e9 - 50, 5), cpv(-1e9 + 5, 5), cpv(-1e9 + 5, -5), cpv(-1e9 - 50, -5) };
    cpSpaceAddShape(s, newClockwisePolyShape(body, 4, box));
    cpSpace* loaded = roundTrip(s, "far.phyxml");
    QVERIFY(loaded);
    const std::vector<cpShape*> shapes = shapesOf(loaded);
    QCOMPARE(shapes.size(), size_t(1));
    const std::vector<cpVect> verts = polyVerticesClockwise(shapes[0]);
    QCOMPARE(verts.size(), size_t(4));
    QCOMPARE(verts[0].x, -saneMaxMagnitude);
    QCOMPARE(verts[1].x, -1e9 + 5);
    freeSpaceAndContents(loaded);
}

namespace {

// A serializer between a save and a load: it knows the space and the bodies
// that joints name by their address ids, as a load leaves them.
class JointSerializer : public cpSpaceSerializer
{
public:
    explicit JointSerializer(cpSpace* space)
    {
        m_space = space;
        m_bodyMap[0] = cpSpaceGetStaticBody(space);
    }
    void knowBody(cpBody* body) { m_bodyMap[static_cast<long long>(reinterpret_cast<std::intptr_t>(body))] = body; }
};

struct JointByName
{
    const char* type;
    cpConstraint* (*make)(cpBody* a, cpBody* b);
    TiXmlElement* (cpSpaceSerializer::*write)(cpConstraint*);
    cpConstraint* (cpSpaceSerializer::*read)(TiXmlElement*);
};

const JointByName jointsByName[] = {
    { "pin", [](cpBody* a, cpBody* b) { return cpPinJointNew(a, b, cpv(1, 2), cpv(-3, 0.5)); },
      &cpSpaceSerializer::createPinJointElm, &cpSpaceSerializer::createPinJoint },
    { "slide", [](cpBody* a, cpBody* b) { return cpSlideJointNew(a, b, cpv(1, 2), cpv(-3, 0.5), 2, 30); },
      &cpSpaceSerializer::createSlideJointElm, &cpSpaceSerializer::createSlideJoint },
    { "pivot", [](cpBody* a, cpBody* b) { return cpPivotJointNew(a, b, cpv(10, 20)); },
      &cpSpaceSerializer::createPivotJointElm, &cpSpaceSerializer::createPivotJoint },
    { "groove", [](cpBody* a, cpBody* b) { return cpGrooveJointNew(a, b, cpv(-5, 0), cpv(5, 0), cpv(-3, 0.5)); },
      &cpSpaceSerializer::createGrooveJointElm, &cpSpaceSerializer::createGrooveJoint },
    { "motor", [](cpBody* a, cpBody* b) { return cpSimpleMotorNew(a, b, 1.25); },
      &cpSpaceSerializer::createMotorJointElm, &cpSpaceSerializer::createMotorJoint },
    { "gear", [](cpBody* a, cpBody* b) { return cpGearJointNew(a, b, 0.5, 3); },
      &cpSpaceSerializer::createGearJointElm, &cpSpaceSerializer::createGearJoint },
    { "spring",
      [](cpBody* a, cpBody* b) { return cpDampedSpringNew(a, b, cpv(1, 2), cpv(-3, 0.5), 15, 120, 2.5); },
      &cpSpaceSerializer::createSpringJointElm, &cpSpaceSerializer::createSpringJoint },
    { "rotaryLimit", [](cpBody* a, cpBody* b) { return cpRotaryLimitJointNew(a, b, -0.75, 1.5); },
      &cpSpaceSerializer::createRotaryLimitJointElm, &cpSpaceSerializer::createRotaryLimitJoint },
    { "ratchet",
      [](cpBody* a, cpBody* b) {
          cpConstraint* c = cpRatchetJointNew(a, b, 0.25, 0.625);
          cpRatchetJointSetAngle(c, 1.125);
          return c;
      },
      &cpSpaceSerializer::createRatchetJointElm, &cpSpaceSerializer::createRatchetJoint },
    { "rotarySpring", [](cpBody* a, cpBody* b) { return cpDampedRotarySpringNew(a, b, 0.375, 80, 1.75); },
      &cpSpaceSerializer::createRotarySpringJointElm, &cpSpaceSerializer::createRotarySpringJoint },
};
constexpr int jointsByNameCount = int(sizeof(jointsByName) / sizeof(jointsByName[0]));

// Each child element as the file prints it.
QStringList childTexts(const TiXmlElement* elm)
{
    QStringList out;
    for (const TiXmlElement* child = elm->FirstChildElement(); child; child = child->NextSiblingElement()) {
        TiXmlPrinter printer;
        child->Accept(&printer);
        out << QString::fromUtf8(printer.CStr());
    }
    return out;
}

} // namespace

void TestPhysicsReadBack::jointOfEachKindByName_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < jointsByNameCount; ++i)
        QTest::newRow(jointsByName[i].type) << i;
}

// The members named after each kind write the kind's element as the save
// does, read a joint of that kind back from it, and take no joint of another kind.
void TestPhysicsReadBack::jointOfEachKindByName()
{
    QFETCH(int, index);
    const JointByName& kind = jointsByName[index];
    cpSpace* space = cpSpaceNew();
    cpBody* a = addBody(space, cpv(100, 200));
    cpBodySetAngle(a, 0.5);
    cpBody* b = addBody(space, cpv(-50, 25));
    cpConstraint* joint = cpSpaceAddConstraint(space, kind.make(a, b));
    JointSerializer serializer(space);
    serializer.knowBody(a);
    serializer.knowBody(b);

    TiXmlElement* own = (serializer.*kind.write)(joint);
    QVERIFY(own);
    QCOMPARE(own->Attribute("type"), kind.type);
    TiXmlElement* saved = serializer.createConstraintElm(joint);
    const QStringList ownChildren = childTexts(own);
    QCOMPARE(childTexts(saved).mid(0, ownChildren.size()), ownChildren);

    cpConstraint* read = (serializer.*kind.read)(saved);
    QVERIFY(read);
    QCOMPARE(jointKindOf(read)->type, kind.type);
    QCOMPARE(cpConstraintGetBodyA(read), a);
    QCOMPARE(cpConstraintGetBodyB(read), b);
    TiXmlElement* again = (serializer.*kind.write)(read);
    QCOMPARE(childTexts(again), ownChildren);

    QVERIFY(!(serializer.*jointsByName[(index + 1) % jointsByNameCount].write)(joint));

    delete own;
    delete saved;
    delete again;
    cpConstraintFree(read);
    freeSpaceAndContents(space);
}

// A point read by name alone: held at the bounds of a point and counted as a shape's.
void TestPhysicsReadBack::pointByName()
{
    TiXmlDocument doc;
    doc.Parse("<shape><a x=\"1.5\" y=\"-2\" /><far x=\"1e300\" y=\"3\" /></shape>");
    TiXmlElement* shape = doc.FirstChildElement("shape");
    QVERIFY(shape);
    cpSpaceSerializer serializer;

    QVERIFY(cpveql(serializer.createPoint("a", shape), cpv(1.5, -2)));
    QVERIFY(cpveql(serializer.createPoint("b", shape), cpvzero));
    QVERIFY(serializer.lastLoadValues().notes(ValueTally<HeldValue>::Held).empty());
    QVERIFY(cpveql(serializer.createPoint("far", shape), boundedPoint(cpv(1e300, 3))));
    QCOMPARE(serializer.lastLoadValues().notes(ValueTally<HeldValue>::Held),
             std::vector<HeldValue> { HeldValue::ShapePoint });
}

QTEST_GUILESS_MAIN(TestPhysicsReadBack)
#include "tst_physicsreadback.moc"
