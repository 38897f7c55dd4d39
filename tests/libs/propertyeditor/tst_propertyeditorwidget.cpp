/*
 * Tests QPropertyEditorWidget with the sample classes. setObject, addObject and updateObject fill
 * its model with a row for each class that declares user properties, and property rows beneath it.
 * The panel must drop objects once they are destroyed. Its QVariantDelegate opens a particular
 * editor for each type and writes at a particular moment: number spin boxes and enumeration combos
 * write on each change, colours, bools, points and custom types on commit. Helpers find a row by a
 * slash-separated path of displayed names, open its editor as a user would, and press Return and
 * then process the queued commit. Later tests pin down how number editors show, and write back,
 * values they cannot display exactly.
 */
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

#include "propertyeditor/ColorCombo.h"
#include "propertyeditor/QPropertyEditorWidget.h"
#include "propertyeditor/QPropertyModel.h"
#include "propertyeditor/QVariantDelegate.h"

#include "SampleObjects.h"

namespace {

// The index of a row by its path of displayed names, column 1 (the value).
QModelIndex valueIndex(const QAbstractItemModel* model, const QString& path)
{
    // The search starts at the root (an invalid parent); each path segment is looked for only
    // among the children of the previous match.
    QModelIndex parent;
    QModelIndex found;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        found = QModelIndex();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex index = model->index(r, 0, parent);
            if (index.data().toString() == name) {
                found = index;
                break;
            }
        }
        // A missing segment gives an invalid index, so openEditor returns nullptr and the caller's
        // QVERIFY fails.
        if (!found.isValid())
            return QModelIndex();
        parent = found;
    }
    // For example, "SampleItem/position/x" walks the class row, the position row and its x
    // sub-row, and returns the value column of x.
    return found.siblingAtColumn(1);
}

QWidget* openEditor(QPropertyEditorWidget& panel, const QString& path)
{
    const QModelIndex index = valueIndex(panel.model(), path);
    if (!index.isValid())
        return nullptr;
    // Making the row current before edit() mimics a click; indexWidget is null if no editor
    // opened.
    panel.setCurrentIndex(index);
    panel.edit(index);
    return panel.indexWidget(index);
}

// The delegate commits on Return through a queued call.
void pressReturn(QWidget* editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit is queued, so the events must be processed before the test reads the object.
    QCoreApplication::processEvents();
}

// The number as the row's property keeps it (a float row, as a float).
QVariant asHeldBy(const QModelIndex& index, double number)
{
    QVariant value(number);
    // The value is converted to the type the row holds, so a float row compares 0.1f with 0.1f
    // rather than with the double 0.1.
    value.convert(index.data(Qt::EditRole).metaType());
    return value;
}

Property* spanRows(const QString& name, QObject* object, Property* parent)
{
    // Only a property currently holding a Span gets a SpanProperty; the callback returns nullptr
    // for any other property.
    if (object->property(name.toLatin1().constData()).userType() != qMetaTypeId<Span>())
        return nullptr;
    return new SpanProperty(name, object, parent);
}

} // namespace

class TestPropertyEditorWidget : public QObject
{
    Q_OBJECT

private slots:
    void showsObjects();
    void updateObject();
    void destroyedObjectIsDropped();
    void numberEditors_data();
    void numberEditors();
    void colourWrittenOnCommit();
    void pointEditedAsText();
    void boolAndEnumEditors();
    void editFinishedCommitsAndCloses();
    void hintsAppliedWithoutWriting();
    void numberEditorShowsTheDecimalsItNeeds_data();
    void numberEditorShowsTheDecimalsItNeeds();
    void editorShowsWhatTheObjectTook_data();
    void editorShowsWhatTheObjectTook();
    void returnWritesBackWhatTheEditorCannotShow_data();
    void returnWritesBackWhatTheEditorCannotShow();
    void theShownNumberTypedBackIsThatNumber();
};

