/*
 * Exercises GraphicItem, the editor's image sprite: how it builds and parses sprite-sheet pixmap
 * keys, loads and mirrors its image for the y-up canvas, and places that image by an anchor. It
 * also checks that property edits, arrow and delete keys, and mouse drags reach the level's undo
 * stack with readable texts. Most tests build a Level, add sprites to its scene and then inspect
 * the stack's count, texts, undo and redo. Sprites built with a null space and no scene show that
 * edits apply at once. The last tests pair a sprite with a physics circle so that it follows the
 * body, and paint it through extreme painter transforms to see what reaches the image.
 */
#include "Items/CircleShapeItem.h"
#include "Items/GraphicItem.h"
#include "Items/SpriteSheetItem.h"
#include "Toolkit/PixmapCache.h"
#include "Scene/EditorScene.h"
#include "Views/EditorView.h"

#include "SceneMouse.h"
#include "LevelFixture.h"
#include "TestSupport.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

// Brings keyPressEvent into public scope so the tests can call it on a sprite directly;
// construction is GraphicItem's own.
class ProbeSprite : public GraphicItem
{
public:
    using GraphicItem::GraphicItem;
    using GraphicItem::keyPressEvent;
};

// Calls the sprite's handler directly rather than posting the event through the scene, so the
// sprite does not need keyboard focus.
void press(ProbeSprite* sprite, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, mods);
    sprite->keyPressEvent(&event);
}

// Reads the pixmap the sprite shows, which is the loaded image after any mirroring, not the file
// as stored on disk.
QRgb pixelAt(const GraphicItem& sprite, int x, int y)
{
    return sprite.pixmap().toImage().pixel(x, y);
}

// Walks every group id in the view's registry and compares addresses only, so it can be asked
// about a sprite that has already been freed.
bool listed(EditorView& view, GroupableItem* item)
{
    for (const QList<GroupableItem*>& list : *view.groupMap()) {
        if (list.contains(item))
            return true;
    }
    return false;
}

} // namespace

// Each slot with a _data twin runs once for every row that its twin adds.
class TestGraphicItem : public QObject
{
    Q_OBJECT
private slots:
    void frameKeys_data();
    void frameKeys();
    void looseImageIsMirroredAndAnchored();
    void flipsMirrorTheShownImage();
    void missingImageKeepsItsKey();
    void sheetFrameFromCacheOrOwnFile();
    void propertiesGoThroughTheStack_data();
    void propertiesGoThroughTheStack();
    void commandNamesTheFile_data();
    void commandNamesTheFile();
    void arrowKeys();
    void deleteKeysUndoAndRedo_data();
    void deleteKeysUndoAndRedo();
    void deletedSpriteOutlivesItsSheet();
    void mouseDragPushesOneMove();
    void mouseDragOfASelectionIsOneStep();
    void outsideAnySceneEditsApplyDirectly();
    void groupRegistryNeverKeepsAFreedSprite();
    void followsACircleShape();
    void followsIntoItsSheetsCoordinates();
    void activeHidesTheDrivingShape();
    void paintsWhereItCrossesTheView_data();
    void paintsWhereItCrossesTheView();
};

// Brackets appear on both sides of the separator, and one texture name is empty, so a parser must
// rely on the known texture prefix and not on the first closing bracket it finds.
void TestGraphicItem::frameKeys_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << "hero.png" << "run1.png" << "[hero.png] - run1.png";
    QTest::newRow("brackets in frame") << "hero.png" << "[x] - y.png" << "[hero.png] - [x] - y.png";
    QTest::newRow("brackets in image") << "a[1].png" << "run1.png" << "[a[1].png] - run1.png";
    QTest::newRow("empty image") << "" << "run1.png" << "[] - run1.png";
}

