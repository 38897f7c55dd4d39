/*
 * Drives QPropertyEditorWidget over real editor objects instead of samples: the EditorView canvas,
 * a CircleShapeItem backed by a Chipmunk body and shape, and a GraphicItem loaded from level text.
 * It checks which class rows and property rows the panel's model lists and in what order. It
 * checks that edits made through the model, or through an open editor, reach the Chipmunk space or
 * body at once. It also checks that deleting a shown object empties the panel. Two helpers read
 * the model: childNames lists the column-0 names under a parent, and valueIndex finds a named
 * property under a class row and returns its column-1 value index.
 */
#include <QDoubleSpinBox>
#include <QGraphicsScene>
#include <QtTest>

#include <chipmunk/chipmunk.h>

#include "Items/CircleShapeItem.h"
#include "Items/GraphicItem.h"
#include "propertyeditor/QPropertyEditorWidget.h"
#include "Views/EditorView.h"

#include "LevelFileText.h"

namespace {

// With the default root parent the names are those of the class rows; under a class row they are
// its property names.
QStringList childNames(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    QStringList names;
    for (int i = 0; i < model->rowCount(parent); ++i)
        names << model->index(i, 0, parent).data().toString();
    return names;
}

// classRow counts top-level rows. When the name is absent the result is an invalid index, so
// data() on it gives an invalid QVariant and the comparison fails rather than crashing.
QModelIndex valueIndex(const QAbstractItemModel* model, int classRow, const QString& name)
{
    const QModelIndex parent = model->index(classRow, 0);
    const int row = int(childNames(model, parent).indexOf(name));
    return row < 0 ? QModelIndex() : model->index(row, 1, parent);
}

} // namespace

// The panel over the real canvas and a real circle shape on its space.
class TestCanvasProperties : public QObject
{
    Q_OBJECT

private slots:
    void canvasValues();
    void circleShapeRows();
    void extraAttributeRows_data();
    void extraAttributeRows();
};

void TestCanvasProperties::canvasValues()
{
    EditorView view;
    QPropertyEditorWidget panel;
    panel.setObject(&view);
    const QAbstractItemModel* model = panel.model();

    // The Qt view classes declare no user properties.
    QCOMPARE(childNames(model), QStringList({"EditorView"}));
    QCOMPARE(childNames(model, model->index(0, 0)),
             QStringList({"boundsLeft", "boundsBottom", "boundsRight", "boundsTop", "damping", "gravity",
                          "editScale", "topColor", "midColor", "bottomColor"}));
    const QModelIndex gravity = valueIndex(model, 0, "gravity");
    // Gravity shows as the text "[ 0, -10]" but takes space-separated input such as "1.5 -4". The
    // result is read back from the Chipmunk space, not from the model.
    QCOMPARE(gravity.data(), QVariant(QStringLiteral("[ 0, -10]")));
    QVERIFY(panel.model()->setData(gravity, QStringLiteral("1.5 -4")));
    QCOMPARE(cpSpaceGetGravity(view.space()).x, 1.5);
    QCOMPARE(cpSpaceGetGravity(view.space()).y, -4.0);
    // EditRole yields the stored QColor, so it can be compared exactly.
    QCOMPARE(valueIndex(model, 0, "midColor").data(Qt::EditRole).value<QColor>(), QColor(100, 216, 100));

    // A canvas destroyed while shown leaves an empty panel that still paints.
    auto* doomed = new EditorView;
    panel.setObject(doomed);
    panel.show();
    // The canvas is deleted without another setObject, so the panel must notice the destruction on
    // its own; grab then forces a paint over the emptied model.
    delete doomed;
    QVERIFY(panel.objects().isEmpty());
    QCOMPARE(model->rowCount(), 0);
    panel.grab();
}

