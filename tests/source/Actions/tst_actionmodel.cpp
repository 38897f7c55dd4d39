/*
 * Tests ActionModel as a Qt item model: its headers, index navigation, flags, palette drops, edits
 * and row removal, plus how outside node and action subclasses plug into it. Each test builds a
 * fresh model with two null arguments and fills it with dropKind, which drops a palette kind onto
 * a parent index. It then checks the tree either through describe's text form or through
 * QSignalSpy counts of the model's signals. LabelNode and PauseActionItem reach the model only
 * through the virtual operations they override, so they show what a new node or kind must supply.
 */
#include "ActionTreeTestSupport.h"
#include "actions/CCIntervalActions.h"

#include <QDataStream>
#include <QSignalSpy>

#include <memory>

// A node kind as an outside subclass writes it: a text value that takes
// upper-case text only, editable in the value column.
class LabelNode : public ActionModelNode
{
public:
    // "label" is the name the model shows in column 0. Constructing the node with a parent is
    // enough for the model to list it as a row, since the test keeps no pointer to it.
    explicit LabelNode(ActionModelNode* parent) : ActionModelNode("label", QString(), parent) {}

    // Two columns give the node a value cell; nodeSubclassAnswersTheModel checks that columnCount
    // of its index is 2.
    int columnCount() const override { return 2; }
    QVariant data() override { return text; }
    // Only text equal to its own upper-case form is taken. For example, "B" is stored, while "b"
    // returns false and the node keeps "A".
    bool setData(QVariant value) override
    {
        const QString candidate = value.toString();
        if (candidate != candidate.toUpper())
            return false;
        text = candidate;
        return true;
    }
    // Column 1 gains ItemIsEditable on top of whatever the model passed in. Column 0 returns the
    // passed flags unchanged, which the test expects to be selectable and enabled.
    Qt::ItemFlags flags(QFlags<Qt::ItemFlag> flags, int column) override
    {
        return column == 1 ? flags | Qt::ItemIsEditable : flags;
    }

private:
    // This is the value shown before any edit and kept after a refused one.
    QString text = "A";
};

// An action kind as an outside subclass writes it: a pause of two seconds
// that is never dragged.
class PauseActionItem : public AbstractActionItem
{
public:
    explicit PauseActionItem(ActionModelNode* parent) : AbstractActionItem("Pause", parent) {}

    using AbstractActionItem::flags;
    // The using-declaration keeps the base's other flags overloads visible beside this override.
    // Here only drag is stripped from what the base returns: the test passes Enabled|Editable|Drag
    // and gets Enabled alone, so the base already drops Editable.
    Qt::ItemFlags flags(QFlags<Qt::ItemFlag> flags) override
    {
        return AbstractActionItem::flags(flags) & ~Qt::ItemIsDragEnabled;
    }
    // Each call returns a new two-second delay. kindSubclassBuildsItsAction takes ownership of it
    // through unique_ptr after model.actions().
    CCAction* createAction() override { return CCDelayTime::actionWithDuration(2); }
};

class tst_ActionModel : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void headers_data();
    void headers();
    void indexesWalkTheTree();
    void flags_data();
    void flags();
    void paletteDropAddsDefaultRow();
    void dropAppendsWhateverTheRow();
    void dropOnValueCellNamesTheRow();
    void dropRefused_data();
    void dropRefused();
    void setData_data();
    void setData();
    void removeRows_data();
    void removeRows();
    void nodeSubclassAnswersTheModel_data();
    void nodeSubclassAnswersTheModel();
    void kindSubclassBuildsItsAction();
};

void tst_ActionModel::emptyModel()
{
    // Even with no rows, the root reports two columns, index(0, 0) is invalid and actions() is
    // empty.
    ActionModel model(nullptr, nullptr);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 2);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(model.actions().isEmpty());
}

void tst_ActionModel::headers_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("name") << 0 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Name");
    QTest::newRow("value") << 1 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Value");
    // Every horizontal section other than 0 reads "Value", so section 7 does too. A vertical
    // header, or any role but DisplayRole, gives an invalid QVariant.
    QTest::newRow("any other section") << 7 << int(Qt::Horizontal) << int(Qt::DisplayRole) << QVariant("Value");
    QTest::newRow("vertical") << 0 << int(Qt::Vertical) << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("edit role") << 0 << int(Qt::Horizontal) << int(Qt::EditRole) << QVariant();
}

