#ifndef PROBLEMSINK_H
#define PROBLEMSINK_H

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// Where every problem the editor meets for the user goes: a file that could not
// be read or written, a value refused, a part of a level left out. Outside an
// operation a report is shown at once, replacing the last; inside one (see
// ProblemOperation) it is collected, and the operation ends with one summary.
// The window shows latest() and follows latestChanged. Owned by the editor
// context; GUI thread only.
class ProblemSink : public QObject
{
    Q_OBJECT

public:
    // Note: something the user should know that is no fault ("Save creates it").
    enum Severity { Note, Warning, Error };
    Q_ENUM(Severity)

    explicit ProblemSink(QObject* parent = nullptr);

    void report(Severity severity, const QString& text);
    // The text is no longer true: it goes if it is the one shown.
    void withdraw(const QString& text);
    // An edit of the named value (a sprite's scale, its nest) was refused: the
    // refusal is reported as a warning and stays until an edit of the same
    // value is taken.
    void refuse(const QString& value, const QString& text);
    // An edit of the named value was taken: its refusal goes if it is shown.
    void taken(const QString& value);
    // Nothing shown, nothing refused; what an earlier command said may name another file.
    void clear();

    QString latest() const { return m_latest; }
    Severity latestSeverity() const { return m_latestSeverity; }

signals:
    void latestChanged(const QString& text, ProblemSink::Severity severity);

private:
    friend class ProblemOperation;
    void show(Severity severity, const QString& text);

    QString m_latest;
    Severity m_latestSeverity = Note;
    // Set while an operation collects: the outermost one sums up.
    int m_operations = 0;
    QString m_separator;
    QStringList m_collected;
    Severity m_collectedSeverity = Note;
    // The last refusal of each value, until an edit of it is taken.
    QHash<QString, QString> m_refusals;
};

// One operation of the user's (an open, a save, an export, adding files): what
// it meets on the way is collected, and when it goes out of scope the sink
// shows one summary, the texts in the order met joined by the separator. An
// operation that met nothing leaves the last message as it is. One started
// inside another adds to the outer one. A null sink takes nothing.
class ProblemOperation
{
public:
    ProblemOperation(ProblemSink* sink, const QString& separator);
    ~ProblemOperation();
    ProblemOperation(const ProblemOperation&) = delete;
    ProblemOperation& operator=(const ProblemOperation&) = delete;

private:
    ProblemSink* m_sink;
};

#endif // PROBLEMSINK_H
