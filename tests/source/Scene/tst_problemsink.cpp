#include <QSignalSpy>
#include <QtTest>

#include "Scene/ProblemSink.h"

// What the window shows of the problems an operation meets: one summary at its
// end, never one message per problem on the way.
class TestProblemSink : public QObject
{
    Q_OBJECT

private slots:
    void operationEndsWithOneSummary();
    void cleanOperationKeepsTheLastMessage();
    void withdrawnTextGoesOnlyWhileShown();
    void refusalGoesWithATakenEditOfItsValue();
};

void TestProblemSink::operationEndsWithOneSummary()
{
    ProblemSink sink;
    QSignalSpy shown(&sink, &ProblemSink::latestChanged);
    {
        ProblemOperation outer(&sink, QStringLiteral("; "));
        sink.report(ProblemSink::Note, QStringLiteral("first"));
        {
            // An operation inside another adds to it, whatever its separator.
            ProblemOperation inner(&sink, QStringLiteral(". "));
            sink.report(ProblemSink::Error, QStringLiteral("second"));
        }
        sink.report(ProblemSink::Warning, QString());
        sink.report(ProblemSink::Warning, QStringLiteral("third"));
        QCOMPARE(shown.count(), 0);
    }
    QCOMPARE(shown.count(), 1);
    QCOMPARE(sink.latest(), QStringLiteral("first; second; third"));
    QCOMPARE(sink.latestSeverity(), ProblemSink::Error);

    // Outside an operation a report is shown at once.
    sink.report(ProblemSink::Warning, QStringLiteral("alone"));
    QCOMPARE(shown.count(), 2);
    QCOMPARE(sink.latest(), QStringLiteral("alone"));
}

void TestProblemSink::cleanOperationKeepsTheLastMessage()
{
    ProblemSink sink;
    sink.report(ProblemSink::Error, QStringLiteral("earlier"));
    QSignalSpy shown(&sink, &ProblemSink::latestChanged);
    {
        ProblemOperation clean(&sink, QStringLiteral("; "));
    }
    QCOMPARE(shown.count(), 0);
    QCOMPARE(sink.latest(), QStringLiteral("earlier"));
    sink.clear();
    QCOMPARE(sink.latest(), QString());
    ProblemOperation none(nullptr, QStringLiteral("; "));
}

void TestProblemSink::withdrawnTextGoesOnlyWhileShown()
{
    ProblemSink sink;
    sink.report(ProblemSink::Warning, QStringLiteral("refused"));
    sink.withdraw(QStringLiteral("other"));
    QCOMPARE(sink.latest(), QStringLiteral("refused"));
    sink.withdraw(QStringLiteral("refused"));
    QCOMPARE(sink.latest(), QString());
    {
        // Withdrawn before the operation ends, it is not in the summary.
        ProblemOperation operation(&sink, QStringLiteral("; "));
        sink.report(ProblemSink::Warning, QStringLiteral("refused"));
        sink.report(ProblemSink::Warning, QStringLiteral("kept"));
        sink.withdraw(QStringLiteral("refused"));
    }
    QCOMPARE(sink.latest(), QStringLiteral("kept"));
}

// A refusal goes when an edit of its value is taken, never one of another
// value, and never a message that has taken its place.
void TestProblemSink::refusalGoesWithATakenEditOfItsValue()
{
    ProblemSink sink;
    sink.refuse(QStringLiteral("scale"), QStringLiteral("too large"));
    QCOMPARE(sink.latest(), QStringLiteral("too large"));
    QCOMPARE(sink.latestSeverity(), ProblemSink::Warning);
    sink.taken(QStringLiteral("nest"));
    QCOMPARE(sink.latest(), QStringLiteral("too large"));
    sink.taken(QStringLiteral("scale"));
    QCOMPARE(sink.latest(), QString());

    sink.refuse(QStringLiteral("scale"), QStringLiteral("too large"));
    sink.report(ProblemSink::Error, QStringLiteral("could not open"));
    sink.taken(QStringLiteral("scale"));
    QCOMPARE(sink.latest(), QStringLiteral("could not open"));
    // Taken once, the refusal is gone: a later message with its text stays.
    sink.report(ProblemSink::Warning, QStringLiteral("too large"));
    sink.taken(QStringLiteral("scale"));
    QCOMPARE(sink.latest(), QStringLiteral("too large"));
}

QTEST_GUILESS_MAIN(TestProblemSink)
#include "tst_problemsink.moc"
