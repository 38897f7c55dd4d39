// The base classes and the simple actions, stepped by hand on a real sprite.

#include "ActionTestSupport.h"
#include "actions/CCInstantActions.h"
#include "actions/CCIntervalActions.h"

#include <QtTest>

#include <memory>

// Qt Test fixture. Each private slot is a case; the _data slots feed rows to the slot of the same
// name.
class TestIntervalActions : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every case and every data row, so each starts on a new TestTarget.
    void init();
    void cleanup();

    void firstStepAppliesStartAndDiscardsTime();
    void zeroDurationEndsOnSecondStep();
    void negativeDurationIsDoneAtStart();
    void nanDurationNeverFinishes();
    void instantStepsUpdateOnce();
    void endStates_data();
    void endStates();
    void scaleToUsesXFactorOnly();
    void jumpArc();
    void toActionsRestartFromTheirEndPoint();
    void blink_data();
    void blink();
    void fadeToMapsOpacityRange();
    void instantActions();
    void reverses_data();
    void reverses();
    void noReverse_data();
    void noReverse();

private:
    // Owned by the fixture: created in init and deleted in cleanup, so no action may use it as a
    // target after its case ends.
    TestTarget* sprite = nullptr;
};

void TestIntervalActions::init()
{
    sprite = new TestTarget;
}

void TestIntervalActions::cleanup()
{
    delete sprite;
    sprite = nullptr;
}

void TestIntervalActions::firstStepAppliesStartAndDiscardsTime()
{
    std::unique_ptr<RecordingAction> a(RecordingAction::actionWithDuration(2));
    a->startWithTarget(sprite);
    // The first step after a start ignores its dt, however large, and updates at 0.
    a->step(100);
    // Elapsed 0.5 over duration 2 gives 0.25.
    a->step(0.5f);
    QCOMPARE(a->updates, (QVector<float>{ 0, 0.25f }));
    // A restart resets the elapsed time and discards the next dt again.
    a->startWithTarget(sprite);
    QCOMPARE(a->getElapsed(), 0.0f);
    // Discarded like the first step before the restart, so this also updates at 0.
    a->step(1);
    a->step(1);
    // Elapsed 1 + 5 = 6 over 2 would be 3; the update is clamped to 1 and the action is done.
    a->step(5);
    QCOMPARE(a->updates.mid(2), (QVector<float>{ 0, 0.5f, 1 }));
    QVERIFY(a->isDone());
}

void TestIntervalActions::zeroDurationEndsOnSecondStep()
{
    std::unique_ptr<RecordingAction> a(RecordingAction::actionWithDuration(0));
    // A duration of 0 is expected to be held as 0.000001, not 0.
    QCOMPARE(a->getDuration(), 0.000001f);
    a->startWithTarget(sprite);
    // The first step only applies the start (update 0), so even a near-zero duration is not done
    // yet.
    a->step(kTick);
    QVERIFY(!a->isDone());
    a->step(kTick);
    QCOMPARE(a->updates, (QVector<float>{ 0, 1 }));
    QVERIFY(a->isDone());
}

void TestIntervalActions::negativeDurationIsDoneAtStart()
{
    std::unique_ptr<RecordingAction> a(RecordingAction::actionWithDuration(-1));
    a->startWithTarget(sprite);
    // Done straight after the start, before any step.
    QVERIFY(a->isDone());
}

void TestIntervalActions::nanDurationNeverFinishes()
{
    // Elapsed never compares as reaching a NaN duration, so five ticks leave it running.
    std::unique_ptr<RecordingAction> a(RecordingAction::actionWithDuration(qQNaN()));
    a->startWithTarget(sprite);
    for (int i = 0; i < 5; ++i)
        a->step(kTick);
    QVERIFY(!a->isDone());
    // A quotient that is not a number is clamped to the end.
    QCOMPARE(a->updates.last(), 1.0f);
}

namespace {
// Records each t passed to update, so the test can see how many updates a step makes and with what
// value.
class RecordingInstant : public CCActionInstant
{
public:
    void update(float t) override { updates.append(t); }
    QVector<float> updates;
};
} // namespace

void TestIntervalActions::instantStepsUpdateOnce()
{
    RecordingInstant a;
    // An instant action reports done even before it is started.
    QVERIFY(a.isDone());
    a.startWithTarget(sprite);
    a.step(0);
    a.step(7);
    // Each step updates with 1, whatever its dt.
    QCOMPARE(a.updates, (QVector<float>{ 1, 1 }));
    QVERIFY(a.isDone());
    QCOMPARE(a.getDuration(), 0.0f);
}