void TestPropertyEditorWidget::showsObjects()
{
    QPropertyEditorWidget panel;
    QVERIFY(qobject_cast<QPropertyModel*>(panel.model()));
    QVERIFY(qobject_cast<QVariantDelegate*>(panel.itemDelegate()));
    QVERIFY(panel.objects().isEmpty());

    SampleItem first;
    SampleBase second;
    panel.setObject(&first);
    QCOMPARE(panel.objects(), QList<QObject*>({&first}));
    // SampleItem gives two class rows, SampleBase and SampleItem; SampleMiddle declares no user
    // property and adds none.
    QCOMPARE(panel.model()->rowCount(), 2);
    // Class rows open, the x and y rows of points stay folded.
    QVERIFY(panel.isExpanded(panel.model()->index(1, 0)));
    // Expansion is queried on the name column of the position row.
    QVERIFY(!panel.isExpanded(valueIndex(panel.model(), "SampleItem/position").siblingAtColumn(0)));

    panel.addObject(&second);
    QCOMPARE(panel.objects(), QList<QObject*>({&first, &second}));
    // addObject appends the second object's single class row after the first object's two.
    QCOMPARE(panel.model()->rowCount(), 3);

    panel.setObject(&second);
    QCOMPARE(panel.objects(), QList<QObject*>({&second}));
    QCOMPARE(panel.model()->rowCount(), 1);
    panel.setObject(nullptr);
    QVERIFY(panel.objects().isEmpty());
    QCOMPARE(panel.model()->rowCount(), 0);
    // A null object is ignored by addObject as by setObject.
    panel.addObject(nullptr);
    QVERIFY(panel.objects().isEmpty());
}

void TestPropertyEditorWidget::updateObject()
{
    QPropertyEditorWidget panel;
    SampleItem shown;
    SampleItem other;
    panel.setObject(&shown);
    QAbstractItemModel* model = panel.model();
    QSignalSpy data(model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);

    other.setProperty("uid", 1);
    panel.updateObject(&other);
    panel.updateObject(nullptr);
    // Updates for an object that is not shown, or for null, must announce no change at all.
    QCOMPARE(data.count() + inserted.count(), 0);

    shown.setCount(8);
    // A dynamic "uid" property on the shown object is meant to become a row of its last class on
    // the next update.
    shown.setProperty("uid", 2);
    panel.updateObject(&shown);
    panel.updateObject(&shown);
    // Each update announces the rows of both classes and the point's sub-rows.
    QCOMPARE(data.count(), 2 * 3);
    // Only the first update inserts the uid row; the second finds it already there.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(valueIndex(model, "SampleBase/count").data(), QVariant(8));
    QCOMPARE(valueIndex(model, "SampleItem/uid").data(), QVariant(2));
    // Five declared user properties of SampleItem plus the dynamic uid.
    QCOMPARE(model->rowCount(model->index(1, 0)), 6);
}

void TestPropertyEditorWidget::destroyedObjectIsDropped()
{
    QPropertyEditorWidget panel;
    panel.resize(300, 600);
    panel.show();
    auto* doomed = new SampleItem;
    SampleBase kept;
    panel.setObject(doomed);
    panel.addObject(&kept);
    // An editor is left open on the kept object's row while the other object is deleted.
    QVERIFY(qobject_cast<QSpinBox*>(openEditor(panel, "SampleBase/count")));

    delete doomed;
    QCOMPARE(panel.objects(), QList<QObject*>({&kept}));
    QCOMPARE(panel.model()->rowCount(), 1);
    // The kept object's row still reads its value 3 once the deleted object's rows are gone.
    QCOMPARE(valueIndex(panel.model(), "SampleBase/count").data(), QVariant(3));
    // The stale pointer is passed only to check that the panel ignores an object it has dropped.
    panel.updateObject(doomed);
    panel.updateObject(&kept);
    panel.grab();

    // An object shown earlier and then replaced no longer concerns the panel.
    auto* earlier = new SampleItem;
    panel.setObject(earlier);
    panel.setObject(&kept);
    // Deleting an object the panel no longer shows must not disturb the current one.
    delete earlier;
    QCOMPARE(panel.objects(), QList<QObject*>({&kept}));
    QCOMPARE(panel.model()->rowCount(), 1);

    auto* last = new SampleItem;
    panel.setObject(last);
    delete last;
    QVERIFY(panel.objects().isEmpty());
    QCOMPARE(panel.model()->rowCount(), 0);
    panel.grab();
    // Clearing the panel after the last object was destroyed must not fail either.
    panel.setObject(nullptr);
}

