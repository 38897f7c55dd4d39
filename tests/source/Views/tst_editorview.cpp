/*
 * Qt Test cases for EditorView, the canvas that holds a Chipmunk space, the level's bounds outline
 * and gradient background, the current tool and the group registry. Each slot builds its own view,
 * or uses the view of a Level fixture. It drives the view through property setters, hand-made
 * mouse, wheel and key events, or direct tick() calls, then checks the scene, the view transform,
 * the space and the emitted signals. The helper classes in the anonymous namespace stand in for
 * tools and physics items and count the calls they receive, so a test can tell which objects the
 * tick adjusted and which input reached a tool. Tests that add bodies, shapes or constraints
 * straight to the space remove and free them themselves.
 */
#include <QtTest>

#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <limits>

#include "Items/ConstraintItem.h"
#include "Items/GradientItem.h"
#include "Items/ShapeItem.h"
#include "Items/Item.h"
#include "Tools/AbstractItemTool.h"
#include "Scene/EditorScene.h"
#include "Views/EditorView.h"
#include "cpSpaceSerializer/cpCompat.h"

#include "SpaceTestSupport.h"
#include "LevelFixture.h"

namespace {

// Physics steps as the timer would make them.
void stepTimes(EditorView& view, int times)
{
    // Each pass is one synchronous tick(), independent of the timer's interval, so the number of
    // steps equals `times` exactly and needs no waiting in the event loop.
    for (int i = 0; i < times; ++i)
        view.tick();
}

// Records what reaches it; answers `answer` to everything.
class RecordingTool : public AbstractItemTool
{
public:
    explicit RecordingTool(EditorView* view) : AbstractItemTool(view) {}

    // Each handler counts its event and returns `answer`. The tests read the counts to prove which
    // events the view routed to the tool, and flip `answer` to show that completion does not
    // depend on the return value. priorityClick is answered but not counted.
    bool mousePressEvent(QMouseEvent*) override { ++presses; return answer; }
    bool mouseMoveEvent(QMouseEvent*) override { ++moves; return answer; }
    bool mouseReleaseEvent(QMouseEvent*) override { ++releases; return answer; }
    bool keyPressEvent(QKeyEvent*) override { ++keys; return answer; }
    bool priorityClick(QMouseEvent*) override { return answer; }

    int presses = 0;
    int moves = 0;
    int releases = 0;
    int keys = 0;
    // Starts false, so by default the tool claims none of the events it receives.
    bool answer = false;
};

// The smallest grouped scene item: its base keeps the registry up to date, as
// for the real grouped items, through its scene's context.
class GroupedItem : public QGraphicsRectItem, public GroupableItem
{
public:
    // The 1x1 rectangle only gives the item a bounding box. GroupableItem receives the graphics
    // item it belongs to, and the name is set before any group is joined.
    explicit GroupedItem(const QString& name) : QGraphicsRectItem(0, 0, 1, 1), GroupableItem(this) { setName(name); }
    // Activity is mapped onto visibility, so switching it needs nothing beyond the graphics item
    // itself.
    bool active() override { return isVisible(); }
    void setActive(bool active) override { setVisible(active); }
};

// The smallest concrete shape item: it counts the canvas's adjust() calls. One
// that is told to leave the space does so from inside adjust(), which the tick
// must allow.
class CountingShape : public ShapeItem, public QGraphicsEllipseItem
{
public:
    // The 10x10 ellipse centred on the origin only gives the item a shape in the scene. The space
    // and the Chipmunk shape go to ShapeItem.
    CountingShape(cpSpace* space, cpShape* shape)
        : ShapeItem(space, shape), QGraphicsEllipseItem(-5, -5, 10, 10) {}

    // Called by the tick for the item its body names. With leaveOnAdjust set, the body leaves the
    // space during this very call, so tickAdjustsEveryBodysItem expects exactly one adjust for
    // that item.
    void adjust() override
    {
        ++adjusts;
        if (leaveOnAdjust)
            setBodyInSpace(false);
    }
    // Kept empty because these tests count adjust() calls only.
    void adjustShape() override {}

