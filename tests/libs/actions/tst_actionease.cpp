// The easing curves, read through the times an ease hands its inner action.

#include "ActionTestSupport.h"
#include "actions/CCActionEase.h"
#include "actions/CCIntervalActions.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <typeinfo>

using EaseMaker = std::function<CCActionInterval*(CCActionInterval*)>;
// Lets a maker be stored in a data-table column, so each row carries the function that wraps a
// given inner action in its ease kind.
Q_DECLARE_METATYPE(EaseMaker)

class TestActionEase : public QObject
{
    Q_OBJECT

private slots:
    // Runs once per row that curves_data adds, and each row supplies the maker, the four expected
    // inner times and the exactness flag.
    void curves_data();
    void curves();
    void fractionalRateIsNeverNaN();
    void elasticInOutKeepsDefaultPeriod();
    void reverses_data();
    void reverses();
    void easeOverActionWithoutReverse();
    void nullInnerActionFails();
};

// Every kind at t = 0.25, 0.5, 0.75 and 1, against the curves computed in
// double precision; the exact rows must match to the last bit.
void TestActionEase::curves_data()
{
    // The columns are fetched by these names in curves, so a name or a type must change in both
    // places.
    QTest::addColumn<EaseMaker>("make");
    QTest::addColumn<QList<double>>("expected");
    QTest::addColumn<bool>("exact");

    // Pushes the values in column order (make, expected, exact); a different order would fill the
    // wrong columns.
    auto row = [](const char* name, EaseMaker make, QList<double> expected, bool exact) {
        QTest::newRow(name) << make << expected << exact;
    };
    // The plain ease hands each time through unchanged, so the expected times equal t.
    row("linear", [](CCActionInterval* inner) -> CCActionInterval* { return CCActionEase::actionWithAction(inner); }, { 0.25, 0.5, 0.75, 1.0 }, false);
    // Rate 2 squares t, so t = 0.25 gives 0.0625; the out row takes the square root, so 0.25 gives
    // 0.5.
    row("in 2", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseIn::actionWithAction(inner, 2); }, { 0.0625, 0.25, 0.5625, 1.0 }, false);
    row("out 2", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseOut::actionWithAction(inner, 2); }, { 0.5, 0.707106781, 0.866025404, 1.0 }, false);
    row("in out 1", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseInOut::actionWithAction(inner, 1); }, { 0.25, 0.5, 0.75, 1.0 }, false);
    // The first half is 0.5·(2t)^rate, so t = 0.25 gives 0.5·0.5² = 0.125, and rate 3 gives
    // 0.5·0.5³ = 0.0625.
    row("in out 2", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseInOut::actionWithAction(inner, 2); }, { 0.125, 0.5, 0.875, 1.0 }, true);
    row("in out 3", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseInOut::actionWithAction(inner, 3); }, { 0.0625, 0.5, 0.9375, 1.0 }, true);
    row("in out 2.5", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseInOut::actionWithAction(inner, 2.5f); }, { 0.088388348, 0.5, 0.911611652, 1.0 }, false);
    // The expected values follow 2^(10(t−1)) − 0.001: t = 0.5 gives 1/32 − 0.001 = 0.03025, and t
    // = 1 gives 0.999 rather than 1.
    row("exponential in", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseExponentialIn::actionWithAction(inner); }, { 0.004524272, 0.03025, 0.175776695, 0.999 }, true);
    // 1 − 2^(−10t) gives 0.96875 at t = 0.5, yet the row expects exactly 1 at t = 1, not 1 −
    // 2^−10.
    row("exponential out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseExponentialOut::actionWithAction(inner); }, { 0.823223305, 0.96875, 0.994475728, 1 }, true);
    // At t = 1 this row expects 1 − 2^−11 ≈ 0.999511719, because the in-out curve does not reach 1
    // there.
    row("exponential in out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseExponentialInOut::actionWithAction(inner); }, { 0.015625, 0.5, 0.984375, 0.999511719 }, false);
    // 1 − cos(t·π/2): t = 0.5 gives 1 − cos(π/4) ≈ 0.292893219.
    row("sine in", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseSineIn::actionWithAction(inner); }, { 0.076120467, 0.292893219, 0.617316568, 1.0 }, false);
    row("sine out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseSineOut::actionWithAction(inner); }, { 0.382683432, 0.707106781, 0.923879533, 1.0 }, false);
    row("sine in out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseSineInOut::actionWithAction(inner); }, { 0.146446609, 0.5, 0.853553391, 1.0 }, false);
    // With the 0.3 default period, t = 0.5 gives −2^−5·sin(π/6) = −0.015625; the elastic curves
    // dip below 0 or rise above 1 before they settle.
    row("elastic in", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseElasticIn::actionWithAction(inner); }, { -0.005524272, -0.015625, 0.088388348, 1.0 }, false);
    row("elastic out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseElasticOut::actionWithAction(inner); }, { 0.911611652, 1.015625, 1.005524272, 1.0 }, false);
    // A period of 0 stands for the default; elasticInOutKeepsDefaultPeriod shows that it runs as
    // 0.45.
    row("elastic in out 0", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseElasticInOut::actionWithAction(inner, 0); }, { 0.011969444, 0.5, 0.988030556, 1.0 }, false);
    // The bounce in row mirrors the out row, as 1 − out(1 − t): t = 0.25 gives 1 − 0.97265625 =
    // 0.02734375.
    row("bounce in", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseBounceIn::actionWithAction(inner); }, { 0.02734375, 0.234375, 0.52734375, 1.0 }, false);
    row("bounce out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseBounceOut::actionWithAction(inner); }, { 0.47265625, 0.765625, 0.97265625, 1.0 }, true);
    row("bounce in out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseBounceInOut::actionWithAction(inner); }, { 0.1171875, 0.5, 0.8828125, 1.0 }, false);
    // t²((s+1)t − s) with s = 1.70158 gives −0.0876975 at t = 0.5, which is the backswing below 0.
    row("back in", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseBackIn::actionWithAction(inner); }, { -0.064136563, -0.0876975, 0.182590312, 1.0 }, false);
    row("back out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseBackOut::actionWithAction(inner); }, { 0.817409688, 1.0876975, 1.064136563, 1.0 }, false);
    row("back in out", [](CCActionInterval* inner) -> CCActionInterval* { return CCEaseBackInOut::actionWithAction(inner); }, { -0.099681844, 0.5, 1.099681844, 1.0 }, false);
}

void TestActionEase::curves()
{
    QFETCH(EaseMaker, make);
    QFETCH(QList<double>, expected);
    QFETCH(bool, exact);

    // A duration of 2 tests that the ease copies its inner action's duration rather than using a
    // fixed one.
    RecordingAction* inner = RecordingAction::actionWithDuration(2);
    std::unique_ptr<CCActionInterval> ease(make(inner));
    QCOMPARE(ease->getDuration(), 2.0f);
    // The recorder's update only records t, so no target is needed to read the times.
    ease->startWithTarget(nullptr);
    const float times[] = { 0.25f, 0.5f, 0.75f, 1.0f };
    for (float t : times)
        ease->update(t);
    // Each ease update must hand exactly one time to the inner action.
    QCOMPARE(inner->updates.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const float got = inner->updates.at(i);
        // Exact rows must equal the float of the double value bit for bit; the others may differ
        // by up to 2e-6.
        if (exact)
            QCOMPARE(got, float(expected.at(i)));
        else
            QVERIFY2(std::fabs(got - expected.at(i)) < 2e-6,
                     qPrintable(QString("t = %1: %2, expected %3").arg(times[i]).arg(got, 0, 'g', 9).arg(expected.at(i), 0, 'g', 9)));
    }
}

// Twenty-one samples t = 0, 0.05, …, 1 at a fractional rate, where the second half of the in-out
// curve must stay finite and within [0, 1].
void TestActionEase::fractionalRateIsNeverNaN()
{
    RecordingAction* inner = RecordingAction::actionWithDuration(1);
    std::unique_ptr<CCEaseInOut> ease(CCEaseInOut::actionWithAction(inner, 1.7f));
    for (int i = 0; i <= 20; ++i)
        ease->update(i / 20.0f);
    for (float t : std::as_const(inner->updates))
        QVERIFY(std::isfinite(t) && t >= 0 && t <= 1);
    QCOMPARE(inner->updates.last(), 1.0f);
}

// A period of 0 is reported as 0 until a mid-curve update, which resolves it to 0.45, 1.5 times
// the 0.3 that the plain elastic in uses.
void TestActionEase::elasticInOutKeepsDefaultPeriod()
{
    std::unique_ptr<CCEaseElasticInOut> ease(
        CCEaseElasticInOut::actionWithAction(RecordingAction::actionWithDuration(1), 0));
    QCOMPARE(ease->getPeriod(), 0.0f);
    ease->update(1); // the ends leave it
    QCOMPARE(ease->getPeriod(), 0.0f);
    ease->update(0.3f);
    QCOMPARE(ease->getPeriod(), 0.45f);
    std::unique_ptr<CCEaseElasticIn> plain(CCEaseElasticIn::actionWithAction(RecordingAction::actionWithDuration(1)));
    QCOMPARE(plain->getPeriod(), 0.3f);
}

// The kind of each reverse, and the rate or period it carries over.
void TestActionEase::reverses_data()
{
    // A type_info cannot go in a column, so the kind is kept as its type name and compared as a
    // string.
    QTest::addColumn<EaseMaker>("make");
    QTest::addColumn<QString>("reverseKind");
    // Checked as the rate when the reverse is a rate ease and as the period when it is an elastic
    // one.
    QTest::addColumn<float>("parameter");

    auto row = [](const char* name, EaseMaker make, const std::type_info& kind, float parameter) {
        QTest::newRow(name) << make << QString(kind.name()) << parameter;
    };
    // The in and out reverses become a plain rate ease with rate 1/4 = 0.25, while in out keeps
    // both its kind and its rate.
    row("in", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseIn::actionWithAction(a, 4); }, typeid(CCEaseRateAction), 0.25f);
    row("out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseOut::actionWithAction(a, 4); }, typeid(CCEaseRateAction), 0.25f);
    row("in out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseInOut::actionWithAction(a, 3); }, typeid(CCEaseInOut), 3.0f);
    // The one-sided kinds swap in and out, and each symmetric in-out kind, together with linear,
    // reverses to a plain CCActionEase.
    row("exponential in", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseExponentialIn::actionWithAction(a); }, typeid(CCEaseExponentialOut), 0.0f);
    row("exponential out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseExponentialOut::actionWithAction(a); }, typeid(CCEaseExponentialIn), 0.0f);
    row("exponential in out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseExponentialInOut::actionWithAction(a); }, typeid(CCActionEase), 0.0f);
    row("sine in", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseSineIn::actionWithAction(a); }, typeid(CCEaseSineOut), 0.0f);
    row("sine out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseSineOut::actionWithAction(a); }, typeid(CCEaseSineIn), 0.0f);
    row("sine in out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseSineInOut::actionWithAction(a); }, typeid(CCActionEase), 0.0f);
    row("elastic in", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseElasticIn::actionWithAction(a, 0.4f); }, typeid(CCEaseElasticOut), 0.4f);
    row("elastic out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseElasticOut::actionWithAction(a, 0.4f); }, typeid(CCEaseElasticIn), 0.4f);
    // An elastic in-out reverses to CCEaseInOut and carries its period 0.4 over as the parameter.
    row("elastic in out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseElasticInOut::actionWithAction(a, 0.4f); }, typeid(CCEaseInOut), 0.4f);
    row("bounce in", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseBounceIn::actionWithAction(a); }, typeid(CCEaseBounceOut), 0.0f);
    row("bounce out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseBounceOut::actionWithAction(a); }, typeid(CCEaseBounceIn), 0.0f);
    row("bounce in out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseBounceInOut::actionWithAction(a); }, typeid(CCActionEase), 0.0f);
    row("back in", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseBackIn::actionWithAction(a); }, typeid(CCEaseBackOut), 0.0f);
    row("back out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseBackOut::actionWithAction(a); }, typeid(CCEaseBackIn), 0.0f);
    row("back in out", [](CCActionInterval* a) -> CCActionInterval* { return CCEaseBackInOut::actionWithAction(a); }, typeid(CCActionEase), 0.0f);
    row("linear", [](CCActionInterval* a) -> CCActionInterval* { return CCActionEase::actionWithAction(a); }, typeid(CCActionEase), 0.0f);
}

void TestActionEase::reverses()
{
    QFETCH(EaseMaker, make);
    QFETCH(QString, reverseKind);
    QFETCH(float, parameter);

    // The inner action is a CCMoveBy so that there is a reverse to wrap; the test frees only the
    // ease.
    std::unique_ptr<CCActionInterval> ease(make(CCMoveBy::actionWithDuration(2, QPointF(10, 0))));
    std::unique_ptr<CCFiniteTimeAction> reversed(ease->reverse());
    QVERIFY(reversed);
    // Compares the dynamic type, so a reverse of a subclass of the expected kind fails.
    QCOMPARE(QString(typeid(*reversed).name()), reverseKind);
    QCOMPARE(reversed->getDuration(), 2.0f);
    if (auto* rate = dynamic_cast<CCEaseRateAction*>(reversed.get()))
        QCOMPARE(rate->getRate(), parameter);
    if (auto* elastic = dynamic_cast<CCEaseElastic*>(reversed.get()))
        QCOMPARE(elastic->getPeriod(), parameter);
}

void TestActionEase::easeOverActionWithoutReverse()
{
    // A CCMoveTo inner has no reverse, so the ease's reverse is null as well.
    std::unique_ptr<CCEaseInOut> ease(CCEaseInOut::actionWithAction(CCMoveTo::actionWithDuration(1, QPointF(1, 1)), 2));
    QCOMPARE(ease->reverse(), nullptr);
    // The bare elastic base reverses to null even when its inner action could be reversed.
    std::unique_ptr<CCEaseElastic> elastic(CCEaseElastic::actionWithAction(CCMoveBy::actionWithDuration(1, QPointF(1, 1))));
    QCOMPARE(elastic->reverse(), nullptr);
}

void TestActionEase::nullInnerActionFails()
{
    // Each factory refuses a null inner action and returns null instead of an ease.
    QCOMPARE(CCActionEase::actionWithAction(nullptr), nullptr);
    QCOMPARE(CCEaseInOut::actionWithAction(nullptr, 2), nullptr);
    QCOMPARE(CCEaseElasticOut::actionWithAction(nullptr), nullptr);
    QCOMPARE(CCEaseBounceIn::actionWithAction(nullptr), nullptr);
}

// The test class is declared in this file, so its moc output is included here.
QTEST_MAIN(TestActionEase)
#include "tst_actionease.moc"