void TestPropertyEditorWidget::numberEditors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("editorClass");

    QTest::newRow("int") << "SampleBase/count" << "QSpinBox";
    QTest::newRow("double") << "SampleBase/ratio" << "QDoubleSpinBox";
    QTest::newRow("float") << "SampleItem/weight" << "QDoubleSpinBox";
    // The point's x and y rows get double spin boxes through hints, not through a type of their
    // own.
    QTest::newRow("point x from hints") << "SampleItem/position/x" << "QDoubleSpinBox";
    QTest::newRow("point y from hints") << "SampleItem/position/y" << "QDoubleSpinBox";
}

void TestPropertyEditorWidget::numberEditors()
{
    QFETCH(QString, path);
    QFETCH(QString, editorClass);

    QPropertyEditorWidget panel;
    panel.show();
    SampleItem item;
    panel.setObject(&item);
    const QModelIndex index = valueIndex(panel.model(), path);
    const double before = index.data(Qt::EditRole).toDouble();

    auto* editor = qobject_cast<QAbstractSpinBox*>(openEditor(panel, path));
    QVERIFY(editor);
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) {
        // Both number editors span plus or minus 2147483647, so INT_MIN lies below their minimum;
        // the double editor allows 30 decimals.
        QCOMPARE(spin->minimum(), -2147483647.0);
        QCOMPARE(spin->maximum(), 2147483647.0);
        QCOMPARE(spin->decimals(), 30);
    } else {
        auto* whole = qobject_cast<QSpinBox*>(editor);
        QVERIFY(whole);
        QCOMPARE(whole->minimum(), -2147483647);
        QCOMPARE(whole->maximum(), 2147483647);
    }
    QCOMPARE(editor->property("value").toDouble(), before);
    // Opening an editor loads the value without writing it to the object.
    QCOMPARE(item.writes, 0);

    // Every step reaches the object at once, and Escape does not take it back.
    editor->stepUp();
    QCOMPARE(item.writes, 1);
    QCOMPARE(index.data(Qt::EditRole).toDouble(), before + 1);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Escape closes the editor, but the value already written stands.
    QVERIFY(!panel.indexWidget(index));
    QCOMPARE(index.data(Qt::EditRole).toDouble(), before + 1);
}

void TestPropertyEditorWidget::colourWrittenOnCommit()
{
    QPropertyEditorWidget panel;
    panel.show();
    SampleItem item;
    panel.setObject(&item);
    auto* combo = qobject_cast<ColorCombo*>(openEditor(panel, "SampleItem/tint"));
    QVERIFY(combo);
    QCOMPARE(combo->color(), QColor(Qt::red));
    QCOMPARE(item.writes, 0);

    combo->setCurrentIndex(combo->findText(QStringLiteral("green")));
    // Choosing a colour changes only the combo; the object is written on commit.
    QCOMPARE(item.writes, 0);
    pressReturn(combo);
    QCOMPARE(item.tint(), QColor(QStringLiteral("green")));
    // The commit also closes the editor.
    QVERIFY(!panel.indexWidget(valueIndex(panel.model(), "SampleItem/tint")));
}

void TestPropertyEditorWidget::pointEditedAsText()
{
    QPropertyEditorWidget panel;
    panel.show();
    SampleItem item;
    panel.setObject(&item);
    auto* line = qobject_cast<QLineEdit*>(openEditor(panel, "SampleItem/position"));
    QVERIFY(line);
    // The point's editor shows "1.5, -2", accepts "3 4", and the row then displays "[ 3, 4]".
    QCOMPARE(line->text(), QStringLiteral("1.5, -2"));
    QCOMPARE(item.writes, 0);

    line->setText(QStringLiteral("3 4"));
    QCOMPARE(item.writes, 0);
    pressReturn(line);
    QCOMPARE(item.position(), QPointF(3, 4));
    QCOMPARE(valueIndex(panel.model(), "SampleItem/position").data(), QVariant(QStringLiteral("[ 3, 4]")));
}

