// Actions over other actions: phases, padding, repeats, reverses, ownership
// of the parts, and the blocking wrapper.

#include "ActionTestSupport.h"
#include "actions/CCBlockingAction.h"
#include "actions/CCCompositeActions.h"
#include "actions/CCIntervalActions.h"

#include <QtTest>

#include <functional>
#include <memory>

// Declared before the first data table names the type: a later declaration
// specialises QMetaTypeId after its use, which GCC refuses when optimising.
Q_DECLARE_METATYPE(std::function<CCAction*()>)

class TestCompositeActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sequencePhases();
    void sequenceRunsSkippedFirstPhase();
    void spawnPadsShorterPart();
    void repeatRestartsInnerAction();
    void repeatOvershootLeavesStartState();
    void repeatForeverRestarts();
    void reverseTimeAndSpeed();
    void compositeReverses();
    void reverseOverActionWithoutReverse_data();
    void reverseOverActionWithoutReverse();
    void nullPartsFail_data();
    void nullPartsFail();
    void partsDeletedWithComposite();
    void actionsWithArray_data();
    void actionsWithArray();
    void variadicFold();
    void blockingHoldsInnerAction();

private:
    TestTarget* sprite = nullptr;
    int liveAtStart = 0;
};

// Makes a fresh sprite for each test and records how many RecordingAction objects are alive, so
// cleanup can tell whether this test left a part undeleted.
void TestCompositeActions::init()
{
    sprite = new TestTarget;
    // The baseline is read per test, so a leaked part fails only the test that leaked it and does
    // not shift later tests.
    liveAtStart = RecordingAction::live();
}

void TestCompositeActions::cleanup()
{
    delete sprite;
    sprite = nullptr;
    // No test leaves a part behind.
    QCOMPARE(RecordingAction::live(), liveAtStart);
}

// 1 s then 1 s: at t = 0.5 the first part gets its end and stops, the second
// starts at 0.
void TestCompositeActions::sequencePhases()
{
    RecordingAction* one = RecordingAction::actionWithDuration(1);
    RecordingAction* two = RecordingAction::actionWithDuration(1);
    // The sequence takes over both parts; one and two stay as plain pointers that are valid only
    // while seq lives, because the composite deletes its parts (see partsDeletedWithComposite).
    std::unique_ptr<CCSequence> seq(CCSequence::actionOneTwo(one, two));
    QCOMPARE(seq->getDuration(), 2.0f);
    seq->startWithTarget(sprite);
    seq->update(0);
    // update takes the whole sequence's t; the split sits at 0.5 (1 s of 2 s), so t = 0.25 maps to
    // 0.25 / 0.5 = 0.5 for the first part, giving updates {0, 0.5}.
    seq->update(0.25f);
    QCOMPARE(one->updates, (QVector<float>{ 0, 0.5f }));
    // t = 0.5 is exactly the split: in this one call the first part gets 1 and its stop, and the
    // second part starts and gets 0.
    seq->update(0.5f);
    QCOMPARE(one->updates.last(), 1.0f);
    QCOMPARE(one->stops, 1);
    QCOMPARE(two->starts, 1);
    QCOMPARE(two->updates, (QVector<float>{ 0 }));
    // (1 - 0.5) / 0.5 = 1, so the second part reaches its end.
    seq->update(1);
    QCOMPARE(two->updates.last(), 1.0f);
    // Stopping the sequence reaches the part now running, the second one.
    seq->stop();
    QCOMPARE(two->stops, 1);
}