void tst_ActionModel::headers()
{
    QFETCH(int, section);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    ActionModel model(nullptr, nullptr);
    QCOMPARE(model.headerData(section, Qt::Orientation(orientation), role), expected);
}

void tst_ActionModel::indexesWalkTheTree()
{
    ActionModel model(nullptr, nullptr);
    // The tree built is Sequence(Move By, Delay Time), so the delay is row 1 under the sequence.
    QVERIFY(dropKind(model, "Sequence"));
    const QModelIndex sequence = model.index(0, 0);
    QVERIFY(dropKind(model, "Move By", sequence));
    QVERIFY(dropKind(model, "Delay Time", sequence));

    QCOMPARE(model.rowCount(sequence), 2);
    QCOMPARE(model.columnCount(sequence), 1); // an action's children have one column of their own
    const QModelIndex delay = model.index(1, 0, sequence);
    QCOMPARE(model.data(delay).toString(), QString("Delay Time"));
    QCOMPARE(model.parent(delay), sequence);
    QVERIFY(!model.parent(sequence).isValid());

    // This is the value cell of Delay Time's only parameter, duration (row 0). Its default is 1.0,
    // and column 0 of the same row holds the name.
    const QModelIndex duration = model.index(0, 1, delay);
    QCOMPARE(model.columnCount(duration), 2);
    QCOMPARE(model.data(duration).toDouble(), 1.0);
    QCOMPARE(model.data(model.index(0, 0, delay)).toString(), QString("duration"));
    QVERIFY(!model.data(duration, Qt::EditRole).isValid()); // the editor opens empty
    QVERIFY(!model.data(model.index(1, 1, sequence)).isValid()); // an action has no value
    QVERIFY(!model.data(model.index(0, 1), Qt::DecorationRole).isValid());
    QCOMPARE(model.parent(duration), delay);
    // Row 3 lies past Delay Time's parameters, so the index is invalid instead of pointing at a
    // stray row.
    QVERIFY(!model.index(3, 0, delay).isValid());
}

void tst_ActionModel::flags_data()
{
    // The row checked: the kind dropped at the top level, with innerActions
    // "Delay Time" rows dropped into it (beside its parameters); parameter picks
    // the kind's first parameter row instead of the kind.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("innerActions");
    QTest::addColumn<bool>("parameter");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("expected");

    // Expected flag sets. Actions add drag to the base set, and an action with room for an inner
    // action also accepts drops. The invalid top-level index gets drop only.
    const int base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int action = base | Qt::ItemIsDragEnabled;
    const int accepting = action | Qt::ItemIsDropEnabled;

    // The table shows that a Sequence stays open to drops with any number of children. Repeat,
    // Ease In Out, Repeat Forever and On Collision accept until one inner action has been dropped,
    // whatever parameters they carry. Move By never accepts drops.
    QTest::newRow("top level") << QString() << 0 << false << 0 << int(Qt::ItemIsDropEnabled);
    QTest::newRow("Move By is a leaf") << "Move By" << 0 << false << 0 << action;
    QTest::newRow("action value column") << "Sequence" << 0 << false << 1 << accepting;
    QTest::newRow("Sequence with three") << "Sequence" << 3 << false << 0 << accepting;
    QTest::newRow("Repeat with its times only") << "Repeat" << 0 << false << 0 << accepting;
    QTest::newRow("Repeat with one child") << "Repeat" << 1 << false << 0 << action;
    QTest::newRow("Ease In Out with one child") << "Ease In Out" << 1 << false << 0 << action;
    QTest::newRow("Repeat Forever empty") << "Repeat Forever" << 0 << false << 0 << accepting;
    QTest::newRow("Repeat Forever with one") << "Repeat Forever" << 1 << false << 0 << action;
    QTest::newRow("On Collision with its four") << "On Collision" << 0 << false << 0 << accepting;
    QTest::newRow("On Collision with one child") << "On Collision" << 1 << false << 0 << action;
    QTest::newRow("parameter name") << "Move By" << 0 << true << 0 << base;
    QTest::newRow("parameter value") << "Move By" << 0 << true << 1 << (base | Qt::ItemIsEditable);
}