void TestPropertyEditorWidget::boolAndEnumEditors()
{
    QPropertyEditorWidget panel;
    panel.show();
    SampleItem item;
    panel.setObject(&item);

    // A bool gets Qt's stock editor, written when committed.
    auto* flag = qobject_cast<QComboBox*>(openEditor(panel, "SampleItem/Layer 1"));
    QVERIFY(flag);
    QVERIFY(!qobject_cast<ColorCombo*>(flag));
    QCOMPARE(item.writes, 0);
    // MatchFixedString makes the match ignore case, whatever capitalisation the stock editor uses.
    flag->setCurrentIndex(flag->findText(QStringLiteral("False"), Qt::MatchFixedString));
    QCOMPARE(item.writes, 0);
    pressReturn(flag);
    QVERIFY(!item.layer1());

    // An enumeration shows its keys; a choice is written at once.
    item.writes = 0;
    auto* keys = qobject_cast<QComboBox*>(openEditor(panel, "SampleItem/shade"));
    QVERIFY(keys);
    // The three keys of Shade; the current one matches the object's Dark.
    QCOMPARE(keys->count(), 3);
    QCOMPARE(keys->currentText(), QStringLiteral("Dark"));
    QCOMPARE(item.writes, 0);
    keys->setCurrentIndex(keys->findText(QStringLiteral("Light")));
    // The enumeration is written on the choice itself, before Return.
    QCOMPARE(item.shade(), SampleItem::Light);
    pressReturn(keys);
    QCOMPARE(item.shade(), SampleItem::Light);
    QCOMPARE(valueIndex(panel.model(), "SampleItem/shade").data(), QVariant(QStringLiteral("Light")));
}

void TestPropertyEditorWidget::editFinishedCommitsAndCloses()
{
    QPropertyEditorWidget panel;
    // Registering spanRows makes Span rows SpanProperty rows with SpanEditor editors.
    panel.registerCustomPropertyCB(spanRows);
    panel.show();
    SpanHolder holder;
    panel.setObject(&holder);
    const QModelIndex index = valueIndex(panel.model(), "SpanHolder/span");

    // Its loading announced an end of edit, which must not commit or close it.
    auto* editor = qobject_cast<SpanEditor*>(openEditor(panel, "SpanHolder/span"));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("2..5"));
    QCOMPARE(panel.indexWidget(index), editor);
    QCOMPARE(holder.writes, 0);
    // Nor may reloading it when the value changes while it is open.
    QVERIFY(panel.model()->setData(index, QVariant::fromValue(Span{4, 6})));
    QCOMPARE(editor->text(), QStringLiteral("4..6"));
    QCOMPARE(panel.indexWidget(index), editor);
    QCOMPARE(holder.writes, 1);

    editor->setText(QStringLiteral("7..9"));
    // A genuine end of edit after typing writes the parsed span and closes the editor.
    emit editor->editFinished();
    QCOMPARE(holder.span(), (Span{7, 9}));
    QVERIFY(!panel.indexWidget(index));

    // Without the callback the custom type gets no editor of the row's own.
    panel.unregisterCustomPropertyCB(spanRows);
    // setObject rebuilds the rows, now without the callback.
    panel.setObject(&holder);
    QVERIFY(!qobject_cast<SpanEditor*>(openEditor(panel, "SpanHolder/span")));
}

void TestPropertyEditorWidget::hintsAppliedWithoutWriting()
{
    QPropertyEditorWidget panel;
    panel.show();
    LabelledSample sample;
    panel.setObject(&sample);
    // The class row takes its label from the class information, and the spin box takes minimum 5
    // and maximum 9 from the hints, while the object still holds 1.
    auto* spin = qobject_cast<QSpinBox*>(openEditor(panel, "Labelled sample/level"));
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), 5);
    QCOMPARE(spin->maximum(), 9);
    // The clamped value stays in the editor until the user commits.
    QCOMPARE(sample.writes, 0);
    QCOMPARE(sample.level(), 1);

    QVariantDelegate delegate;
    QSpinBox box;
    // Spaces around names and values are tolerated; a null editor must be ignored.
    delegate.parseEditorHints(&box, QStringLiteral(" minimum = 3 ;maximum=8;"));
    QCOMPARE(box.minimum(), 3);
    QCOMPARE(box.maximum(), 8);
    delegate.parseEditorHints(nullptr, QStringLiteral("minimum=1;"));

    // An index of some other model gets the stock handling.
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("text")));
    QWidget parent;
    std::unique_ptr<QWidget> editor(
        delegate.createEditor(&parent, QStyleOptionViewItem(), other.index(0, 0)));
    QVERIFY(qobject_cast<QLineEdit*>(editor.get()));
    delegate.setEditorData(editor.get(), other.index(0, 0));
    QCOMPARE(static_cast<QLineEdit*>(editor.get())->text(), QStringLiteral("text"));
}

