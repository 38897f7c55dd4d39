/*
 * Qt test cases checking the action tree that each GraphicItem holds. They cover how the tree is
 * owned, that it is written into the level XML only when it has rows and after any nested items,
 * and that it reads back to the same bytes. They also play the tree through CCActionManager and
 * check that a collision action is bound to the sprite's physics space. The Level fixture links an
 * EditorContext and an EditorView, and addSprite places sprites in that view's scene. saveLevel,
 * fileBytes and spriteTrees let the last case save a whole level, reopen it in a fresh fixture and
 * compare.
 */
#include "ActionTreeTestSupport.h"

#include "Items/GraphicItem.h"
#include "Items/SpriteSheetItem.h"
#include "Scene/EditorScene.h"
#include "Views/EditorView.h"

#include "TestSupport.h"

#include "Actions/CollisionAction.h"
#include "actions/CCActionManager.h"

namespace {

// Fixture for one editor canvas: the context and the view point at each other, and init runs only
// after the view has its context.
struct Level
{
    Level()
    {
        context.view = &view;
        view.setContext(&context);
        view.init();
    }
    EditorContext context;
    EditorView view;
};

// Creates a sprite at (10, 20) from the test image in the view's physics space; with a parent it
// only becomes that item's child and is not added to the scene by itself.
GraphicItem* addSprite(Level& level, QGraphicsItem* parent = nullptr)
{
    auto* sprite = new GraphicItem(10, 20, testDataPath("sprites/ball.png"), level.view.space(), nullptr);
    if (parent)
        sprite->setParentItem(parent);
    else
        level.view.editorScene()->addItem(sprite);
    return sprite;
}

// Writes the view's items into a fresh IOTransformer for path and reports only whether saving with
// the view's space succeeded.
bool saveLevel(Level& level, const QString& path)
{
    IOTransformer io(path.toStdString(), &level.context, nullptr);
    io.write(level.view);
    return io.save(level.view.space());
}

// An unreadable file gives an empty array, so a comparison against it fails instead of throwing.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The trees of every sprite in the level, in the order the file holds them.
QStringList spriteTrees(Level& level)
{
    // Sorted, so that two levels compare alike whatever order the scene hands its items back in.
    QStringList trees;
    for (QGraphicsItem* item : level.view.editorScene()->items(Qt::AscendingOrder)) {
        // Only GraphicItem entries are described; the sheet item itself is skipped, but the frames
        // beneath it are still visited.
        if (item->type() == GraphicItemType)
            trees << describe(*static_cast<GraphicItem*>(item)->actionModel());
    }
    trees.sort();
    return trees;
}

} // namespace

class tst_SpriteActions : public QObject
{
    Q_OBJECT

private slots:
    void spriteOwnsItsTree();
    void noActionsNoElement();
    void actionsElementComesLastAndRoundTrips();
    void playedActionsMoveTheSprite();
    void collisionListensInTheSpritesSpace();
    void levelWithActionsRoundTrips();
};

// The model's QObject parent is the sprite, so deleting the sprite also deletes the model, which
// the guarded pointer then shows as null.
void tst_SpriteActions::spriteOwnsItsTree()
{
    Level level;
    GraphicItem* sprite = addSprite(level);
    QPointer<QObject> model = sprite->actionModel();
    QVERIFY(model);
    QCOMPARE(model->parent(), sprite);
    QCOMPARE(sprite->actionModel()->space(), level.view.space());
    delete sprite;
    QVERIFY(!model);
}

// One dropped "Delay Time" row makes the element appear, and removing that single row makes it
// disappear again.
void tst_SpriteActions::noActionsNoElement()
{
    Level level;
    GraphicItem* sprite = addSprite(level);
    QVERIFY(!writtenText(*sprite).contains("actions"));
    QVERIFY(dropKind(*sprite->actionModel(), "Delay Time"));
    QVERIFY(writtenText(*sprite).contains("<actions>"));
    sprite->actionModel()->removeRow(0);
    QVERIFY(!writtenText(*sprite).contains("actions"));
}