    int adjusts = 0;
    bool leaveOnAdjust = false;
};

// Constraint counterpart of CountingShape: it counts adjust() calls, so a test can tell whether
// the tick reached a constraint item.
class CountingJoint : public ConstraintItem, public QGraphicsLineItem
{
public:
    // The constraint is not put into the space here. Tests call addToSpace() themselves, and one
    // joint (`loose`) is deliberately left out.
    CountingJoint(cpSpace* space, cpConstraint* constraint) : ConstraintItem(space, constraint) {}
    void adjust() override { ++adjusts; }
    int adjusts = 0;
};

// Counts the timer events that reach the canvas, per timer id.
class CountingView : public EditorView
{
public:
    // Keyed by timer id, so a second timer running beside the first would show up as a second key.
    // oneTimerStepsFixedDt checks that only one key appears.
    QMap<int, int> ticks;

protected:
    void timerEvent(QTimerEvent* event) override
    {
        // Counted before forwarding, so every timer event that reaches the canvas is recorded
        // whatever the base class does with it.
        ++ticks[event->timerId()];
        EditorView::timerEvent(event);
    }
};

// Builds the mouse event by hand and sends it synchronously to the viewport, which is where
// QGraphicsView receives its mouse input.
void sendMouse(EditorView& view, QEvent::Type type, const QPoint& pos,
               Qt::MouseButton button = Qt::LeftButton)
{
    // Press carries `button` as held. Release and move carry no held buttons, and a move also
    // reports NoButton as its triggering button, as Qt mouse-move events do.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button);
    // The global position comes from the viewport's own mapping, so handlers reading either the
    // local or the global position see the same point.
    QMouseEvent event(type, QPointF(pos), view.viewport()->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

void sendWheel(EditorView& view, const QPoint& angle)
{
    // The wheel is sent at the viewport centre with a zero pixel delta, so only the angle delta
    // can drive the zoom.
    const QPointF pos(view.viewport()->rect().center());
    QWheelEvent event(pos, view.viewport()->mapToGlobal(pos), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

QRectF backgroundRect(const EditorView& view)
{
    // Yields an empty QRectF when there is no background, as after clearAll(), so comparisons
    // still work instead of dereferencing null.
    return view.background() ? view.background()->boundingRect() : QRectF();
}

cpBody* addMovingBody(cpSpace* space, cpVect velocity)
{
    // Mass 1 and moment 1, added to the space with no shape. A test that keeps the space alive
    // removes and frees the body itself.
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, 1));
    cpBodySetVelocity(body, velocity);
    return body;
}

} // namespace

// QTEST_MAIN runs each private slot as an independent case. Each `_data` slot supplies rows to the
// slot of the same name, which reads them through QFETCH.
class TestEditorView : public QObject
{
    Q_OBJECT

private slots:
    void freshLevelDefaults();
    void boundsSetters_data();
    void boundsSetters();
    void levelValuesRefuseWhatChipmunkWouldAbortOn();
    void gapBetweenClearAndInit();
    void inputGoesOnlyToTheCurrentTool();
    void withoutToolTheViewHandlesInput();
    void hoverShowsScenePoint();
    void wheelZoomKeepsLimitsAndFlip_data();
    void wheelZoomKeepsLimitsAndFlip();
    void wheelZoomCentres();
    void scaleViewAcceptsTheLimits();
    void objectUpdatedReachesViewListeners();
    void oneTimerStepsFixedDt();
    void stopPhysicsWithoutTimer();
    void tickSkipsBodiesWithoutItems();
    void tickTellsItemsAmongStrangers_data();
    void tickTellsItemsAmongStrangers();
    void tickAdjustsEveryBodysItem();
    void clearAllWhileRunning();
    void unownedConstraintLeavesSpaceBeforeTeardown();
    void clearAllWithItemsWhileRunning();
    void destroyWhileRunning();
    void contextFreedBeforeCanvas();
    void contextSpaceFollowsCanvas();
    void groupMoves();
    void groupNeverListsEmptyName();
    void groupRemoveUnknownName();
    void groupsSurviveClearUntilInit();
};

void TestEditorView::freshLevelDefaults()
{
    // Checks the level a new view builds before any change is made to it.
    EditorView view;

    QCOMPARE(view.boundsLeft(), 0.0f);
    QCOMPARE(view.boundsBottom(), 0.0f);
    QCOMPARE(view.boundsRight(), 540.0f);
    QCOMPARE(view.boundsTop(), 360.0f);
    QCOMPARE(backgroundRect(view), QRectF(0, 0, 540, 360));
    // A z of 1000 keeps the bounds outline drawn over items with a lower z value.
    QCOMPARE(view.boundsItem()->zValue(), 1000.0);
    // A pen width of 0 is Qt's cosmetic pen, so the dashed outline stays one pixel wide at any
    // zoom.
    QCOMPARE(view.boundsItem()->pen().widthF(), 0.0);
    QCOMPARE(view.boundsItem()->pen().style(), Qt::DashLine);
    QCOMPARE(view.boundsItem()->pen().color(), QColor(Qt::white));
    QVERIFY(view.scene()->items().contains(view.background()));

    QVERIFY(view.space());
    QCOMPARE(cpSpaceGetIterations(view.space()), 25);
    QCOMPARE(view.gravity(), QPointF(0, -10));
    QCOMPARE(view.damping(), 0.98f);
    QCOMPARE(view.editScale(), 1.0f);

    QCOMPARE(view.topColor(), QColor(100, 196, 100));
    QCOMPARE(view.midColor(), QColor(100, 216, 100));
    QCOMPARE(view.bottomColor(), QColor(100, 246, 100));

    // The property panel sees the same values through the meta-object.
    QCOMPARE(view.property("boundsRight").toFloat(), 540.0f);
    QCOMPARE(view.property("gravity").toPointF(), QPointF(0, -10));
    QCOMPARE(view.property("midColor").value<QColor>(), QColor(100, 216, 100));
    // The write goes through the meta-object and reaches the space itself, which is checked below
    // with Chipmunk's own getters.
    QVERIFY(view.setProperty("damping", 0.5f));
    QCOMPARE(cpSpaceGetDamping(view.space()), 0.5);
    QVERIFY(view.setProperty("gravity", QPointF(1, 2)));
    QCOMPARE(cpSpaceGetGravity(view.space()).y, 2.0);

    // A new view has no tool, reports the key "view", and does not step until startPhysics() is
    // called.
    QVERIFY(!view.currentTool());
    QCOMPARE(view.key(), std::string("view"));
    QVERIFY(!view.physicsRunning());
}

void TestEditorView::boundsSetters_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<float>("value");
    QTest::addColumn<QRectF>("expected");

    // Each row moves one edge. Level coordinates grow upward, so the level's bottom edge is the
    // rectangle's top() (the smaller y), and its top edge is bottom().
    QTest::newRow("left") << "boundsLeft" << 10.0f << QRectF(QPointF(10, 0), QPointF(540, 360));
    QTest::newRow("bottom") << "boundsBottom" << -20.0f << QRectF(QPointF(0, -20), QPointF(540, 360));
    QTest::newRow("right") << "boundsRight" << 600.0f << QRectF(QPointF(0, 0), QPointF(600, 360));
    QTest::newRow("top") << "boundsTop" << 480.0f << QRectF(QPointF(0, 0), QPointF(540, 480));
    // Float precision is kept, not the double that was asked for.
    QTest::newRow("float precision") << "boundsLeft" << 0.1f
                                     << QRectF(QPointF(double(0.1f), 0), QPointF(540, 360));
    // Past the opposite corner: kept unnormalised.
    QTest::newRow("left past right") << "boundsLeft" << 600.0f
                                     << QRectF(QPointF(600, 0), QPointF(540, 360));
}

void TestEditorView::boundsSetters()
{
    QFETCH(QString, property);
    QFETCH(float, value);
    QFETCH(QRectF, expected);

    EditorView view;
    // setProperty returns true only when a declared property accepts the write, so this also
    // proves that every edge is writable through the meta-object.
    QVERIFY(view.setProperty(property.toLatin1().constData(), value));

    // The outline and the background must both follow the same rectangle.
    QCOMPARE(view.boundsItem()->rect(), expected);
    QCOMPARE(backgroundRect(view), expected);
    QCOMPARE(view.boundsLeft(), float(expected.left()));
    QCOMPARE(view.boundsBottom(), float(expected.top()));
    QCOMPARE(view.boundsRight(), float(expected.right()));
    QCOMPARE(view.boundsTop(), float(expected.bottom()));
}

void TestEditorView::levelValuesRefuseWhatChipmunkWouldAbortOn()
{
    EditorView view;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Chipmunk aborts on a negative damping, and on the runaway velocities that
    // a damping above 1 brings; the old value stays.
    view.setDamping(-1);
    view.setDamping(nan);
    view.setDamping(98);
    QCOMPARE(view.damping(), 0.98f);
    // 1 itself is accepted, so the allowed damping range ends at 1 inclusive.
    view.setDamping(1);
    QCOMPARE(view.damping(), 1.0f);
    // Restores the default so that the stepping below runs with ordinary damping.
    view.setDamping(0.98f);
    // A non-finite component refuses the whole gravity vector, so the default (0, -10) stays.
    view.setGravity(QPointF(qQNaN(), 0));
    view.setGravity(QPointF(0, qInf()));
    QCOMPARE(view.gravity(), QPointF(0, -10));

    // Non-finite edges leave the outline and the background at the default 540 x 360.
    view.setBoundsLeft(nan);
    view.setBoundsTop(inf);
    QCOMPARE(view.boundsItem()->rect(), QRectF(0, 0, 540, 360));
    QCOMPARE(backgroundRect(view), QRectF(0, 0, 540, 360));
    view.setEditScale(nan);
    QCOMPARE(view.editScale(), 1.0f);

    // Stepping afterwards shows that none of the refused values reached the space.
    view.startPhysics();
    stepTimes(view, 3); // the space still steps
    view.stopPhysics();
}

void TestEditorView::gapBetweenClearAndInit()
{
    // After clearAll() the getters return zero, null or invalid values. Setters and physics calls
    // do nothing, and build nothing, until init() makes a new level.
    EditorView view;
    view.clearAll();

    QVERIFY(!view.space());
    QVERIFY(!view.boundsItem());
    QVERIFY(!view.background());
    QVERIFY(view.scene()->items().isEmpty());
    QCOMPARE(view.boundsRight(), 0.0f);
    QVERIFY(!view.topColor().isValid());
    QCOMPARE(view.gravity(), QPointF());

    // Nothing to act on: no crash, nothing created.
    view.setBoundsLeft(5);
    view.setTopColor(Qt::red);
    view.setDamping(0.5f);
    view.setGravity(QPointF(1, 1));
    view.startPhysics();
    stepTimes(view, 3);
    view.stopPhysics();
    QVERIFY(view.scene()->items().isEmpty());

    view.clearAll(); // twice is harmless

    // init() brings back every default that clearAll() had cleared.
    view.init();
    QCOMPARE(view.boundsRight(), 540.0f);
    QCOMPARE(view.topColor(), QColor(100, 196, 100));
    QCOMPARE(view.damping(), 0.98f);
    QCOMPARE(view.scene()->items().size(), 2);

    // A second init() replaces the level instead of stacking a second one on it.
    view.scene()->addItem(new QGraphicsRectItem(0, 0, 5, 5));
    view.init();
    QVERIFY(view.space());
    QCOMPARE(view.scene()->items().size(), 2);
}

void TestEditorView::inputGoesOnlyToTheCurrentTool()
{
    // With a tool current, the view hands press, move, release and key events to the tool and
    // keeps them from QGraphicsView's own handling, even though this tool answers false.
    EditorView view;
    view.resize(400, 300);
    // The window must be shown and exposed so that viewport mapping and item hit tests use real
    // geometry.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    auto* target = new QGraphicsRectItem(100, 100, 50, 50);
    target->setFlag(QGraphicsItem::ItemIsSelectable);
    // A z of 2000 puts the target above the bounds outline at z 1000, so a press passed on to the
    // graphics view would select it.
    target->setZValue(2000);
    view.scene()->addItem(target);
    const QPoint onTarget = view.mapFromScene(QPointF(125, 125));

    RecordingTool tool(&view);
    view.setCurrentTool(&tool);
    QCOMPARE(view.currentTool(), &tool);
    QSignalSpy completed(&view, &EditorView::toolCompleted);

    sendMouse(view, QEvent::MouseButtonPress, onTarget);
    sendMouse(view, QEvent::MouseMove, onTarget + QPoint(3, 3));
    sendMouse(view, QEvent::MouseButtonRelease, onTarget + QPoint(3, 3));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // Key events go to the view widget itself, not to its viewport.
    QCoreApplication::sendEvent(&view, &key);

    QCOMPARE(tool.presses, 1);
    QCOMPARE(tool.moves, 1);
    QCOMPARE(tool.releases, 1);
    QCOMPARE(tool.keys, 1);
    // The tool answered false, and the release still completes it.
    QCOMPARE(completed.count(), 1);
    // The graphics view never saw the press.
    QVERIFY(!target->isSelected());
    // lastScenePoint follows the release position even while a tool consumes the events.
    QCOMPARE(view.lastScenePoint(), view.mapToScene(onTarget + QPoint(3, 3)));

    // With the answer now true, a lone release completes the tool again: completion follows every
    // release, whatever the tool answers.
    tool.answer = true;
    sendMouse(view, QEvent::MouseButtonRelease, onTarget);
    QCOMPARE(completed.count(), 2);
}

void TestEditorView::withoutToolTheViewHandlesInput()
{
    EditorView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    auto* target = new QGraphicsRectItem(100, 100, 50, 50);
    target->setFlag(QGraphicsItem::ItemIsSelectable);
    target->setZValue(2000);
    view.scene()->addItem(target);
    const QPoint onTarget = view.mapFromScene(QPointF(125, 125));

    // A tool that was current once and is gone again receives nothing more.
    RecordingTool tool(&view);
    view.setCurrentTool(&tool);
    // Setting nullptr detaches the tool. Input then falls through to QGraphicsView's default
    // handling, which selects the item on press and release.
    view.setCurrentTool(nullptr);
    QSignalSpy completed(&view, &EditorView::toolCompleted);

    sendMouse(view, QEvent::MouseButtonPress, onTarget);
    sendMouse(view, QEvent::MouseButtonRelease, onTarget);

    QVERIFY(target->isSelected());
    QCOMPARE(completed.count(), 0);
    QCOMPARE(tool.presses + tool.releases, 0);
    QCOMPARE(view.lastScenePoint(), view.mapToScene(onTarget));
}

void TestEditorView::hoverShowsScenePoint()
{
    EditorView view;
    // The y-up flip used by the main window makes the scene point differ from a plain
    // pixel-to-scene mapping, so a wrong mapping would show.
    view.scale(1, -1);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QSignalSpy hover(&view, &EditorView::hoverPointChanged);
    const QPoint pos(37, 52);
    // Computed before any event is sent; the view neither scrolls nor scales in this test, so the
    // value stays correct.
    const QPointF scenePt = view.mapToScene(pos);

    // No status bar: the point is still announced.
    sendMouse(view, QEvent::MouseMove, pos);
    QCOMPARE(hover.count(), 1);
    QCOMPARE(hover.at(0).at(0).toPointF(), scenePt);

    // The point goes to a label of its own: a message on the bar stays readable.
    QStatusBar bar;
    view.setStatusBar(&bar);
    bar.showMessage(QStringLiteral("Could not open level"));
    sendMouse(view, QEvent::MouseMove, pos);
    QCOMPARE(bar.currentMessage(), QStringLiteral("Could not open level"));
    auto* coordinates = bar.findChild<QLabel*>(QStringLiteral("coordinates"));
    QVERIFY(coordinates);
    // The label holds "x, y", and each part must parse back to the scene coordinate that was
    // announced.
    const QStringList parts = coordinates->text().split(QStringLiteral(", "));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).toDouble(), scenePt.x());
    QCOMPARE(parts.at(1).toDouble(), scenePt.y());
    QCOMPARE(hover.count(), 2);
}