// Each action from the sprite at (10, 20), rotation 30, scale 2, opacity 1,
// half way and at its end.
void TestIntervalActions::endStates_data()
{
    QTest::addColumn<std::shared_ptr<CCFiniteTimeAction>>("action");
    QTest::addColumn<QPointF>("halfPos");
    QTest::addColumn<QPointF>("endPos");
    QTest::addColumn<double>("halfRotation");
    QTest::addColumn<double>("endRotation");
    QTest::addColumn<double>("endScale");
    QTest::addColumn<double>("endOpacity");

    // Returns the row so the expected columns can be chained on it; the shared_ptr takes ownership
    // of the action.
    auto row = [](const char* name, CCFiniteTimeAction* a) -> QTestData& {
        return QTest::newRow(name) << std::shared_ptr<CCFiniteTimeAction>(a);
    };
    const QPointF p(10, 20);
    row("move to", CCMoveTo::actionWithDuration(1, QPointF(30, 0))) << QPointF(20, 10) << QPointF(30, 0) << 30.0 << 30.0 << 2.0 << 1.0;
    row("move by", CCMoveBy::actionWithDuration(1, QPointF(30, 0))) << QPointF(25, 20) << QPointF(40, 20) << 30.0 << 30.0 << 2.0 << 1.0;
    // From 30, a quarter turn back: half way 30 - 45 = -15, at the end 30 - 90 = -60.
    row("rotate by", CCRotateBy::actionWithDuration(1, -90)) << p << p << -15.0 << -60.0 << 2.0 << 1.0;
    row("rotate to", CCRotateTo::actionWithDuration(1, 90)) << p << p << 60.0 << 90.0 << 2.0 << 1.0;
    row("scale to", CCScaleTo::actionWithDuration(1, 3)) << p << p << 30.0 << 30.0 << 3.0 << 1.0;
    // Scale is multiplied: 2 * 3 = 6.
    row("scale by", CCScaleBy::actionWithDuration(1, 3)) << p << p << 30.0 << 30.0 << 6.0 << 1.0;
    // Height 5, one jump over 40: half way x is 10 + 20 = 30 and y is at the top of the arc, 20 +
    // 5 = 25.
    row("jump by", CCJumpBy::actionWithDuration(1, QPointF(40, 0), 5, 1)) << QPointF(30, 25) << QPointF(50, 20) << 30.0 << 30.0 << 2.0 << 1.0;
    _ccBezierConfig c;
    c.controlPoint_1 = QPointF(0, 40);
    c.controlPoint_2 = QPointF(40, 40);
    c.endPosition = QPointF(40, 0);
    // Half way, the cubic weights are 1/8, 3/8, 3/8, 1/8. For x: 3/8·40 + 1/8·40 = 20, plus 10 =
    // 30. For y: 3/8·40 + 3/8·40 = 30, plus 20 = 50.
    row("bezier by", CCBezierBy::actionWithDuration(1, c)) << QPointF(30, 50) << QPointF(50, 20) << 30.0 << 30.0 << 2.0 << 1.0;
    row("fade out", CCFadeOut::actionWithDuration(1)) << p << p << 30.0 << 30.0 << 2.0 << 0.0;
    row("delay", CCDelayTime::actionWithDuration(1)) << p << p << 30.0 << 30.0 << 2.0 << 1.0;
}

void TestIntervalActions::endStates()
{
    QFETCH(std::shared_ptr<CCFiniteTimeAction>, action);
    QFETCH(QPointF, halfPos);
    QFETCH(QPointF, endPos);
    QFETCH(double, halfRotation);
    QFETCH(double, endRotation);
    QFETCH(double, endScale);
    QFETCH(double, endOpacity);

    sprite->setPos(10, 20);
    sprite->setRotation(30);
    sprite->setScale(2);
    action->startWithTarget(sprite);
    // update is called directly, not step, so t is exactly 0.5 and then 1, with no dt discarded.
    action->update(0.5f);
    QCOMPARE(sprite->pos(), halfPos);
    QCOMPARE(sprite->rotation(), halfRotation);
    action->update(1);
    QCOMPARE(sprite->pos(), endPos);
    QCOMPARE(sprite->rotation(), endRotation);
    QCOMPARE(sprite->scale(), endScale);
    QCOMPARE(sprite->opacity(), endOpacity);
    // stop is expected to clear the target.
    action->stop();
    QCOMPARE(action->getTarget(), nullptr);
    // Without a target nothing is touched.
    action->update(0);
    QCOMPARE(sprite->pos(), endPos);
}

