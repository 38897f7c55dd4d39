/*
 * Tests how QPropertyModel turns objects passed to addItem into top-level rows, one per declaring
 * class, with one child row per property. It checks displayed roles, updateItem keeping
 * dynamic-property rows in step with the object, setData and flags, clearing, class information
 * and custom property callbacks. The helpers read names, find rows and recover the Property behind
 * an index. ChangeSpy and changedRows turn the model's signals into counts and sets of rows. The
 * shared asked list records callback calls in order, and init empties it before each test
 * function.
 */
#include <QSignalSpy>
#include <QtTest>

#include "propertyeditor/EnumProperty.h"
#include "propertyeditor/PointProperty.h"
#include "propertyeditor/Property.h"
#include "propertyeditor/QPropertyModel.h"

#include "SampleObjects.h"

namespace {

// Collects the column-0 display text of each direct child of parent; the default invalid parent
// yields the top-level class rows.
QStringList childNames(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int i = 0; i < model.rowCount(parent); ++i)
        names << model.index(i, 0, parent).data(Qt::DisplayRole).toString();
    return names;
}

// Searches only the direct children of top-level rows whose text equals className, going on to
// later class rows of the same name if the first lacks the property. It returns an invalid index
// when nothing matches; sub-rows such as a point's parts are never searched.
QModelIndex find(const QAbstractItemModel& model, const QString& className, const QString& name)
{
    for (int c = 0; c < model.rowCount(); ++c) {
        const QModelIndex classIndex = model.index(c, 0);
        if (classIndex.data().toString() != className)
            continue;
        for (int r = 0; r < model.rowCount(classIndex); ++r) {
            const QModelIndex index = model.index(r, 0, classIndex);
            if (index.data().toString() == name)
                return index;
        }
    }
    return QModelIndex();
}

// Depends on the model storing each row's Property as the index's internal pointer; an invalid
// index gives a null pointer.
Property* rowAt(const QModelIndex& index)
{
    return static_cast<Property*>(index.internalPointer());
}

// Filled by the callbacks below so tests can compare which properties were offered and in what
// order.
QStringList asked;

// Logs the name first, so declined calls are recorded too. It builds a SpanProperty only when the
// object's current value has the Span type; otherwise it returns null so the model can fall back.
// QObject::property takes a Latin-1 char pointer, hence the conversion.
Property* spanRows(const QString& name, QObject* object, Property* parent)
{
    asked << name;
    if (object->property(name.toLatin1().constData()).userType() != qMetaTypeId<Span>())
        return nullptr;
    return new SpanProperty(name, object, parent);
}

// Always declines; the prefix keeps its calls distinguishable from spanRows calls in asked.
Property* noRows(const QString& name, QObject*, Property*)
{
    asked << QStringLiteral("none:") + name;
    return nullptr;
}

// Counts the model's structural signals.
struct ChangeSpy
{
    // The spies connect here, so only signals emitted after construction are counted.
    explicit ChangeSpy(QAbstractItemModel* model)
        : data(model, &QAbstractItemModel::dataChanged)
        , inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
    {
    }
    // Zero means the model emitted none of the three signals.
    int total() const { return int(data.count() + inserted.count() + removed.count()); }

    QSignalSpy data;
    QSignalSpy inserted;
    QSignalSpy removed;
};

// The rows inside the ranges of the spied dataChanged signals.
QSet<Property*> changedRows(const QSignalSpy& spy)
{
    // Arguments 0 and 1 of dataChanged are the top-left and bottom-right indexes. Rows are walked
    // through siblings of the top-left, which assumes both ends share a parent. The set merges
    // rows that several signals cover.
    QSet<Property*> rows;
    for (const QList<QVariant>& signal : spy) {
        const QModelIndex from = signal.at(0).value<QModelIndex>();
        const QModelIndex to = signal.at(1).value<QModelIndex>();
        for (int r = from.row(); r <= to.row(); ++r)
            rows << rowAt(from.sibling(r, 0));
    }
    return rows;
}

} // namespace

class TestPropertyModel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before every test function, so each test starts with an empty call log.
    void init() { asked.clear(); }

    void rowsByDeclaringClass();
    void displayedValues();
    void dynamicRowsReconciled();
    void updateAnnouncesEveryRow();
    void updateOfObjectNotShown();
    void setDataAndFlags();
    void objectsAppendedAndCleared();
    void classInformation();
    void customCallbacks();
    void callbackThatMakesNoRow();
};