void TestEditorView::wheelZoomKeepsLimitsAndFlip_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("turns");
    QTest::addColumn<double>("expectedScale");

    // Zoom multiplies the scale by 2 for every 240 units of angle delta, so a 120-unit notch gives
    // sqrt(2). The result must stay between 0.2 and 5.
    QTest::newRow("one notch in") << QPoint(0, 120) << 1 << std::sqrt(2.0);
    QTest::newRow("two notches double") << QPoint(0, 240) << 1 << 2.0;
    QTest::newRow("one notch out") << QPoint(0, -120) << 1 << std::sqrt(0.5);
    // sqrt(2)^4 = 4; the fifth notch would pass 5 and is refused.
    QTest::newRow("in stops below 5") << QPoint(0, 120) << 10 << 4.0;
    // sqrt(0.5)^4 = 0.25; the fifth would fall below 0.2.
    QTest::newRow("out stops above 0.2") << QPoint(0, -120) << 10 << 0.25;
    // A horizontal-only wheel still zooms as one notch.
    QTest::newRow("horizontal wheel") << QPoint(120, 0) << 1 << std::sqrt(2.0);
    // With both axes set, the vertical 240 decides and the scale becomes 2; the horizontal -120 is
    // ignored.
    QTest::newRow("vertical wins") << QPoint(-120, 240) << 1 << 2.0;
    // A zero delta leaves the scale at 1.
    QTest::newRow("no turn") << QPoint(0, 0) << 1 << 1.0;
}