void TestGraphicItem::frameKeys()
{
    QFETCH(QString, image);
    QFETCH(QString, frame);
    QFETCH(QString, key);
    // Round trip: the key is "[image] - frame", and stripping it with the same image gives the
    // frame back. For "a[1].png" the key is "[a[1].png] - run1.png", so splitting at the first ']'
    // would return the wrong frame.
    QCOMPARE(makeSpriteSheetPixmapKey(image, frame), key);
    QCOMPARE(getSpriteFileNameFromPixmapKey(key, image), frame);
    // Another texture's prefix is not removed, and a case change is another texture.
    QCOMPARE(getSpriteFileNameFromPixmapKey(key, QStringLiteral("other.png")), key);
    // Skipped for the empty name, whose upper case is itself, so the prefix would match and be
    // stripped.
    if (!image.isEmpty())
        QCOMPARE(getSpriteFileNameFromPixmapKey(key, image.toUpper()), key);
}

void TestGraphicItem::looseImageIsMirroredAndAnchored()
{
    // A loose file key with a null space and no parent: the pixmap key is the full path and its
    // display form is only the file name.
    GraphicItem sprite(10, 20, spritePath(QStringLiteral("ball.png")), nullptr, nullptr);
    QCOMPARE(sprite.pixmapKey(), spritePath(QStringLiteral("ball.png")));
    QCOMPARE(sprite.pixmapKeyDisplay(), QStringLiteral("ball.png"));
    QCOMPARE(sprite.pos(), QPointF(10, 20));
    QCOMPARE(sprite.zValue(), 1.0);
    QCOMPARE(sprite.property("uid"), QVariant(-1));
    QCOMPARE(sprite.color(), QColor(Qt::white));
    // The file's top-left pixel is black; mirrored for the y-up canvas it sits bottom-left.
    QCOMPARE(pixelAt(sprite, 0, 31), qRgb(0, 0, 0));
    QCOMPARE(pixelAt(sprite, 0, 0), qRgb(255, 128, 0));

    // The offset is minus the anchor times the image size: (0.5, 0.5) on 64 by 32 gives (-32,
    // -16), and (1, 1) gives (-64, -32). The position is not touched.
    QCOMPARE(sprite.anchor(), QPointF(0.5, 0.5));
    QCOMPARE(sprite.offset(), QPointF(-32, -16));
    sprite.setAnchor(QPointF(0, 0));
    QCOMPARE(sprite.offset(), QPointF(0, 0));
    sprite.setAnchor(QPointF(1, 1));
    QCOMPARE(sprite.offset(), QPointF(-64, -32));
    QCOMPARE(sprite.anchor(), QPointF(1, 1));
    QCOMPARE(sprite.pos(), QPointF(10, 20));
    // A NaN in either component rejects the whole anchor, and the previous (1, 1) is kept.
    sprite.setAnchor(QPointF(qQNaN(), 0));
    QCOMPARE(sprite.anchor(), QPointF(1, 1));
}

void TestGraphicItem::flipsMirrorTheShownImage()
{
    GraphicItem sprite(0, 0, spritePath(QStringLiteral("ball.png")), nullptr, nullptr);
    const QImage original = sprite.pixmap().toImage();
    // A non-default anchor set before any flip must survive every flip; it is checked at the end.
    sprite.setAnchor(QPointF(0.25, 0));

    // Setting a flip to the value it already has leaves the pixmap as it was.
    sprite.setFlipX(false);
    QCOMPARE(sprite.pixmap().toImage(), original);
    sprite.setFlipX(true);
    QVERIFY(sprite.flipX());
    // Flipping X moves the black pixel from the bottom-left (0, 31) to the bottom-right (63, 31);
    // flipping Y as well then brings it to the top row at (63, 0).
    QCOMPARE(pixelAt(sprite, 63, 31), qRgb(0, 0, 0));
    sprite.setFlipY(true);
    QCOMPARE(pixelAt(sprite, 63, 0), qRgb(0, 0, 0));
    sprite.setFlipX(false);
    sprite.setFlipY(false);
    // Clearing both flips gives back exactly the image first shown.
    QCOMPARE(sprite.pixmap().toImage(), original);
    QCOMPARE(sprite.anchor(), QPointF(0.25, 0));
}