void tst_ActionModel::flags()
{
    QFETCH(QString, kind);
    QFETCH(int, innerActions);
    QFETCH(bool, parameter);
    QFETCH(int, column);
    QFETCH(int, expected);

    ActionModel model(nullptr, nullptr);
    QModelIndex checked;
    // An empty kind leaves checked invalid, so the top-level case tests model.flags on
    // QModelIndex().
    if (!kind.isEmpty()) {
        QVERIFY(dropKind(model, kind));
        const QModelIndex item = model.index(0, 0);
        for (int i = 0; i < innerActions; ++i)
            QVERIFY(dropKind(model, "Delay Time", item));
        // With parameter set, row 0 under the dropped kind is its first parameter. Otherwise the
        // index is the kind's own top-level row, in the requested column.
        checked = model.index(0, column, parameter ? item : QModelIndex());
    }
    QCOMPARE(int(model.flags(checked)), expected);
}

void tst_ActionModel::paletteDropAddsDefaultRow()
{
    ActionModel model(nullptr, nullptr);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QVERIFY(dropKind(model, "Move By"));
    // A dropped kind arrives with its default parameters, for example duration 1 and x, y 50 for
    // Move By.
    QCOMPARE(describe(model), QString("Move By[duration=1 x=50 y=50]"));
    QCOMPARE(inserted.count(), 1);
    // One rowsInserted signal is emitted with an invalid parent and first and last both 0, so the
    // new row is the model's first.
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), QModelIndex());
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 0);
}

void tst_ActionModel::dropAppendsWhateverTheRow()
{
    ActionModel model(nullptr, nullptr);
    QVERIFY(dropKind(model, "Sequence"));
    const QModelIndex sequence = model.index(0, 0);
    for (const char* kind : {"Move By", "Rotate By", "Scale To"})
        QVERIFY(dropKind(model, kind, sequence));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    std::unique_ptr<QMimeData> data = paletteDrag("Delay Time");
    // The drop names row 1, but the new row is still appended. The spy reports row 3, after Move
    // By, Rotate By and Scale To.
    QVERIFY(model.dropMimeData(data.get(), Qt::CopyAction, 1, 0, sequence));
    QCOMPARE(describe(model), QString("Sequence(Move By[duration=1 x=50 y=50] Rotate By[duration=1 rotation=90] "
                                      "Scale To[duration=1 scale=0.5] Delay Time[duration=1])"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
}

void tst_ActionModel::dropOnValueCellNamesTheRow()
{
    ActionModel model(nullptr, nullptr);
    QVERIFY(dropKind(model, "Spawn"));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The drop is aimed at Spawn's value cell (column 1). rowsInserted reports Spawn's column-0
    // index as the parent, so the model files the row under that row's name cell.
    QVERIFY(dropKind(model, "Move To", model.index(0, 1)));
    QCOMPARE(describe(model), QString("Spawn(Move To[duration=1 x=50 y=50])"));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(0).value<QModelIndex>(), model.index(0, 0));
}

void tst_ActionModel::dropRefused_data()
{
    QTest::addColumn<QString>("target"); // "top", "parameter", "full repeat", "leaf"
    QTest::addColumn<QString>("kind");   // dragged display text; "" for data of another format
    QTest::addColumn<int>("action");

    QTest::newRow("move") << "top" << "Move By" << int(Qt::MoveAction);
    QTest::newRow("onto a parameter") << "parameter" << "Move By" << int(Qt::CopyAction);
    QTest::newRow("into a full Repeat") << "full repeat" << "Move By" << int(Qt::CopyAction);
    QTest::newRow("into a leaf") << "leaf" << "Move By" << int(Qt::CopyAction);
    QTest::newRow("no such kind") << "top" << "Jump By" << int(Qt::CopyAction);
    QTest::newRow("other drag format") << "top" << QString() << int(Qt::CopyAction);
}

void tst_ActionModel::dropRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(int, action);

    ActionModel model(nullptr, nullptr);
    // A Repeat holding Rotate To has no room left. Under it, row 0 is the times parameter and row
    // 1 is the Rotate To leaf, which the target names pick below.
    QVERIFY(dropKind(model, "Repeat"));
    QVERIFY(dropKind(model, "Rotate To", model.index(0, 0)));
    const QString before = describe(model);

    QModelIndex parent;
    if (target == "parameter")
        parent = model.index(0, 0, model.index(0, 0));
    else if (target == "full repeat")
        parent = model.index(0, 0);
    else if (target == "leaf")
        parent = model.index(1, 0, model.index(0, 0));

    // The palette's own format, built by hand so that any display text can be sent.
    QMimeData data;
    // Without a kind, only plain text is sent, which is not the palette's format, so the model
    // must refuse it.
    if (kind.isEmpty()) {
        data.setText("Move By");
    } else {
        QByteArray encoded;
        // This builds Qt's item-model drag format by hand: row and column, then a role map whose
        // DisplayRole carries the kind's name.
        QDataStream stream(&encoded, QIODevice::WriteOnly);
        stream << 0 << 0 << QMap<int, QVariant>{{Qt::DisplayRole, kind}};
        data.setData("application/x-qstandarditemmodeldatalist", encoded);
    }

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Every refused drop returns false, leaves describe's text unchanged and emits no
    // rowsInserted. A MoveAction is refused even at the top level.
    QVERIFY(!model.dropMimeData(&data, Qt::DropAction(action), -1, -1, parent));
    QCOMPARE(describe(model), before);
    QCOMPARE(inserted.count(), 0);
}