void TestIntervalActions::scaleToUsesXFactorOnly()
{
    // Separate x and y factors of 3 and 7, yet the sprite's single scale ends at 3.
    std::unique_ptr<CCScaleTo> a(CCScaleTo::actionWithDuration(1, 3, 7));
    a->startWithTarget(sprite);
    a->update(1);
    QCOMPARE(sprite->scale(), 3.0);
}

// Two jumps of height 20 over (100, 0): the top of the first arc at a quarter.
void TestIntervalActions::jumpArc()
{
    std::unique_ptr<CCJumpBy> a(CCJumpBy::actionWithDuration(1, QPointF(100, 0), 20, 2));
    a->startWithTarget(sprite);
    // Each jump takes half the time, so a quarter is the top of the first arc: x 25, y at height
    // 20.
    a->update(0.25f);
    QCOMPARE(sprite->pos(), QPointF(25, 20));
    // End of the first jump: back on the ground at x 50.
    a->update(0.5f);
    QCOMPARE(sprite->pos(), QPointF(50, 0));
    // Control values 0, 40, 40, 0 at t 0.5: 3/8·40 + 3/8·40 = 30.
    QCOMPARE(bezierat(0, 40, 40, 0, 0.5f), 30.0f);
}

// A Jump To or Bezier To started again (as a repeat does) heads for the same
// end point, not for one shifted by the first start.
void TestIntervalActions::toActionsRestartFromTheirEndPoint()
{
    std::unique_ptr<CCJumpTo> jump(CCJumpTo::actionWithDuration(1, QPointF(50, 0), 10, 1));
    _ccBezierConfig c;
    c.endPosition = QPointF(50, 0);
    c.controlPoint_1 = QPointF(0, 10);
    c.controlPoint_2 = QPointF(50, 10);
    std::unique_ptr<CCBezierTo> bezier(CCBezierTo::actionWithDuration(1, c));
    for (CCFiniteTimeAction* a : { static_cast<CCFiniteTimeAction*>(jump.get()), static_cast<CCFiniteTimeAction*>(bezier.get()) }) {
        // Each action starts from (10, 0); its second run starts from (50, 0), where the first
        // ended.
        sprite->setPos(10, 0);
        for (int run = 0; run < 2; ++run) {
            a->startWithTarget(sprite);
            a->update(1);
            QCOMPARE(sprite->pos(), QPointF(50, 0));
        }
    }
}

void TestIntervalActions::blink_data()
{
    QTest::addColumn<unsigned>("times");
    QTest::addColumn<float>("t");
    QTest::addColumn<bool>("visible");

    QTest::newRow("2: first quarter hidden") << 2u << 0.1f << false;
    QTest::newRow("2: second quarter shown") << 2u << 0.4f << true;
    QTest::newRow("2: third quarter hidden") << 2u << 0.6f << false;
    // With zero blinks the sprite is expected hidden even near the end.
    QTest::newRow("0: stays hidden") << 0u << 0.9f << false;
}

void TestIntervalActions::blink()
{
    QFETCH(unsigned, times);
    QFETCH(float, t);
    QFETCH(bool, visible);

    std::unique_ptr<CCBlink> a(CCBlink::actionWithDuration(1, times));
    a->startWithTarget(sprite);
    a->update(t);
    QCOMPARE(sprite->isVisible(), visible);
}

void TestIntervalActions::fadeToMapsOpacityRange()
{
    // Sprite opacity runs 0–1, while CCFadeTo takes a 0–255 target.
    sprite->setOpacity(0.2);
    std::unique_ptr<CCFadeTo> a(CCFadeTo::actionWithDuration(1, 255));
    a->startWithTarget(sprite);
    a->update(0);
    // The start opacity read back unchanged: 0.2 · 255 = 51.
    QCOMPARE(float(sprite->opacity()), 51 / 255.0f);
    a->update(1);
    QCOMPARE(sprite->opacity(), 1.0);
    std::unique_ptr<CCFadeTo> down(CCFadeTo::actionWithDuration(1, 0));
    down->startWithTarget(sprite);
    down->update(0.5f);
    // Half way from 255 down to 0 is 127.5, that is 0.5 in sprite terms.
    QCOMPARE(float(sprite->opacity()), 127.5f / 255);
}