// A zero first part (0.000001) is passed at once: start, end and stop before
// the second part starts.
void TestCompositeActions::sequenceRunsSkippedFirstPhase()
{
    // The zero duration is kept as 0.000001, so the split lies near 0.0000005 of the total and any
    // later t has already passed it.
    RecordingAction* one = RecordingAction::actionWithDuration(0);
    RecordingAction* two = RecordingAction::actionWithDuration(1);
    std::unique_ptr<CCSequence> seq(CCSequence::actionOneTwo(one, two));
    seq->startWithTarget(sprite);
    // The first part never had an update, yet it must still get its start, its end (1) and its
    // stop before the second part receives its single update.
    seq->update(0.5f);
    QCOMPARE(one->starts, 1);
    QCOMPARE(one->updates, (QVector<float>{ 1 }));
    QCOMPARE(one->stops, 1);
    QCOMPARE(two->starts, 1);
    QCOMPARE(two->updates.size(), 1);
}

void TestCompositeActions::spawnPadsShorterPart()
{
    RecordingAction* shortPart = RecordingAction::actionWithDuration(1);
    RecordingAction* longPart = RecordingAction::actionWithDuration(3);
    // A spawn lasts as long as its longest part, 3 s; the shorter part is padded with a delay.
    std::unique_ptr<CCSpawn> spawn(CCSpawn::actionOneTwo(shortPart, longPart));
    QCOMPARE(spawn->getDuration(), 3.0f);
    spawn->startWithTarget(sprite);
    // t = 0.5 is 1.5 s: the 1 s part ran out at a third and holds at 1, while the 3 s part gets
    // 1.5 / 3 = 0.5.
    spawn->update(0.5f);
    // The short part, followed by a 2 s delay, has ended by a third.
    QCOMPARE(shortPart->updates.last(), 1.0f);
    QCOMPARE(longPart->updates.last(), 0.5f);
}

// Repeat of a 1 s move by (10, 0), twice.
void TestCompositeActions::repeatRestartsInnerAction()
{
    // 1 s × 2 = 2 s, and each repetition takes half of t.
    std::unique_ptr<CCRepeat> repeat(CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(1, QPointF(10, 0)), 2));
    QCOMPARE(repeat->getDuration(), 2.0f);
    repeat->startWithTarget(sprite);
    repeat->update(0.25f);
    QCOMPARE(sprite->pos(), QPointF(5, 0));
    // t = 0.75 is repetition 1 at local 0.5; the move restarts from its end (10, 0), so x = 10 + 5
    // = 15.
    repeat->update(0.75f); // crosses the half: restarted from (10, 0)
    QCOMPARE(sprite->pos(), QPointF(15, 0));
    QVERIFY(!repeat->isDone());
    // t = 1 ends the last repetition at x = 20 and makes the repeat done.
    repeat->update(1);
    QCOMPARE(sprite->pos(), QPointF(20, 0));
    QVERIFY(repeat->isDone());
}

// An easing that overshoots crosses the last boundary: the inner action is
// left at the start state of its last run.
void TestCompositeActions::repeatOvershootLeavesStartState()
{
    std::unique_ptr<CCRepeat> repeat(CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(1, QPointF(10, 0)), 2));
    repeat->startWithTarget(sprite);
    repeat->update(0.75f);
    // 1.2 lies past the last boundary at 1; the repeat reports done and the sprite stays at 20
    // instead of moving on into a third run.
    repeat->update(1.2f);
    QVERIFY(repeat->isDone());
    QCOMPARE(sprite->pos(), QPointF(20, 0));
}

void TestCompositeActions::repeatForeverRestarts()
{
    RecordingAction* inner = RecordingAction::actionWithDuration(0.1f);
    std::unique_ptr<CCRepeatForever> looping(CCRepeatForever::actionWithAction(inner));
    looping->startWithTarget(sprite);
    for (int i = 0; i < 40; ++i)
        looping->step(kTick);
    QVERIFY(!looping->isDone());
    QVERIFY(inner->starts >= 8);
    // Each restart applies the inner start state.
    QVERIFY(inner->updates.count(0.0f) >= 8);
}