void TestCanvasProperties::circleShapeRows()
{
    EditorView view;
    cpSpace* space = view.space();
    // A body of mass 10 with the moment of a solid disc of radius 8, and a shape of the same
    // radius and no offset, so the Mass row should open at 10.
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(10, cpMomentForCircle(10, 0, 8, cpvzero)));
    cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(body, 8, cpvzero));
    auto* circle = new CircleShapeItem(space, shape);
    view.scene()->addItem(circle);

    QPropertyEditorWidget panel;
    panel.show();
    panel.setObject(circle);
    const QAbstractItemModel* model = panel.model();
    // The base class row comes first, so row 0 holds the ShapeItem rows and row 1 the
    // CircleShapeItem rows.
    QCOMPARE(childNames(model), QStringList({"ShapeItem", "CircleShapeItem"}));
    const QStringList shapeRows = childNames(model, model->index(0, 0));
    QCOMPARE(shapeRows.mid(0, 3), QStringList({"bodyInSpace", "Mass", "Moment"}));
    QVERIFY(shapeRows.contains("Layer 1"));
    QVERIFY(shapeRows.contains("Layer 32"));
    QVERIFY(!shapeRows.contains("uid"));

    // "uid" is shown once, under the last class row, however often it is refreshed.
    for (int i = 0; i < 3; ++i)
        panel.updateObject(circle);
    // After three refreshes "uid" appears once, after the class's own Position and Rotation rows.
    QCOMPARE(childNames(model, model->index(1, 0)), QStringList({"Position", "Rotation", "uid"}));
    QCOMPARE(valueIndex(model, 1, "uid").data(), QVariant(-1));
    // A bool layer flag reads as the text "TRUE".
    QCOMPARE(valueIndex(model, 0, "Layer 1").data(), QVariant(QStringLiteral("TRUE")));

    // A step of the mass editor reaches the Chipmunk body at once.
    const QModelIndex mass = valueIndex(model, 0, "Mass");
    panel.setCurrentIndex(mass);
    panel.edit(mass);
    // indexWidget gives the editor just opened, a double spin box for the mass.
    auto* editor = qobject_cast<QDoubleSpinBox*>(panel.indexWidget(mass));
    QVERIFY(editor);
    QCOMPARE(editor->value(), 10.0);
    editor->setValue(42);
    // Without any commit, setValue has already changed the body; the row then holds the mass as a
    // float, 42.0f.
    QCOMPARE(cpBodyGetMass(body), 42.0);
    QCOMPARE(mass.data(), QVariant(42.0f));

    // Deleting the shown item empties the panel.
    delete circle;
    QVERIFY(panel.objects().isEmpty());
    QCOMPARE(model->rowCount(), 0);
}

void TestCanvasProperties::extraAttributeRows_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("fixed");

    // Besides the canvas's own attributes, the element carries author, visible, _q_mark and level.
    // _q_mark is not among the expected rows, yet it must survive in the printed element.
    QTest::newRow("canvas") << QStringLiteral("<view author=\"me\" visible=\"false\" _q_mark=\"1\" level=\"3\"/>")
                            << QStringLiteral("EditorView") << QStringList();
    // A sprite also has the fixed "uid" row, which must come just before the extra attribute rows.
    QTest::newRow("sprite") << QStringLiteral("<item file=\"a.png\" author=\"me\" visible=\"false\" _q_mark=\"1\" "
                                              "level=\"3\"/>")
                            << QStringLiteral("GraphicItem") << QStringList({"uid"});
}

// The level's extra attributes are listed after the dynamic rows, as editable
// text, whatever their names; the edit is what the next save writes.
void TestCanvasProperties::extraAttributeRows()
{
    QFETCH(QString, element);
    QFETCH(QString, className);
    QFETCH(QStringList, fixed);
    EditorView view;
    IONode* node = &view;
    QObject* object = &view;
    GraphicItem* sprite = nullptr;
    if (className == QLatin1String("GraphicItem")) {
        // The sprite is placed on the canvas's scene before its element is read, like a loaded
        // item.
        sprite = new GraphicItem(nullptr, view.space());
        view.editorScene()->addItem(sprite);
        node = sprite;
        object = sprite;
    }
    // readElement fills the node from the element's attributes; the extra ones become the rows
    // checked below.
    QVERIFY(readElement(element, *node));

    QPropertyEditorWidget panel;
    panel.setObject(object);
    panel.show();
    const QAbstractItemModel* model = panel.model();
    const int classRow = int(childNames(model).indexOf(className));
    QVERIFY(classRow >= 0);
    const QStringList rows = childNames(model, model->index(classRow, 0));
    // Takes the last fixed.size() + 3 rows: for the sprite these are uid, author, visible and
    // level; for the canvas, the last three.
    QCOMPARE(rows.mid(rows.size() - fixed.size() - 3), fixed + QStringList({"author", "visible", "level"}));

    const QModelIndex author = valueIndex(model, classRow, "author");
    QCOMPARE(author.data(), QVariant(QStringLiteral("me")));
    QVERIFY(model->flags(author).testFlag(Qt::ItemIsEditable));
    QVERIFY(panel.model()->setData(author, QStringLiteral("you")));
    QCOMPARE(author.data(), QVariant(QStringLiteral("you")));
    panel.updateObject(object);
    // A refresh after the edit lists exactly the same rows, with no duplicate author row.
    QCOMPARE(childNames(model, model->index(classRow, 0)), rows);
    // The printed element holds the edited author and keeps the other extra attributes in their
    // order, _q_mark included.
    QVERIFY(printedElement(*node).contains(QStringLiteral(" author=\"you\" visible=\"false\" _q_mark=\"1\" level=\"3\"")));
    panel.grab();
}

QTEST_MAIN(TestCanvasProperties)
#include "tst_canvasproperties.moc"