void TestIntervalActions::instantActions()
{
    std::unique_ptr<CCAction> hide(CCHide::action());
    hide->startWithTarget(sprite);
    QVERIFY(!sprite->isVisible());
    std::unique_ptr<CCAction> toggle(CCToggleVisibility::action());
    toggle->startWithTarget(sprite);
    QVERIFY(sprite->isVisible());
    // Each start flips visibility, so a second start hides it again.
    toggle->startWithTarget(sprite);
    QVERIFY(!sprite->isVisible());
    std::unique_ptr<CCAction> show(CCShow::action());
    show->startWithTarget(sprite);
    QVERIFY(sprite->isVisible());

    std::unique_ptr<CCAction> place(CCPlace::actionWithPosition(QPointF(3, 4)));
    place->startWithTarget(sprite);
    QCOMPARE(sprite->pos(), QPointF(3, 4));

    std::unique_ptr<CCFlipX> flipX(CCFlipX::actionWithFlipX(true));
    flipX->startWithTarget(sprite);
    QVERIFY(sprite->flipX());
    // The reverse of flipping on is expected to flip off.
    std::unique_ptr<CCFiniteTimeAction> unflipX(flipX->reverse());
    unflipX->startWithTarget(sprite);
    QVERIFY(!sprite->flipX());
    std::unique_ptr<CCFlipY> flipY(CCFlipY::actionWithFlipY(true));
    flipY->startWithTarget(sprite);
    QVERIFY(sprite->flipY());
}

// A reverse started where the action ended brings the sprite back.
void TestIntervalActions::reverses_data()
{
    QTest::addColumn<std::shared_ptr<CCFiniteTimeAction>>("action");

    auto row = [](const char* name, CCFiniteTimeAction* a) {
        QTest::newRow(name) << std::shared_ptr<CCFiniteTimeAction>(a);
    };
    row("move by", CCMoveBy::actionWithDuration(1, QPointF(30, -10)));
    row("rotate by", CCRotateBy::actionWithDuration(1, 75));
    row("scale by", CCScaleBy::actionWithDuration(1, 4));
    row("jump by", CCJumpBy::actionWithDuration(1, QPointF(40, 8), 5, 3));
    _ccBezierConfig c;
    c.controlPoint_1 = QPointF(0, 40);
    c.controlPoint_2 = QPointF(40, 30);
    c.endPosition = QPointF(40, 10);
    row("bezier by", CCBezierBy::actionWithDuration(1, c));
    row("fade in", CCFadeIn::actionWithDuration(1));
    row("fade out", CCFadeOut::actionWithDuration(1));
    row("blink", CCBlink::actionWithDuration(1, 3));
    row("delay", CCDelayTime::actionWithDuration(1));
}

void TestIntervalActions::reverses()
{
    QFETCH(std::shared_ptr<CCFiniteTimeAction>, action);

    sprite->setPos(5, 5);
    sprite->setRotation(10);
    sprite->setScale(0.5);
    const QPointF pos = sprite->pos();
    const double rotation = sprite->rotation();
    const double scale = sprite->scale();

    std::unique_ptr<CCFiniteTimeAction> reversed(action->reverse());
    QVERIFY(reversed);
    QCOMPARE(reversed->getDuration(), action->getDuration());
    // The forward action runs to its end, and its reverse then starts from there.
    action->startWithTarget(sprite);
    action->update(0);
    // Opacity is taken after update(0), because a fade sets its own start opacity when it begins,
    // not the sprite's earlier value.
    const double startOpacity = sprite->opacity();
    action->update(1);
    reversed->startWithTarget(sprite);
    reversed->update(1);
    QCOMPARE(sprite->pos(), pos);
    QCOMPARE(sprite->rotation(), rotation);
    QCOMPARE(sprite->scale(), scale);
    QCOMPARE(sprite->opacity(), startOpacity);
}

void TestIntervalActions::noReverse_data()
{
    QTest::addColumn<std::shared_ptr<CCFiniteTimeAction>>("action");
    auto row = [](const char* name, CCFiniteTimeAction* a) {
        QTest::newRow(name) << std::shared_ptr<CCFiniteTimeAction>(a);
    };
    row("move to", CCMoveTo::actionWithDuration(1, QPointF(1, 1)));
    row("rotate to", CCRotateTo::actionWithDuration(1, 10));
    row("scale to", CCScaleTo::actionWithDuration(1, 2));
    row("fade to", CCFadeTo::actionWithDuration(1, 10));
    row("interval", CCActionInterval::actionWithDuration(1));
    row("toggle", CCToggleVisibility::action());
    row("place", CCPlace::actionWithPosition(QPointF(1, 1)));
}

void TestIntervalActions::noReverse()
{
    QFETCH(std::shared_ptr<CCFiniteTimeAction>, action);
    // Actions whose end state does not depend on where they start give no reverse.
    QCOMPARE(action->reverse(), nullptr);
}

// QTEST_MAIN supplies main(); the moc include compiles the meta-object code for the Q_OBJECT class
// declared in this .cpp file.
QTEST_MAIN(TestIntervalActions)
#include "tst_intervalactions.moc"