void TestEditorView::wheelZoomKeepsLimitsAndFlip()
{
    QFETCH(QPoint, angle);
    QFETCH(int, turns);
    QFETCH(double, expectedScale);

    EditorView view;
    view.scale(1, -1); // the main window's y-up flip
    view.resize(300, 200);

    for (int i = 0; i < turns; ++i)
        sendWheel(view, angle);

    const QTransform t = view.transform();
    // m22 keeps its negative sign at the same size as m11: zoom scales both axes by one positive
    // factor and leaves the flip in place. Zero shear terms show that no rotation crept in.
    QCOMPARE(t.m11(), expectedScale);
    QCOMPARE(t.m22(), -expectedScale);
    QCOMPARE(t.m12(), 0.0);
    QCOMPARE(t.m21(), 0.0);
}

void TestEditorView::wheelZoomCentres()
{
    EditorView view;
    view.scale(1, -1);
    view.resize(300, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A large scene rectangle lets the view centre on points far from the origin without being
    // clamped to the scene's edge.
    view.scene()->setSceneRect(-3000, -3000, 6000, 6000);
    // A cached background would be scrolled in place by each centring below,
    // which copies between overlapping memory on X servers.
    QCOMPARE(view.cacheMode(), QGraphicsView::CacheModeFlag::CacheNone);

    auto centre = [&view]() { return view.mapToScene(view.viewport()->rect().center()); };

    // Nothing selected: the point of the last release. The zoom is at its limit
    // already, so the view is centred although the scale stays.
    view.scale(4, 4);
    const QTransform before = view.transform();
    // With no tool current, a release only records lastScenePoint, which becomes the centring
    // target.
    sendMouse(view, QEvent::MouseButtonRelease, QPoint(10, 10));
    const QPointF released = view.lastScenePoint();
    sendWheel(view, QPoint(0, 120));
    QCOMPARE(view.transform(), before);
    // Centred to within one scene unit of the recorded point.
    QVERIFY(QLineF(centre(), released).length() < 1.0);

    // A selection wins over the last release.
    auto* item = new QGraphicsRectItem(-5, -5, 10, 10);
    item->setPos(1500, -800);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    view.scene()->addItem(item);
    item->setSelected(true);
    // A notch out gives 4 * sqrt(0.5), about 2.83, which is within the limits. The view centres on
    // the selected item at (1500, -800); its rectangle is centred on its position, so that point
    // is also its centre.
    sendWheel(view, QPoint(0, -120));
    QVERIFY(QLineF(centre(), QPointF(1500, -800)).length() < 1.0);
}

void TestEditorView::scaleViewAcceptsTheLimits()
{
    EditorView view;
    view.scale(1, -1);

    // From unit scale, a factor of 5 reaches the upper limit exactly, and this is accepted.
    view.scaleView(5);
    QCOMPARE(view.transform().m11(), 5.0);
    // 5 * 1.01 = 5.05 is past 5, so the factor is refused outright rather than clamped, and the
    // scale stays 5.
    view.scaleView(1.01);
    QCOMPARE(view.transform().m11(), 5.0);
    // 5 * 0.04 = 0.2, the lower limit, which is accepted while the flip is kept.
    view.scaleView(0.04); // unit width 0.2 exactly
    QCOMPARE(view.transform().m11(), 0.2);
    QCOMPARE(view.transform().m22(), -0.2);

    // Zero, NaN and infinite factors are each refused, and the scale stays at 0.2.
    view.scaleView(0);
    view.scaleView(qQNaN());
    view.scaleView(qInf());
    QCOMPARE(view.transform().m11(), 0.2);
}

void TestEditorView::objectUpdatedReachesViewListeners()
{
    // EditorScene::updatedObject reaches the view's listeners as objectUpdated with the same
    // pointer, and the view's scene is that EditorScene.
    EditorView view;
    QSignalSpy updated(&view, &EditorView::objectUpdated);
    QObject object;
    view.editorScene()->updatedObject(&object);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.at(0).at(0).value<QObject*>(), &object);
    QCOMPARE(static_cast<QGraphicsScene*>(view.editorScene()), view.scene());
}

