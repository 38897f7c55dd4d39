/*
 * Checks that a physics file loaded through PhysicsReaderHelper turns into the expected editor
 * items in an EditorView. Each test fills a raw Chipmunk space in a callback, writes it to a
 * temporary file with cpSpaceSerializer and frees it. It then loads that file with a second
 * serializer wired to a helper bound to a fresh view, and inspects the view's scene items and its
 * space. The cases cover several shapes on one dynamic body, shapes on the static body, two
 * segments meeting at a point, and every joint kind, including one the reader drops.
 */
#include <QGraphicsItem>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "GuiTestMain.h"
#include "Items/AbstractLineItem.h"
#include "Items/CircleShapeItem.h"
#include "Items/ConstraintItem.h"
#include "Items/PolyShapeItem.h"
#include "Items/SegmentShapeItem.h"
#include "Items/Item.h"
#include "Toolkit/cpSupport.h"
#include "PhysicsReaderHelper.h"
#include "Views/EditorView.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "cpSpaceSerializer/cpSpaceSerializer.h"

namespace {

// Gives shapes a non-static body with mass 5 and moment 50, placed at the given point, so they
// count as dynamic when read back.
cpBody* addDynamicBody(cpSpace* space, cpVect at)
{
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(5, 50));
    cpBodySetPosition(body, at);
    return body;
}

// Builds a raw space, writes it as a physics file and frees it again.
QString writeSpace(const QTemporaryDir& dir, const std::function<void(cpSpace*)>& fill)
{
    // The space lives only inside this call and is freed whether or not the save succeeded; an
    // empty return means the write failed, which each test checks before loading.
    cpSpace* space = cpSpaceNew();
    fill(space);
    // The file sits inside the temporary directory, so the directory object must outlive the load;
    // each test declares it first for that reason.
    const QString path = dir.filePath(QStringLiteral("level.kfml.phyxml"));
    cpSpaceSerializer writer;
    const bool saved = writer.save(space, path.toLocal8Bit().constData());
    freeSpaceWithContents(space);
    return saved ? path : QString();
}

void loadInto(EditorView& view, const QString& path)
{
    // Helper and reader are destroyed when this returns, so the tests inspect only what ended up
    // in the view's scene and space.
    PhysicsReaderHelper helper(&view);
    cpSpaceSerializer reader(&helper);
    reader.load(view.space(), path.toLocal8Bit().constData());
}

// Matches on the exact QGraphicsItem::type() value, so a subclass that reports another type is not
// included.
QList<QGraphicsItem*> itemsOfType(EditorView& view, int type)
{
    QList<QGraphicsItem*> out;
    for (QGraphicsItem* item : view.editorScene()->items())
        if (item->type() == type)
            out << item;
    return out;
}

int constraintCount(cpSpace* space)
{
    int n = 0;
    // The lambda captures nothing, so it converts to the plain callback Chipmunk expects; the
    // counter reaches it through the data pointer.
    cpSpaceEachConstraint(space, [](cpConstraint*, void* d) { ++*static_cast<int*>(d); }, &n);
    return n;
}

} // namespace

class TestPhysicsReaderHelper : public QObject
{
    Q_OBJECT

private slots:
    void shapesOnOneBodyAreGluedUnderTheFirst();
    void staticShapesStayTopLevel();
    void segmentsSharingAnEndShareANode();
    void everyJointKindGetsItsItem_data();
    void everyJointKindGetsItsItem();
};