void TestPropertyEditorWidget::numberEditorShowsTheDecimalsItNeeds_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("one") << "SampleBase/ratio" << 1.0 << "1";
    QTest::newRow("a half") << "SampleBase/ratio" << 0.5 << "0.5";
    QTest::newRow("a tenth") << "SampleBase/ratio" << 0.1 << "0.1";
    QTest::newRow("a ten-millionth") << "SampleBase/ratio" << 1e-7 << "0.0000001";
    QTest::newRow("thousandths") << "SampleBase/ratio" << 123.456 << "123.456";
    QTest::newRow("negative") << "SampleBase/ratio" << -2.25 << "-2.25";
    QTest::newRow("large") << "SampleBase/ratio" << 123456789.0 << "123456789";
    // A double row holds every decimal of the float's value.
    QTest::newRow("a float's tenth in a double") << "SampleBase/ratio" << double(0.1f) << "0.10000000149011612";
    // A float row shows the fewest decimals that read back as the float, so 0.1f shows as "0.1".
    QTest::newRow("a float's tenth") << "SampleItem/weight" << double(0.1f) << "0.1";
    QTest::newRow("a float's thousandths") << "SampleItem/weight" << double(123.456f) << "123.456";
    QTest::newRow("a float's ten-millionth") << "SampleItem/weight" << double(1e-7f) << "0.0000001";
    QTest::newRow("a point's x") << "SampleItem/position/x" << 0.1 << "0.1";
}

// A number row's editor opens on the fewest decimals that read back as the
// value, and still takes as many as the user types.
void TestPropertyEditorWidget::numberEditorShowsTheDecimalsItNeeds()
{
    QFETCH(QString, path);
    QFETCH(double, value);
    QFETCH(QString, shown);

    QPropertyEditorWidget panel;
    panel.show();
    SampleItem item;
    item.setPosition(QPointF(value, 0));
    // For the point row the last segment is "x", which names no declared property, so setProperty
    // only adds a dynamic one, and the value reaches the row through setPosition.
    item.setProperty(path.section(QLatin1Char('/'), -1).toLatin1().constData(), value);
    panel.setObject(&item);
    auto* editor = qobject_cast<QDoubleSpinBox*>(openEditor(panel, path));
    QVERIFY(editor);
    QCOMPARE(editor->text(), shown);

    // Fifteen decimals, more than most rows opened with, which the editor must keep as typed.
    const QString typed = QStringLiteral("0.123456789012345");
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), typed);
    pressReturn(editor);
    const QModelIndex index = valueIndex(panel.model(), path);
    // The committed value is compared in the row's own type, so a float row holds the typed number
    // rounded to float.
    QCOMPARE(index.data(Qt::EditRole), asHeldBy(index, typed.toDouble()));
}

void TestPropertyEditorWidget::editorShowsWhatTheObjectTook_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("then"); // a key typed after
    QTest::addColumn<QString>("thenShown");

    QTest::newRow("taken") << "GuardedSample/level" << "42.5" << "42.5" << 42.5 << "7" << "42.57";
    // "50" was taken, "500" is refused.
    QTest::newRow("refused") << "GuardedSample/level" << "500" << "50" << 50.0 << "7" << "7";
    // -3 is held at 0 by the setter, so the editor shows "0" selected.
    QTest::newRow("held within its bound") << "GuardedSample/level" << "-3" << "0" << 0.0 << "7" << "7";
    QTest::newRow("a float keeps what is typed") << "GuardedSample/weight" << "0.3" << "0.3" << double(0.3f) << "7"
                                                 << "0.37";
}

// Each key writes the object; where the object refuses the number or holds it
// within a bound, the open editor shows what the object holds, selected, so
// that the next key starts a number of its own. A number the object takes
// stays as it is typed.
void TestPropertyEditorWidget::editorShowsWhatTheObjectTook()
{
    QFETCH(QString, path);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, held);
    QFETCH(QString, then);
    QFETCH(QString, thenShown);

    QPropertyEditorWidget panel;
    panel.show();
    GuardedSample sample;
    panel.setObject(&sample);
    const QModelIndex index = valueIndex(panel.model(), path);
    auto* editor = qobject_cast<QDoubleSpinBox*>(openEditor(panel, path));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    // The refresh a window makes after a write leaves the text as it is.
    QCOMPARE(editor->text(), shown);
    panel.updateObject(&sample);
    QCOMPARE(editor->text(), shown);
    // The row holds what the object took, not what was typed.
    QCOMPARE(index.data(Qt::EditRole).toDouble(), held);

    // After a refusal or a clamp the shown number is selected, so "7" replaces it; after "42.5"
    // was taken it is appended, giving "42.57".
    QTest::keyClicks(editor, then);
    QCOMPARE(editor->text(), thenShown);
    pressReturn(editor);
    QVERIFY(!panel.indexWidget(index));
    // The committed value equals the number finally shown, read in the row's type.
    QCOMPARE(index.data(Qt::EditRole), asHeldBy(index, thenShown.toDouble()));
}