void TestCompositeActions::reverseTimeAndSpeed()
{
    RecordingAction* inner = RecordingAction::actionWithDuration(1);
    std::unique_ptr<CCReverseTime> back(CCReverseTime::actionWithAction(inner));
    back->startWithTarget(sprite);
    // Reverse time feeds the inner action 1 - t: 0.25 becomes 0.75.
    back->update(0.25f);
    QCOMPARE(inner->updates, (QVector<float>{ 0.75f }));
    // A reverse-time action has no reverse of its own and returns nullptr.
    QCOMPARE(back->reverse(), nullptr);

    // At speed 2 each step moves the inner 1 s move twice as far, so it ends in about half the
    // steps.
    std::unique_ptr<CCSpeed> fast(CCSpeed::actionWithAction(CCMoveBy::actionWithDuration(1, QPointF(10, 0)), 2));
    fast->startWithTarget(sprite);
    int steps = 0;
    while (!fast->isDone() && steps < 100) {
        fast->step(kTick);
        ++steps;
    }
    QCOMPARE(steps, 16);
    QCOMPARE(sprite->pos(), QPointF(10, 0));
    // The reverse keeps the rate 2; the caller owns the new action.
    std::unique_ptr<CCSpeed> slow(fast->reverse());
    QVERIFY(slow);
    QCOMPARE(slow->getSpeed(), 2.0f);
}

// A reversed composite played after the original brings the sprite back.
void TestCompositeActions::compositeReverses()
{
    // build makes fresh actions on each call; the loop takes ownership of each one through owned.
    const auto build = [] {
        return QList<CCFiniteTimeAction*>{
            CCSequence::actionOneTwo(CCMoveBy::actionWithDuration(1, QPointF(30, 0)), CCRotateBy::actionWithDuration(1, 45)),
            CCSpawn::actionOneTwo(CCMoveBy::actionWithDuration(1, QPointF(0, 20)), CCScaleBy::actionWithDuration(2, 2)),
            CCRepeat::actionWithAction(CCMoveBy::actionWithDuration(1, QPointF(5, 5)), 3),
        };
    };
    for (CCFiniteTimeAction* action : build()) {
        std::unique_ptr<CCFiniteTimeAction> owned(action);
        // The reverse is made before the original runs and must last exactly as long.
        std::unique_ptr<CCFiniteTimeAction> reversed(action->reverse());
        QVERIFY(reversed);
        QCOMPARE(reversed->getDuration(), action->getDuration());
        // The sprite is reset for each composite because each one changes different properties.
        sprite->setPos(1, 2);
        sprite->setRotation(0);
        sprite->setScale(1);
        action->startWithTarget(sprite);
        // The actions are driven directly through update with t = 0, 0.5 and 1, without step or
        // the scheduler.
        action->update(0);
        action->update(0.5f);
        action->update(1);
        // The reverse starts from wherever the original left the sprite, so its relative changes
        // (the spawn's scale of 2 undone by 1/2, for example) bring back (1, 2), rotation 0 and
        // scale 1.
        reversed->startWithTarget(sprite);
        reversed->update(0);
        reversed->update(0.5f);
        reversed->update(1);
        QCOMPARE(sprite->pos(), QPointF(1, 2));
        QCOMPARE(sprite->rotation(), 0.0);
        QCOMPARE(sprite->scale(), 1.0);
    }
}

// Over a part without a reverse (Move To) the composite has none either,
// and the reverses already made are not leaked.
void TestCompositeActions::reverseOverActionWithoutReverse_data()
{
    // A shared_ptr column lets each row's composite be deleted after the row, whether or not
    // reverse succeeds.
    QTest::addColumn<std::shared_ptr<CCFiniteTimeAction>>("action");
    auto row = [](const char* name, CCFiniteTimeAction* a) {
        QTest::newRow(name) << std::shared_ptr<CCFiniteTimeAction>(a);
    };
    auto moveTo = [] { return CCMoveTo::actionWithDuration(1, QPointF(1, 1)); };
    row("sequence, first part", CCSequence::actionOneTwo(moveTo(), RecordingAction::actionWithDuration(1)));
    row("sequence, second part", CCSequence::actionOneTwo(CCDelayTime::actionWithDuration(1), moveTo()));
    row("spawn", CCSpawn::actionOneTwo(CCDelayTime::actionWithDuration(2), moveTo()));
    row("repeat", CCRepeat::actionWithAction(moveTo(), 2));
    row("repeat forever", CCRepeatForever::actionWithAction(moveTo()));
}

