/*
 * Tests the property-editor rows that bind a named property of an object to a view row: reading
 * values per role, writing through setValue and its typed slots, the editors each value type gets,
 * and how editors are loaded and read back. It also covers ColorCombo's entries, its "Custom"
 * dialog path and appended unnamed colours, EnumProperty's key combo, and PointProperty's text
 * forms, text parsing, x/y child rows and hint splitting. SampleItem counts its writes in
 * `writes`, which lets each test tell loading an editor (no write) apart from committing a value
 * (one write).
 */
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "propertyeditor/ColorCombo.h"
#include "propertyeditor/EnumProperty.h"
#include "propertyeditor/PointProperty.h"
#include "propertyeditor/Property.h"

#include "SampleObjects.h"

namespace {

// Answers the next modal dialog once it is up.
void whenModal(std::function<void(QWidget*)> answer)
{
    // A zero-delay timer runs from the event loop, so when the code under test opens a modal
    // dialog and blocks in its exec, the timer fires inside that dialog's loop. If no modal is up
    // yet, the lambda re-arms itself and tries again on the next pass.
    QTimer::singleShot(0, [answer] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else
            whenModal(answer);
    });
}

// Colour dialog answers for choosing "Custom": an invalid colour cancels.
void answerColorDialog(const QColor& pick)
{
    // Must be armed before the call that opens the dialog, because that call does not return until
    // the dialog is closed.
    whenModal([pick](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        // QVERIFY inside a void lambda only returns from the lambda, so a wrong dialog type is
        // reported but the dialog is left open.
        QVERIFY(dialog);
        if (pick.isValid()) {
            dialog->setCurrentColor(pick);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// A row of a kind of its own, that sees each value written to it.
class TakingRow : public Property
{
public:
    using Property::Property;
    // Every write through this row, including those arriving by the typed slots, passes through
    // here first, so `taken` shows which variant type reached the override.
    void setValue(const QVariant& value) override
    {
        taken << value;
        Property::setValue(value);
    }
    QVariantList taken;
};

// Looks the Custom entry up by its user data rather than its text.
int customIndex(const ColorCombo& combo)
{
    return combo.findData(ColorCombo::customData);
}

} // namespace

class TestPropertyRows : public QObject
{
    Q_OBJECT

private slots:
    void valueAndReadOnly();
    void unboundRowIsInertAndTreeSearch();
    void editors_data();
    void editors();
    void spinBoxStepsWriteButLoadingDoesNot();
    void valueSlots_data();
    void valueSlots();
    void spinBoxesWireToValueSlots();
    void wrongEditorKind();

    void colorComboEntries();
    void colorComboSetColor();
    void colorComboCustom_data();
    void colorComboCustom();

    void enumRow();
    void enumRowWithoutObject();

    void pointTexts_data();
    void pointTexts();
    void pointParsing_data();
    void pointParsing();
    void pointChildRows();
    void parseHints_data();
    void parseHints();
};

// count reads 3 from a fresh SampleItem for both the display and user roles. A string that cannot
// convert leaves 11 in place.
void TestPropertyRows::valueAndReadOnly()
{
    SampleItem item;
    // Gives uid a value before the read-only checks below. There, key reads as read-only, uid does
    // not, and a name that was never given a value reads as read-only.
    item.setProperty("uid", -1);
    QObject parent;

    Property count(QStringLiteral("count"), &item, &parent);
    QCOMPARE(count.value(Qt::DisplayRole), QVariant(3));
    QCOMPARE(count.value(Qt::UserRole), QVariant(3));
    count.setValue(QVariant(11));
    QCOMPARE(item.count(), 11);
    // A value that does not convert is ignored.
    count.setValue(QVariant(QStringLiteral("eleven")));
    QCOMPARE(item.count(), 11);
    QVERIFY(!count.isReadOnly());
    QCOMPARE(count.parent(), &parent);
    // A row constructed with a parent row is not a root.
    QVERIFY(!count.isRoot());

    QVERIFY(Property(QStringLiteral("key"), &item).isReadOnly());
    QVERIFY(!Property(QStringLiteral("uid"), &item).isReadOnly());
    QVERIFY(Property(QStringLiteral("undeclared"), &item).isReadOnly());

    // Writing a name the class does not declare makes it a dynamic property.
    Property fresh(QStringLiteral("fresh"), &item);
    // After this write, "fresh" exists on the item, so the row below reports it as writable.
    fresh.setValue(QVariant(QStringLiteral("new")));
    QCOMPARE(item.property("fresh"), QVariant(QStringLiteral("new")));
    QVERIFY(!fresh.isReadOnly());
}

// A row made from a name alone has no object. It is a read-only root with no value and no editor,
// and writing to it has no visible effect.
void TestPropertyRows::unboundRowIsInertAndTreeSearch()
{
    SampleItem item;
    SampleItem other;
    Property root(QStringLiteral("Root"));
    QVERIFY(root.isRoot());
    QVERIFY(root.isReadOnly());
    QVERIFY(!root.value(Qt::DisplayRole).isValid());
    root.setValue(QVariant(4));
    QStyleOptionViewItem option;
    QWidget parent;
    QVERIFY(!root.createEditor(&parent, option));
    QVERIFY(!root.editorData(nullptr).isValid());
    QVERIFY(!root.setEditorData(nullptr, QVariant(1)));

    // classRow is bound to no object. The null lookup below still finds nothing, so a null object
    // never matches such a row.
    auto* classRow = new Property(QStringLiteral("SampleBase"), nullptr, &root);
    auto* first = new Property(QStringLiteral("count"), &item, classRow);
    auto* point = new PointProperty(QStringLiteral("position"), &other, classRow);
    // row() is the index among the parent's children, in creation order.
    QCOMPARE(first->row(), 0);
    QCOMPARE(point->row(), 1);
    QCOMPARE(root.findPropertyObject(&item), first);
    QCOMPARE(root.findPropertyObject(&other), point);
    // The point's own x and y rows are bound to the point row.
    QCOMPARE(root.findPropertyObject(point), point->findChild<Property*>(QStringLiteral("x")));
    // The root is bound to nothing, so searching for the root object itself finds no row.
    QVERIFY(!root.findPropertyObject(&root));
    QVERIFY(!root.findPropertyObject(nullptr));
}

// decimals -1 means that column is not checked. An empty editorClass means createEditor returns
// null, leaving the view's stock editor in use.
void TestPropertyRows::editors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("editorClass");
    QTest::addColumn<int>("decimals");

    QTest::newRow("int") << "count" << "QSpinBox" << -1;
    QTest::newRow("double") << "ratio" << "QDoubleSpinBox" << 30;
    QTest::newRow("float") << "weight" << "QDoubleSpinBox" << 30;
    QTest::newRow("colour") << "tint" << "ColorCombo" << -1;
    QTest::newRow("bool gets the stock editor") << "Layer_1" << "" << -1;
    QTest::newRow("point gets the stock editor") << "position" << "" << -1;
}

void TestPropertyRows::editors()
{
    QFETCH(QString, name);
    QFETCH(QString, editorClass);
    QFETCH(int, decimals);

    SampleItem item;
    Property row(name, &item);
    QWidget parent;
    QWidget* editor = row.createEditor(&parent, QStyleOptionViewItem());
    if (editorClass.isEmpty()) {
        QVERIFY(!editor);
        return;
    }
    QVERIFY(editor);
    QCOMPARE(editor->parent(), &parent);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    // Both spin box kinds get the full symmetric int range, ±2147483647, whatever the property
    // type.
    if (editorClass.endsWith(QLatin1String("SpinBox"))) {
        QCOMPARE(editor->property("minimum").toDouble(), -2147483647.0);
        QCOMPARE(editor->property("maximum").toDouble(), 2147483647.0);
    }
    if (decimals >= 0)
        QCOMPARE(editor->property("decimals").toInt(), decimals);
    // Creating an editor must not write to the object.
    QCOMPARE(item.writes, 0);
}

// Loading with setEditorData only shows a value, while a user step goes straight to the object.
// For example, 7 loaded, then stepUp, gives count 8 with a write.
void TestPropertyRows::spinBoxStepsWriteButLoadingDoesNot()
{
    SampleItem item;
    QWidget parent;

    Property count(QStringLiteral("count"), &item);
    auto* spin = qobject_cast<QSpinBox*>(count.createEditor(&parent, QStyleOptionViewItem()));
    QVERIFY(spin);
    QVERIFY(count.setEditorData(spin, QVariant(7)));
    QCOMPARE(spin->value(), 7);
    QCOMPARE(item.writes, 0);
    spin->stepUp();
    QCOMPARE(item.count(), 8);
    QCOMPARE(count.editorData(spin), QVariant(8));

    Property weight(QStringLiteral("weight"), &item);
    auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(weight.createEditor(&parent, QStyleOptionViewItem()));
    QVERIFY(doubleSpin);
    // Reset because the step on the count box above already wrote once.
    item.writes = 0;
    QVERIFY(weight.setEditorData(doubleSpin, QVariant(0.25)));
    QCOMPARE(doubleSpin->value(), 0.25);
    QCOMPARE(item.writes, 0);
    doubleSpin->setValue(-4.5);
    // -4.5 is exact as a float, so the widened double and float compare equal.
    QCOMPARE(item.weight(), -4.5f);
    QCOMPARE(weight.editorData(doubleSpin), QVariant(-4.5));

    Property tint(QStringLiteral("tint"), &item);
    auto* combo = qobject_cast<ColorCombo*>(tint.createEditor(&parent, QStyleOptionViewItem()));
    QVERIFY(combo);
    item.writes = 0;
    QVERIFY(tint.setEditorData(combo, QVariant(QColor(Qt::blue))));
    QCOMPARE(tint.editorData(combo), QVariant(QColor(Qt::blue)));
    // A colour reaches the object only when the delegate commits it.
    combo->setCurrentIndex(combo->findText(QStringLiteral("green")));
    QCOMPARE(item.writes, 0);
    // The tint is still the SampleItem's initial red.
    QCOMPARE(item.tint(), QColor(Qt::red));
}

// integer picks the setValue(int) slot rather than setValue(double). held is the variant the
// object then holds, so an int sent to the double ratio is stored as 4.0.
void TestPropertyRows::valueSlots_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("integer");
    QTest::addColumn<double>("written");
    QTest::addColumn<QVariant>("held");

    QTest::newRow("int") << "count" << true << 9.0 << QVariant(9);
    QTest::newRow("double") << "ratio" << false << 0.75 << QVariant(0.75);
    QTest::newRow("float") << "weight" << false << -2.5 << QVariant(-2.5f);
    QTest::newRow("int into a double") << "ratio" << true << 4.0 << QVariant(4.0);
}

// The slots invoked by name write the object through the row's setValue, an
// override of it included.
void TestPropertyRows::valueSlots()
{
    QFETCH(QString, name);
    QFETCH(bool, integer);
    QFETCH(double, written);
    QFETCH(QVariant, held);

    SampleItem item;
    TakingRow row(name, &item);
    const bool invoked = integer ? QMetaObject::invokeMethod(&row, "setValue", Q_ARG(int, int(written)))
                                 : QMetaObject::invokeMethod(&row, "setValue", Q_ARG(double, written));
    QVERIFY(invoked);
    QCOMPARE(item.property(name.toLatin1().constData()), held);
    // Exactly one write and one pass through the override per slot call. The recorded variant
    // keeps the slot's argument type, Int or Double.
    QCOMPARE(item.writes, 1);
    QCOMPARE(row.taken.size(), 1);
    QCOMPARE(row.taken.first().typeId(), integer ? QMetaType::Int : QMetaType::Double);
}

// A row's spin box writes each step through the row's slot; a spin box wired
// to it by signature writes as its editor, the value it was loaded with as the
// row's value it came from.
void TestPropertyRows::spinBoxesWireToValueSlots()
{
    SampleItem item;
    QWidget parent;
    Property count(QStringLiteral("count"), &item);
    QWidget* countEditor = count.createEditor(&parent, QStyleOptionViewItem());
    // The disconnect only succeeds if createEditor made exactly this signature-based connection,
    // so its true result is the check. Afterwards the steps below write nothing.
    QVERIFY(QObject::disconnect(countEditor, SIGNAL(valueChanged(int)), &count, SLOT(setValue(int))));
    Property ratio(QStringLiteral("ratio"), &item);
    QWidget* ratioEditor = ratio.createEditor(&parent, QStyleOptionViewItem());
    QVERIFY(QObject::disconnect(ratioEditor, SIGNAL(valueChanged(double)), &ratio, SLOT(setValue(double))));
    qobject_cast<QSpinBox*>(countEditor)->stepUp();
    qobject_cast<QDoubleSpinBox*>(ratioEditor)->stepUp();
    QCOMPARE(item.writes, 0);

    item.setRatio(1e12);
    item.writes = 0;
    QDoubleSpinBox spin;
    // Same range as a row's own spin box, so the 1e12 ratio loaded below is clamped for display.
    spin.setRange(-2147483647, 2147483647);
    QVERIFY(QObject::connect(&spin, SIGNAL(valueChanged(double)), &ratio, SLOT(setValue(double))));
    QVERIFY(ratio.setEditorData(&spin, QVariant(1e12)));
    // 1e12 is shown clamped at 2147483647.
    QCOMPARE(spin.value(), 2147483647.0);
    QCOMPARE(item.writes, 0);
    // valueChanged as Return emits it: the editor still shows what it was loaded with.
    emit spin.valueChanged(spin.value());
    // The emitted number is the one the box was loaded with, so the row writes the unclamped 1e12
    // it came from rather than 2147483647.
    QCOMPARE(item.ratio(), 1e12);
    QCOMPARE(item.writes, 1);
    spin.stepDown();
    // A real step does change the value. From the shown 2147483647, one step down writes
    // 2147483646.
    QCOMPARE(item.ratio(), 2147483646.0);
}

void TestPropertyRows::wrongEditorKind()
{
    SampleItem item;
    QLineEdit line;
    QSpinBox spin;
    for (const char* name : {"count", "ratio", "weight", "tint"}) {
        Property row(QString::fromLatin1(name), &item);
        // Int rows are offered a QLineEdit and the others a QSpinBox, so no row gets the widget
        // kind it creates. Each then refuses both loading and reading, as it does for null.
        QWidget* wrong = row.value().typeId() == QMetaType::Int ? static_cast<QWidget*>(&line) : &spin;
        QVERIFY2(!row.setEditorData(wrong, QVariant(1)), name);
        QVERIFY2(!row.editorData(wrong).isValid(), name);
        QVERIFY2(!row.setEditorData(nullptr, QVariant(1)), name);
        QVERIFY2(!row.editorData(nullptr).isValid(), name);
    }
    QCOMPARE(item.writes, 0);
}

void TestPropertyRows::colorComboEntries()
{
    ColorCombo combo;
    const QStringList names = QColor::colorNames();
    // One entry per Qt colour name, in QColor::colorNames order, plus a final "Custom" entry.
    QCOMPARE(combo.count(), names.size() + 1);
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(combo.itemText(i), names.at(i));
        QCOMPARE(combo.itemData(i, Qt::DecorationRole).value<QColor>(), QColor(names.at(i)));
        // Named entries carry their colour only as decoration. Only Custom has user data, which is
        // how customIndex finds it.
        QVERIFY(!combo.itemData(i, Qt::UserRole).isValid());
    }
    QCOMPARE(combo.itemText(names.size()), QStringLiteral("Custom"));
    QCOMPARE(combo.itemData(names.size(), Qt::UserRole), QVariant(127));
    // Nothing is chosen before a colour is set.
    QCOMPARE(combo.currentIndex(), -1);
    QVERIFY(!combo.color().isValid());
}