void TestEditorView::oneTimerStepsFixedDt()
{
    CountingView view;
    // Without damping and gravity the body moves by exactly v * dt per step.
    view.setDamping(1);
    view.setGravity(QPointF(0, 0));
    cpBody* body = addMovingBody(view.space(), cpv(1, 0));

    view.startPhysics();
    // A second start must replace the running timer, not add one beside it; otherwise `ticks`
    // would gain a second key.
    view.startPhysics(); // restarts: still one timer
    QVERIFY(view.physicsRunning());
    // Waits in the event loop, for up to 5 s, until the single timer has delivered at least 10
    // events.
    QTRY_VERIFY_WITH_TIMEOUT(!view.ticks.isEmpty() && view.ticks.first() >= 10, 5000);
    // Let a leaked first timer, if there were one, show itself as well.
    QTest::qWait(50);
    view.stopPhysics();
    QVERIFY(!view.physicsRunning());

    QCOMPARE(view.ticks.size(), 1);
    const int steps = view.ticks.first();
    // Each step uses the fixed physicsStep, whatever interval the timer really fired at.
    QCOMPARE(cpSpaceGetCurrentTimeStep(view.space()), EditorView::physicsStep);
    // The expected x is summed step by step, the way the space adds it, rather than computed as
    // steps * physicsStep. For example, 10 steps give 10 additions of physicsStep.
    double x = 0;
    for (int i = 0; i < steps; ++i)
        x += EditorView::physicsStep;
    QCOMPARE(cpBodyGetPosition(body).x, x);

    // Stopped: no more steps.
    QTest::qWait(60);
    QCOMPARE(cpBodyGetPosition(body).x, x);

    // The body was added raw, so the test takes it out and frees it while the space still exists.
    cpSpaceRemoveBody(view.space(), body);
    cpBodyFree(body);
}

void TestEditorView::stopPhysicsWithoutTimer()
{
    // stopPhysics() on a view that never started, and a second stop after a start, change nothing
    // and leave physicsRunning() false.
    EditorView view;
    view.stopPhysics();
    QVERIFY(!view.physicsRunning());
    view.startPhysics();
    view.stopPhysics();
    view.stopPhysics();
    QVERIFY(!view.physicsRunning());
}

void TestEditorView::tickSkipsBodiesWithoutItems()
{
    // Bodies and constraints whose user data is null, or names an object that
    // is no physics item, are stepped but not adjusted.
    EditorView view;
    cpSpace* space = view.space();
    QObject stranger;
    cpBody* a = addMovingBody(space, cpv(0, 0));
    cpBody* b = addMovingBody(space, cpv(0, 0));
    // b names a plain QObject, which the tick must not treat as a physics item.
    cpBodySetUserData(b, &stranger);
    cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(a, 1, cpvzero));
    cpShape* ground = cpSpaceAddShape(space, cpSegmentShapeNew(cpSpaceGetStaticBody(space), cpv(-50, -5), cpv(50, -5), 1));
    // The static body also names the stranger, so that body is covered as well.
    cpBodySetUserData(cpSpaceGetStaticBody(space), &stranger);
    cpConstraint* joint = cpSpaceAddConstraint(space, cpPinJointNew(a, b, cpvzero, cpvzero));
    cpConstraintSetUserData(joint, &stranger);

    view.startPhysics();
    stepTimes(view, 6);
    view.stopPhysics();
    // The shaped body fell under the default gravity, which proves the space was stepped while the
    // strangers were passed over.
    QVERIFY(cpBodyGetPosition(a).y < 0); // it fell

    cpSpaceRemoveConstraint(space, joint);
    cpConstraintFree(joint);
    cpSpaceRemoveShape(space, shape);
    cpSpaceRemoveShape(space, ground);
    cpShapeFree(shape);
    cpShapeFree(ground);
    cpSpaceRemoveBody(space, a);
    cpSpaceRemoveBody(space, b);
    cpBodyFree(a);
    cpBodyFree(b);
    // The static body stops naming `stranger`, which is destroyed before the view because it was
    // declared after it.
    cpBodySetUserData(cpSpaceGetStaticBody(space), nullptr);
}