void tst_ActionModel::setData_data()
{
    QTest::addColumn<QString>("parameter"); // "duration" of a Delay Time, "type1" of an On Collision
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");

    const int edit = Qt::EditRole;
    // Delay Time's duration takes text that parses as a finite number, exponents included: "1e2"
    // is stored as the double 100.0. Non-numbers, empty text and "inf" are refused and leave 1.0.
    QTest::newRow("fraction") << "duration" << 1 << edit << QVariant("0.25") << true << QVariant(0.25);
    QTest::newRow("exponent") << "duration" << 1 << edit << QVariant("1e2") << true << QVariant(100.0);
    QTest::newRow("number") << "duration" << 1 << edit << QVariant(3.5) << true << QVariant(3.5);
    QTest::newRow("no number") << "duration" << 1 << edit << QVariant("abc") << false << QVariant(1.0);
    QTest::newRow("empty") << "duration" << 1 << edit << QVariant("") << false << QVariant(1.0);
    QTest::newRow("not finite") << "duration" << 1 << edit << QVariant("inf") << false << QVariant(1.0);
    // Edits reach only the value column under EditRole; the name column and DisplayRole are
    // refused.
    QTest::newRow("name column") << "duration" << 0 << edit << QVariant("2") << false << QVariant(1.0);
    QTest::newRow("display role") << "duration" << 1 << int(Qt::DisplayRole) << QVariant("2") << false << QVariant(1.0);
    // On Collision's type1 stores an int, and "1e10" is refused because it does not fit in an int,
    // so 0 stays.
    QTest::newRow("int") << "type1" << 1 << edit << QVariant("7") << true << QVariant(7);
    QTest::newRow("int out of range") << "type1" << 1 << edit << QVariant("1e10") << false << QVariant(0);
}

void tst_ActionModel::setData()
{
    QFETCH(QString, parameter);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);

    ActionModel model(nullptr, nullptr);
    QVERIFY(dropKind(model, parameter == "duration" ? "Delay Time" : "On Collision"));
    const QModelIndex row = model.index(0, column, model.index(0, 0));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QCOMPARE(model.setData(row, value, role), accepted);
    // The value cell is read whatever column was edited, so a refused name-column edit is checked
    // against the value it must not have touched.
    const QVariant shown = model.data(row.siblingAtColumn(1));
    // The stored type must match too, for example an int 7 rather than a double.
    QCOMPARE(shown.typeId(), stored.typeId());
    QCOMPARE(shown, stored);
    // No row emits dataChanged, accepted or not.
    QCOMPARE(changed.count(), 0);
}