void TestPropertyRows::colorComboSetColor()
{
    const QColor unnamed(1, 2, 3);
    // named counts the named entries plus Custom, so index `named` is the first slot after Custom,
    // where unnamed colours go.
    const int named = QColor::colorNames().size() + 1;

    // A fresh combo must not keep its first named colour for an unnamed one.
    ColorCombo fresh;
    fresh.setColor(unnamed);
    QCOMPARE(fresh.count(), named + 1);
    // The unnamed colour is appended after Custom and shown as its #rrggbb name: (1, 2, 3) becomes
    // "#010203".
    QCOMPARE(fresh.currentIndex(), named);
    QCOMPARE(fresh.currentText(), QStringLiteral("#010203"));
    QCOMPARE(fresh.color(), unnamed);

    ColorCombo combo;
    combo.setColor(QColor(Qt::red));
    QCOMPARE(combo.count(), named);
    QCOMPARE(combo.color(), QColor(Qt::red));
    QVERIFY(!combo.currentText().isEmpty());
    // The current text is a colour name that parses back to red, whichever alias for red the list
    // uses.
    QCOMPARE(QColor(combo.currentText()), QColor(Qt::red));

    combo.setColor(unnamed);
    QCOMPARE(combo.count(), named + 1);
    QCOMPARE(combo.color(), unnamed);
    combo.setColor(QColor(Qt::red));
    combo.setColor(unnamed);
    // Setting the same unnamed colour again reuses its appended entry instead of adding a second.
    QCOMPARE(combo.count(), named + 1);
    QCOMPARE(combo.currentIndex(), named);

    // No colour selects nothing and adds nothing.
    combo.setColor(QColor());
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.count(), named + 1);
}

