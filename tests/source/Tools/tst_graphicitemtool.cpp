/*
 * Tests GraphicItemTool placing sprites through press, move and release on an EditorView. The view
 * is scaled by 10 with y flipped, so one pixel is a tenth of a scene unit and scene y grows
 * upward. init links a new context and view both ways, and cleanup deletes them and runs deferred
 * deletes. The event helpers return booleans that the tests check, and the sprites helper finds
 * placed items by their item type. The cases cover loose and sheet sprites, an empty key, a
 * release with no press, and the level being cleared mid-gesture.
 */
#include <QGraphicsScene>
#include <QtTest>

#include <cmath>

#include "Items/GraphicItem.h"
#include "Items/SpriteSheetItem.h"
#include "Toolkit/SpriteListModel.h"
#include "Tools/GraphicItemTool.h"
#include "Views/EditorView.h"

#include "SpaceTestSupport.h"
#include "TestSupport.h"
#include "ToolEvents.h"

namespace {

// Matches on the item type number and then casts statically, so only items that really report that
// type are counted.
QList<GraphicItem*> sprites(QGraphicsScene* scene)
{
    QList<GraphicItem*> out;
    for (QGraphicsItem* item : scene->items()) {
        if (item->type() == GraphicItemType)
            out.append(static_cast<GraphicItem*>(item));
    }
    return out;
}

} // namespace

class TestGraphicItemTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looseSpriteAtTruncatedPoint();
    void sheetSpriteUnderSheet();
    void emptyKeyStillPlaces();
    void releaseWithoutPress();
    void levelClearedWhilePlacing();

private:
    // A view pixel whose scene point has x = n + 0.7 or so (rounding differs
    // from truncation) and a fractional negative y (flooring differs).
    QPoint fractionalPixel() const;

    EditorContext* context = nullptr;
    EditorView* view = nullptr;
};

void TestGraphicItemTool::init()
{
    context = new EditorContext;
    view = new EditorView;
    context->view = view;
    view->setContext(context);
    view->resize(640, 480);
    // At this scale neighbouring pixels differ by 0.1 in scene units, which lets fractionalPixel
    // find points with chosen fractions.
    view->setTransform(QTransform::fromScale(10, -10));
}

void TestGraphicItemTool::cleanup()
{
    delete view;
    delete context;
    view = nullptr;
    context = nullptr;
    flushDeletes();
}

QPoint TestGraphicItemTool::fractionalPixel() const
{
    // Scans columns, then rows, and returns the first match. For example, x = 2.7 truncates to 2
    // but rounds to 3, and y = -3.5 truncates to -3 but floors to -4.
    for (int x = 0; x < view->viewport()->width(); ++x) {
        for (int y = 0; y < view->viewport()->height(); ++y) {
            const QPointF p = view->mapToScene(QPoint(x, y));
            if (p.x() > 1 && p.x() - std::floor(p.x()) > 0.6 && p.y() < -1
                && std::fabs(p.y() - std::round(p.y())) > 0.2)
                return QPoint(x, y);
        }
    }
    // A null point tells the caller that no pixel in the viewport qualified.
    return QPoint();
}

// A press places the sprite at the press point truncated toward zero; the drag
// moves it unrounded; the release selects it and lets it go.
void TestGraphicItemTool::looseSpriteAtTruncatedPoint()
{
    GraphicItemTool tool(view, nullptr);
    const QString ball = spritePath(QStringLiteral("ball.png"));
    tool.setPixmapKey(ball);
    const QPoint at = fractionalPixel();
    QVERIFY(!at.isNull());
    const QPointF p = view->mapToScene(at);

    QVERIFY(press(tool, at));
    QList<GraphicItem*> placed = sprites(view->scene());
    QCOMPARE(placed.size(), 1);
    GraphicItem* sprite = placed.first();
    // Both coordinates are truncated toward zero, so for the negative y this is neither the floor
    // nor the rounded value.
    QCOMPARE(sprite->pos(), QPointF(std::trunc(p.x()), std::trunc(p.y())));
    QVERIFY(!sprite->parentItem());
    QCOMPARE(sprite->pixmapKey(), ball);

    const QPoint further = at + QPoint(7, 3);
    QVERIFY(move(tool, further));
    // During the drag the sprite follows the mapped point exactly, fractions kept.
    QCOMPARE(sprite->pos(), view->mapToScene(further));
    QVERIFY(release(tool, further));
    QCOMPARE(view->scene()->selectedItems(), QList<QGraphicsItem*>{sprite});
    // Once released, the tool no longer holds the sprite: a move is refused and the sprite stays
    // put.
    QVERIFY(!move(tool, at));
    QCOMPARE(sprite->pos(), view->mapToScene(further));
    // Neither keys nor priority queries are handled by this tool.
    QVERIFY(!key(tool, Qt::Key_Control));
    QVERIFY(!priority(tool, at));
}