void tst_ActionModel::removeRows_data()
{
    QTest::addColumn<bool>("nested"); // rows of the Sequence, else top-level rows
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("left"); // kinds left at the level, "" when refused

    // The fixture is Sequence, Delay Time, Spawn at the top, with Move By and Scale By inside the
    // Sequence. Names left after removal are joined by spaces.
    QTest::newRow("first") << false << 0 << 1 << "Delay Time Spawn";
    QTest::newRow("two from the middle") << false << 1 << 2 << "Sequence";
    QTest::newRow("last") << false << 2 << 1 << "Sequence Delay Time";
    QTest::newRow("nested") << true << 1 << 1 << "Move By";
    // A start past the end, a range running past the end, a negative start and a zero count are
    // all refused.
    QTest::newRow("past the end") << false << 3 << 1 << "";
    QTest::newRow("running past the end") << false << 2 << 2 << "";
    QTest::newRow("negative") << false << -1 << 1 << "";
    QTest::newRow("none") << false << 0 << 0 << "";
    QTest::newRow("nested past the end") << true << 2 << 1 << "";
}

void tst_ActionModel::removeRows()
{
    QFETCH(bool, nested);
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(QString, left);

    ActionModel model(nullptr, nullptr);
    for (const char* kind : {"Sequence", "Delay Time", "Spawn"})
        QVERIFY(dropKind(model, kind));
    const QModelIndex sequence = model.index(0, 0);
    QVERIFY(dropKind(model, "Move By", sequence));
    QVERIFY(dropKind(model, "Scale By", sequence));
    const QString before = describe(model);
    const QModelIndex parent = nested ? sequence : QModelIndex();

    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // A successful removal emits one rowsRemoved from row to row + count - 1; for example, row 1
    // with count 2 reports rows 1 to 2.
    const bool done = model.removeRows(row, count, parent);
    QCOMPARE(done, !left.isEmpty());
    if (!done) {
        QCOMPARE(describe(model), before);
        QCOMPARE(removed.count(), 0);
        return;
    }
    QStringList kinds;
    for (int i = 0; i < model.rowCount(parent); ++i)
        kinds << model.data(model.index(i, 0, parent)).toString();
    QCOMPARE(kinds.join(' '), left);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), row);
    QCOMPARE(removed.at(0).at(2).toInt(), row + count - 1);
}

// The model reaches a node only through its virtual operations.
void tst_ActionModel::nodeSubclassAnswersTheModel_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("flags");

    const int base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QTest::newRow("value taken") << 1 << "B" << true << "B" << (base | Qt::ItemIsEditable);
    QTest::newRow("value refused") << 1 << "b" << false << "A" << (base | Qt::ItemIsEditable);
    QTest::newRow("name column") << 0 << "B" << false << "label" << base;
}

void tst_ActionModel::nodeSubclassAnswersTheModel()
{
    QFETCH(int, column);
    QFETCH(QString, edit);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    QFETCH(int, flags);

    ActionModel model(nullptr, nullptr);
    // nodeFromIndex of the invalid index gives the root node, so the LabelNode becomes top-level
    // row 0.
    new LabelNode(model.nodeFromIndex(QModelIndex()));
    const QModelIndex cell = model.index(0, column);
    QCOMPARE(model.columnCount(model.index(0, 0)), 2);
    QCOMPARE(model.setData(cell, edit), accepted);
    QCOMPARE(model.data(cell).toString(), shown);
    QCOMPARE(int(model.flags(cell)), flags);
}

void tst_ActionModel::kindSubclassBuildsItsAction()
{
    ActionModel model(nullptr, nullptr);
    AbstractActionItem* item = new PauseActionItem(model.nodeFromIndex(QModelIndex()));
    QCOMPARE(int(item->flags(Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled)),
             int(Qt::ItemIsEnabled));

    // actions() returns one action per top-level node through its createAction, and the caller
    // owns each one.
    const QList<CCAction*> actions = model.actions();
    QCOMPARE(actions.size(), 1);
    std::unique_ptr<CCAction> built(actions.first());
    auto* pause = dynamic_cast<CCDelayTime*>(built.get());
    QVERIFY(pause);
    QCOMPARE(pause->getDuration(), 2.0f);
}

QTEST_MAIN(tst_ActionModel)
#include "tst_actionmodel.moc"