void TestPropertyRows::colorComboCustom_data()
{
    // lastSet is the colour set before Custom is chosen, with invalid meaning none. pick is the
    // dialog answer, with invalid meaning cancel. appended is how many entries the choice adds.
    QTest::addColumn<QColor>("lastSet");
    QTest::addColumn<QColor>("pick");
    QTest::addColumn<QColor>("result");
    QTest::addColumn<int>("appended");

    const QColor unnamed(10, 20, 30);
    QTest::newRow("picked named colour") << QColor(Qt::red) << QColor(Qt::blue) << QColor(Qt::blue) << 0;
    QTest::newRow("picked unnamed colour") << QColor(Qt::red) << unnamed << unnamed << 1;
    QTest::newRow("cancel reselects last set") << QColor(Qt::yellow) << QColor() << QColor(Qt::yellow) << 0;
    QTest::newRow("cancel before any colour") << QColor() << QColor() << QColor() << 0;
}

void TestPropertyRows::colorComboCustom()
{
    QFETCH(QColor, lastSet);
    QFETCH(QColor, pick);
    QFETCH(QColor, result);
    QFETCH(int, appended);

    ColorCombo combo;
    if (lastSet.isValid())
        combo.setColor(lastSet);
    const int before = combo.count();
    answerColorDialog(pick);
    // Selecting Custom opens the colour dialog, which the timer armed just above answers.
    combo.setCurrentIndex(customIndex(combo));
    QCOMPARE(combo.count(), before + appended);
    QCOMPARE(combo.color(), result);
    // With nothing set and the dialog cancelled, the combo returns to having no selection.
    if (!result.isValid())
        QCOMPARE(combo.currentIndex(), -1);
}