void tst_SpriteActions::actionsElementComesLastAndRoundTrips()
{
    Level level;
    GraphicItem* sprite = addSprite(level);
    addSprite(level, sprite);
    buildNestedTree(*sprite->actionModel());
    // buildNestedTree checks with QVERIFY, which only leaves the helper on failure, so the test
    // stops here itself.
    if (QTest::currentTestFailed())
        return;

    const QByteArray written = writtenText(*sprite);
    const int nested = written.indexOf("\t<item ");
    const int actions = written.indexOf("\t<actions>");
    QVERIFY(nested > 0);
    QVERIFY(actions > nested);
    QVERIFY(written.endsWith("\t</actions>\n</item>\n\n"));
    QVERIFY(written.contains("\t\t\t<ease_in_out rate=\"1.5\">\n\t\t\t\t<move_to duration=\"1\" x=\"50\" y=\"50\"/>\n"));

    // A second, separate canvas, so the copy is read into an empty scene and space.
    Level other;
    auto* copy = new GraphicItem(nullptr, other.view.space());
    other.view.editorScene()->addItem(copy);
    QVERIFY(readText(*copy, written, &other.context));
    // The reread tree shows 0.3 where the built tree's description showed 0.30000000000000004, so
    // the expected text is brought to the form the file holds.
    QCOMPARE(describe(*copy->actionModel()), describe(*sprite->actionModel()).replace("0.30000000000000004", "0.3"));
    QCOMPARE(copy->childItems().size(), 1);
    // The nested sprite carries no actions of its own.
    QCOMPARE(static_cast<GraphicItem*>(copy->childItems().first())->actionModel()->rowCount(), 0);
    // Writing the reread sprite must reproduce the first text byte for byte.
    QCOMPARE(writtenText(*copy), written);
}

void tst_SpriteActions::playedActionsMoveTheSprite()
{
    Level level;
    GraphicItem* sprite = addSprite(level);
    ActionModel* model = sprite->actionModel();
    // Sequence of a 1 s move by (30, 0) and a 1 s turn by 90; beside it a 1 s halving.
    QVERIFY(dropKind(*model, "Sequence"));
    QVERIFY(dropKind(*model, "Scale By"));
    // Giving the Sequence's index as parent puts Move By and then Rotate By inside it, not at the
    // top.
    QVERIFY(dropKind(*model, "Move By", model->index(0, 0)));
    QVERIFY(dropKind(*model, "Rotate By", model->index(0, 0)));
    // Inside Move By, column 1 of rows 1 and 2 holds x and y; the other values stay as dropped,
    // which the final describe shows as duration 1, rotation 90 and scale 0.5.
    const QModelIndex move = model->index(0, 0, model->index(0, 0));
    QVERIFY(model->setData(model->index(1, 1, move), "30"));
    QVERIFY(model->setData(model->index(2, 1, move), "0"));

    // The float nearest to 1/30, so 30 updates make about one second.
    const float tick = 0.033333335f;
    CCActionManager* scheduler = CCActionManager::get();
    const QList<CCAction*> actions = model->actions();
    // The two top-level rows, Sequence and Scale By, give two actions, both run on the sprite at
    // once.
    QCOMPARE(actions.size(), 2);
    for (CCAction* action : actions)
        scheduler->addAction(action, sprite);

    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i)
            scheduler->update(tick);
    };
    // 16 updates, of which the first only starts the actions, leave 15 ticks = 0.5 s: x = 10 + 30
    // × 0.5 = 25, the rotation has not begun, and the scale is 1 − 0.5 × 0.5 = 0.75.
    run(16); // the first tick only starts: 0.5 s gone
    QCOMPARE(sprite->pos(), QPointF(25, 20));
    QCOMPARE(sprite->rotation(), 0.0);
    QCOMPARE(sprite->scale(), 0.75);
    // 45 ticks = 1.5 s in all: the move has ended at x 40, Rotate By is halfway at 45, and Scale
    // By ended at 0.5.
    run(30); // 1.5 s
    QCOMPARE(sprite->pos(), QPointF(40, 20));
    QVERIFY(qAbs(sprite->rotation() - 45.0) < 1e-3); // single-precision time
    QCOMPARE(sprite->scale(), 0.5);
    // Only the Sequence still runs, since Scale By ended at 1 s.
    QCOMPARE(scheduler->numberOfRunningActionsInTarget(sprite), 1);
    // 65 ticks ≈ 2.17 s in all, past the 2 s the Sequence takes.
    run(20); // past the end: the sprite is put back
    QCOMPARE(scheduler->numberOfRunningActionsInTarget(sprite), 0);
    QCOMPARE(sprite->pos(), QPointF(10, 20));
    QCOMPARE(sprite->rotation(), 0.0);
    QCOMPARE(sprite->scale(), 1.0);
    // The tree is untouched by playing.
    QCOMPARE(describe(*model), QString("Sequence(Move By[duration=1 x=30 y=0] Rotate By[duration=1 rotation=90]) "
                                       "Scale By[duration=1 scale=0.5]"));
}