void TestGraphicItem::missingImageKeepsItsKey()
{
    // The path does not load: the shown key is empty, while storedKey still holds the requested
    // path.
    GraphicItem sprite(3, 4, QStringLiteral("no/such/image.png"), nullptr, nullptr);
    QVERIFY(sprite.pixmap().isNull());
    QVERIFY(sprite.pixmapKey().isEmpty());
    QCOMPARE(sprite.storedKey(), QStringLiteral("no/such/image.png"));
    QCOMPARE(sprite.pos(), QPointF(3, 4));
    // Without an image the flag is kept, and nothing is mirrored.
    sprite.setFlipX(true);
    sprite.setFlipY(true);
    QVERIFY(sprite.flipX() && sprite.flipY());
    QVERIFY(sprite.pixmap().isNull());
    // The anchor is kept for the image, which takes it once it is shown.
    QCOMPARE(sprite.anchor(), QPointF(0.5, 0.5));
    sprite.setAnchor(QPointF(0.25, 0.75));
    // With no image the size is zero, so the offset stays (0, 0) whatever the anchor.
    QCOMPARE(sprite.offset(), QPointF(0, 0));
    QCOMPARE(sprite.anchor(), QPointF(0.25, 0.75));
    sprite.setAnchor(QPointF(qQNaN(), 0));
    QCOMPARE(sprite.anchor(), QPointF(0.25, 0.75));
    sprite.setPixmapKey(spritePath(QStringLiteral("ball.png")));
    // Once ball.png is shown the kept anchor applies: minus (0.25 * 64, 0.75 * 32) gives (-16,
    // -24).
    QCOMPARE(sprite.offset(), QPointF(-16, -24));
    QCOMPARE(sprite.anchor(), QPointF(0.25, 0.75));
    // It takes the flips kept for it too: mirrored across, and not up and down
    // (flipped once more on the y-up canvas).
    const QImage ball = QImage(spritePath(QStringLiteral("ball.png"))).convertToFormat(QImage::Format_ARGB32);
    // For this image the two mirrors differ, so matching one of them below proves which flip was
    // applied.
    QVERIFY(ball.mirrored(true, false) != ball.mirrored(false, true));
    QCOMPARE(sprite.pixmap().toImage().convertToFormat(QImage::Format_ARGB32), ball.mirrored(true, false));

    // A later key that fails too leaves a found image and its key alone.
    GraphicItem shown(0, 0, spritePath(QStringLiteral("ball.png")), nullptr, nullptr);
    // A key that fails after a successful load is ignored; the sprite keeps the image it had.
    shown.setPixmapKey(QStringLiteral("gone.png"));
    QCOMPARE(shown.pixmapKey(), spritePath(QStringLiteral("ball.png")));
    QCOMPARE(shown.storedKey(), spritePath(QStringLiteral("ball.png")));
    QVERIFY(!shown.pixmap().isNull());
}

void TestGraphicItem::sheetFrameFromCacheOrOwnFile()
{
    SpriteSheetItem sheet(spritePath(QStringLiteral("sheet.plist")));
    // The sheet is given as the parent, so the sprite becomes its child and takes frame A.png, 8
    // by 4 and green at (0, 0), from the sheet's texture.
    auto* sprite = new GraphicItem(5, 6, makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("A.png")),
                                   nullptr, &sheet);
    QCOMPARE(sprite->parentItem(), &sheet);
    QCOMPARE(sprite->pixmap().size(), QSize(8, 4));
    QCOMPARE(pixelAt(*sprite, 0, 0), qRgb(0, 255, 0));
    QCOMPARE(sprite->pixmapKeyDisplay(), QStringLiteral("[sheet.png] - A.png"));

    // The texture of this sheet is missing: the frame's own file beside the plist
    // stands in, and is not cached.
    SpriteSheetItem bare(spritePath(QStringLiteral("notexture.plist")));
    // The key names a texture that does not exist; only the frame file alone.png, which is 2 by 2,
    // can be found.
    const QString key = makeSpriteSheetPixmapKey(QStringLiteral("gone.png"), QStringLiteral("alone.png"));
    auto* recovered = new GraphicItem(0, 0, key, nullptr, &bare);
    QCOMPARE(recovered->pixmap().size(), QSize(2, 2));
    QCOMPARE(recovered->pixmapKey(), key);
    QVERIFY(!PixmapCache::get()->find(key, nullptr));
}