void TestPropertyRows::enumRow()
{
    SampleItem item;
    EnumProperty shade(QStringLiteral("shade"), &item);
    // Keys come back in the enum's declaration order. The user role holds the numeric value and
    // the display role holds the key name.
    QCOMPARE(shade.keys(), QStringList({"Light", "Dark", "Dusk"}));
    QCOMPARE(shade.value(Qt::DisplayRole), QVariant(QStringLiteral("Dark")));
    QCOMPARE(shade.value(Qt::UserRole).toInt(), int(SampleItem::Dark));

    QWidget parent;
    auto* combo = qobject_cast<QComboBox*>(shade.createEditor(&parent, QStyleOptionViewItem()));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(2), QStringLiteral("Dusk"));
    // The edit-role value loads the combo by key without writing.
    QVERIFY(shade.setEditorData(combo, shade.value(Qt::EditRole)));
    QCOMPARE(combo->currentText(), QStringLiteral("Dark"));
    QCOMPARE(item.writes, 0);

    // Choosing a key writes its value at once.
    combo->setCurrentIndex(2);
    // Unlike the colour combo, choosing an index writes the enum at once.
    QCOMPARE(item.shade(), SampleItem::Dusk);
    QCOMPARE(shade.editorData(combo), QVariant(QStringLiteral("Dusk")));
    QCOMPARE(shade.value(Qt::DisplayRole), QVariant(QStringLiteral("Dusk")));

    // A value without a key is left to the stock editor.
    QVERIFY(!shade.setEditorData(combo, QVariant(2)));
    QLineEdit line;
    QVERIFY(!shade.setEditorData(&line, QVariant(1)));
    QVERIFY(!shade.editorData(&line).isValid());

    // A plain property has no keys, and an unloaded combo gives nothing to write.
    EnumProperty notEnum(QStringLiteral("count"), &item);
    QVERIFY(notEnum.keys().isEmpty());
    // A non-enum row still yields an empty combo, and reading it gives an invalid value.
    auto* empty = qobject_cast<QComboBox*>(notEnum.createEditor(&parent, QStyleOptionViewItem()));
    QVERIFY(!notEnum.editorData(empty).isValid());
}