void TestEditorView::tickTellsItemsAmongStrangers_data()
{
    QTest::addColumn<bool>("strangersFirst");
    QTest::newRow("items first") << false;
    QTest::newRow("strangers first") << true;
}

void TestEditorView::tickTellsItemsAmongStrangers()
{
    // The tick remembers the classes it has found to be items; objects of other
    // classes, met before or after them in the same ticks, are still passed over.
    QFETCH(bool, strangersFirst);
    EditorView view;
    cpSpace* space = view.space();
    QObject plain;
    // A QTimer is a QObject of a class other than `plain`'s, so the tick meets two unrelated
    // stranger classes.
    QTimer timer;
    cpBody* strangerA = nullptr;
    cpBody* strangerB = nullptr;
    cpConstraint* tie = nullptr;
    // Two bodies named by the strangers, and a pin joint between them that is also named by the
    // timer. The order of creation decides whether the strangers come before or after the items in
    // the space.
    auto addStrangers = [&] {
        strangerA = addMovingBody(space, cpv(1, 0));
        cpBodySetUserData(strangerA, &plain);
        strangerB = addMovingBody(space, cpv(0, 1));
        cpBodySetUserData(strangerB, &timer);
        tie = cpSpaceAddConstraint(space, cpPinJointNew(strangerA, strangerB, cpvzero, cpvzero));
        cpConstraintSetUserData(tie, &timer);
    };
    auto circleOn = [&](cpBody* body) {
        auto* item = new CountingShape(space, cpSpaceAddShape(space, cpCircleShapeNew(body, 5, cpvzero)));
        view.scene()->addItem(item);
        return item;
    };

    if (strangersFirst)
        addStrangers();
    cpBody* bodyA = cpSpaceAddBody(space, cpBodyNew(1, 10));
    cpBody* bodyB = cpSpaceAddBody(space, cpBodyNew(1, 10));
    CountingShape* a = circleOn(bodyA);
    CountingShape* b = circleOn(bodyB);
    // The joint item is made outside the space; addToSpace() puts its constraint in.
    auto* joint = new CountingJoint(space, cpPinJointNew(bodyA, bodyB, cpvzero, cpvzero));
    joint->addToSpace();
    view.scene()->addItem(joint);
    if (!strangersFirst)
        addStrangers();

    view.startPhysics();
    stepTimes(view, 4);
    view.stopPhysics();
    // Four ticks and four adjusts on each item: the strangers neither stopped the calls nor added
    // extra ones.
    QCOMPARE(a->adjusts, 4);
    QCOMPARE(b->adjusts, 4);
    QCOMPARE(joint->adjusts, 4);

    // The strangers' bodies and joint are freed here, while `plain` and `timer` still exist; both
    // are destroyed before the view.
    cpSpaceRemoveConstraint(space, tie);
    cpConstraintFree(tie);
    cpSpaceRemoveBody(space, strangerA);
    cpSpaceRemoveBody(space, strangerB);
    cpBodyFree(strangerA);
    cpBodyFree(strangerB);
}

void TestEditorView::tickAdjustsEveryBodysItem()
{
    CountingView view;
    cpSpace* space = view.space();
    auto circleOn = [&](cpBody* body) {
        auto* item = new CountingShape(space, cpSpaceAddShape(space, cpCircleShapeNew(body, 5, cpvzero)));
        view.scene()->addItem(item);
        return item;
    };
    auto newBody = [&]() { return cpSpaceAddBody(space, cpBodyNew(1, 10)); };

    cpBody* bodyA = newBody();
    CountingShape* a = circleOn(bodyA);
    CountingShape* second = circleOn(bodyA); // the body names the first item only
    cpBody* bodyB = newBody();
    CountingShape* b = circleOn(bodyB);
    CountingShape* resting = circleOn(newBody());
    // Its body leaves the space, so the tick never meets this item.
    resting->setBodyInSpace(false);
    CountingShape* leaving = circleOn(newBody());
    leaving->leaveOnAdjust = true;
    // Static bodies never move: neither the space's own nor one added to it.
    CountingShape* ground = new CountingShape(space, cpSpaceAddShape(space,
        cpSegmentShapeNew(cpSpaceGetStaticBody(space), cpv(-100, -50), cpv(100, -50), 1)));
    view.scene()->addItem(ground);
    CountingShape* wall = circleOn(cpSpaceAddBody(space, cpBodyNewStatic()));

    auto* joint = new CountingJoint(space, cpPinJointNew(bodyA, bodyB, cpvzero, cpvzero));
    joint->addToSpace();
    view.scene()->addItem(joint);
    // Never added to the space, so the tick cannot reach it and its count must stay 0.
    auto* loose = new CountingJoint(space, cpPinJointNew(bodyA, bodyB, cpvzero, cpvzero));
    view.scene()->addItem(loose); // never added to the space

    view.startPhysics();
    // Waits for at least 3 timer events, then stops, so `steps` is the exact number of ticks made.
    QTRY_VERIFY_WITH_TIMEOUT(!view.ticks.isEmpty() && view.ticks.first() >= 3, 5000);
    view.stopPhysics();
    QCOMPARE(view.ticks.size(), 1);
    const int steps = view.ticks.first();

    QCOMPARE(a->adjusts, steps);
    QCOMPARE(b->adjusts, steps);
    QCOMPARE(joint->adjusts, steps);
    QCOMPARE(second->adjusts, 0);
    QCOMPARE(resting->adjusts, 0);
    // leaving was adjusted once, took its body out of the space during that call, and was not met
    // again on later ticks.
    QCOMPARE(leaving->adjusts, 1);
    QVERIFY(!leaving->bodyInSpace());
    QCOMPARE(ground->adjusts, 0);
    QCOMPARE(wall->adjusts, 0);
    QCOMPARE(loose->adjusts, 0);

    // An item that is gone leaves no trace for the tick: the body names the
    // other item or nothing.
    delete a;
    const int before = second->adjusts;
    view.startPhysics();
    QTRY_VERIFY_WITH_TIMEOUT(view.ticks.first() >= steps + 2, 5000);
    view.stopPhysics();
    // second's new adjusts must equal the number of ticks since the restart.
    QCOMPARE(second->adjusts - before, view.ticks.first() - steps);
}