void TestCompositeActions::reverseOverActionWithoutReverse()
{
    QFETCH(std::shared_ptr<CCFiniteTimeAction>, action);
    // Any reverses already built for the other parts must be freed inside reverse; in the first
    // row that part is a RecordingAction, so cleanup's live count catches a leak.
    QCOMPARE(action->reverse(), nullptr);
}

// Every factory over a missing part fails and deletes the part it was given.
void TestCompositeActions::nullPartsFail_data()
{
    // Each row holds a factory that runs inside the test function, so the parts are made and must
    // be freed within the span that cleanup checks.
    QTest::addColumn<std::function<CCAction*()>>("make");
    auto part = [] { return RecordingAction::actionWithDuration(1); };
    // The part given beside the null one must be deleted by the failing factory, or cleanup's live
    // count differs.
    QTest::newRow("sequence, second") << std::function<CCAction*()>([=] { return CCSequence::actionOneTwo(part(), nullptr); });
    QTest::newRow("sequence, first") << std::function<CCAction*()>([=] { return CCSequence::actionOneTwo(nullptr, part()); });
    QTest::newRow("spawn") << std::function<CCAction*()>([=] { return CCSpawn::actionOneTwo(nullptr, part()); });
    QTest::newRow("repeat") << std::function<CCAction*()>([] { return CCRepeat::actionWithAction(nullptr, 2); });
    QTest::newRow("repeat forever") << std::function<CCAction*()>([] { return CCRepeatForever::actionWithAction(nullptr); });
    QTest::newRow("reverse time") << std::function<CCAction*()>([] { return CCReverseTime::actionWithAction(nullptr); });
    QTest::newRow("speed") << std::function<CCAction*()>([] { return CCSpeed::actionWithAction(nullptr, 2); });
    QTest::newRow("blocking") << std::function<CCAction*()>([] { return CCBlockingAction::actionWithAction(nullptr); });
}

void TestCompositeActions::nullPartsFail()
{
    QFETCH(std::function<CCAction*()>, make);
    QCOMPARE(make(), nullptr);
}

void TestCompositeActions::partsDeletedWithComposite()
{
    // Each composite deletes its parts when it is deleted, so the count returns to the baseline.
    delete CCSequence::actionOneTwo(RecordingAction::actionWithDuration(1), RecordingAction::actionWithDuration(2));
    delete CCSpawn::actionOneTwo(RecordingAction::actionWithDuration(1), RecordingAction::actionWithDuration(2));
    delete CCRepeat::actionWithAction(RecordingAction::actionWithDuration(1), 3);
    delete CCRepeatForever::actionWithAction(RecordingAction::actionWithDuration(1));
    delete CCSpeed::actionWithAction(RecordingAction::actionWithDuration(1), 2);
    delete CCBlockingAction::actionWithAction(RecordingAction::actionWithDuration(1));
    QCOMPARE(RecordingAction::live(), liveAtStart);
}

// Lists of parts given as durations; 0 stands for an action that is no
// finite-time action (a blocking action).
void TestCompositeActions::actionsWithArray_data()
{
    // 0 stands for a blocking action and -1 for a null result.
    QTest::addColumn<QList<float>>("parts");
    QTest::addColumn<float>("sequenceDuration");
    QTest::addColumn<float>("spawnDuration");

    QTest::newRow("three parts fold from the left") << QList<float>{ 1, 2, 3 } << 6.0f << 3.0f;
    QTest::newRow("one part is itself") << QList<float>{ 2 } << 2.0f << 2.0f;
    QTest::newRow("later blocking part skipped") << QList<float>{ 1, 0, 2 } << 3.0f << 2.0f;
    QTest::newRow("first blocking part gives null") << QList<float>{ 0, 1, 2 } << -1.0f << -1.0f;
    QTest::newRow("empty list gives null") << QList<float>{} << -1.0f << -1.0f;
}