void TestPropertyRows::enumRowWithoutObject()
{
    // With no object there is no metadata to take keys from, so every read is invalid and loading
    // is refused.
    EnumProperty shade(QStringLiteral("shade"), nullptr);
    QVERIFY(shade.keys().isEmpty());
    QVERIFY(!shade.value(Qt::DisplayRole).isValid());
    QVERIFY(!shade.value(Qt::EditRole).isValid());
    QWidget parent;
    auto* combo = qobject_cast<QComboBox*>(shade.createEditor(&parent, QStyleOptionViewItem()));
    QVERIFY(!shade.setEditorData(combo, QVariant(1)));
}

void TestPropertyRows::pointTexts_data()
{
    // display is wrapped in "[ ", ", " and "]", and edit is the bare "x, y". Both print each
    // coordinate to six significant digits, so 1234567 becomes 1.23457e+06.
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("edit");

    QTest::newRow("fractions") << QPointF(1.5, -2) << "[ 1.5, -2]" << "1.5, -2";
    QTest::newRow("six digits") << QPointF(1234567, 0.1) << "[ 1.23457e+06, 0.1]" << "1.23457e+06, 0.1";
    QTest::newRow("origin") << QPointF(0, 0) << "[ 0, 0]" << "0, 0";
}

void TestPropertyRows::pointTexts()
{
    QFETCH(QPointF, point);
    QFETCH(QString, display);
    QFETCH(QString, edit);

    SampleItem item;
    item.setPosition(point);
    PointProperty row(QStringLiteral("position"), &item);
    QCOMPARE(row.value(Qt::DisplayRole), QVariant(display));
    QCOMPARE(row.value(Qt::EditRole), QVariant(edit));
    // The user and tool-tip roles hold the point itself, not text.
    QCOMPARE(row.value(Qt::UserRole), QVariant(point));
    QCOMPARE(row.value(Qt::ToolTipRole), QVariant(point));
}