void TestEditorView::clearAllWithItemsWhileRunning()
{
    Level level;
    EditorView& view = level.view;
    cpSpace* space = view.space();

    cpBody* bodyA = cpSpaceAddBody(space, cpBodyNew(1, 10));
    cpBody* bodyB = cpSpaceAddBody(space, cpBodyNew(1, 10));
    cpBodySetPosition(bodyB, cpv(20, 0));
    view.scene()->addItem(new CountingShape(space, cpSpaceAddShape(space, cpCircleShapeNew(bodyA, 5, cpvzero))));
    view.scene()->addItem(new CountingShape(space, cpSpaceAddShape(space, cpCircleShapeNew(bodyB, 5, cpvzero))));
    view.scene()->addItem(new CountingShape(space, cpSpaceAddShape(space,
        cpSegmentShapeNew(cpSpaceGetStaticBody(space), cpv(-100, -20), cpv(100, -20), 1))));
    auto* joint = new CountingJoint(space, cpPinJointNew(bodyA, bodyB, cpvzero, cpvzero));
    joint->addToSpace();
    view.scene()->addItem(joint);
    auto* grouped = new GroupedItem(QStringLiteral("a"));
    view.scene()->addItem(grouped);
    grouped->setGroupId(QStringLiteral("g"));
    // The physics pointer's drag joint: in the space, owned by the pointer.
    cpConstraint* drag = cpSpaceAddConstraint(space, cpPivotJointNew(cpSpaceGetStaticBody(space), bodyA, cpvzero));

    view.startPhysics();
    stepTimes(view, 4);
    // clearAll() while the timer runs stops physics, empties the scene and frees the space. The
    // drag joint, which no item owns, is first taken out of the space.
    view.clearAll();
    QVERIFY(!view.space());
    QVERIFY(!view.physicsRunning());
    QVERIFY(view.scene()->items().isEmpty());
    QVERIFY(!cpConstraintGetSpace(drag));
    flushDeletes();

    view.clearAll();
    view.init();
    view.startPhysics();
    stepTimes(view, 3);
    view.stopPhysics();
    // The new space never holds the old drag joint, so the test frees the joint itself.
    QVERIFY(!cpSpaceContainsConstraint(view.space(), drag));
    cpConstraintFree(drag);
}

void TestEditorView::clearAllWhileRunning()
{
    EditorView view;
    QSignalSpy reset(&view, &EditorView::groupsReset);
    cpBody* body = addMovingBody(view.space(), cpv(5, 0));
    cpShape* shape = cpSpaceAddShape(view.space(), cpCircleShapeNew(body, 2, cpvzero));

    view.startPhysics();
    stepTimes(view, 3);
    view.clearAll();
    QVERIFY(!view.physicsRunning());
    QVERIFY(!view.space());
    // A late tick, had the old timer survived, meets no space.
    view.tick();

    view.clearAll();
    view.init();
    QVERIFY(view.space());
    QCOMPARE(cpSpaceGetIterations(view.space()), 25);
    // groupsReset fired once, at init() and at neither clearAll(), which matches
    // groupsSurviveClearUntilInit.
    QCOMPARE(reset.count(), 1);
    QVERIFY(!view.physicsRunning());

    // Raw objects are nobody's: the test frees them.
    cpShapeFree(shape);
    cpBodyFree(body);
}

void TestEditorView::unownedConstraintLeavesSpaceBeforeTeardown()
{
    // A drag joint to the static body, owned by whoever made it (the physics
    // pointer), is marked as the pointer's. Teardown takes it out of the space,
    // so its owner can tell afterwards that it no longer belongs to any space.
    EditorView view;
    cpSpace* space = view.space();
    cpBody* body = addMovingBody(space, cpv(0, 0));
    cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(body, 2, cpvzero));
    cpConstraint* drag = cpSpaceAddConstraint(space, cpPivotJointNew(cpSpaceGetStaticBody(space), body, cpvzero));
    markPointerJoint(drag);

    view.startPhysics();
    stepTimes(view, 3);
    view.clearAll();
    // Chipmunk reports no space for the joint after clearAll(), which is how its owner can tell
    // that it was removed.
    QVERIFY(!cpConstraintGetSpace(drag));

    view.init();
    QVERIFY(!cpSpaceContainsConstraint(view.space(), drag));
    cpConstraintFree(drag);
    cpShapeFree(shape);
    cpBodyFree(body);
}

void TestEditorView::destroyWhileRunning()
{
    // The context stays on the stack until the end of the test, after the view has been deleted
    // explicitly.
    EditorContext context;
    auto* view = new EditorView;
    context.view = view;
    view->setContext(&context);
    auto* grouped = new GroupedItem(QStringLiteral("a"));
    view->scene()->addItem(grouped);
    grouped->setGroupId(QStringLiteral("g"));
    view->startPhysics();
    stepTimes(*view, 3);
    delete view; // items leave the registry while it still exists
}

// The main window frees its context before the canvas: the canvas's items are
// then deleted without a context and must not read the freed one.
void TestEditorView::contextFreedBeforeCanvas()
{
    auto* context = new EditorContext;
    auto* view = new EditorView;
    context->view = view;
    view->setContext(context);
    auto* grouped = new GroupedItem(QStringLiteral("a"));
    view->scene()->addItem(grouped);
    grouped->setGroupId(QStringLiteral("g"));

    // Deleting the context clears the scene's pointer to it, so the item destroyed with the view
    // below finds no context.
    delete context;
    QVERIFY(!view->editorScene()->context());
    delete view;
}

