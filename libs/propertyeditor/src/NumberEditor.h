#ifndef NUMBEREDITOR_H
#define NUMBEREDITOR_H

#include <QDoubleSpinBox>

// The editor of a number row: it shows a value with the fewest decimals that
// read back as that value ("1", "0.5", "0.0000001"), while the user may type
// as many decimals as the spin box's decimals allow. A row of single precision
// shows the shortest text that reads back as the float the object keeps, so
// 0.1f shows "0.1", not the decimals of its nearest double.
// It has no meta-object of its own: Qt reports it as the QDoubleSpinBox it is
// to whoever asks, and it adds no signal, slot or property.
class NumberEditor : public QDoubleSpinBox
{
public:
    NumberEditor(bool singlePrecision, QWidget* parent);

    QString textFromValue(double value) const override;

private:
    bool m_singlePrecision;
};

#endif // NUMBEREDITOR_H