// Three circles and a polygon on one body: the first circle is the top-level
// item, the rest are its children, each with a spare body of the tool's mass.
void TestPhysicsReaderHelper::shapesOnOneBodyAreGluedUnderTheFirst()
{
    QTemporaryDir dir;
    const QString path = writeSpace(dir, [](cpSpace* space) {
        cpBody* body = addDynamicBody(space, cpv(100, 50));
        cpSpaceAddShape(space, cpCircleShapeNew(body, 10, cpvzero));
        cpSpaceAddShape(space, cpCircleShapeNew(body, 5, cpv(12, 0)));
        cpSpaceAddShape(space, cpCircleShapeNew(body, 5, cpv(-3, 7)));
        const cpVect verts[] = {cpv(20, 20), cpv(40, 20), cpv(40, 40), cpv(20, 40)};
        cpSpaceAddShape(space, cpPolyShapeNewRaw(body, 4, verts, 0));
    });
    QVERIFY(!path.isEmpty());

    EditorView view;
    loadInto(view, path);
    // Exactly one of the three circles may lack a parent, and that one is taken as the group's
    // root.
    const QList<QGraphicsItem*> circles = itemsOfType(view, CircleShapeItemType);
    QCOMPARE(circles.size(), 3);
    QList<QGraphicsItem*> topLevel;
    for (QGraphicsItem* c : circles)
        if (!c->parentItem())
            topLevel << c;
    QCOMPARE(topLevel.size(), 1);
    QGraphicsItem* parent = topLevel.first();

    QList<QPointF> childOffsets;
    for (QGraphicsItem* c : circles) {
        if (c == parent)
            continue;
        QCOMPARE(c->parentItem(), parent);
        auto* shape = dynamic_cast<ShapeItem*>(c);
        QVERIFY(shape && shape->oldBody());
        // 130 and 13000 differ from the 5 and 50 that addDynamicBody wrote, so these values cannot
        // have been read from the file.
        QCOMPARE(cpBodyGetMass(shape->oldBody()), 130.0);
        QCOMPARE(cpBodyGetMoment(shape->oldBody()), 13000.0);
        // The spare body must be separate from the body the shape is actually attached to.
        QVERIFY(shape->oldBody() != cpShapeGetBody(shape->cpshape()));
        childOffsets << c->pos();
    }
    // Child positions are in the parent's coordinates; with the first circle at offset zero, they
    // equal the offsets written for the other two circles.
    QVERIFY(childOffsets.contains(QPointF(12, 0)));
    QVERIFY(childOffsets.contains(QPointF(-3, 7)));

    const QList<QGraphicsItem*> polys = itemsOfType(view, PolyShapeItemType);
    QCOMPARE(polys.size(), 1);
    QCOMPARE(polys.first()->parentItem(), parent);
    // The polygon's vertices were written relative to the body, so its item stays at the parent's
    // origin with no rotation.
    QCOMPARE(polys.first()->pos(), QPointF(0, 0));
    QCOMPARE(polys.first()->rotation(), 0.0);
    auto* poly = dynamic_cast<ShapeItem*>(polys.first());
    QVERIFY(poly && poly->oldBody());
    QCOMPARE(cpBodyGetMass(poly->oldBody()), 130.0);
    QVERIFY(cpBodyGetMoment(poly->oldBody()) > 0);

    // The one body names the first item, and every shape went into the space.
    cpBody* body = cpShapeGetBody(dynamic_cast<ShapeItem*>(parent)->cpshape());
    QCOMPARE(static_cast<QObject*>(cpBodyGetUserData(body)), dynamic_cast<QObject*>(dynamic_cast<ShapeItem*>(parent)));
    // Four shapes were written: three circles and the polygon, all on the one body.
    QCOMPARE(shapeCountOnBody(body), 4);
}

void TestPhysicsReaderHelper::staticShapesStayTopLevel()
{
    QTemporaryDir dir;
    const QString path = writeSpace(dir, [](cpSpace* space) {
        cpBody* ground = cpSpaceGetStaticBody(space);
        cpSpaceAddShape(space, cpCircleShapeNew(ground, 10, cpv(0, 0)));
        cpSpaceAddShape(space, cpCircleShapeNew(ground, 10, cpv(50, 0)));
        const cpVect verts[] = {cpv(0, 20), cpv(10, 20), cpv(10, 30)};
        cpSpaceAddShape(space, cpPolyShapeNewRaw(ground, 3, verts, 0));
    });
    QVERIFY(!path.isEmpty());

    EditorView view;
    loadInto(view, path);
    // Both lists are joined so the same checks run over circles and the polygon.
    const QList<QGraphicsItem*> shapes = itemsOfType(view, CircleShapeItemType) + itemsOfType(view, PolyShapeItemType);
    QCOMPARE(shapes.size(), 3);
    for (QGraphicsItem* item : shapes) {
        QVERIFY(!item->parentItem());
        // Shapes on the static body get no spare body, unlike the grouped shapes in the previous
        // test.
        QVERIFY(!dynamic_cast<ShapeItem*>(item)->oldBody());
    }
}

void TestPhysicsReaderHelper::segmentsSharingAnEndShareANode()
{
    QTemporaryDir dir;
    const QString path = writeSpace(dir, [](cpSpace* space) {
        cpBody* ground = cpSpaceGetStaticBody(space);
        cpSpaceAddShape(space, cpSegmentShapeNew(ground, cpv(-100, 0), cpv(0, -10), 3));
        cpSpaceAddShape(space, cpSegmentShapeNew(ground, cpv(0, -10), cpv(100, 20), 3));
    });
    QVERIFY(!path.isEmpty());

    EditorView view;
    loadInto(view, path);
    // Processes pending deferred deletions so that any object scheduled for deletion during the
    // load is gone before the nodes are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QGraphicsItem*> segments = itemsOfType(view, SegmentShapeItemType);
    QCOMPARE(segments.size(), 2);
    const QList<QGraphicsItem*> nodes = itemsOfType(view, LineItemNodeType);
    // The two segments have four ends, but (0, -10) is shared, which leaves three distinct nodes.
    QCOMPARE(nodes.size(), 3);
    auto* s1 = dynamic_cast<SegmentShapeItem*>(segments.at(0));
    auto* s2 = dynamic_cast<SegmentShapeItem*>(segments.at(1));
    QVERIFY(s1 && s2);
    const QList<LineItemNode*> ends1 = {s1->endA(), s1->endB()};
    const QList<LineItemNode*> ends2 = {s2->endA(), s2->endB()};
    int shared = 0;
    for (LineItemNode* n : ends1)
        shared += ends2.contains(n) ? 1 : 0;
    // Exactly one end of the first segment must be the same node object as an end of the second.
    QCOMPARE(shared, 1);
    for (LineItemNode* n : ends1 + ends2)
        QVERIFY(n && nodes.contains(n));
}

