/*
 * Qt Test suite for the editor's vector items: fill polygons, text labels, and paths built from
 * line segments joined at shared nodes. Probe subclasses lift protected members (vertex nodes,
 * vertex box, key handlers) into reach, so tests can feed key presses directly and read vertices
 * back. Anonymous helpers send synthetic key and mouse events, read fixture files and filter scene
 * items by type. Most checks pair a _data table with a body that fetches each column. Items are
 * printed and parsed through the shared support helpers, and flushDeletes is called so each state
 * is checked both before and after scheduled deletions have run.
 */
#include "IO/IOTransformer.h"
#include "IO/TextCodec.h"
#include "Items/AbstractLineItem.h"
#include "Items/LineItem.h"
#include "Items/PathItem.h"
#include "Items/PolyItem.h"
#include "Items/TextItem.h"
#include "Scene/EditorScene.h"
#include "Views/EditorView.h"

#include "LevelFileText.h"
#include "TestSupport.h"

#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include "SpaceTestSupport.h"
#include "LevelFixture.h"

namespace {

// Exposes the vertex list and the key handler of a polygon.
class ProbePoly : public PolyItem
{
public:
    // The flag picks the triangulation: true builds a fan around the first vertex, false a strip;
    // polygonHitShape_data shows both on the same square.
    explicit ProbePoly(bool fan) : PolyItem(fan) {}
    using AbstractPolyItem::nodes;
    using AbstractPolyItem::rect;
    using PolyItem::keyPressEvent;

    // Returns vertex positions in node order, so a list comparison checks both where the vertices
    // are and their order.
    QList<QPointF> points() const
    {
        QList<QPointF> result;
        // Each node's pos() is taken as its vertex; no transform of the polygon is applied.
        for (ItemNode* node : nodes)
            result << node->pos();
        return result;
    }
};

// Makes the protected key handler callable, so keys reach the text item without a view or keyboard
// focus.
class ProbeText : public TextItem
{
public:
    using TextItem::keyPressEvent;
};

// Delivers an unmodified key press straight to the polygon's handler, bypassing the scene, so only
// the selection state of its handles decides what the key does.
void pressKey(ProbePoly& poly, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    poly.keyPressEvent(&event);
}

// typed is the text the key would insert; it is empty for chords that only turn or delete the
// item, and "c" for the plain key that textKeys expects to be inserted.
void pressKey(ProbeText& text, int key, Qt::KeyboardModifiers modifiers, const QString& typed = QString())
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, typed);
    text.keyPressEvent(&event);
}

// Goes through the same IOTransformer path as a real file: load is called first, and the result
// returned to the caller is read's.
bool readFile(const QString& path, IONode& node)
{
    IOTransformer io(encodeText(path), nullptr, nullptr);
    io.load(nullptr);
    return io.read(node);
}