// Each row names a property, a value to set, the expected command text, and the stack count after
// the same value is set a second time.
void TestGraphicItem::propertiesGoThroughTheStack_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("countAfterRepeat");
    // Numbers appear in their shortest form: the point (5, -6.5) prints as "(5, -6.5)" and 30.0 as
    // "30".
    QTest::newRow("position") << "position" << QVariant(QPointF(5, -6.5)) << "Move \"ball.png\" to (5, -6.5)" << 2;
    QTest::newRow("rotation") << "rotation" << QVariant(30.0f) << "Rotate \"ball.png\" to 30 degrees" << 1;
    QTest::newRow("scale") << "scale" << QVariant(2.5f) << "Scale \"ball.png\" to 2.5" << 1;
    QTest::newRow("opacity") << "opacity" << QVariant(0.25f) << "Opacity of \"ball.png\" to 0.25" << 1;
}

void TestGraphicItem::propertiesGoThroughTheStack()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(int, countAfterRepeat);

    Level level;
    // Giving the view's space and adding the sprite to the scene puts its edits on the level's
    // stack; compare outsideAnySceneEditsApplyDirectly.
    auto* sprite = new GraphicItem(1, 2, spritePath(QStringLiteral("ball.png")), level.view.space(), nullptr);
    level.scene()->addItem(sprite);
    // property and setProperty take a C string, so the name is converted once and kept alive for
    // the whole test.
    const QByteArray name = property.toLatin1();
    const QVariant before = sprite->property(name.constData());

    // The write becomes one command whose text names the file, not the full path.
    QVERIFY(sprite->setProperty(name.constData(), value));
    QCOMPARE(level.stack()->count(), 1);
    QCOMPARE(level.stack()->text(0), text);
    QCOMPARE(sprite->property(name.constData()), value);

    // Unchanged values still push: moves stay apart, the others merge.
    QVERIFY(sprite->setProperty(name.constData(), value));
    QCOMPARE(level.stack()->count(), countAfterRepeat);

    // Undoes everything, which is two moves for position, back to the value read before the first
    // set, then redoes the first command only.
    while (level.stack()->canUndo())
        level.stack()->undo();
    QCOMPARE(sprite->property(name.constData()), before);
    level.stack()->redo();
    QCOMPARE(sprite->property(name.constData()), value);

    // A value that is no number never reaches the item.
    const int count = level.stack()->count();
    // A NaN of the property's own kind: a point with NaN x for position, and a NaN number for the
    // others.
    QVariant bad = value.typeId() == QMetaType::QPointF ? QVariant(QPointF(qQNaN(), 0)) : QVariant(qQNaN());
    sprite->setProperty(name.constData(), bad);
    QCOMPARE(level.stack()->count(), count);
    QCOMPARE(sprite->property(name.constData()), value);
}

void TestGraphicItem::commandNamesTheFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    // The text shows the last path component of the key; a key with no '/' is shown whole.
    QTest::newRow("no folder") << "plain" << "plain";
    QTest::newRow("folders") << "levels/art/tree.png" << "tree.png";
}

void TestGraphicItem::commandNamesTheFile()
{
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QPixmap pixmap(2, 2);
    pixmap.fill(Qt::red);
    // The key has no file behind it; a 2 by 2 red pixmap is placed in the shared cache under the
    // key itself.
    PixmapCache::get()->insert(key, pixmap);

    Level level;
    auto* sprite = new GraphicItem(0, 0, key, level.view.space(), nullptr);
    level.scene()->addItem(sprite);
    // Pushes a scale command ending at 3, whose text is then checked.
    sprite->commitScaleAction(1, 3);
    QCOMPARE(level.stack()->text(0), QStringLiteral("Scale \"%1\" to 3").arg(shown));
}