void TestGraphicItemTool::sheetSpriteUnderSheet()
{
    auto* sheet = new SpriteSheetItem(spritePath(QStringLiteral("sheet.plist")));
    view->scene()->addItem(sheet);
    GraphicItemTool tool(view, sheet);
    // The frame key is read from the sheet model's tooltip role, the same role that holds an
    // entry's key in SpriteListModel.
    const QString frameKey = sheet->model()->index(0, 0).data(Qt::ToolTipRole).toString();
    tool.setPixmapKey(frameKey);
    QVERIFY(press(tool, QPoint(320, 240)));
    QVERIFY(release(tool, QPoint(320, 240)));
    const QList<GraphicItem*> placed = sprites(view->scene());
    QCOMPARE(placed.size(), 1);
    QCOMPARE(placed.first()->parentItem(), static_cast<QGraphicsItem*>(sheet));
    QCOMPARE(placed.first()->pixmapKey(), frameKey);
}

void TestGraphicItemTool::emptyKeyStillPlaces()
{
    GraphicItemTool tool(view, nullptr);
    // No key was ever set, yet a sprite is still placed.
    QVERIFY(press(tool, QPoint(320, 240)));
    QVERIFY(release(tool, QPoint(320, 240)));
    QCOMPARE(sprites(view->scene()).size(), 1);
}

void TestGraphicItemTool::releaseWithoutPress()
{
    GraphicItemTool tool(view, nullptr);
    const int before = view->scene()->items().size();
    QVERIFY(!move(tool, QPoint(10, 10)));
    // A release with no press is still answered, but it adds and selects nothing.
    QVERIFY(release(tool, QPoint(10, 10)));
    QCOMPARE(view->scene()->items().size(), before);
    QVERIFY(view->scene()->selectedItems().isEmpty());
}

// Clearing the level deletes the held sprite and the tool's sheet: the rest of
// the gesture acts on nothing, and the sheet's tool places nothing afterwards
// (neither under a freed sheet nor as a loose sprite).
void TestGraphicItemTool::levelClearedWhilePlacing()
{
    auto* sheet = new SpriteSheetItem(spritePath(QStringLiteral("sheet.plist")));
    view->scene()->addItem(sheet);
    GraphicItemTool sheetTool(view, sheet);
    GraphicItemTool looseTool(view, nullptr);
    QVERIFY(press(sheetTool, QPoint(320, 240)));
    // Both tools hold a freshly placed sprite when the level is cleared.
    QVERIFY(press(looseTool, QPoint(330, 240)));

    view->clearAll();
    // The deferred deletes must run before the view is rebuilt, so the held sprites and the sheet
    // are really gone.
    flushDeletes();
    view->init();
    const int before = view->scene()->items().size();
    QVERIFY(!move(sheetTool, QPoint(340, 250)));
    QVERIFY(!move(looseTool, QPoint(340, 250)));
    // The releases are still answered but find nothing left to select.
    QVERIFY(release(sheetTool, QPoint(340, 250)));
    QVERIFY(release(looseTool, QPoint(340, 250)));
    QVERIFY(view->scene()->selectedItems().isEmpty());

    QVERIFY(press(sheetTool, QPoint(320, 240)));
    QVERIFY(release(sheetTool, QPoint(320, 240)));
    QCOMPARE(view->scene()->items().size(), before);
    // The tool no longer names its sheet once the sheet is deleted, which is why its press placed
    // nothing.
    QVERIFY(!sheetTool.spriteSheet());

    QVERIFY(press(looseTool, QPoint(320, 240)));
    // The loose tool still places a sprite in the rebuilt scene.
    QCOMPARE(sprites(view->scene()).size(), 1);
}

QTEST_MAIN(TestGraphicItemTool)
#include "tst_graphicitemtool.moc"