void tst_SpriteActions::collisionListensInTheSpritesSpace()
{
    Level level;
    GraphicItem* sprite = addSprite(level);
    ActionModel* model = sprite->actionModel();
    // The Move By is dropped inside the On Collision row, so the tree has one top-level row and
    // gives one action.
    QVERIFY(dropKind(*model, "On Collision"));
    QVERIFY(dropKind(*model, "Move By", model->index(0, 0)));
    const QList<CCAction*> actions = model->actions();
    QCOMPARE(actions.size(), 1);
    auto* collision = dynamic_cast<CollisionAction*>(actions.first());
    QVERIFY(collision);
    QCOMPARE(collision->getSpace(), level.view.space());
    // These actions were never handed to the scheduler, so the test frees them itself.
    qDeleteAll(actions);
}

// Loose, nested and sheet sprites with trees, saved, opened into a fresh canvas
// and saved again: the same file byte for byte.
void tst_SpriteActions::levelWithActionsRoundTrips()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.kfml");
    const QString second = dir.filePath("second.kfml");
    QStringList trees;
    {
        Level level;
        GraphicItem* loose = addSprite(level);
        buildNestedTree(*loose->actionModel());
        GraphicItem* nested = addSprite(level, loose);
        QVERIFY(dropKind(*nested->actionModel(), "On Collision"));
        QVERIFY(dropKind(*nested->actionModel(), "Repeat Forever", nested->actionModel()->index(0, 0)));
        // A third sprite with an empty tree, which must stay without an actions element.
        addSprite(level); // without actions

        auto* sheet = new SpriteSheetItem(testDataPath("sprites/sheet.plist"));
        level.view.editorScene()->addItem(sheet);
        auto* frame = new GraphicItem(3, 4, makeSpriteSheetPixmapKey("sheet.png", "a.png"), level.view.space(), sheet);
        ActionModel* model = frame->actionModel();
        QVERIFY(dropKind(*model, "Spawn"));
        QVERIFY(dropKind(*model, "Scale To", model->index(0, 0)));
        QVERIFY(dropKind(*model, "Repeat", model->index(0, 0)));
        QVERIFY(model->setData(model->index(0, 1, model->index(1, 0, model->index(0, 0))), "7"));
        if (QTest::currentTestFailed())
            return;
        trees = spriteTrees(level);
        QVERIFY(saveLevel(level, first));
    }
    const QByteArray firstText = fileBytes(first);
    // The loose, nested and frame sprites have trees; the third loose sprite writes none.
    QCOMPARE(firstText.count("<actions>"), 3);
    QVERIFY(firstText.contains("<repeat times=\"7\"/>"));
    {
        Level level;
        IOTransformer io(first.toStdString(), &level.context, nullptr);
        io.load(nullptr);
        io.read(level.view);
        // replaceInStrings also changes trees in place, which is only read here.
        QCOMPARE(spriteTrees(level), trees.replaceInStrings("0.30000000000000004", "0.3"));
        QVERIFY(saveLevel(level, second));
    }
    QCOMPARE(fileBytes(second), firstText);
}

QTEST_MAIN(tst_SpriteActions)
#include "tst_spriteactions.moc"