void TestGraphicItem::arrowKeys()
{
    Level level;
    auto* sprite = new ProbeSprite(0, 0, spritePath(QStringLiteral("ball.png")), level.view.space(), nullptr);
    level.scene()->addItem(sprite);
    QSignalSpy updated(level.scene(), &EditorScene::objectUpdated);

    // Shift+Right turns the sprite by -45 degrees and a plain Left by +5, giving -40. Both
    // rotations merge into one command, yet each press emits objectUpdated.
    press(sprite, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(sprite->rotation(), -45.0);
    QCOMPARE(level.stack()->text(0), QStringLiteral("Rotate \"ball.png\" to -45 degrees"));
    press(sprite, Qt::Key_Left);
    QCOMPARE(sprite->rotation(), -40.0);
    QCOMPARE(level.stack()->count(), 1);
    QCOMPARE(updated.count(), 2);

    // No lower bound: the scale passes zero and mirrors the sprite.
    for (int i = 0; i < 11; ++i)
        press(sprite, Qt::Key_Down);
    QVERIFY(qAbs(sprite->scale() + 0.1) < 1e-5);
    press(sprite, Qt::Key_Up);
    QVERIFY(qAbs(sprite->scale()) < 1e-5);
    QCOMPARE(level.stack()->count(), 2);

    // Two undos: the merged scale command goes back to 1, then the merged rotation goes back to 0.
    level.stack()->undo();
    QCOMPARE(sprite->scale(), 1.0);
    level.stack()->undo();
    QCOMPARE(sprite->rotation(), 0.0);
}

void TestGraphicItem::deleteKeysUndoAndRedo_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("delete") << int(Qt::Key_Delete);
    QTest::newRow("backspace") << int(Qt::Key_Backspace);
}

void TestGraphicItem::deleteKeysUndoAndRedo()
{
    QFETCH(int, key);
    Level level;
    SpriteSheetItem* sheet = new SpriteSheetItem(spritePath(QStringLiteral("sheet.plist")));
    level.scene()->addItem(sheet);
    // The sprite joins the scene only through its parent sheet; it is never added to the scene
    // directly.
    auto* sprite = new ProbeSprite(0, 0, makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("a.png")),
                                   level.view.space(), sheet);
    // A name is set, yet the command text below still uses the pixmap key's display form.
    sprite->setName(QStringLiteral("hero"));
    // QPointer clears itself when the sprite is destroyed, so the free can be observed without
    // touching a dangling pointer.
    QPointer<GraphicItem> alive(sprite);

    press(sprite, key);
    QCOMPARE(level.stack()->count(), 1);
    QCOMPARE(level.stack()->text(0), QStringLiteral("Deleted \"[sheet.png] - a.png\""));
    // Deleting takes the sprite out of the scene and off its parent, but does not free it.
    QVERIFY(!sprite->scene());
    QVERIFY(!sprite->parentItem());

    // Undo puts it back under the same sheet and in the same scene; redo removes it again.
    level.stack()->undo();
    QCOMPARE(sprite->parentItem(), sheet);
    QCOMPARE(sprite->scene(), level.scene());
    level.stack()->redo();
    QVERIFY(!sprite->scene());

    // The stack owns the deleted sprite and frees it once.
    level.stack()->clear();
    QVERIFY(alive.isNull());
}

void TestGraphicItem::deletedSpriteOutlivesItsSheet()
{
    Level level;
    auto* sheet = new SpriteSheetItem(spritePath(QStringLiteral("sheet.plist")));
    level.scene()->addItem(sheet);
    auto* sprite = new ProbeSprite(0, 0, makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("b.png")),
                                   level.view.space(), sheet);
    press(sprite, Qt::Key_Delete);
    // The sheet is destroyed while the deleted, detached sprite sits in the stack, so the sprite
    // survives and its sheet link must read null.
    delete sheet;
    QVERIFY(!sprite->spriteSheet());
    // Undone, it comes back at the top level and is still usable.
    level.stack()->undo();
    QCOMPARE(sprite->scene(), level.scene());
    QVERIFY(!sprite->parentItem());
    // A failing key still leaves the old sheet-frame key, even though that sheet no longer exists.
    sprite->setPixmapKey(QStringLiteral("gone.png"));
    QCOMPARE(sprite->pixmapKey(), makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("b.png")));
}