// Readers below the canvas find its space through the context; a space the
// canvas has freed must never be handed out.
void TestEditorView::contextSpaceFollowsCanvas()
{
    EditorContext context;
    // A context with no view hands out no space.
    QVERIFY(!context.space());
    EditorView view;
    context.view = &view;
    view.setContext(&context);
    QCOMPARE(context.space(), view.space());
    view.clearAll();
    // After clearAll() the context stops returning the freed space, and after init() it returns
    // the new one.
    QVERIFY(!context.space());
    view.init();
    QVERIFY(view.space());
    QCOMPARE(context.space(), view.space());
}

void TestEditorView::groupMoves()
{
    Level level;
    EditorView& view = level.view;
    QSignalSpy updated(&view, &EditorView::groupUpdated);
    auto* groups = view.groupMap();

    auto* a = new GroupedItem(QStringLiteral("a"));
    auto* b = new GroupedItem(QStringLiteral("b"));
    view.scene()->addItem(a);
    view.scene()->addItem(b);

    a->setGroupId(QStringLiteral("g"));
    // The first join registers "g" and reports a move from the empty name to "g".
    QCOMPARE(groups->value(QStringLiteral("g")), QList<GroupableItem*>({a}));
    QCOMPARE(groups->size(), 1);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.at(0).at(0).toString(), QString());
    QCOMPARE(updated.at(0).at(1).toString(), QStringLiteral("g"));

    b->setGroupId(QStringLiteral("g"));
    a->setGroupId(QStringLiteral("g")); // to the end of its own group
    // Joining the same group again moves a behind b, so the order within a group is the order of
    // the latest joins.
    QCOMPARE(groups->value(QStringLiteral("g")), QList<GroupableItem*>({b, a}));

    a->setGroupId(QStringLiteral("h"));
    QCOMPARE(groups->value(QStringLiteral("g")), QList<GroupableItem*>({b}));
    QCOMPARE(groups->value(QStringLiteral("h")), QList<GroupableItem*>({a}));
    QCOMPARE(updated.last().at(0).toString(), QStringLiteral("g"));
    QCOMPARE(updated.last().at(1).toString(), QStringLiteral("h"));

    // Destruction takes the item out of its group.
    delete b;
    QCOMPARE(groups->value(QStringLiteral("g")), QList<GroupableItem*>());
    // The emptied group keeps its key; a list is not erased when it becomes empty.
    QVERIFY(groups->contains(QStringLiteral("g")));

    // A null item changes nothing and announces nothing.
    const int before = updated.count();
    // A null item is ignored by both calls: the registry stays as it was and no groupUpdated is
    // emitted.
    view.updateItemInGroup(nullptr, QStringLiteral("g"), QString());
    view.removeItemFromGroup(nullptr, QStringLiteral("h"));
    QCOMPARE(updated.count(), before);
    QCOMPARE(groups->value(QStringLiteral("h")), QList<GroupableItem*>({a}));
}

void TestEditorView::groupNeverListsEmptyName()
{
    Level level;
    EditorView& view = level.view;
    QSignalSpy updated(&view, &EditorView::groupUpdated);
    auto* groups = view.groupMap();

    auto* a = new GroupedItem(QStringLiteral("a"));
    view.scene()->addItem(a);
    a->setGroupId(QStringLiteral("g"));
    // Leaving for the empty name empties "g" and never creates a "" key. The signal reports the
    // move from "g" to the empty name.
    a->setGroupId(QString());
    QCOMPARE(groups->value(QStringLiteral("g")), QList<GroupableItem*>());
    QVERIFY(!groups->contains(QString()));
    QCOMPARE(updated.last().at(0).toString(), QStringLiteral("g"));
    QCOMPARE(updated.last().at(1).toString(), QString());

    // Joining a group later leaves no trace under the empty name, and the
    // item's destruction leaves no list pointing at it.
    a->setGroupId(QStringLiteral("h"));
    QCOMPARE(groups->value(QStringLiteral("h")), QList<GroupableItem*>({a}));
    QVERIFY(!groups->contains(QString()));
    delete a;
    // After deletion every list in the map is empty, "g" and "h" included.
    for (const QList<GroupableItem*>& list : *groups)
        QVERIFY(list.isEmpty());
}

void TestEditorView::groupRemoveUnknownName()
{
    EditorView view;
    QSignalSpy updated(&view, &EditorView::groupUpdated);
    GroupedItem item(QStringLiteral("a"));
    // Removing an item from a group that does not exist creates that name with an empty list and
    // emits nothing.
    view.removeItemFromGroup(&item, QStringLiteral("nowhere"));
    QVERIFY(view.groupMap()->contains(QStringLiteral("nowhere")));
    QVERIFY(view.groupMap()->value(QStringLiteral("nowhere")).isEmpty());
    QCOMPARE(updated.count(), 0);
}

void TestEditorView::groupsSurviveClearUntilInit()
{
    Level level;
    EditorView& view = level.view;
    auto* a = new GroupedItem(QStringLiteral("a"));
    view.scene()->addItem(a);
    a->setGroupId(QStringLiteral("g"));

    QSignalSpy reset(&view, &EditorView::groupsReset);
    // clearAll() empties the lists but keeps their keys and emits no groupsReset. init() then
    // drops the keys and emits groupsReset once.
    view.clearAll();
    QVERIFY(view.groupMap()->contains(QStringLiteral("g")));
    QVERIFY(view.groupMap()->value(QStringLiteral("g")).isEmpty());
    QCOMPARE(reset.count(), 0);

    view.init();
    QVERIFY(view.groupMap()->isEmpty());
    QCOMPARE(reset.count(), 1);
}

// Creates the application object these widget tests need and runs every private slot.
QTEST_MAIN(TestEditorView)
#include "tst_editorview.moc"