void TestPropertyEditorWidget::returnWritesBackWhatTheEditorCannotShow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("typed"); // the value after "7" is typed over it
    // Infinity, -1e15 beyond the plus or minus 2147483647 range, 1e-40 below 30 decimals, and
    // INT_MIN below the integer minimum all force the editor to show another number.
    QTest::newRow("infinite") << "WideSample/ratio" << "ratio" << QVariant(double(INFINITY)) << QVariant(7.0);
    QTest::newRow("past the range") << "WideSample/ratio" << "ratio" << QVariant(-1e15) << QVariant(7.0);
    QTest::newRow("finer than the decimals") << "WideSample/ratio" << "ratio" << QVariant(1e-40) << QVariant(7.0);
    QTest::newRow("a float past the range") << "WideSample/weight" << "weight" << QVariant(1e15f) << QVariant(7.0f);
    QTest::newRow("the lowest int") << "WideSample/count" << "count" << QVariant(int(INT_MIN)) << QVariant(7);
    QTest::newRow("a point's x past the range")
        << "WideSample/position/x" << "position" << QVariant(QPointF(4294967296.0, 1)) << QVariant(QPointF(7, 1));
    QTest::newRow("a point's text of six digits")
        << "WideSample/position" << "position" << QVariant(QPointF(1234567, 0.1)) << QVariant(QPointF(7, 0));
}

// An editor loaded with a value it cannot show as it is shows the nearest it
// can; Return without a change writes the value back as it was, a change
// writes what was typed.
void TestPropertyEditorWidget::returnWritesBackWhatTheEditorCannotShow()
{
    QFETCH(QString, path);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, typed);

    QPropertyEditorWidget panel;
    panel.show();
    WideSample sample;
    const QByteArray name = property.toLatin1();
    sample.setProperty(name.constData(), value);
    sample.written.clear();
    panel.setObject(&sample);
    const QModelIndex index = valueIndex(panel.model(), path);
    QWidget* editor = openEditor(panel, path);
    QVERIFY(editor);
    // The editor's user property differs from the stored value, so it really shows a nearest
    // value.
    QVERIFY(editor->metaObject()->userProperty().read(editor) != value);
    pressReturn(editor);
    QVERIFY(!panel.indexWidget(index));
    QCOMPARE(sample.property(name.constData()), value);
    // Return without a change writes back exactly the value loaded, and every recorded write
    // equals it.
    for (const QVariant& written : std::as_const(sample.written))
        QCOMPARE(written, value);

    editor = openEditor(panel, path);
    QVERIFY(editor);
    // Ctrl+A selects the whole text, so "7" replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("7"));
    pressReturn(editor);
    QCOMPARE(sample.property(name.constData()), typed);
}

// Once the user wrote a number of their own, the number the editor was loaded
// with, typed back, is that number, no longer the row's earlier value.
void TestPropertyEditorWidget::theShownNumberTypedBackIsThatNumber()
{
    QPropertyEditorWidget panel;
    panel.show();
    WideSample sample;
    // Infinity opens as a number the editor can show. Typing 5 writes 5.0 at once; typing back the
    // shown 2147483647 and pressing Return must then write that number and not restore infinity.
    sample.setProperty("ratio", double(INFINITY));
    panel.setObject(&sample);
    QWidget* editor = openEditor(panel, QStringLiteral("WideSample/ratio"));
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("5"));
    QCOMPARE(sample.property("ratio"), QVariant(5.0));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("2147483647"));
    pressReturn(editor);
    QCOMPARE(sample.property("ratio"), QVariant(2147483647.0));
}

// QTEST_MAIN creates a full application, needed because the panel and its editors are shown.
QTEST_MAIN(TestPropertyEditorWidget)
#include "tst_propertyeditorwidget.moc"