void TestGraphicItem::mouseDragPushesOneMove()
{
    Level level;
    auto* sprite = new GraphicItem(50, 50, spritePath(QStringLiteral("ball.png")), level.view.space(), nullptr);
    level.scene()->addItem(sprite);

    // (45, 45) falls inside the 64 by 32 image centred on (50, 50) by the default anchor, which
    // covers x 18 to 82 and y 34 to 66.
    const QPointF at(45, 45);
    // A click without any movement pushes nothing.
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMousePress, at, at);
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseRelease, at, at);
    QCOMPARE(level.stack()->count(), 0);

    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMousePress, at, at);
    // Two moves and a release: the sprite ends 10 to the right, and the whole drag becomes a
    // single move command.
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseMove, at + QPointF(4, 0), at);
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseMove, at + QPointF(10, 0), at);
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseRelease, at + QPointF(10, 0), at);
    QCOMPARE(sprite->pos(), QPointF(60, 50));
    QCOMPARE(level.stack()->count(), 1);
    QCOMPARE(level.stack()->text(0), QStringLiteral("Move \"ball.png\" to (60, 50)"));
    level.stack()->undo();
    QCOMPARE(sprite->pos(), QPointF(50, 50));
}

// Qt moves every selected item along with the one dragged: one Undo takes all
// the sprites back.
void TestGraphicItem::mouseDragOfASelectionIsOneStep()
{
    Level level;
    auto* dragged = new GraphicItem(50, 50, spritePath(QStringLiteral("ball.png")), level.view.space(), nullptr);
    auto* carried = new GraphicItem(50, 150, spritePath(QStringLiteral("ball.png")), level.view.space(), nullptr);
    level.scene()->addItem(dragged);
    level.scene()->addItem(carried);
    dragged->setSelected(true);
    carried->setSelected(true);

    const QPointF at(45, 45);
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMousePress, at, at);
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseMove, at + QPointF(4, 0), at);
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseMove, at + QPointF(10, 0), at);
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseRelease, at + QPointF(10, 0), at);
    // carried lies 100 below and away from the click point, yet moves by the same 10, and the
    // single command undoes and redoes both sprites.
    QCOMPARE(dragged->pos(), QPointF(60, 50));
    QCOMPARE(carried->pos(), QPointF(60, 150));
    QCOMPARE(level.stack()->count(), 1);
    level.stack()->undo();
    QCOMPARE(dragged->pos(), QPointF(50, 50));
    QCOMPARE(carried->pos(), QPointF(50, 150));
    level.stack()->redo();
    QCOMPARE(dragged->pos(), QPointF(60, 50));
    QCOMPARE(carried->pos(), QPointF(60, 150));
}

void TestGraphicItem::outsideAnySceneEditsApplyDirectly()
{
    // No space and no scene: the command setters and setGroupId have no stack to record on and
    // apply at once.
    auto* sprite = new ProbeSprite(0, 0, spritePath(QStringLiteral("ball.png")), nullptr, nullptr);
    sprite->commandSetPosition(QPointF(7, 8));
    sprite->commandSetRotation(90);
    sprite->commandSetScale(2);
    sprite->commandSetOpacity(0.5f);
    sprite->setGroupId(QStringLiteral("loose"));
    QCOMPARE(sprite->pos(), QPointF(7, 8));
    QCOMPARE(sprite->rotation(), 90.0);
    QCOMPARE(sprite->scale(), 2.0);
    QCOMPARE(sprite->opacity(), 0.5);
    QCOMPARE(sprite->groupId(), QStringLiteral("loose"));
    // Nothing could hold a sprite deleted here; the caller keeps it.
    press(sprite, Qt::Key_Delete);
    // The key delete left the sprite in the test's hands, so it is freed here.
    delete sprite;
}