void TestPropertyRows::pointParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("point");

    // Blanks, semicolons and brackets all separate numbers. A missing y becomes 0, and numbers
    // after the second are dropped.
    QTest::newRow("blank") << "3 4" << QPointF(3, 4);
    QTest::newRow("brackets and semicolon") << "(3; 4)" << QPointF(3, 4);
    QTest::newRow("one number") << "7" << QPointF(7, 0);
    QTest::newRow("third number ignored") << "1, 2, 3" << QPointF(1, 2);
    // y is expected as the float nearest -0.2, widened to double, so the comparison matches a
    // float-precision parse.
    QTest::newRow("exponents either case") << "1e3, -2E-1" << QPointF(1000, double(-0.2f));
    // A comma between digits with no blank gives the origin, not (10, 20).
    QTest::newRow("comma between digits") << "10,20" << QPointF(0, 0);
    // Text with no numbers writes the origin rather than leaving the point unchanged.
    QTest::newRow("no numbers") << "left" << QPointF(0, 0);
    QTest::newRow("edit text round trip") << "1.5, -2" << QPointF(1.5, -2);
    QTest::newRow("signs and bare fractions") << "+.5 -.25" << QPointF(0.5, -0.25);
}

void TestPropertyRows::pointParsing()
{
    QFETCH(QString, text);
    QFETCH(QPointF, point);

    SampleItem item;
    // Starting from (9, 9) shows that an origin result comes from the write, not from an untouched
    // point.
    item.setPosition(QPointF(9, 9));
    PointProperty row(QStringLiteral("position"), &item);
    row.setValue(QVariant(text));
    QCOMPARE(item.position(), point);

    // A QPointF variant is written as it is, without going through text parsing.
    row.setValue(QVariant(QPointF(5, 6)));
    QCOMPARE(item.position(), QPointF(5, 6));
}