void TestPhysicsReaderHelper::everyJointKindGetsItsItem_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("itemType"); // 0: refused
    // The first column is the case number used by the switch in the test body; the names only
    // label the rows.
    QTest::newRow("pin") << 0 << int(PinJointItemType);
    QTest::newRow("slide") << 1 << int(SlideJointItemType);
    QTest::newRow("pivot") << 2 << int(PivotJointItemType);
    // A groove joint expects the same item type as a slide joint.
    QTest::newRow("groove") << 3 << int(SlideJointItemType);
    QTest::newRow("motor") << 4 << int(MotorJointItemType);
    QTest::newRow("gear") << 5 << int(GearJointItemType);
    QTest::newRow("spring") << 6 << int(SpringJointItemType);
    QTest::newRow("rotary spring") << 7 << int(RotarySpringJointItemType);
    QTest::newRow("rotary limit") << 8 << int(RotaryLimitJointItemType);
    // Kind 9 reaches the switch's default branch and builds a ratchet, for which no item is
    // expected.
    QTest::newRow("ratchet") << 9 << 0;
}

// A joint between two loaded circles becomes its item, bound to both bodies and
// in the space; the ratchet, which has no item, is dropped by the reader.
void TestPhysicsReaderHelper::everyJointKindGetsItsItem()
{
    QFETCH(int, kind);
    QFETCH(int, itemType);
    QTemporaryDir dir;
    const QString path = writeSpace(dir, [kind](cpSpace* space) {
        cpBody* a = addDynamicBody(space, cpv(0, 0));
        cpBody* b = addDynamicBody(space, cpv(100, 0));
        cpSpaceAddShape(space, cpCircleShapeNew(a, 10, cpvzero));
        cpSpaceAddShape(space, cpCircleShapeNew(b, 10, cpvzero));
        cpConstraint* c = nullptr;
        // Each kind builds its joint between the same two circle bodies, so only the joint type
        // differs from row to row.
        switch (kind) {
        case 0: c = cpPinJointNew(a, b, cpvzero, cpvzero); break;
        case 1: c = cpSlideJointNew(a, b, cpvzero, cpvzero, 10, 120); break;
        case 2: c = cpPivotJointNew(a, b, cpv(50, 0)); break;
        case 3: c = cpGrooveJointNew(a, b, cpv(0, 0), cpv(0, 40), cpvzero); break;
        case 4: c = cpSimpleMotorNew(a, b, 1.5); break;
        case 5: c = cpGearJointNew(a, b, 0, 2); break;
        case 6: c = cpDampedSpringNew(a, b, cpvzero, cpvzero, 100, 20, 0.5); break;
        case 7: c = cpDampedRotarySpringNew(a, b, 0.1, 30, 0.5); break;
        case 8: c = cpRotaryLimitJointNew(a, b, -0.5, 0.5); break;
        default: c = cpRatchetJointNew(a, b, 0, 0.3); break;
        }
        cpSpaceAddConstraint(space, c);
    });
    QVERIFY(!path.isEmpty());

    EditorView view;
    loadInto(view, path);
    QList<QGraphicsItem*> joints;
    for (QGraphicsItem* item : view.editorScene()->items())
        if (jointType(ItemType(item->type())))
            joints << item;
    // A zero item type means the reader must drop the joint completely: no item and no constraint
    // in the space.
    if (!itemType) {
        QVERIFY(joints.isEmpty());
        QCOMPARE(constraintCount(view.space()), 0);
        return;
    }
    QCOMPARE(joints.size(), 1);
    QCOMPARE(joints.first()->type(), itemType);
    auto* joint = dynamic_cast<ConstraintItem*>(joints.first());
    QVERIFY(joint);
    cpConstraint* c = joint->constraint();
    QVERIFY(cpSpaceContainsConstraint(view.space(), c));
    QVERIFY(cpConstraintGetBodyA(c) != cpConstraintGetBodyB(c));
    // Body A must be one of the loaded dynamic bodies, not the space's static body.
    QVERIFY(cpConstraintGetBodyA(c) != cpSpaceGetStaticBody(view.space()));
    QCOMPARE(constraintCount(view.space()), 1);
    // A few steps with the loaded joint must be solvable.
    for (int i = 0; i < 5; ++i)
        cpSpaceStep(view.space(), EditorView::physicsStep);
}

// The moc include below is required because the Q_OBJECT test class is declared in this source
// file.
LEVELEDITOR_GUI_TEST_MAIN(TestPhysicsReaderHelper)
#include "tst_physicsreaderhelper.moc"