void TestGraphicItem::groupRegistryNeverKeepsAFreedSprite()
{
    Level level;
    auto* sprite = new ProbeSprite(0, 0, spritePath(QStringLiteral("ball.png")), level.view.space(), nullptr);
    level.scene()->addItem(sprite);
    // Setting a group id while the sprite is in the view's scene registers it under that id in the
    // view's groupMap.
    sprite->setGroupId(QStringLiteral("trees"));
    QCOMPARE(level.view.groupMap()->value(QStringLiteral("trees")),
             QList<GroupableItem*>{sprite});

    // Deleted by key, the sprite leaves the scene but stays listed for undo;
    // a group change made meanwhile still moves it in the registry.
    press(sprite, Qt::Key_Delete);
    QVERIFY(!sprite->scene());
    sprite->setGroupId(QStringLiteral("rocks"));
    QVERIFY(!level.view.groupMap()->value(QStringLiteral("trees")).contains(sprite));
    QVERIFY(level.view.groupMap()->value(QStringLiteral("rocks")).contains(sprite));

    // The discarded command frees the sprite outside any scene.
    level.stack()->clear();
    // After the cleared stack frees the sprite, no group list holds its address.
    QVERIFY(!listed(level.view, sprite));
}

void TestGraphicItem::followsACircleShape()
{
    Level level;
    cpSpace* space = level.view.space();
    // A body of mass 1 with the moment of a radius-10 circle, placed at (100, 40) in the view's
    // physics space.
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, cpMomentForCircle(1, 0, 10, cpvzero)));
    cpBodySetPosition(body, cpv(100, 40));
    cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(body, 10, cpvzero));
    // The circle item wraps the shape; the sprite is built on the same space.
    auto* circle = new CircleShapeItem(space, shape, nullptr);
    level.scene()->addItem(circle);
    auto* sprite = new GraphicItem(0, 0, spritePath(QStringLiteral("ball.png")), space, nullptr);
    level.scene()->addItem(sprite);

    // Pairing makes the circle the leader, and the sprite takes the body's position at once.
    circle->syncWithSyncee(sprite);
    QCOMPARE(sprite->pos(), QPointF(100, 40));

    // After moving and turning the body, adjust carries the new position and the angle to the
    // sprite, with pi/2 radians becoming 90 degrees.
    cpBodySetPosition(body, cpv(-20, 5));
    cpBodySetAngle(body, M_PI / 2);
    circle->adjust();
    QCOMPARE(sprite->pos(), QPointF(-20, 5));
    QVERIFY(qAbs(sprite->rotation() - 90.0) < 1e-4);

    // Destroying the leader dissolves the pair, so the sprite's syncPair reads null.
    delete circle;
    QVERIFY(!sprite->syncPair());
}

void TestGraphicItem::followsIntoItsSheetsCoordinates()
{
    Level level;
    cpSpace* space = level.view.space();
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, cpMomentForCircle(1, 0, 10, cpvzero)));
    cpBodySetPosition(body, cpv(30, 30));
    auto* circle = new CircleShapeItem(space, cpSpaceAddShape(space, cpCircleShapeNew(body, 10, cpvzero)), nullptr);
    level.scene()->addItem(circle);
    auto* sheet = new SpriteSheetItem(spritePath(QStringLiteral("sheet.plist")));
    // The sheet sits at (100, 0), so the child sprite's local position is the body's scene
    // position minus that: (30 - 100, 30) = (-70, 30).
    sheet->setPos(100, 0);
    level.scene()->addItem(sheet);
    auto* sprite = new GraphicItem(0, 0, makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("b.png")),
                                   space, sheet);

    circle->syncWithSyncee(sprite);
    QCOMPARE(sprite->scenePos(), QPointF(30, 30));
    QCOMPARE(sprite->pos(), QPointF(-70, 30));
}

