#include "NumberEditor.h"

#include <QLocale>

#include <charconv>

NumberEditor::NumberEditor(bool singlePrecision, QWidget* parent)
    : QDoubleSpinBox(parent)
    , m_singlePrecision(singlePrecision)
{
}

QString NumberEditor::textFromValue(double value) const
{
    // The shortest decimal digits that read back as the value, at the
    // precision the object keeps; the spin box's own rounding to its decimals
    // bounds their length.
    if (value == 0)
        value = 0; // no "-0"
    char digits[128];
    const std::to_chars_result end = m_singlePrecision
        ? std::to_chars(digits, digits + sizeof digits, float(value), std::chars_format::fixed)
        : std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    if (end.ec != std::errc())
        return QDoubleSpinBox::textFromValue(value);
    const QString shortest = QString::fromLatin1(digits, end.ptr - digits);
    const qsizetype point = shortest.indexOf(QLatin1Char('.'));
    const int places = point < 0 ? 0 : int(shortest.size() - point - 1);
    // Written again in the editor's locale. The number the shortest digits
    // name lies far closer to them than half their last place, so rounding it
    // to as many places gives back the same digits.
    QString text = locale().toString(QLocale::c().toDouble(shortest), 'f', qMin(places, decimals()));
    if (!isGroupSeparatorShown())
        text.remove(locale().groupSeparator());
    return text;
}