void TestCompositeActions::actionsWithArray()
{
    QFETCH(QList<float>, parts);
    QFETCH(float, sequenceDuration);
    QFETCH(float, spawnDuration);

    // Kind 0 builds a sequence and kind 1 a spawn, each from a fresh list because the factory
    // takes over the parts.
    for (int kind = 0; kind < 2; ++kind) {
        QList<CCAction*> list;
        for (float d : parts) {
            if (d == 0)
                list.append(CCBlockingAction::actionWithAction(RecordingAction::actionWithDuration(1)));
            else
                list.append(RecordingAction::actionWithDuration(d));
        }
        // The list folds from the left: {1, 2, 3} gives a sequence of 1 + 2 + 3 = 6 and a spawn of
        // 3; in {1, 0, 2} the blocking part is skipped, giving 3 and 2.
        std::unique_ptr<CCFiniteTimeAction> result(kind == 0 ? CCSequence::actionsWithArray(list)
                                                               : CCSpawn::actionsWithArray(list));
        const float expected = kind == 0 ? sequenceDuration : spawnDuration;
        if (expected < 0) {
            QCOMPARE(result.get(), nullptr);
        } else {
            QVERIFY(result);
            QCOMPARE(result->getDuration(), expected);
        }
        // The result is freed before the count is checked; when the result is null, the factory
        // must already have deleted every part, the blocking ones included.
        result.reset();
        QCOMPARE(RecordingAction::live(), liveAtStart);
    }
}

void TestCompositeActions::variadicFold()
{
    // The argument list ends with nullptr; the sequence lasts 1 + 2 + 4 = 7 and the spawn lasts
    // the larger value, 2.
    std::unique_ptr<CCFiniteTimeAction> seq(CCSequence::actions(RecordingAction::actionWithDuration(1),
                                                               RecordingAction::actionWithDuration(2),
                                                               RecordingAction::actionWithDuration(4), nullptr));
    QCOMPARE(seq->getDuration(), 7.0f);
    std::unique_ptr<CCFiniteTimeAction> spawn(CCSpawn::actions(RecordingAction::actionWithDuration(1),
                                                              RecordingAction::actionWithDuration(2), nullptr));
    QCOMPARE(spawn->getDuration(), 2.0f);
}

// The inner action starts with the blocking one but is stepped only after
// the release.
void TestCompositeActions::blockingHoldsInnerAction()
{
    RecordingAction* inner = RecordingAction::actionWithDuration(0.1f);
    std::unique_ptr<CCBlockingAction> blocking(CCBlockingAction::actionWithAction(inner));
    blocking->startWithTarget(sprite);
    // Starting the blocking action starts the inner action at once.
    QCOMPARE(inner->starts, 1);
    for (int i = 0; i < 10; ++i)
        blocking->step(kTick);
    // While it is blocked, steps never reach the inner action.
    QVERIFY(inner->updates.isEmpty());
    QVERIFY(!blocking->isDone());
    blocking->unblock();
    // unblock alone does not finish the action; the inner 0.1 s still has to run.
    QVERIFY(!blocking->isDone());
    for (int i = 0; i < 5; ++i)
        blocking->step(kTick);
    // Five steps after the release cover the inner 0.1 s, and its first update is the start state
    // 0.
    QCOMPARE(inner->updates.first(), 0.0f);
    QVERIFY(blocking->isDone());
    // stop is passed on to the inner action.
    blocking->stop();
    QCOMPARE(inner->stops, 1);
    // A restart blocks again.
    blocking->startWithTarget(sprite);
    // startWithTarget clears the released state, so the action blocks again.
    QVERIFY(!blocking->isUnblocked());
}

QTEST_MAIN(TestCompositeActions)
#include "tst_compositeactions.moc"