void TestGraphicItem::activeHidesTheDrivingShape()
{
    Level level;
    cpSpace* space = level.view.space();
    cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, 1));
    auto* circle = new CircleShapeItem(space, cpSpaceAddShape(space, cpCircleShapeNew(body, 10, cpvzero)), nullptr);
    level.scene()->addItem(circle);
    auto* sprite = new GraphicItem(0, 0, spritePath(QStringLiteral("ball.png")), space, nullptr);
    level.scene()->addItem(sprite);
    circle->syncWithSyncee(sprite);

    // Turning the paired sprite inactive hides the circle that drives it; turning it active shows
    // the circle again.
    sprite->setActive(false);
    QVERIFY(!sprite->active());
    QVERIFY(!circle->isVisible());
    sprite->setActive(true);
    QVERIFY(circle->isVisible());
}

void TestGraphicItem::paintsWhereItCrossesTheView_data()
{
    // The scale goes onto the painter before the shift, so the shift is in sprite units. The
    // centred 64-wide image spans x from -32 to 32: a shift of -32 puts its right edge on the
    // view's centre, while -33 leaves that edge a whole scaled unit away.
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("shift"); // along the sprite's x, in its own units
    QTest::addColumn<QString>("shows"); // "image and dot", "image" or "nothing"
    QTest::newRow("as it is") << 1.0 << 0.0 << "image and dot";
    // At a thousand times the image covers the whole 200 by 100 view, and the anchor dot is still
    // drawn.
    QTest::newRow("a thousand times") << 1e3 << 0.0 << "image and dot";
    // The dot would be millions of pixels across: a tint that costs seconds.
    QTest::newRow("a million times") << 1e6 << 0.0 << "image";
    QTest::newRow("a million times, its edge through the view") << 1e6 << -32.0 << "image";
    QTest::newRow("a million times, beside the view") << 1e6 << -33.0 << "nothing";
    QTest::newRow("1e12 times, over the whole view") << 1e12 << 0.0 << "image";
    // Only nests of sprites get past what a double places to the pixel.
    QTest::newRow("1e15 times") << 1e15 << 0.0 << "nothing";
    QTest::newRow("1e40 times") << 1e40 << 0.0 << "nothing";
    // A non-finite scale makes the painter's whole transform non-finite.
    QTest::newRow("infinitely") << qInf() << 0.0 << "nothing";
    QTest::newRow("no number") << qQNaN() << 0.0 << "nothing";
}

// A sprite shows its image wherever it crosses the view, however far past the
// view it reaches, and its anchor dot only near the view; through a transform
// that is not finite, or past what a double places, it paints nothing, however
// deep in a nest of sprites it sits.
void TestGraphicItem::paintsWhereItCrossesTheView()
{
    QFETCH(double, scale);
    QFETCH(double, shift);
    QFETCH(QString, shows);
    GraphicItem sprite(0, 0, spritePath(QStringLiteral("ball.png")), nullptr, nullptr);
    QStyleOptionGraphicsItem option;
    QImage blank(200, 100, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    // Each call paints into a copy of the white image through the same transform: centred, turned
    // 7 degrees, scaled, then shifted along the sprite's x.
    const auto paint = [&](const std::function<void(QPainter*)>& draw) {
        QImage image = blank;
        QPainter painter(&image);
        painter.translate(100, 50);
        painter.rotate(7);
        painter.scale(scale, scale);
        painter.translate(shift, 0);
        painter.setRenderHint(QPainter::Antialiasing, true);
        draw(&painter);
        painter.end();
        return image;
    };
    // The sprite's own paint: its image, plus the anchor dot when that is expected.
    const QImage image = paint([&](QPainter* p) { sprite.paint(p, &option, nullptr); });
    if (shows == QLatin1String("nothing")) {
        QVERIFY(image == blank);
        return;
    }
    // The image as Qt draws it.
    const QImage alone = paint([&](QPainter* p) { sprite.QGraphicsPixmapItem::paint(p, &option, nullptr); });
    QVERIFY(alone != blank);
    // Equal to Qt's plain drawing exactly when no dot is expected.
    QCOMPARE(image == alone, shows == QLatin1String("image"));
}

QTEST_MAIN(TestGraphicItem)
#include "tst_graphicitem.moc"
