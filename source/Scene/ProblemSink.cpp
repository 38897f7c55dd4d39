/*
 * Shows problems at once, or collects them while a ProblemOperation is open; a counter on the sink
 * lets only the outermost operation reset the collection and show the joined summary.
 */
#include "Scene/ProblemSink.h"

#include <algorithm>

ProblemSink::ProblemSink(QObject* parent)
    : QObject(parent)
{
}

void ProblemSink::report(Severity severity, const QString& text)
{
    if (text.isEmpty())
        return;
    if (m_operations == 0) {
        show(severity, text);
        return;
    }
    m_collected << text;
    // Severities rise as Note, Warning, Error, so the summary takes the worst: a Note then a
    // Warning shows as a Warning.
    m_collectedSeverity = std::max(m_collectedSeverity, severity);
}

void ProblemSink::withdraw(const QString& text)
{
    m_collected.removeAll(text);
    if (m_latest == text)
        show(Note, QString());
}

void ProblemSink::refuse(const QString& value, const QString& text)
{
    m_refusals.insert(value, text);
    report(Warning, text);
}

void ProblemSink::taken(const QString& value)
{
    const QString refusal = m_refusals.take(value);
    if (!refusal.isEmpty())
        withdraw(refusal);
}

void ProblemSink::clear()
{
    // What was refused belonged to the level that goes.
    m_refusals.clear();
    show(Note, QString());
}

void ProblemSink::show(Severity severity, const QString& text)
{
    m_latest = text;
    m_latestSeverity = severity;
    emit latestChanged(text, severity);
}

ProblemOperation::ProblemOperation(ProblemSink* sink, const QString& separator)
    : m_sink(sink)
{
    // Post-increment: only the operation that finds the count at zero sets the separator and
    // resets, so an inner operation's separator is ignored.
    if (!m_sink || m_sink->m_operations++ > 0)
        return;
    m_sink->m_separator = separator;
    m_sink->m_collected.clear();
    m_sink->m_collectedSeverity = ProblemSink::Note;
}

ProblemOperation::~ProblemOperation()
{
    // Pre-decrement: an inner operation ending takes the count from 2 to 1 and returns; only the
    // last one shows.
    if (!m_sink || --m_sink->m_operations > 0)
        return;
    if (!m_sink->m_collected.isEmpty())
        m_sink->show(m_sink->m_collectedSeverity, m_sink->m_collected.join(m_sink->m_separator));
    m_sink->m_collected.clear();
}