void TestPropertyModel::rowsByDeclaringClass()
{
    QPropertyModel model;
    SampleItem item;
    item.setProperty("uid", -1);
    // The leading underscore keeps this dynamic property out of the rows, as the expected child
    // list shows.
    item.setProperty("_hidden", 1);
    item.setProperty("tag", QStringLiteral("crate"));
    model.addItem(&item);

    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal), QVariant(QStringLiteral("Name")));
    QCOMPARE(model.headerData(1, Qt::Horizontal), QVariant(QStringLiteral("Value")));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    // Base classes first; a class without user properties gets no row.
    QCOMPARE(childNames(model), QStringList({"SampleBase", "SampleItem"}));
    // Row 0 is the base class because base classes come first.
    const QModelIndex base = model.index(0, 0);
    const QModelIndex derived = model.index(1, 0);
    QCOMPARE(childNames(model, base), QStringList({"count", "key", "ratio"}));
    QCOMPARE(childNames(model, derived),
             QStringList({"position", "tint", "Layer 1", "weight", "shade", "uid", "tag"}));

    for (const QModelIndex& classIndex : {base, derived}) {
        QCOMPARE(model.flags(classIndex), Qt::ItemIsEnabled);
        QCOMPARE(model.flags(classIndex.siblingAtColumn(1)), Qt::ItemIsEnabled);
        QVERIFY(rowAt(classIndex)->isRoot());
        QVERIFY(classIndex.data(Qt::BackgroundRole).value<QColor>().isValid());
        QVERIFY(!model.parent(classIndex).isValid());
    }

    QVERIFY(qobject_cast<PointProperty*>(rowAt(model.index(0, 0, derived))));
    // Row 4 is shade, an enumeration row.
    QVERIFY(qobject_cast<EnumProperty*>(rowAt(model.index(4, 0, derived))));
    // The point row carries two sub-rows.
    QCOMPARE(model.rowCount(model.index(0, 0, derived)), 2);
    for (int r = 0; r < model.rowCount(derived); ++r) {
        const QModelIndex index = model.index(r, 0, derived);
        QCOMPARE(model.parent(index), derived);
        // Declared properties fill rows 0 to 4, and the dynamic uid and tag follow at 5 and 6.
        QCOMPARE(rowAt(index)->property("__Dynamic").toBool(), r >= 5);
        QVERIFY(!index.data(Qt::BackgroundRole).isValid());
    }
    // Seven children means row 7 is out of range.
    QVERIFY(!model.index(7, 0, derived).isValid());
    QVERIFY(!model.index(-1, 0).isValid());
    // The name cell's buddy is the value cell, and the value cell is its own buddy, so editing
    // from either column edits the value.
    QCOMPARE(model.buddy(model.index(1, 0, base)), model.index(1, 1, base));
    QCOMPARE(model.buddy(model.index(1, 1, base)), model.index(1, 1, base));

    // An object without user properties shows nothing, not even its dynamic ones.
    QObject bare;
    bare.setProperty("uid", 4);
    model.addItem(&bare);
    // Neither the bare object nor null adds a row; only the two SampleItem class rows remain.
    model.addItem(nullptr);
    QCOMPARE(model.rowCount(), 2);
}