void TestPropertyRows::pointChildRows()
{
    SampleItem item;
    PointProperty row(QStringLiteral("position"), &item);
    const QList<Property*> children = row.findChildren<Property*>(QString(), Qt::FindDirectChildrenOnly);
    // Exactly two direct child rows, x then y. Each is bound to the point row itself rather than
    // to the item.
    QCOMPARE(children.size(), 2);
    Property* x = children.at(0);
    Property* y = children.at(1);
    QCOMPARE(x->objectName(), QStringLiteral("x"));
    QCOMPARE(y->objectName(), QStringLiteral("y"));
    QCOMPARE(x->propertyObject(), &row);
    QVERIFY(row.editorHints().isEmpty());
    // With no hints on the point row, each component gets the full int range as its hints.
    QCOMPARE(x->editorHints(), QStringLiteral("minimum=-2147483647;maximum=2147483647;"));
    QCOMPARE(y->editorHints(), QStringLiteral("minimum=-2147483647;maximum=2147483647;"));

    // The components are floats, so they get number editors.
    QCOMPARE(x->value().typeId(), int(QMetaType::Float));
    // 1.5 is the SampleItem's initial x.
    QCOMPARE(x->value().toFloat(), 1.5f);
    QWidget parent;
    QVERIFY(qobject_cast<QDoubleSpinBox*>(y->createEditor(&parent, QStyleOptionViewItem())));

    // Writing one component keeps the other: y set to 8 leaves x at 1.5, giving (1.5, 8).
    y->setValue(QVariant(8.0));
    QCOMPARE(item.position(), QPointF(1.5, 8));
    x->setValue(QVariant(-1.0));
    QCOMPARE(item.position(), QPointF(-1, 8));

    row.setEditorHints(QStringLiteral("minimumX=1;maximumX=9;"));
    // Only the X-suffixed hints reach x, with the suffix stripped. y has none, so its hints are
    // empty.
    QCOMPARE(x->editorHints(), QStringLiteral("minimum=1;maximum=9;"));
    QVERIFY(y->editorHints().isEmpty());

    // Without an object the point reads as nothing and writes go nowhere.
    PointProperty unbound(QStringLiteral("position"), nullptr);
    QVERIFY(!unbound.value(Qt::DisplayRole).isValid());
    QCOMPARE(unbound.x(), 0.0f);
    // These writes only need to return. The test makes no further checks.
    unbound.setX(3);
    unbound.setValue(QVariant(QStringLiteral("1 2")));
}

void TestPropertyRows::parseHints_data()
{
    QTest::addColumn<QString>("hints");
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("result");

    // The Y maximum keeps the blank after '=' in its value text.
    const QString both = "minimumX=-2147483647;maximumX=2147483647;minimumY=-3;maximumY= 4;";
    QTest::newRow("X of both") << both << "X" << "minimum=-2147483647;maximum=2147483647;";
    QTest::newRow("Y of both") << both << "Y" << "minimum=-3;maximum= 4;";
    QTest::newRow("only X hints, Y asked") << "minimumX=1;maximumX=9;" << "Y" << "";
    QTest::newRow("empty") << "" << "X" << "";
}

void TestPropertyRows::parseHints()
{
    QFETCH(QString, hints);
    QFETCH(QString, component);
    QFETCH(QString, result);
    // Only the entries whose key ends in the given letter are kept, with that letter removed and
    // values copied verbatim, so "maximumY= 4" becomes "maximum= 4". No match gives an empty
    // string.
    QCOMPARE(PointProperty::parseHints(hints, component.at(0)), result);
}

QTEST_MAIN(TestPropertyRows)
#include "tst_propertyrows.moc"