// Returns an empty string when the fixture cannot be opened, so a missing file shows up as a
// failed comparison rather than a crash. Trimming drops the file's trailing newline, which the
// printed element does not have.
QString fixtureText(const QString& name)
{
    QFile file(testDataPath(QStringLiteral("vector/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    return decodeText(bytes.constData(), bytes.size()).trimmed();
}

// Compares QGraphicsItem::type() against the item type ids, so path segments and line nodes can be
// counted apart; the order follows scene.items().
QList<QGraphicsItem*> itemsOfType(QGraphicsScene& scene, int type)
{
    QList<QGraphicsItem*> result;
    for (QGraphicsItem* item : scene.items())
        if (item->type() == type)
            result << item;
    return result;
}

// The bounding rectangle is the vertex box grown by the 6x6 handles (and at
// most their outline).
bool spansHandles(const PolyItem& poly, const QRectF& vertices)
{
    // The outer check needs the box to reach 3 units past every vertex (half of a 6-unit handle);
    // the inner one allows at most 4. For vertices (0,0,10,10), the box must contain (-3,-3,16,16)
    // and fit inside (-4,-4,18,18).
    const QRectF box = poly.boundingRect();
    return box.contains(vertices.adjusted(-3, -3, 3, 3)) && vertices.adjusted(-4, -4, 4, 4).contains(box);
}

// A left-button scene mouse event whose press position and last position are both the grab point,
// so a single move reports the whole drag. Buttons are cleared only on release, as in a real
// release event.
void sendMouse(QGraphicsScene& scene, QEvent::Type type, QPointF at, QPointF down)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(at);
    event.setLastScenePos(down);
    event.setButtonDownScenePos(Qt::LeftButton, down);
    event.setButton(Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(&scene, &event);
}

} // namespace

using PointList = QList<QPointF>;

// Each slot is run by QTest in order, with a fresh item or scene built inside each slot.
class TestVectorItems : public QObject
{
    Q_OBJECT
private slots:
    void polygonHitShape_data();
    void polygonHitShape();
    void polygonHandleSplitAndDelete();
    void polygonDeletedByKey();
    void polygonBoundsAfterDelete_data();
    void polygonBoundsAfterDelete();
    void polygonDragOfSeveralHandles();
    void fillWrittenExactly();
    void fillRead_data();
    void fillRead();

    void textKeys();
    void textElement();
    void textRead_data();
    void textRead();
    void textRoundTrip_data();
    void textRoundTrip();

    void pathRoundTrip_data();
    void pathRoundTrip();
    void pathClosedReopensClosed();
    void pathStartMergedAway();
    void pathWalkPrefersOwnSegments();
    void pathStartDeleted();
    void pathActiveAndGroup();
};

// Odd-even hit shapes: where strip triangles overlap, the point is outside.
void TestVectorItems::polygonHitShape_data()
{
    QTest::addColumn<bool>("fan");
    QTest::addColumn<PointList>("points");
    QTest::addColumn<QPointF>("probe");
    QTest::addColumn<bool>("inside");

    // Fan triangles (0,1,2) and (0,2,3) tile the square. Strip triangles (0,1,2) and (1,2,3) are
    // the halves y<=x and x+y>=10. So (8,5) lies in both and cancels out, (1,6) lies in neither,
    // (6,1) lies only in the first and (4,8) only in the second.
    const PointList square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    QTest::newRow("fan covers the square, upper left") << true << square << QPointF(1, 6) << true;
    QTest::newRow("fan covers the square, lower right") << true << square << QPointF(8, 5) << true;
    QTest::newRow("strip leaves a gap") << false << square << QPointF(1, 6) << false;
    QTest::newRow("strip overlap is outside") << false << square << QPointF(8, 5) << false;
    QTest::newRow("strip first triangle only") << false << square << QPointF(6, 1) << true;
    QTest::newRow("strip second triangle only") << false << square << QPointF(4, 8) << true;
    // Strip triangles here are x+y<=10 and x+y>=10, which meet only on the diagonal, so (1,6) (sum
    // 7) is covered once.
    const PointList zigzag{{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    QTest::newRow("zigzag strip covers the square") << false << zigzag << QPointF(1, 6) << true;
    const PointList two{{0, 0}, {10, 0}};
    // With two vertices there is no triangle, so even a point on the segment between them is
    // outside.
    QTest::newRow("two vertices have no shape") << true << two << QPointF(5, 0) << false;
    const PointList triangle{{0, 0}, {10, 0}, {0, 10}};
    QTest::newRow("triangle as strip") << false << triangle << QPointF(2, 2) << true;
    QTest::newRow("triangle as fan") << true << triangle << QPointF(2, 2) << true;
}

void TestVectorItems::polygonHitShape()
{
    QFETCH(bool, fan);
    QFETCH(PointList, points);
    QFETCH(QPointF, probe);
    QFETCH(bool, inside);

    // The polygon is not in a scene; shape and opaque area are computed from the vertices alone.
    ProbePoly poly(fan);
    for (const QPointF& p : points)
        poly.addPoint(p);
    QCOMPARE(poly.shape().contains(probe), inside);
    // The opaque area must match the hit shape, holes included.
    QCOMPARE(poly.opaqueArea().contains(probe), inside);
    if (points.size() < 3)
        QVERIFY(poly.shape().isEmpty());
}

void TestVectorItems::polygonHandleSplitAndDelete()
{
    QGraphicsScene scene;
    ProbePoly* poly = new ProbePoly(false);
    scene.addItem(poly);
    // The QPointer turns null once the polygon is destroyed, which is how the test sees the
    // polygon remove itself.
    QPointer<ProbePoly> guard(poly);
    for (const QPointF& p : PointList{{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        poly->addPoint(p);
    // rect holds the box of the vertices alone, without the handle margin that boundingRect adds.
    QCOMPARE(poly->rect, QRectF(0, 0, 10, 10));
    QVERIFY(spansHandles(*poly, QRectF(0, 0, 10, 10)));

    // Control without a selected handle changes nothing.
    pressKey(*poly, Qt::Key_Control);
    QCOMPARE(poly->nodes.size(), 4);

    // Control splits the selected handle: a new vertex at its index and place.
    ItemNode* last = poly->nodes.last();
    // Selecting the last handle makes it the target of the next Control or Delete key.
    last->setSelected(true);
    pressKey(*poly, Qt::Key_Control);
    // The split inserts a copy of (0,10) at the selected handle's index 3, pushing the original
    // handle to index 4.
    QCOMPARE(poly->points(), (PointList{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}}));
    QCOMPARE(poly->nodes.last(), last);
    // The selection stays on the original handle, and the copy comes in unselected.
    QVERIFY(!poly->nodes[3]->isSelected());
    // The last handle is drawn red and the others yellow, so the colour follows position in the
    // list, not identity.
    QCOMPARE(last->brush().color(), QColor(Qt::red));
    QCOMPARE(poly->nodes[3]->brush().color(), QColor(Qt::yellow));

    // Delete removes only the selected handle while three or more remain.
    pressKey(*poly, Qt::Key_Delete);
    // After the last handle is deleted, the new last handle must have turned red.
    QCOMPARE(poly->nodes.size(), 4);
    QVERIFY(!poly->nodes.contains(last));
    QCOMPARE(poly->nodes.last()->brush().color(), QColor(Qt::red));
    poly->nodes[0]->setSelected(true);
    pressKey(*poly, Qt::Key_Backspace);
    // The bounds stay (0,0,10,10), because (0,10) still gives the left edge and (10,0) still gives
    // the top.
    QCOMPARE(poly->points(), (PointList{{10, 0}, {10, 10}, {0, 10}}));
    QVERIFY(spansHandles(*poly, QRectF(0, 0, 10, 10)));

    // Below three vertices the whole polygon goes.
    poly->nodes[1]->setSelected(true);
    // Deleting a handle when exactly three remain clears every node and schedules the polygon
    // itself for deletion.
    pressKey(*poly, Qt::Key_Delete);
    QVERIFY(poly->nodes.isEmpty());
    QVERIFY(poly->shape().isEmpty());
    flushDeletes();
    QVERIFY(guard.isNull());
    // Once the polygon is freed it has also left the scene; poly now dangles and is not used
    // again.
    QVERIFY(scene.items().isEmpty());

    // A handle of another polygon is not split.
    ProbePoly a(true), b(true);
    a.addPoint(QPointF(1, 1));
    b.addPoint(QPointF(2, 2));
    // b's node belongs to another polygon, so adding a vertex at it leaves a with its single node.
    a.addNodeAtNode(b.nodes[0]);
    QCOMPARE(a.nodes.size(), 1);
}

// Deleting a vertex inside the others' box keeps the bounds; deleting the one
// that alone reaches an edge shrinks them, and the scene finds the polygon only
// under its new bounds.
void TestVectorItems::polygonBoundsAfterDelete_data()
{
    QTest::addColumn<int>("vertex");
    QTest::addColumn<QRectF>("vertices");
    QTest::newRow("inner vertex") << 5 << QRectF(0, 0, 12, 10);
    QTest::newRow("edge vertex") << 2 << QRectF(0, 0, 10, 10);
    QTest::newRow("corner vertex") << 0 << QRectF(0, 0, 12, 10);
}

void TestVectorItems::polygonBoundsAfterDelete()
{
    QFETCH(int, vertex);
    QFETCH(QRectF, vertices);

    QGraphicsScene scene;
    auto* poly = new ProbePoly(true);
    scene.addItem(poly);
    // Only (12,5) reaches x=12. Removing the inner (5,5) keeps (0,0,12,10). Removing the corner
    // (0,0) keeps it too, since (0,10) and (10,0) still give the left and top edges. Removing
    // index 2 shrinks the box to (0,0,10,10).
    poly->addPoints(PointList{{0, 0}, {10, 0}, {12, 5}, {10, 10}, {0, 10}, {5, 5}});
    // The probe spans x 14 to 14.5. With the vertex box's right edge at 12, the handle margin
    // takes the bounding rect to 15 or 16, so the probe hits it. At 10 the rect ends by 14, so the
    // probe misses it.
    const QRectF beyond(14, 4, 0.5, 2);
    QVERIFY(scene.items(beyond, Qt::IntersectsItemBoundingRect).contains(poly));

    poly->nodes[vertex]->setSelected(true);
    // Selecting a handle must not change the bounds.
    QVERIFY(spansHandles(*poly, QRectF(0, 0, 12, 10)));
    pressKey(*poly, Qt::Key_Delete);

    QCOMPARE(poly->nodes.size(), 5);
    QCOMPARE(poly->rect, vertices);
    QVERIFY(spansHandles(*poly, vertices));
    // The scene index must follow the shrink; a stale index would still report the polygon under
    // the probe.
    QCOMPARE(scene.items(beyond, Qt::IntersectsItemBoundingRect).contains(poly), vertices.right() > 10);
    // The last handle stays red after the delete, whichever vertex was removed.
    QCOMPARE(poly->nodes.last()->brush().color(), QColor(Qt::red));
}

void TestVectorItems::polygonDeletedByKey()
{
    QGraphicsScene scene;
    ProbePoly* poly = new ProbePoly(true);
    scene.addItem(poly);
    QPointer<ProbePoly> guard(poly);
    for (const QPointF& p : PointList{{0, 0}, {10, 0}, {10, 10}})
        poly->addPoint(p);
    // With no handle selected, Space leaves the polygon in place, while Backspace below removes it
    // as a whole.
    pressKey(*poly, Qt::Key_Space);
    flushDeletes();
    QVERIFY(!guard.isNull());
    pressKey(*poly, Qt::Key_Backspace);
    flushDeletes();
    QVERIFY(guard.isNull());
}

// Dragging one of several selected handles moves them all; every polygon whose
// handles moved follows with its rectangle, not only the grabbed handle's.
void TestVectorItems::polygonDragOfSeveralHandles()
{
    QGraphicsScene scene;
    ProbePoly* a = new ProbePoly(true);
    ProbePoly* b = new ProbePoly(true);
    scene.addItem(a);
    scene.addItem(b);
    for (const QPointF& p : PointList{{0, 0}, {10, 0}, {10, 10}})
        a->addPoint(p);
    for (const QPointF& p : PointList{{100, 0}, {110, 0}, {110, 10}})
        b->addPoint(p);
    a->nodes[2]->setSelected(true);
    b->nodes[2]->setSelected(true);

    const QPointF grab(10, 10);
    sendMouse(scene, QEvent::GraphicsSceneMousePress, grab, grab);
    // The press lands on a's third handle, which becomes the mouse grabber. b's handle is moved
    // only because it is selected too.
    QCOMPARE(scene.mouseGrabberItem(), static_cast<QGraphicsItem*>(a->nodes[2]));
    sendMouse(scene, QEvent::GraphicsSceneMouseMove, grab + QPointF(0, 40), grab);
    sendMouse(scene, QEvent::GraphicsSceneMouseRelease, grab + QPointF(0, 40), grab);

    QCOMPARE(a->nodes[2]->pos(), QPointF(10, 50));
    QCOMPARE(b->nodes[2]->pos(), QPointF(110, 50));
    // Both polygons recompute their vertex box, not only the one whose handle was grabbed.
    QCOMPARE(a->rect, QRectF(0, 0, 10, 50));
    QCOMPARE(b->rect, QRectF(100, 0, 10, 50));
    // b's bounding rectangle grows as well, so its scene bounds are refreshed even though b never
    // received the mouse.
    QVERIFY(spansHandles(*b, QRectF(100, 0, 10, 50)));
}

void TestVectorItems::fillWrittenExactly()
{
    ProbePoly poly(true);
    // The fill's alpha is always set to 100, whatever alpha is passed in.
    poly.setColor(QColor(255, 128, 0, 255));
    QCOMPARE(poly.color(), QColor(255, 128, 0, 100));
    for (const QPointF& p : PointList{{0, 0}, {12.34, 0}, {5, -7.5}, {1.26, 7.04}})
        poly.addPoint(p);
    // Coordinates are printed with one decimal: 12.34 becomes 12.3, 1.26 becomes 1.3 and 7.04
    // becomes 7.0. The colour is printed without alpha.
    QCOMPARE(printedElement(poly), QStringLiteral("<fill fan=\"1\" r=\"255\" g=\"128\" b=\"0\" "
                                           "pts=\"0.0,0.0, 12.3,0.0, 5.0,-7.5, 1.3,7.0\"/>"));

    // The copy starts as a strip, so reading must take the fan flag from the element.
    ProbePoly copy(false);
    QVERIFY(readElement(printedElement(poly), copy));
    QVERIFY(copy.shape().contains(QPointF(5, -2)));
    // The copy holds the rounded values, which is why printing it again reproduces the same text
    // exactly.
    QCOMPARE(copy.points(), (PointList{{0, 0}, {12.3, 0}, {5, -7.5}, {1.3, 7.0}}));
    QCOMPARE(copy.color(), QColor(255, 128, 0, 100));
    QCOMPARE(printedElement(copy), printedElement(poly));

    ProbePoly empty(false);
    // A new fill prints as a black strip with an empty point list.
    QCOMPARE(printedElement(empty), QStringLiteral("<fill fan=\"0\" r=\"0\" g=\"0\" b=\"0\" pts=\"\"/>"));
}

void TestVectorItems::fillRead_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<bool>("fan");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<PointList>("points");

    // Every expected colour has alpha 100, since reading never takes alpha from the file.
    const QColor black(0, 0, 0, 100);
    QTest::newRow("nothing") << "" << false << black << PointList{};
    QTest::newRow("fan 1") << "fan=\"1\"" << true << black << PointList{};
    // Only the exact text "1" makes a fan; "true" and "01" both read as a strip.
    QTest::newRow("fan true is a strip") << "fan=\"true\"" << false << black << PointList{};
    QTest::newRow("fan 01 is a strip") << "fan=\"01\"" << false << black << PointList{};
    // Channels are clamped to 0..255 and surrounding spaces are ignored: 300 reads as 255, -5 as 0
    // and " 7 " as 7.
    QTest::newRow("colours clamp") << "r=\"300\" g=\"-5\" b=\" 7 \"" << false << QColor(255, 0, 7, 100) << PointList{};
    // A non-number reads as 0, and so does "1.5", so channels are read as integers only.
    QTest::newRow("colour not a number") << "r=\"red\" g=\"1.5\" b=\"2\"" << false << QColor(0, 0, 2, 100) << PointList{};
    // Numbers are taken in pairs, so a trailing unpaired 3 is dropped.
    QTest::newRow("odd number left over") << "pts=\"1,2,3\"" << false << black << PointList{{1, 2}};
    // An empty field between two commas is skipped rather than read as 0.
    QTest::newRow("doubled comma") << "pts=\"1,,2\"" << false << black << PointList{{1, 2}};
    QTest::newRow("spaces") << "pts=\" 1.5 , 2, 3,4 \"" << false << black << PointList{{1.5, 2}, {3, 4}};
    // Each non-finite value, including 1e999 which overflows, and the non-number x read as 0. This
    // gives the pairs (0,0), (0,2) and (0,3).
    QTest::newRow("not finite reads 0") << "pts=\"nan,inf, 1e999,2, x,3\"" << false << black
                                        << PointList{{0, 0}, {0, 2}, {0, 3}};
}

void TestVectorItems::fillRead()
{
    QFETCH(QString, attributes);
    QFETCH(bool, fan);
    QFETCH(QColor, color);
    QFETCH(PointList, points);

    // Starts with the opposite fan setting, so each row proves the reader sets the flag in both
    // directions.
    ProbePoly poly(!fan);
    QVERIFY(readElement(QStringLiteral("<fill %1/>").arg(attributes), poly));
    QCOMPARE(poly.color(), color);
    QCOMPARE(poly.points(), points);
    QVERIFY(printedElement(poly).startsWith(fan ? QStringLiteral("<fill fan=\"1\"") : QStringLiteral("<fill fan=\"0\"")));
}

void TestVectorItems::textKeys()
{
    QGraphicsScene scene;
    ProbeText* text = new ProbeText;
    scene.addItem(text);
    QPointer<ProbeText> guard(text);
    // The y axis is flipped, so text drawn in a y-up scene reads upright.
    QCOMPARE(text->transform(), QTransform::fromScale(1, -1));
    QCOMPARE(int(text->textInteractionFlags()), int(Qt::TextEditorInteraction));
    QVERIFY(text->flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(text->flags() & QGraphicsItem::ItemIsSelectable);

    text->setPlainText(QStringLiteral("ab"));
    for (int i = 0; i < 3; ++i)
        pressKey(*text, Qt::Key_Right, Qt::ControlModifier);
    pressKey(*text, Qt::Key_Left, Qt::ControlModifier);
    // Three Control+Right presses and one Control+Left leave a net two steps, so each step turns
    // the text by 5 degrees.
    QCOMPARE(text->rotation(), 10.0);

    // Any other Control key does nothing: select all and cut leave the text
    // as it was, and do not turn it.
    pressKey(*text, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    // The typed control characters must not reach the editor; the text, selection and angle stay
    // as they were.
    pressKey(*text, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
    QCOMPARE(text->toPlainText(), QStringLiteral("ab"));
    QVERIFY(!text->textCursor().hasSelection());
    QCOMPARE(text->rotation(), 10.0);

    // Plain typing is checked after the item takes focus; the key with text "c" inserts it.
    text->setFocus();
    pressKey(*text, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    QVERIFY(text->toPlainText().contains(QLatin1Char('c')));

    // Control+Delete only schedules the item's deletion: the guard stays alive until flushDeletes
    // runs.
    pressKey(*text, Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(!guard.isNull());
    flushDeletes();
    QVERIFY(guard.isNull());
}

void TestVectorItems::textElement()
{
    TextItem text;
    text.setPlainText(QStringLiteral("a\nb"));
    // A large x is printed in exponent form, 2.5e+06, and reads back to the same value.
    text.setPos(2500000, 12.5);
    text.setRotation(10);
    // The line break is written as backslash n, and a nonzero angle gets its own attribute.
    QCOMPARE(printedElement(text), QStringLiteral("<text x=\"2.5e+06\" y=\"12.5\" angle=\"10\" text=\"a\\nb\"/>"));

    TextItem copy;
    QVERIFY(readElement(printedElement(text), copy));
    QCOMPARE(copy.toPlainText(), QStringLiteral("a\nb"));
    QCOMPARE(copy.pos(), QPointF(2500000, 12.5));
    QCOMPARE(copy.rotation(), 10.0);

    TextItem upright;
    upright.setPos(100, -3);
    // With a zero angle the attribute is left out entirely, while an empty text is still written.
    QCOMPARE(printedElement(upright), QStringLiteral("<text x=\"100\" y=\"-3\" text=\"\"/>"));
}

void TestVectorItems::textRead_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<double>("angle");

    QTest::newRow("no angle") << "x=\"1\" y=\"2\" text=\"hi\"" << "hi" << QPointF(1, 2) << 0.0;
    // The file holds a, two backslashes, n, b. Only the backslash-n pair becomes a break; the
    // backslash before it is kept.
    QTest::newRow("typed backslash n") << "text=\"a\\\\nb\"" << "a\\\nb" << QPointF() << 0.0;
    // The XML entities are decoded once, and the result is kept as plain text, never read as
    // markup.
    QTest::newRow("markup stays text") << "text=\"&lt;b&gt;bold&lt;/b&gt; &amp;amp;\""
                                       << "<b>bold</b> &amp;" << QPointF() << 0.0;
    // Non-finite values read as 0, and the surrounding spaces around 3 are ignored.
    QTest::newRow("not finite") << "x=\"inf\" y=\" 3 \" angle=\"nan\"" << "" << QPointF(0, 3) << 0.0;
    QTest::newRow("capital N is no break") << "text=\"a\\Nb\" angle=\"-5\"" << "a\\Nb" << QPointF() << -5.0;
    // With escaped="1", a doubled backslash reads as one and so shields a following n from
    // becoming a break. A lone backslash before x or at the end is kept as it is.
    QTest::newRow("escaped backslashes") << "text=\"C:\\\\new\\\\n\\n\\x\\\" escaped=\"1\"" << "C:\\new\\n\n\\x\\" << QPointF() << 0.0;
}

void TestVectorItems::textRead()
{
    QFETCH(QString, attributes);
    QFETCH(QString, text);
    QFETCH(QPointF, pos);
    QFETCH(double, angle);

    TextItem item;
    QVERIFY(readElement(QStringLiteral("<text %1/>").arg(attributes), item));
    QCOMPARE(item.toPlainText(), text);
    QCOMPARE(item.pos(), pos);
    QCOMPARE(item.rotation(), angle);
}

// A line break is printed as \n and every other character as it is, and so
// every text comes back as typed, but one with a typed backslash before an
// "n": the format has no escape for it, and it reads as a line break.
void TestVectorItems::textRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("windows path") << "C:\\temp\\table" << "text=\"C:\\temp\\table\"" << "C:\\temp\\table";
    // Printed as a, backslash, backslash n, b. The reader turns only the backslash-n into a break,
    // which brings the typed backslash back.
    QTest::newRow("backslash before a break") << "a\\\nb" << "text=\"a\\\\nb\"" << "a\\\nb";
    QTest::newRow("two backslashes, last") << "x\\\\" << "text=\"x\\\\\"" << "x\\\\";
    QTest::newRow("typed backslash n") << "\\n" << "text=\"\\n\"" << "\n";
    // The backslash-n inside "new" comes back as a line break, giving C:, a break, then
    // "ew\table".
    QTest::newRow("windows path with a backslash n") << "C:\\new\\table" << "text=\"C:\\new\\table\"" << "C:\new\\table";
    QTest::newRow("lines only") << "one\ntwo\n" << "text=\"one\\ntwo\\n\"" << "one\ntwo\n";
    QTest::newRow("plain") << "plain" << "text=\"plain\"" << "plain";
    // The tab is written as a character reference, since XML attribute normalisation would turn a
    // literal tab into a space.
    QTest::newRow("tab") << "a\tb" << "text=\"a&#9;b\"" << "a\tb";
}

void TestVectorItems::textRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    QFETCH(QString, readBack);
    TextItem item;
    item.setPlainText(text);
    const QString element = printedElement(item);
    // A new item sits at 0,0 with no rotation, so only x, y and text are printed.
    QCOMPARE(element, QStringLiteral("<text x=\"0\" y=\"0\" %1/>").arg(printed));
    TextItem copy;
    QVERIFY(readElement(element, copy));
    QCOMPARE(copy.toPlainText(), readBack);
}

// Each fixture is written back exactly as it stands.
void TestVectorItems::pathRoundTrip_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("segments");

    QTest::newRow("open, with extra attributes") << "path_open.xml" << 3;
    QTest::newRow("no points") << "path_empty.xml" << 0;
    QTest::newRow("points closer than one unit") << "path_close_points.xml" << 4;
}

void TestVectorItems::pathRoundTrip()
{
    QFETCH(QString, fixture);
    QFETCH(int, segments);

    QGraphicsScene scene;
    // The path starts at the origin; readFile reads it through a file rather than a string, unlike
    // the other path tests.
    PathItem* path = new PathItem(QPointF());
    scene.addItem(path);
    QVERIFY(readFile(testDataPath(QStringLiteral("vector/") + fixture), *path));

    const QList<QGraphicsItem*> made = itemsOfType(scene, PathSegmentItemType);
    QCOMPARE(made.size(), segments);
    for (QGraphicsItem* segment : made)
        QCOMPARE(segment->zValue(), 1000000000.0);
    // A path read with no segments has no starting node; any segment gives it one.
    QCOMPARE(path->startingNode() == nullptr, segments == 0);
    // Each segment starts on the node the one before ended on: no node is made
    // only to wait for its deletion.
    const QList<QGraphicsItem*> nodes = itemsOfType(scene, LineItemNodeType);
    // An open chain of n segments shares n+1 nodes, one per point.
    QCOMPARE(nodes.size(), segments == 0 ? 0 : segments + 1);
    for (QGraphicsItem* node : nodes)
        QVERIFY(!static_cast<LineItemNode*>(node)->isDeletionPending());

    const QString expected = fixtureText(fixture);
    QCOMPARE(printedElement(*path), expected);
    flushDeletes();
    // Printing again after the flush must give the same text, so the output never depends on nodes
    // still waiting for deletion.
    QCOMPARE(printedElement(*path), expected);
}

// A closed path comes back to its start: the walk stops there, writes the
// closing point once, and the file reopens as the same closed path.
void TestVectorItems::pathClosedReopensClosed()
{
    const QString expected = fixtureText(QStringLiteral("path_closed.xml"));
    // The second round reads the same text, which round one has shown equals what the path prints,
    // so reopening a written file is covered.
    for (int round = 0; round < 2; ++round) {
        QGraphicsScene scene;
        PathItem* path = new PathItem(QPointF());
        scene.addItem(path);
        QVERIFY(readElement(expected, *path));
        flushDeletes();
        QCOMPARE(itemsOfType(scene, PathSegmentItemType).size(), 3);
        // Three corners, each one node shared by two segments.
        const QList<QGraphicsItem*> nodes = itemsOfType(scene, LineItemNodeType);
        // The closing point is merged into the start, leaving three nodes of two edges each rather
        // than four.
        QCOMPARE(nodes.size(), 3);
        for (QGraphicsItem* node : nodes)
            QCOMPARE(static_cast<LineItemNode*>(node)->edges().size(), 2);
        QCOMPARE(printedElement(*path), expected);
    }
}

// The starting node absorbed by another line's end: the survivor takes its
// place, before and after the absorbed node is actually deleted.
void TestVectorItems::pathStartMergedAway()
{
    QGraphicsScene scene;
    PathItem* path = new PathItem(QPointF(5, 5));
    scene.addItem(path);
    QVERIFY(readElement(QStringLiteral("<path x=\"5\" y=\"5\" group=\"\"><pt x=\"0\" y=\"0\"/><pt x=\"10\" y=\"0\"/>"
                                   "<pt x=\"10\" y=\"10\"/></path>"),
                    *path));
    LineItemNode* start = path->startingNode();
    QVERIFY(start);

    // The new line's end B lands next to the path's start vertex, and the start node is merged
    // into it.
    LineItem* line = new LineItem(&scene, QPointF(0, -20), QPointF(0.4, 0.3), true);
    LineItemNode* survivor = line->endB();
    QVERIFY(start->isDeletionPending());
    // The survivor carries both the new line and the path's first segment.
    QCOMPARE(survivor->edges().size(), 2);

    const QString expected = QStringLiteral("<path x=\"5\" y=\"5\" group=\"\">\n"
                                            "\t<pt x=\"0\" y=\"0\"/>\n"
                                            "\t<pt x=\"10\" y=\"0\"/>\n"
                                            "\t<pt x=\"10\" y=\"10\"/>\n"
                                            "</path>");
    // The path already points at the survivor while the absorbed node is only pending deletion.
    QCOMPARE(path->startingNode(), survivor);
    QCOMPARE(printedElement(*path), expected);
    flushDeletes();
    QCOMPARE(path->startingNode(), survivor);
    QCOMPARE(printedElement(*path), expected);

    // The other way round: the start absorbs a dropped node and stays.
    LineItem* other = new LineItem(&scene, QPointF(0, 0), QPointF(-10, 0), false);
    // Here the start is the node that survives, so the path keeps it, and the printout still lists
    // only the path's own points.
    survivor->mergeWithNode(other->endA());
    QCOMPARE(path->startingNode(), survivor);
    QCOMPARE(printedElement(*path), expected);
}

// A free line ending on a node of the path is listed there before the path's
// next segment; the walk still follows the path.
void TestVectorItems::pathWalkPrefersOwnSegments()
{
    QGraphicsScene scene;
    PathItem* path = new PathItem(QPointF());
    scene.addItem(path);
    const QString xml = QStringLiteral("<path x=\"0\" y=\"0\" group=\"g\">\n"
                                       "\t<pt x=\"0\" y=\"0\"/>\n"
                                       "\t<pt x=\"10\" y=\"0\"/>\n"
                                       "\t<pt x=\"20\" y=\"0\"/>\n"
                                       "</path>");
    QVERIFY(readElement(xml, *path));
    // middle is the node at the far end of the start's first segment, at (10,0).
    LineItemNode* middle = path->startingNode()->edges().first()->otherNode(path->startingNode());
    LineItem* line = new LineItem(&scene, QPointF(10, -10), QPointF(10, 0), false);
    line->endB()->mergeWithNode(middle);
    flushDeletes();
    // After the merge the free line is listed first among the middle node's edges, yet the
    // printout below still follows the path.
    QCOMPARE(line->endB()->edges().first(), static_cast<AbstractEdge*>(line));
    QCOMPARE(printedElement(*path), xml);
}

// A start node deleted by key leaves a bare handle, never a dangling pointer.
void TestVectorItems::pathStartDeleted()
{
    QGraphicsScene scene;
    PathItem* path = new PathItem(QPointF(1, 2));
    scene.addItem(path);
    QVERIFY(readElement(QStringLiteral("<path x=\"1\" y=\"2\" group=\"\"><pt x=\"0\" y=\"0\"/><pt x=\"10\" y=\"0\"/>"
                                   "<pt x=\"20\" y=\"0\"/></path>"),
                    *path));
    path->startingNode()->deleteThis();
    const QString bare = QStringLiteral("<path x=\"1\" y=\"2\" group=\"\"/>");
    // The path prints bare as soon as its start is scheduled for deletion, before the node is
    // freed.
    QCOMPARE(printedElement(*path), bare);
    flushDeletes();
    QVERIFY(!path->startingNode());
    QCOMPARE(printedElement(*path), bare);
    // With no segments left, deactivating the path hides the path item itself.
    path->setActive(false);
    QVERIFY(!path->isVisible());
}

void TestVectorItems::pathActiveAndGroup()
{
    Level level;
    EditorView& view = level.view;
    // The view must be initialised before its editor scene and group registry are used.
    view.init();
    QGraphicsScene& scene = *view.editorScene();

    PathItem* path = new PathItem(QPointF());
    scene.addItem(path);
    QVERIFY(readFile(testDataPath(QStringLiteral("vector/path_closed.xml")), *path));
    flushDeletes();
    QCOMPARE(path->groupId(), QStringLiteral("loop"));
    // Reading the file registers the path under the group id it names.
    QCOMPARE(view.groupMap()->value(QStringLiteral("loop")), QList<GroupableItem*>{path});

    path->setActive(false);
    QVERIFY(!path->active());
    for (QGraphicsItem* item : scene.items()) {
        if (item->type() == PathSegmentItemType || item->type() == LineItemNodeType)
            QVERIFY(!item->isVisible());
    }
    path->setActive(true);
    // Reactivating shows every node again.
    for (QGraphicsItem* item : itemsOfType(scene, LineItemNodeType))
        QVERIFY(item->isVisible());

    // Out of the scene (as after a deletion) the path still moves in the
    // registry, and leaves it when freed there.
    scene.removeItem(path);
    // The registry entry is moved even though the path is no longer in the scene.
    path->setGroupId(QStringLiteral("other"));
    QVERIFY(view.groupMap()->value(QStringLiteral("loop")).isEmpty());
    QCOMPARE(view.groupMap()->value(QStringLiteral("other")), QList<GroupableItem*>{path});
    delete path;
    // Freeing the path removes it from the registry, so no dangling entry is left.
    QVERIFY(view.groupMap()->value(QStringLiteral("other")).isEmpty());
}

// Generates main, which creates the Qt application that the scenes and key events need.
QTEST_MAIN(TestVectorItems)
#include "tst_vectoritems.moc"