void TestPropertyModel::displayedValues()
{
    QPropertyModel model;
    SampleItem item;
    item.setProperty("label", QStringLiteral("blue"));
    model.addItem(&item);

    // Reads the value column of the named property in the given role.
    auto value = [&](const QString& className, const QString& name, int role) {
        return find(model, className, name).siblingAtColumn(1).data(role);
    };
    // The name column's edit role returns the name.
    QCOMPARE(find(model, "SampleItem", "Layer 1").data(Qt::EditRole), QVariant(QStringLiteral("Layer 1")));
    // A true value displays as the text TRUE, while false below comes back as a plain false value.
    QCOMPARE(value("SampleItem", "Layer 1", Qt::DisplayRole), QVariant(QStringLiteral("TRUE")));
    item.setLayer1(false);
    QCOMPARE(value("SampleItem", "Layer 1", Qt::DisplayRole), QVariant(false));
    QCOMPARE(value("SampleItem", "Layer 1", Qt::EditRole), QVariant(false));
    // The display form wraps the coordinates in brackets; the edit form is the bare pair that
    // setData parses.
    QCOMPARE(value("SampleItem", "position", Qt::DisplayRole), QVariant(QStringLiteral("[ 1.5, -2]")));
    QCOMPARE(value("SampleItem", "position", Qt::EditRole), QVariant(QStringLiteral("1.5, -2")));
    QCOMPARE(value("SampleItem", "shade", Qt::DisplayRole), QVariant(QStringLiteral("Dark")));
    // The tool tip repeats the raw value.
    QCOMPARE(value("SampleBase", "count", Qt::ToolTipRole), QVariant(3));
    QVERIFY(!value("SampleBase", "count", Qt::DecorationRole).isValid());

    // A colour value, or a text naming one, is drawn in that colour.
    QCOMPARE(value("SampleItem", "tint", Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(value("SampleItem", "label", Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QVERIFY(!value("SampleBase", "count", Qt::ForegroundRole).value<QColor>().isValid());
    // Foreground colour applies only to the value column.
    QVERIFY(!find(model, "SampleItem", "tint").data(Qt::ForegroundRole).isValid());

    // Nothing is cached: the model reads the object's current value.
    item.setCount(42);
    QCOMPARE(value("SampleBase", "count", Qt::DisplayRole), QVariant(42));
    QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
}

void TestPropertyModel::dynamicRowsReconciled()
{
    QPropertyModel model;
    SampleItem item;
    item.setProperty("uid", -1);
    item.setProperty("tag", QStringLiteral("crate"));
    item.setProperty("note", 1);
    model.addItem(&item);
    const QModelIndex derived = model.index(1, 0);
    // The five declared SampleItem rows, in their fixed order ahead of any dynamic rows.
    const QStringList declared = {"position", "tint", "Layer 1", "weight", "shade"};

    ChangeSpy spy(&model);
    // With nothing changed, repeated updates insert and remove nothing.
    for (int i = 0; i < 3; ++i)
        model.updateItem(&item);
    QCOMPARE(childNames(model, derived), declared + QStringList({"uid", "tag", "note"}));
    QCOMPARE(spy.inserted.count(), 0);
    QCOMPARE(spy.removed.count(), 0);

    // Two lost in one pass, one gained, one hidden.
    item.setProperty("uid", QVariant());
    item.setProperty("note", QVariant());
    item.setProperty("speed", 2.5);
    item.setProperty("_private", 1);
    model.updateItem(&item);
    // The second update finds nothing new and emits no structural signals.
    model.updateItem(&item);
    QCOMPARE(childNames(model, derived), declared + QStringList({"tag", "speed"}));
    QCOMPARE(spy.removed.count(), 2);
    // Each removal is announced at the row's place after the earlier removals.
    QCOMPARE(spy.removed.at(0).at(1).toInt(), 5);
    QCOMPARE(spy.removed.at(1).at(1).toInt(), 6);
    QCOMPARE(spy.removed.at(1).at(0).value<QModelIndex>(), derived);
    QCOMPARE(spy.inserted.count(), 1);
    QCOMPARE(spy.inserted.first().at(1).toInt(), 6);
    const QModelIndex speed = model.index(6, 1, derived);
    QCOMPARE(speed.data(), QVariant(2.5));
    QVERIFY(rowAt(speed)->property("__Dynamic").toBool());
    // The base class rows are untouched by dynamic-property changes.
    QCOMPARE(childNames(model, model.index(0, 0)), QStringList({"count", "key", "ratio"}));

    // Starting below the root finds the object's row in that subtree.
    spy.data.clear();
    // Starting from the derived class row, the update still reaches that row's properties, but not
    // the base class's.
    model.updateItem(&item, derived);
    const QSet<Property*> covered = changedRows(spy.data);
    QVERIFY(covered.contains(rowAt(speed)));
    QVERIFY(!covered.contains(rowAt(model.index(0, 0, model.index(0, 0)))));
}

void TestPropertyModel::updateAnnouncesEveryRow()
{
    QPropertyModel model;
    SampleItem item;
    item.setProperty("tag", QStringLiteral("crate"));
    SampleItem other;
    model.addItem(&item);
    // A second shown object whose rows must stay out of the signals.
    model.addItem(&other);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.updateItem(&item);
    // A drag changes the position, the last rows may be the ones in view: every
    // row of the object, both columns, sub-rows included, and no other object's.
    const QSet<Property*> covered = changedRows(changed);
    // Rows 0 and 1 are item's class rows, since it was added first. That gives 3 base rows and 6
    // derived rows (5 declared plus tag), with the point's 2 sub-rows added below.
    QSet<Property*> expected;
    for (int c = 0; c < 2; ++c) {
        const QModelIndex classIndex = model.index(c, 0);
        for (int r = 0; r < model.rowCount(classIndex); ++r)
            expected << rowAt(model.index(r, 0, classIndex));
    }
    const QModelIndex position = find(model, QStringLiteral("SampleItem"), QStringLiteral("position"));
    expected << rowAt(model.index(0, 0, position)) << rowAt(model.index(1, 0, position));
    QCOMPARE(expected.size(), 3 + 6 + 2);
    QCOMPARE(covered, expected);
    // Each signal spans from the name column to the value column.
    for (const QList<QVariant>& signal : changed) {
        QCOMPARE(signal.at(0).value<QModelIndex>().column(), 0);
        QCOMPARE(signal.at(1).value<QModelIndex>().column(), 1);
    }
}

void TestPropertyModel::updateOfObjectNotShown()
{
    QPropertyModel model;
    SampleItem shown;
    SampleItem other;
    other.setProperty("uid", 3);
    model.addItem(&shown);
    ChangeSpy spy(&model);
    // An object never added, and null, are both ignored without any signal.
    model.updateItem(&other);
    model.updateItem(nullptr);
    QCOMPARE(spy.total(), 0);
    // The shown object's derived row keeps its 5 declared rows; the other object's uid does not
    // appear.
    QCOMPARE(model.rowCount(model.index(1, 0)), 5);
}

void TestPropertyModel::setDataAndFlags()
{
    QPropertyModel model;
    SampleItem item;
    item.setProperty("uid", -1);
    model.addItem(&item);
    const QModelIndex count = find(model, "SampleBase", "count").siblingAtColumn(1);

    ChangeSpy spy(&model);
    // Only the edit role writes, so a display-role call changes nothing and emits nothing.
    QVERIFY(!model.setData(count, 9, Qt::DisplayRole));
    QCOMPARE(item.count(), 3);
    QCOMPARE(spy.total(), 0);
    // A successful write emits one dataChanged starting at the edited cell.
    QVERIFY(model.setData(count, 9, Qt::EditRole));
    QCOMPARE(item.count(), 9);
    QCOMPARE(spy.data.count(), 1);
    QCOMPARE(spy.data.first().at(0).value<QModelIndex>(), count);
    // The views ignore the answer, so a refused value still answers true.
    QVERIFY(model.setData(count, QStringLiteral("nine"), Qt::EditRole));
    QCOMPARE(item.count(), 9);
    QVERIFY(!model.setData(QModelIndex(), 1, Qt::EditRole));

    const Qt::ItemFlags editable =
        Qt::ItemIsDragEnabled | Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    QCOMPARE(model.flags(count), editable);
    // The name column reports the same flags as the value column.
    QCOMPARE(model.flags(count.siblingAtColumn(0)), editable);
    const QModelIndex key = find(model, "SampleBase", "key");
    // A read-only property is neither editable nor enabled, yet stays selectable and draggable.
    QCOMPARE(model.flags(key), Qt::ItemIsDragEnabled | Qt::ItemIsSelectable);
    const QModelIndex uid = find(model, "SampleItem", "uid").siblingAtColumn(1);
    QCOMPARE(model.flags(uid), editable);
    // setData defaults to Qt::EditRole, so this writes the dynamic property.
    QVERIFY(model.setData(uid, 12));
    QCOMPARE(item.property("uid"), QVariant(12));
    // The invalid root index is only enabled.
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemIsEnabled);

    // The point row parses its edit text; its x row writes the whole point.
    const QModelIndex position = find(model, "SampleItem", "position").siblingAtColumn(1);
    // A space separates the coordinates here, where the displayed edit text uses a comma.
    QVERIFY(model.setData(position, QStringLiteral("3 4")));
    QCOMPARE(item.position(), QPointF(3, 4));
    // The x sub-row is child 0 of the point's name cell; column 1 holds its value.
    const QModelIndex x = model.index(0, 1, position.siblingAtColumn(0));
    QCOMPARE(x.data(Qt::EditRole).toFloat(), 3.0f);
    QVERIFY(model.setData(x, 7.5f));
    QCOMPARE(item.position(), QPointF(7.5, 4));
    // A sub-row's parent is the point row in column 0.
    QCOMPARE(model.parent(x), position.siblingAtColumn(0));

    // The enumeration row takes the key name.
    QVERIFY(model.setData(find(model, "SampleItem", "shade").siblingAtColumn(1), QStringLiteral("Dusk")));
    QCOMPARE(item.shade(), SampleItem::Dusk);
}

void TestPropertyModel::objectsAppendedAndCleared()
{
    QPropertyModel model;
    // Clearing an empty model is harmless.
    model.clear();
    QCOMPARE(model.rowCount(), 0);

    SampleItem first;
    SampleBase second;
    model.addItem(&first);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A SampleBase object adds a single class row, announced once as first and last row 2.
    model.addItem(&second);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 2);
    QCOMPARE(inserted.first().at(2).toInt(), 2);
    QCOMPARE(childNames(model), QStringList({"SampleBase", "SampleItem", "SampleBase"}));
    // Each property row remembers which object it reads from.
    QCOMPARE(rowAt(model.index(0, 0, model.index(2, 0)))->propertyObject(), &second);

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // All three class rows go in one removal, rows 0 to 2.
    model.clear();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(2).toInt(), 2);
    QCOMPARE(model.rowCount(), 0);
    // A second clear has nothing to remove and emits nothing.
    model.clear();
    QCOMPARE(removed.count(), 1);

    // The model works on after clearing.
    model.addItem(&second);
    QCOMPARE(childNames(model), QStringList({"SampleBase"}));
}

void TestPropertyModel::classInformation()
{
    QPropertyModel model;
    LabelledSample sample;
    model.addItem(&sample);
    // The class row shows this text instead of the class name.
    QCOMPARE(childNames(model), QStringList({"Labelled sample"}));
    // The first property row carries these editor hints.
    QCOMPARE(rowAt(model.index(0, 0, model.index(0, 0)))->editorHints(), QStringLiteral("minimum=5;maximum=9;"));
}

void TestPropertyModel::customCallbacks()
{
    QPropertyModel model;
    model.registerCustomPropertyCB(spanRows);
    // Registering the same callback again does not make it be asked twice.
    model.registerCustomPropertyCB(spanRows);
    SpanHolder holder;
    // A dynamic property of the custom type, so the callback is asked for dynamic rows too.
    holder.setProperty("extent", QVariant::fromValue(Span{1, 2}));
    holder.setProperty("uid", 5);
    model.addItem(&holder);

    // Only true custom types are offered: enumerations and floats are not; a
    // callback registered twice is asked once.
    QCOMPARE(asked, QStringList({"span", "extent"}));
    QVERIFY(qobject_cast<SpanProperty*>(rowAt(find(model, "SpanHolder", "span"))));
    const QModelIndex extent = find(model, "SpanHolder", "extent");
    QVERIFY(qobject_cast<SpanProperty*>(rowAt(extent)));
    QVERIFY(rowAt(extent)->property("__Dynamic").toBool());
    // The class row holds span, extent and uid.
    QCOMPARE(model.rowCount(extent.parent()), 3);

    model.unregisterCustomPropertyCB(spanRows);
    // Unregistering an already removed callback is harmless.
    model.unregisterCustomPropertyCB(spanRows);
    model.clear();
    asked.clear();
    model.addItem(&holder);
    // After unregistering, the rebuilt rows consult no callback.
    QVERIFY(asked.isEmpty());
    const QModelIndex plain = find(model, "SpanHolder", "span");
    QVERIFY(plain.isValid());
    // Without the callback, the span property becomes an ordinary row.
    QVERIFY(!qobject_cast<SpanProperty*>(rowAt(plain)));
}

void TestPropertyModel::callbackThatMakesNoRow()
{
    QPropertyModel model;
    model.registerCustomPropertyCB(noRows);
    model.registerCustomPropertyCB(spanRows);
    SpanHolder holder;
    model.addItem(&holder);
    // Callbacks are asked in registration order; when noRows declines, spanRows is asked next.
    QCOMPARE(asked, QStringList({"none:span", "span"}));
    QVERIFY(qobject_cast<SpanProperty*>(rowAt(find(model, "SpanHolder", "span"))));

    // With no callback answering, the announced row still appears, as a plain row.
    model.unregisterCustomPropertyCB(spanRows);
    // Added after addItem, so only the next update can show it, with only noRows still registered.
    holder.setProperty("extent", QVariant::fromValue(Span{1, 2}));
    const QModelIndex classIndex = find(model, "SpanHolder", "span").parent();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.updateItem(&holder);
    // The new property is inserted as one row.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(childNames(model, classIndex), QStringList({"span", "extent"}));
    // The plain row's value column returns the Span value itself.
    QCOMPARE(model.index(1, 1, classIndex).data().value<Span>(), (Span{1, 2}));
}

QTEST_MAIN(TestPropertyModel)
#include "tst_propertymodel.moc"
