/*
 * The row reads the point from the bound object as a whole and always writes a whole QPointF. Its
 * x and y child rows are plain rows bound to this row itself, so their reads and writes go through
 * this row's x and y Qt properties. setX and setY read the other component back from the object
 * before writing.
 */
#include "propertyeditor/PointProperty.h"

#include "propertyeditor/NumberRange.h"

#include <QPointF>
#include <QRegularExpression>

PointProperty::PointProperty(const QString& name, QObject* propertyObject, QObject* parent)
    : Property(name, propertyObject, parent)
    , m_x(new Property(QStringLiteral("x"), this, this))
    , m_y(new Property(QStringLiteral("y"), this, this))
{
    // The hints go through the override, so each child row gets "minimum=…;maximum=…;" and this
    // row keeps none.
    setEditorHints(QStringLiteral("minimumX=%1;maximumX=%2;minimumY=%1;maximumY=%2;")
                       .arg(numberRowMinimum)
                       .arg(numberRowMaximum));
}

QVariant PointProperty::value(int role) const
{
    // For the point (1.5, 2), DisplayRole gives "[ 1.5, 2]" and EditRole gives "1.5, 2". Other
    // roles, and values that are not points, come back unchanged.
    const QVariant point = Property::value(Qt::UserRole);
    if (point.isValid() && point.canConvert<QPointF>()) {
        const QPointF p = point.toPointF();
        if (role == Qt::DisplayRole)
            return tr("[ %1, %2]").arg(p.x()).arg(p.y());
        if (role == Qt::EditRole)
            return tr("%1, %2").arg(p.x()).arg(p.y());
    }
    return point;
}

void PointProperty::setValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString) {
        Property::setValue(value);
        return;
    }
    // A comma directly between digits belongs to the number ("10,20" is one
    // number that does not convert), so only a blank or other text separates.
    static const QRegularExpression number(
        QStringLiteral("([+-]?([0-9]*[\\.,])?[0-9]+(e[+-]?[0-9]+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = value.toString();
    // A number that is missing stays 0: "3" writes (3, 0), and text without digits writes (0, 0).
    float components[2] = {0, 0};
    qsizetype pos = 0;
    for (int i = 0; i < 2; ++i) {
        const QRegularExpressionMatch match = number.match(text, pos);
        if (!match.hasMatch())
            break;
        components[i] = float(match.captured(1).toDouble());
        // The next search starts after the previous match, so the second number is never the first
        // one read again.
        pos = match.capturedEnd(0);
    }
    Property::setValue(QPointF(components[0], components[1]));
}

void PointProperty::setEditorHints(const QString& hints)
{
    m_x->setEditorHints(parseHints(hints, QLatin1Char('X')));
    m_y->setEditorHints(parseHints(hints, QLatin1Char('Y')));
}

float PointProperty::x() const
{
    return float(Property::value(Qt::UserRole).toPointF().x());
}

void PointProperty::setX(float x)
{
    Property::setValue(QPointF(x, y()));
}

float PointProperty::y() const
{
    return float(Property::value(Qt::UserRole).toPointF().y());
}

void PointProperty::setY(float y)
{
    Property::setValue(QPointF(x(), y));
}

QString PointProperty::parseHints(const QString& hints, const QChar component)
{
    // The lazy first group runs to the first uppercase component letter followed by "=". Matching
    // is case-sensitive, so the "x" in "maximum" does not count. For
    // "minimumX=-5;maximumX=5;minimumY=1;" and 'X', the result is "minimum=-5;maximum=5;".
    const QRegularExpression pair(
        QStringLiteral("(.*)(") + QRegularExpression::escape(QString(component))
            + QStringLiteral("{1})(=\\s*)(.*)(;{1})"),
        QRegularExpression::InvertedGreedinessOption);
    QString result;
    qsizetype pos = 0;
    QRegularExpressionMatch match = pair.match(hints, pos);
    while (match.hasMatch()) {
        QString name = match.captured(1);
        // When the first group spans a pair of the other component, as in "minimumY=1;minimum",
        // only the text after its last ";" is kept as the name.
        const qsizetype last = name.lastIndexOf(QLatin1Char(';'));
        if (last >= 0)
            name = name.mid(last + 1);
        result += QStringLiteral("%1=%2;").arg(name, match.captured(4));
        pos = match.capturedEnd(0);
        match = pair.match(hints, pos);
    }
    return result;
}
