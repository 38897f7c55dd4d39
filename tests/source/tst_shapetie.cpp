// The tie of a sprite to a shape, through the window's own roads: whatever
// moves either of the two, the sprite stands on its shape, and a save and a
// reopen give the same back.
#include <QGraphicsEllipseItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include "GuiTestMain.h"
#include "Items/CircleShapeItem.h"
#include "Items/GraphicItem.h"
#include "Items/PolyShapeItem.h"
#include "Items/ShapeGraphicsItem.h"
#include "Items/SegmentShapeItem.h"
#include "Items/ShapeTie.h"
#include "KFLevelEditor.h"
#include "PhysicsFileText.h"
#include "SceneMouse.h"
#include "Settings.h"
#include "SpaceTestSupport.h"
#include "TestSupport.h"
#include "Toolkit/cpSupport.h"
#include "Tools/ShapeTools.h"
#include "Views/EditorView.h"
#include "WindowTestSupport.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "ui_KFLevelEditor.h"

#include <cmath>
#include <functional>

namespace {

// Every helper reaches the scene and the physics space through the window's editor view.
EditorView* canvasOf(KFLevelEditor& window)
{
    return window.form().editorView;
}

// A shape item and its drawing are one object with two bases, so the cross-cast finds the
// QGraphicsItem side, or null if the object has none.
QGraphicsItem* drawingOf(ShapeItem* shape)
{
    return dynamic_cast<QGraphicsItem*>(shape);
}

// Builds a sprite from the test ball image in the canvas's space; the sprite is added to the
// editor scene only if it has no scene yet, then placed at the given point.
GraphicItem* addSprite(KFLevelEditor& window, QPointF at)
{
    EditorView* canvas = canvasOf(window);
    auto* sprite = new GraphicItem(int(at.x()), int(at.y()), testDataPath(QStringLiteral("sprites/ball.png")),
                                   canvas->space(), nullptr);
    if (!sprite->scene())
        canvas->editorScene()->addItem(sprite);
    sprite->setPos(at);
    return sprite;
}

// Adds the item to the editor scene and returns it with its own type, so building and showing fit
// in one expression.
template <typename Item>
Item* show(KFLevelEditor& window, Item* item)
{
    canvasOf(window)->editorScene()->addItem(item);
    return item;
}

// A circle or a box at place, on a body of its own (turned), off the centre of
// a turned body, glued onto another turned body, or on the static body.
ShapeItem* addShape(KFLevelEditor& window, const QString& kind, const QString& place)
{
    cpSpace* space = canvasOf(window)->space();
    const bool circle = kind == QLatin1String("circle");
    const cpVect at = cpv(100, 50);
    const cpVect off = cpv(30, 10);
    if (place == QLatin1String("static")) {
        cpBody* world = cpSpaceGetStaticBody(space);
        // The ground, made first: the static body's user data names it.
        show(window, new SegmentShapeItem(space, cpSpaceAddShape(space, cpSegmentShapeNew(world, cpv(-300, -100), cpv(300, -100), 2))));
        if (circle) {
            // On the static body the circle's centre is given in world terms, at plus off, that is
            // (130, 60).
            cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(world, 20, cpvadd(at, off)));
            return show(window, new CircleShapeItem(space, shape));
        }
        // A 30 by 30 square moved to (130, 60), its corners listed in the order the clockwise
        // constructor takes.
        cpVect verts[4] = {cpv(-15, 15), cpv(15, 15), cpv(15, -15), cpv(-15, -15)};
        for (cpVect& v : verts)
            v = cpvadd(v, cpvadd(at, off));
        cpShape* shape = cpSpaceAddShape(space, newClockwisePolyShape(world, 4, verts));
        return show(window, new PolyShapeItem(space, shape));
    }
    // Every other place starts from the tool's default shape on a body of its own; the body is
    // turned by 0.5 radians so that every check also tests the turn.
    cpShape* shape = circle ? CircleTool::createDefaultShape(space, at) : PolyTool::createDefaultShape(space, at);
    cpBody* body = cpShapeGetBody(shape);
    cpBodySetAngle(body, 0.5);
    // Off centre moves the shape by (30, 10) away from its body's centre: a circle through its
    // offset, a box by rebuilding its square around that point.
    if (place == QLatin1String("off centre")) {
        if (circle) {
            setCircleOffset(shape, off);
        } else {
            cpVect verts[4] = {cpv(-15, 15), cpv(15, 15), cpv(15, -15), cpv(-15, -15)};
            for (cpVect& v : verts)
                v = cpvadd(v, off);
            setPolyVerticesClockwise(shape, 4, verts);
        }
    }
    // Both branches are cast to ShapeItem so the conditional has one type.
    ShapeItem* item = circle ? static_cast<ShapeItem*>(show(window, new CircleShapeItem(space, shape)))
                             : static_cast<ShapeItem*>(show(window, new PolyShapeItem(space, shape)));
    // Glued: a second circle turned 30 degrees takes the shape through dropped(); the glue shows
    // as the shape's drawing becoming the base's child, and if it does not, null is returned and
    // the caller's QVERIFY fails.
    if (place == QLatin1String("glued")) {
        auto* base = show(window, new CircleShapeItem(space, CircleTool::createDefaultShape(space, cpv(70, 40))));
        base->setRotation(30);
        base->dropped(drawingOf(item));
        if (drawingOf(item)->parentItem() != base)
            return nullptr;
    }
    return item;
}

// The centre of the shape as the canvas shows it, and the turn of its body
// in the engine: where a sprite tied to it must stand.
QPointF shownCentre(ShapeItem* shape)
{
    QGraphicsItem* drawing = drawingOf(shape);
    // A circle's centre is the centre of its rect mapped to the scene, which carries any offset
    // and turn.
    if (auto* disc = dynamic_cast<QGraphicsEllipseItem*>(drawing))
        return disc->mapToScene(disc->rect().center());
    // A box's centre is its polygon centroid by the shoelace formula over its corners in scene
    // terms; area holds twice the signed area, hence 3 and not 6: corners (0,0), (2,0), (2,2),
    // (0,2) give sum (24, 24) and area 8, so (1, 1).
    const QList<QPointF> corners = static_cast<PolyShapeItem*>(shape)->handlePositions();
    double area = 0;
    QPointF sum;
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const QPointF a = drawing->mapToScene(corners[i]);
        // The modulo joins the last corner back to the first.
        const QPointF b = drawing->mapToScene(corners[(i + 1) % corners.size()]);
        const double cross = a.x() * b.y() - b.x() * a.y();
        area += cross;
        sum += (a + b) * cross;
    }
    return sum / (3 * area);
}

// The turn of the shape's body as the canvas shows it: the drawing at the top
// of its glue chain; none for the static body.
qreal bodyDegrees(ShapeItem* shape)
{
    cpBody* body = cpShapeGetBody(shape->cpshape());
    // Glued shapes are children of their base, so the top of the parent chain carries the body's
    // turn.
    return isSharedStaticBody(shape->space(), body) ? 0 : drawingOf(shape)->topLevelItem()->rotation();
}

bool near(qreal a, qreal b, qreal tolerance)
{
    // The tolerance is relative to b's size and absolute below 1: near(1000, 1000.5, 1e-3) passes
    // since 0.5 <= 1.0005, while near(0, 0.5, 1e-3) fails since 0.5 > 0.001.
    return std::fabs(a - b) <= tolerance * std::max<qreal>(1, std::fabs(b));
}

// The sprite stands on the shape, within tolerance.
bool standsOn(GraphicItem* sprite, ShapeItem* shape, qreal tolerance, QString* why)
{
    const QPointF at = sprite->scenePos();
    const QPointF centre = shownCentre(shape);
    qreal angle = 0;
    // A nested sprite turns with its parents, so its shown turn is the sum of the rotations along
    // its parent chain.
    for (const QGraphicsItem* item = sprite; item; item = item->parentItem())
        angle += item->rotation();
    // Turns are the same modulo a full turn.
    const qreal turn = std::remainder(angle - bodyDegrees(shape), 360.0);
    // All three must hold: tied to this very shape, at its shown centre, and turned like its body;
    // tolerance times 360 makes the relative tolerance a number of degrees.
    if (ShapeTie::shapeOf(sprite) == shape && near(at.x(), centre.x(), tolerance)
        && near(at.y(), centre.y(), tolerance) && std::fabs(turn) <= tolerance * 360)
        return true;
    *why = QStringLiteral("sprite at (%1, %2) turned %3, shape centre (%4, %5) turned %6, tied: %7")
               .arg(at.x(), 0, 'g', 12)
               .arg(at.y(), 0, 'g', 12)
               .arg(angle, 0, 'g', 12)
               .arg(centre.x(), 0, 'g', 12)
               .arg(centre.y(), 0, 'g', 12)
               .arg(bodyDegrees(shape), 0, 'g', 12)
               .arg(ShapeTie::shapeOf(sprite) == shape);
    return false;
}

// A macro and not a function because QVERIFY2 returns from the enclosing test function; the
// do-while makes it one statement.
#define VERIFY_STANDS_ON(sprite, shape, tolerance)                                                       \
    do {                                                                                                 \
        QString why;                                                                                     \
        QVERIFY2(standsOn(sprite, shape, tolerance, &why), qPrintable(why));                             \
    } while (false)

// A point where the item is the first movable one under the pointer, or the origin.
QPointF grabPoint(QGraphicsItem* item)
{
    // Scans the item's scene box on a 2-unit grid starting 1 inside its edges; items at a point
    // come topmost first, so the first movable one is what a press there would grab, and a point
    // where another movable item is above is passed over.
    const QRectF box = item->sceneBoundingRect();
    for (qreal y = box.top() + 1; y < box.bottom(); y += 2) {
        for (qreal x = box.left() + 1; x < box.right(); x += 2) {
            for (QGraphicsItem* under : item->scene()->items(QPointF(x, y))) {
                if (under == item)
                    return QPointF(x, y);
                if (under->flags().testFlag(QGraphicsItem::ItemIsMovable))
                    break;
            }
        }
    }
    // A null point is the failure signal, which callers check with isNull.
    return QPointF();
}

void dragOnCanvas(KFLevelEditor& window, QPointF from, QPointF to, Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    EditorScene* scene = canvasOf(window)->editorScene();
    // Press, a move halfway, a move to the end and a release, each given the press point as well
    // and the same modifier keys.
    sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from, keys);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, (from + to) / 2, from, keys);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, to, from, keys);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, to, from, keys);
}

// Physics ids are addresses: number them by first appearance in each file.
QString comparable(const QByteArray& text)
{
    // After normaliseIds, shape_id values are renumbered by first appearance: ids 7731, 512, 7731
    // become 0, 1, 0, so two saves of one scene compare equal.
    static const QRegularExpression shapeId(QStringLiteral("shape_id=\"(-?\\d+)\""));
    const QString in = normaliseIds(QString::fromUtf8(text));
    QStringList seen;
    QString out;
    qsizetype last = 0;
    auto it = shapeId.globalMatch(in);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!seen.contains(m.captured(1)))
            seen << m.captured(1);
        // The text between matches is copied unchanged; only the captured digits are replaced.
        out += in.mid(last, m.capturedStart(1) - last) + QString::number(seen.indexOf(m.captured(1)));
        last = m.capturedEnd(1);
    }
    // The text after the last match closes the result.
    return out + in.mid(last);
}

QString saveThroughWindow(KFLevelEditor& window, const QString& level)
{
    // Saves through the Save button, then reads the level file and its ".phyxml" partner; their
    // joined, renumbered text is what two saves must match.
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    return comparable(readAll(level)) + comparable(readAll(level + QStringLiteral(".phyxml")));
}

// Shows the window on a new empty level, with the Pointer chosen.
bool openShown(KFLevelEditor& window, const QString& level)
{
    // Creates an empty level file for openFile to open; the temporary QFile closes at the end of
    // the statement.
    QFile(level).open(QIODevice::WriteOnly);
    window.show();
    // A window that is never exposed fails the helper, and every caller wraps it in QVERIFY.
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.openFile(level);
    window.form().pointerAction->trigger();
    return true;
}

// The one sprite of the canvas, or null.
GraphicItem* onlySprite(KFLevelEditor& window)
{
    // Two sprites give null as well as none.
    GraphicItem* found = nullptr;
    for (QGraphicsItem* item : canvasOf(window)->editorScene()->items()) {
        if (item->type() == GraphicItemType) {
            if (found)
                return nullptr;
            found = static_cast<GraphicItem*>(item);
        }
    }
    return found;
}

QList<GraphicItem*> sprites(KFLevelEditor& window)
{
    QList<GraphicItem*> out;
    for (QGraphicsItem* item : canvasOf(window)->editorScene()->items()) {
        if (item->type() == GraphicItemType)
            out << static_cast<GraphicItem*>(item);
    }
    return out;
}

// A sprite nested under a parent sprite by the window's Shift-drop, or null.
GraphicItem* addNested(KFLevelEditor& window, GraphicItem* parent)
{
    // The child starts 200 units to the right of the parent, is Shift-dragged onto the parent's
    // position, and is returned only if it became the parent's child.
    GraphicItem* child = addSprite(window, parent->scenePos() + QPointF(200, 0));
    const QPointF grab = grabPoint(child);
    dragOnCanvas(window, grab, parent->scenePos(), Qt::ShiftModifier);
    return child->parentItem() == parent ? child : nullptr;
}

// The sprite of the canvas nested under another, or null.
GraphicItem* nestedSprite(KFLevelEditor& window)
{
    for (GraphicItem* sprite : sprites(window)) {
        // Returns the first sprite whose parent is itself a sprite.
        if (sprite->parentItem() && sprite->parentItem()->type() == GraphicItemType)
            return sprite;
    }
    return nullptr;
}

// Deletes the item through the canvas's Delete key, as the selection's only item.
void deleteThroughCanvas(KFLevelEditor& window, QGraphicsItem* item)
{
    EditorView* canvas = canvasOf(window);
    // Clearing the selection first leaves the item as the only one selected, so Delete removes
    // just it or its subtree.
    canvas->editorScene()->clearSelection();
    item->setSelected(true);
    window.activateWindow();
    canvas->setFocus();
    // Delete goes to the item in focus, the one clicked last.
    canvas->editorScene()->setFocusItem(item);
    QTest::keyClick(canvas, Qt::Key_Delete);
}

} // namespace

// Each test function drives a real editor window: it builds shapes and sprites, ties them, moves
// them through the window's mouse, keys, panel, undo stack or stepper, then checks the tie on the
// canvas and after a save and a reopen.
class TestShapeTie : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tiedSpriteStandsOnItsShape_data();
    void tiedSpriteStandsOnItsShape();
    void undoAndRedoTieOntoTheShapeAsItStandsNow_data();
    void undoAndRedoTieOntoTheShapeAsItStandsNow();
    void spritesNamingOneShapeAreTold_data();
    void spritesNamingOneShapeAreTold();
    void aNestedTiedSpriteStandsOnItsShapeWhateverMovesItsParent_data();
    void aNestedTiedSpriteStandsOnItsShapeWhateverMovesItsParent();
    void aDeletedSpriteIsNoLongerTied_data();
    void aDeletedSpriteIsNoLongerTied();
    void aGroupHiddenHidesTheShapesOfItsTiedSprites_data();
    void aGroupHiddenHidesTheShapesOfItsTiedSprites();
    void aTickLeavesTheEngineAsItStepped_data();
    void aTickLeavesTheEngineAsItStepped();

private:
    // A new temporary folder per test function, made in init and deleted in cleanup, so every
    // level file starts in an empty folder.
    QTemporaryDir* m_dir = nullptr;
};

void TestShapeTie::init()
{
    // Stored folders and window state from earlier rows are cleared so they cannot change how the
    // window opens.
    Settings settings;
    settings.clear();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestShapeTie::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
    flushDeletes();
}

// Every road that moves a tied sprite or its shape, on every kind of place a
// shape may have: afterwards the sprite stands on the shape (its centre,
// turned with its body), and a save and a reopen show the same.
void TestShapeTie::tiedSpriteStandsOnItsShape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("road");
    // 2 kinds by 4 places by 8 roads give 64 rows, and each box place adds a vertex-dragged row,
    // 68 rows in all.
    for (const char* kind : {"circle", "box"}) {
        for (const char* place : {"own body", "off centre", "glued", "static"}) {
            for (const char* road : {"Shift-drop", "shape drag", "shape keys", "sprite in the panel",
                                     "sprite dragged", "undo and redo", "rescale", "ticks"})
                QTest::addRow("%s %s, %s", kind, place, road)
                    << QString::fromLatin1(kind) << QString::fromLatin1(place) << QString::fromLatin1(road);
            if (QLatin1String(kind) == QLatin1String("box"))
                QTest::addRow("%s %s, vertex dragged", kind, place)
                    << QString::fromLatin1(kind) << QString::fromLatin1(place) << QStringLiteral("vertex dragged");
        }
    }
}

void TestShapeTie::tiedSpriteStandsOnItsShape()
{
    QFETCH(QString, kind);
    QFETCH(QString, place);
    QFETCH(QString, road);
    const QString level = m_dir->filePath(QStringLiteral("tied.kfml"));
    KFLevelEditor window;
    QVERIFY(openShown(window, level));
    EditorView* canvas = canvasOf(window);
    ShapeItem* shape = addShape(window, kind, place);
    QVERIFY(shape);
    GraphicItem* sprite = addSprite(window, QPointF(-200, -150));
    // Only a shape on a body of its own, centred or not, can follow its sprite when the sprite is
    // moved; glued and static shapes refuse, as the placeRule checks below show.
    const bool shapeFollows = place == QLatin1String("own body") || place == QLatin1String("off centre");

    if (road == QLatin1String("Shift-drop")) {
        // Grabbed by its corner; the pointer ends on the shape.
        dragOnCanvas(window, QPointF(-192.5, -142.5), shownCentre(shape), Qt::ShiftModifier);
        // The Shift-drop must be exactly one undo step.
        QCOMPARE(window.undoStack()->count(), 1);
    } else {
        // Every other road ties the sprite directly.
        shape->syncWithSyncee(sprite);
    }
    // Right after tying the sprite must stand exactly; 1e-12 leaves room only for rounding.
    VERIFY_STANDS_ON(sprite, shape, 1e-12);

    // The centre is taken before the road, so the drag and vertex roads can prove the shape really
    // moved.
    const QPointF centre = shownCentre(shape);
    if (road == QLatin1String("shape drag")) {
        dragOnCanvas(window, centre, centre + QPointF(60, 40));
        QVERIFY(!(shownCentre(shape) - centre).isNull());
    } else if (road == QLatin1String("shape keys")) {
        window.activateWindow();
        canvas->setFocus();
        // Arrow keys act on the scene's focus item, so the shape's drawing takes the focus before
        // the three Left presses.
        canvas->editorScene()->setFocusItem(drawingOf(shape));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Left);
    } else if (road == QLatin1String("sprite in the panel") || road == QLatin1String("undo and redo")) {
        // A following shape is moved so the sprite lands exactly on the typed place; otherwise the
        // move is refused with the placement rule shown, and the rotation typed next is refused
        // too, leaving the undo stack empty.
        QVERIFY(typeIntoPanel(window, sprite, QStringLiteral("position"), QStringLiteral("60, 260")));
        if (shapeFollows) {
            QCOMPARE(sprite->scenePos(), QPointF(60, 260));
        } else {
            QCOMPARE(shownProblem(window), ShapeTie::placeRule());
            QVERIFY(typeIntoPanel(window, sprite, QStringLiteral("rotation"), QStringLiteral("40")));
            QCOMPARE(window.undoStack()->count(), 0);
        }
        if (road == QLatin1String("undo and redo") && shapeFollows) {
            window.form().actionUndo->trigger();
            VERIFY_STANDS_ON(sprite, shape, 1e-9);
            // After undo the sprite is more than 1 unit from (60, 260) yet still on its shape, so
            // the shape went back with it.
            QVERIFY((sprite->scenePos() - QPointF(60, 260)).manhattanLength() > 1);
            window.form().actionRedo->trigger();
            QCOMPARE(sprite->scenePos(), QPointF(60, 260));
        }
    } else if (road == QLatin1String("sprite dragged")) {
        // A point where the sprite itself, not the shape above it, is under the pointer.
        const QPointF corner = grabPoint(sprite);
        QVERIFY(!corner.isNull());
        dragOnCanvas(window, corner, corner + QPointF(50, -30));
        if (!shapeFollows)
            QCOMPARE(shownProblem(window), ShapeTie::placeRule());
    } else if (road == QLatin1String("rescale")) {
        // The dialog's answer of 2 is set up before the click that opens the dialog.
        typeIntoInputDialog(QStringLiteral("2"));
        QTest::mouseClick(window.form().rescaleButton, Qt::LeftButton);
    } else if (road == QLatin1String("vertex dragged")) {
        // Dragging the first corner handle by (12, 7) must move the box's centroid by more than 1
        // unit, and the sprite must follow.
        QGraphicsItem* corner = static_cast<PolyShapeItem*>(shape)->handles().first();
        const QPointF at = corner->scenePos();
        dragOnCanvas(window, at, at + QPointF(12, 7));
        QVERIFY((shownCentre(shape) - centre).manhattanLength() > 1);
    } else if (road == QLatin1String("ticks")) {
        // Spinning the body at 2 radians a second for 5 ticks checks that the sprite follows a
        // body turned by the stepper.
        cpBodySetAngularVelocity(cpShapeGetBody(shape->cpshape()), 2);
        for (int i = 0; i < 5; ++i)
            canvas->tick();
    }
    // After any road 1e-9 allows the rounding of several steps.
    VERIFY_STANDS_ON(sprite, shape, 1e-9);

    // The shape's item type is kept so the reopened tie can be checked to name a shape of the same
    // kind.
    const int shapeKind = drawingOf(shape)->type();
    const QString first = saveThroughWindow(window, level);
    window.openFile(level);
    GraphicItem* reopened = onlySprite(window);
    QVERIFY(reopened);
    ShapeItem* reopenedShape = ShapeTie::shapeOf(reopened);
    QVERIFY2(reopenedShape, "the sprite reopens untied");
    QCOMPARE(drawingOf(reopenedShape)->type(), shapeKind);
    // The files keep six digits.
    VERIFY_STANDS_ON(reopened, reopenedShape, 1e-5);
    // A save of the reopened level must give the same renumbered text as the first save.
    QCOMPARE(saveThroughWindow(window, level), first);
}

// Undo and Redo of a Shift-drop tie each sprite they tie again onto its shape
// as the shape stands then, though the shape was dragged since: the window
// and the file agree after each.
void TestShapeTie::undoAndRedoTieOntoTheShapeAsItStandsNow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("carriedOne");
    for (const char* kind : {"circle", "box"}) {
        QTest::addRow("%s that carried a sprite", kind) << QString::fromLatin1(kind) << true;
        QTest::addRow("%s that carried nothing", kind) << QString::fromLatin1(kind) << false;
    }
}

void TestShapeTie::undoAndRedoTieOntoTheShapeAsItStandsNow()
{
    QFETCH(QString, kind);
    QFETCH(bool, carriedOne);
    const QString level = m_dir->filePath(QStringLiteral("undo.kfml"));
    KFLevelEditor window;
    QVERIFY(openShown(window, level));
    ShapeItem* shape = addShape(window, kind, QStringLiteral("own body"));
    // With carriedOne, another sprite is tied to the shape first, so the Shift-drop below must
    // untie it, a shape carrying one sprite.
    GraphicItem* earlier = carriedOne ? addSprite(window, QPointF(100, 50)) : nullptr;
    if (earlier)
        shape->syncWithSyncee(earlier);
    GraphicItem* sprite = addSprite(window, QPointF(-200, -150));

    dragOnCanvas(window, QPointF(-192.5, -142.5), shownCentre(shape), Qt::ShiftModifier);
    VERIFY_STANDS_ON(sprite, shape, 1e-12);
    if (earlier)
        QCOMPARE(ShapeTie::shapeOf(earlier), nullptr);

    // The shape dragged elsewhere (a step of no history) takes the sprite it carries.
    const auto dragShape = [&](QPointF by) {
        const QPointF centre = shownCentre(shape);
        // With the selection cleared the drag moves only the shape under the pointer and what it
        // carries.
        canvasOf(window)->editorScene()->clearSelection();
        dragOnCanvas(window, centre, centre + by);
    };
    // Saves, opens the file in a second window and saves again from there; both texts must match,
    // and the reopened tied sprite must stand where the given sprite stands now, within the six
    // digits the files keep.
    const auto savedAndReopened = [&](GraphicItem* tied) {
        const QString first = saveThroughWindow(window, level);
        KFLevelEditor reopened;
        reopened.openFile(level);
        QCOMPARE(saveThroughWindow(reopened, level), first);
        const QPointF at = tied->scenePos();
        bool found = false;
        for (GraphicItem* other : sprites(reopened)) {
            if (ShapeTie::shapeOf(other)) {
                found = true;
                QVERIFY(near(other->scenePos().x(), at.x(), 1e-5));
                QVERIFY(near(other->scenePos().y(), at.y(), 1e-5));
            }
        }
        QVERIFY(found);
    };
    dragShape(QPointF(80, 60));
    VERIFY_STANDS_ON(sprite, shape, 1e-9);

    // Undo of the Shift-drop unties the sprite and puts it back at its start even though the shape
    // was dragged since; the earlier sprite is tied again onto the shape where it stands now.
    window.form().actionUndo->trigger();
    QCOMPARE(ShapeTie::shapeOf(sprite), nullptr);
    QCOMPARE(sprite->scenePos(), QPointF(-200, -150));
    if (earlier) {
        VERIFY_STANDS_ON(earlier, shape, 1e-9);
        savedAndReopened(earlier);
        // A failed check inside the lambda returns only from the lambda, so the failure is tested
        // here to stop the test function.
        if (QTest::currentTestFailed())
            return;
    }
    // The shape is dragged again before Redo, so Redo must tie onto the shape's new place and not
    // the place of the first drop.
    dragShape(QPointF(-40, 90));
    window.form().actionRedo->trigger();
    VERIFY_STANDS_ON(sprite, shape, 1e-9);
    if (earlier)
        QCOMPARE(ShapeTie::shapeOf(earlier), nullptr);
    savedAndReopened(sprite);
}

// A shape carries one sprite: a file in which more name one shape opens with
// the last of them tied, and says which were untied, by image and place.
void TestShapeTie::spritesNamingOneShapeAreTold_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("said");
    // The message names each untied sprite by image and place; with a single copy no such message
    // appears.
    QTest::newRow("two") << 2 << "2 sprites named one shape: sprite copy1.png at (100, 50) was untied";
    QTest::newRow("three") << 3
                           << "3 sprites named one shape: sprites copy1.png at (100, 50), copy2.png at (100, 50) were "
                              "untied";
    QTest::newRow("one") << 1 << "";
}

void TestShapeTie::spritesNamingOneShapeAreTold()
{
    QFETCH(int, copies);
    QFETCH(QString, said);
    const QString level = m_dir->filePath(QStringLiteral("many.kfml"));
    // Each copy of the ball image gets its own name so the sprite elements can be told apart by
    // file.
    for (int i = 1; i <= copies; ++i)
        QVERIFY(QFile::copy(testDataPath(QStringLiteral("sprites/ball.png")),
                            m_dir->filePath(QStringLiteral("copy%1.png").arg(i))));
    {
        // A window in its own scope saves a level with one sprite tied to a circle and is gone
        // before the file is edited.
        KFLevelEditor window;
        window.openFile(level);
        ShapeItem* shape = addShape(window, QStringLiteral("circle"), QStringLiteral("own body"));
        shape->syncWithSyncee(addSprite(window, QPointF(0, 0)));
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    }
    // The sprite element, copied once for each image, in file order.
    QByteArray text = readAll(level);
    // The first self-closing item element in the level is taken as the sprite's.
    static const QRegularExpression item(QStringLiteral("<item [^>]*/>"));
    const QRegularExpressionMatch m = item.match(QString::fromUtf8(text));
    QVERIFY(m.hasMatch());
    static const QRegularExpression file(QStringLiteral("file=\"[^\"]*\""));
    QString copiesText;
    for (int i = 1; i <= copies; ++i)
        copiesText += QString(m.captured(0)).replace(file, QStringLiteral("file=\"copy%1.png\"").arg(i));
    text = QString::fromUtf8(text).replace(m.capturedStart(0), m.capturedLength(0), copiesText).toUtf8();
    QFile out(level);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
    out.close();

    KFLevelEditor window;
    window.openFile(level);
    QList<GraphicItem*> read = sprites(window);
    QCOMPARE(read.size(), copies);
    int tied = 0;
    for (GraphicItem* sprite : read) {
        if (ShapeTie::shapeOf(sprite)) {
            ++tied;
            // The last copy in file order stays tied: with 3 copies copy3.png is tied, and
            // copy1.png and copy2.png appear in the message.
            QCOMPARE(sprite->pixmapKeyDisplay(), QStringLiteral("copy%1.png").arg(copies));
        }
    }
    QCOMPARE(tied, 1);
    if (said.isEmpty())
        QVERIFY2(!shownProblem(window).contains(QStringLiteral("named one shape")), qPrintable(shownProblem(window)));
    else
        QVERIFY2(shownProblem(window).contains(said), qPrintable(shownProblem(window)));
}

// A sprite nested under another and tied to a shape moves with its parent:
// the shape that can follow it is taken along, as when the sprite itself is
// moved; one that cannot (static) keeps it, and it stays on it. The window
// shows what a save and a reopen give back.
void TestShapeTie::aNestedTiedSpriteStandsOnItsShapeWhateverMovesItsParent_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("road");
    // 2 places by 5 roads give 10 rows.
    for (const char* place : {"own body", "static"}) {
        for (const char* road : {"parent dragged", "parent turned by a key", "parent scaled by a key",
                                 "parent in the panel", "undo and redo"})
            QTest::addRow("%s, %s", place, road) << QString::fromLatin1(place) << QString::fromLatin1(road);
    }
}

void TestShapeTie::aNestedTiedSpriteStandsOnItsShapeWhateverMovesItsParent()
{
    QFETCH(QString, place);
    QFETCH(QString, road);
    const QString level = m_dir->filePath(QStringLiteral("nested.kfml"));
    KFLevelEditor window;
    QVERIFY(openShown(window, level));
    EditorView* canvas = canvasOf(window);
    ShapeItem* shape = addShape(window, QStringLiteral("circle"), place);
    QVERIFY(shape);
    GraphicItem* parent = addSprite(window, QPointF(-200, -150));
    // The child is nested by a Shift-drop onto the parent, then tied directly to the shape.
    GraphicItem* child = addNested(window, parent);
    QVERIFY(child);
    shape->syncWithSyncee(child);
    VERIFY_STANDS_ON(child, shape, 1e-12);
    const QPointF centre = shownCentre(shape);

    if (road == QLatin1String("parent dragged")) {
        const QPointF grab = grabPoint(parent);
        QVERIFY(!grab.isNull());
        dragOnCanvas(window, grab, grab + QPointF(50, 20));
    } else if (road == QLatin1String("parent turned by a key") || road == QLatin1String("parent scaled by a key")) {
        window.activateWindow();
        canvas->setFocus();
        canvas->editorScene()->setFocusItem(parent);
        // Left is the turning key and Up the scaling key for these rows; the parent holds the
        // focus so the three presses act on it.
        const Qt::Key key = road == QLatin1String("parent turned by a key") ? Qt::Key_Left : Qt::Key_Up;
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, key);
    } else {
        // The remaining roads, panel and undo and redo, both start by typing the parent's
        // position.
        QVERIFY(typeIntoPanel(window, parent, QStringLiteral("position"), QStringLiteral("60, 260")));
        QCOMPARE(parent->pos(), QPointF(60, 260));
        if (road == QLatin1String("undo and redo")) {
            window.form().actionUndo->trigger();
            QCOMPARE(parent->pos(), QPointF(-200, -150));
            VERIFY_STANDS_ON(child, shape, 1e-9);
            window.form().actionRedo->trigger();
            QCOMPARE(parent->pos(), QPointF(60, 260));
        }
    }
    VERIFY_STANDS_ON(child, shape, 1e-9);
    // A static shape cannot move, so its centre must be exactly where it was; a shape on its own
    // body must have been carried more than 1 unit.
    if (place == QLatin1String("static"))
        QCOMPARE(shownCentre(shape), centre);
    else
        QVERIFY((shownCentre(shape) - centre).manhattanLength() > 1);

    // The child's place is kept so the reopened nested sprite can be checked against it within the
    // files' precision.
    const QPointF shown = child->scenePos();
    const QString first = saveThroughWindow(window, level);
    window.openFile(level);
    GraphicItem* reopened = nestedSprite(window);
    QVERIFY(reopened);
    ShapeItem* reopenedShape = ShapeTie::shapeOf(reopened);
    QVERIFY2(reopenedShape, "the sprite reopens untied");
    VERIFY_STANDS_ON(reopened, reopenedShape, 1e-5);
    QVERIFY(near(reopened->scenePos().x(), shown.x(), 1e-5));
    QVERIFY(near(reopened->scenePos().y(), shown.y(), 1e-5));
    QCOMPARE(saveThroughWindow(window, level), first);
}

// A tied sprite deleted (alone, or under its deleted parent) names no shape
// while deleted, and the shape carries nothing: a sprite dropped onto it next
// unties no one. Undo gives it back tied, standing on its shape.
void TestShapeTie::aDeletedSpriteIsNoLongerTied_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("parentDeleted");
    QTest::newRow("circle, the sprite deleted") << QStringLiteral("circle") << false;
    QTest::newRow("box, the sprite deleted") << QStringLiteral("box") << false;
    // Deleting the parent is tried only with a circle.
    QTest::newRow("circle, its parent deleted") << QStringLiteral("circle") << true;
}

void TestShapeTie::aDeletedSpriteIsNoLongerTied()
{
    QFETCH(QString, kind);
    QFETCH(bool, parentDeleted);
    const QString level = m_dir->filePath(QStringLiteral("deleted.kfml"));
    KFLevelEditor window;
    QVERIFY(openShown(window, level));
    ShapeItem* shape = addShape(window, kind, QStringLiteral("own body"));
    QVERIFY(shape);
    // With parentDeleted the tied sprite is nested under a parent, and the parent is what gets
    // deleted.
    GraphicItem* parent = parentDeleted ? addSprite(window, QPointF(-200, -150)) : nullptr;
    GraphicItem* tied = parent ? addNested(window, parent) : addSprite(window, QPointF(-200, -150));
    QVERIFY(tied);
    shape->syncWithSyncee(tied);
    GraphicItem* deleted = parent ? parent : tied;
    // Steps are counted after tying so the Delete must add exactly one.
    const int steps = window.undoStack()->count();

    deleteThroughCanvas(window, deleted);
    QCOMPARE(window.undoStack()->count(), steps + 1);
    // The deleted sprite leaves the scene yet stays reachable for undo; while it is out, neither
    // side of the tie names the other.
    QVERIFY(!tied->scene());
    QCOMPARE(ShapeTie::shapeOf(tied), nullptr);
    QCOMPARE(ShapeTie::spriteOf(shape), nullptr);

    GraphicItem* other = addSprite(window, QPointF(-200, 150));
    // Dropping another sprite on the freed shape must tie it without reporting anyone untied.
    dragOnCanvas(window, QPointF(-192.5, 157.5), shownCentre(shape), Qt::ShiftModifier);
    VERIFY_STANDS_ON(other, shape, 1e-12);
    QVERIFY2(!shownProblem(window).contains(QStringLiteral("untied")), qPrintable(shownProblem(window)));

    // The first Undo reverses the new drop, the second brings the deletion back; Redo and Undo
    // then drop and restore the tie once more.
    window.form().actionUndo->trigger();
    QCOMPARE(ShapeTie::shapeOf(other), nullptr);
    window.form().actionUndo->trigger();
    QVERIFY(tied->scene());
    VERIFY_STANDS_ON(tied, shape, 1e-9);
    window.form().actionRedo->trigger();
    QCOMPARE(ShapeTie::shapeOf(tied), nullptr);
    QCOMPARE(ShapeTie::spriteOf(shape), nullptr);
    window.form().actionUndo->trigger();
    VERIFY_STANDS_ON(tied, shape, 1e-9);

    const QString first = saveThroughWindow(window, level);
    window.openFile(level);
    int reopenedTied = 0;
    for (GraphicItem* sprite : sprites(window))
        reopenedTied += ShapeTie::shapeOf(sprite) ? 1 : 0;
    // After the last Undo the saved level must reopen with exactly one tied sprite.
    QCOMPARE(reopenedTied, 1);
    QCOMPARE(saveThroughWindow(window, level), first);
}

// A group hidden hides the shapes of the tied sprites it hides, its members'
// own and those nested under them; shown again, they show.
void TestShapeTie::aGroupHiddenHidesTheShapesOfItsTiedSprites_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("the tied sprite in the group") << false;
    QTest::newRow("its parent in the group") << true;
}

void TestShapeTie::aGroupHiddenHidesTheShapesOfItsTiedSprites()
{
    QFETCH(bool, nested);
    const QString level = m_dir->filePath(QStringLiteral("group.kfml"));
    KFLevelEditor window;
    QVERIFY(openShown(window, level));
    ShapeItem* shape = addShape(window, QStringLiteral("circle"), QStringLiteral("own body"));
    QVERIFY(shape);
    GraphicItem* member = addSprite(window, QPointF(-200, -150));
    GraphicItem* tied = nested ? addNested(window, member) : member;
    QVERIFY(tied);
    shape->syncWithSyncee(tied);
    QVERIFY(typeIntoPanel(window, member, QStringLiteral("group"), QStringLiteral("g")));

    // The group view's column 0 holds the group name and column 1 its shown check box; the row
    // named "g" is searched for.
    QAbstractItemModel* groups = window.form().groupView->model();
    QModelIndex shown;
    for (int row = 0; row < groups->rowCount(); ++row) {
        if (groups->index(row, 0).data().toString() == QLatin1String("g"))
            shown = groups->index(row, 1);
    }
    QVERIFY(shown.isValid());
    // The check state is set through the model, as a click on the box would.
    QVERIFY(groups->setData(shown, int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!tied->isVisible());
    QVERIFY(!drawingOf(shape)->isVisible());
    QVERIFY(groups->setData(shown, int(Qt::Checked), Qt::CheckStateRole));
    QVERIFY(tied->isVisible());
    QVERIFY(drawingOf(shape)->isVisible());
}

namespace {

// What the engine's own position update left in the body during the last step.
cpVect g_stepped;
cpFloat g_steppedAngle;

// Installed as the body's position update function: it runs Chipmunk's default update, then
// records the position and angle that the step itself produced.
void recordStep(cpBody* body, cpFloat dt)
{
    cpBodyUpdatePosition(body, dt);
    g_stepped = cpBodyGetPosition(body);
    g_steppedAngle = cpBodyGetAngle(body);
}

// A shape class of its own that places its drawing from the body and its
// body from the drawing, and knows nothing of the tie's guard.
class BareCircle : public ShapeItem, public ShapeGraphicsItem<QGraphicsEllipseItem>
{
public:
    BareCircle(cpSpace* space, cpShape* shape)
        : ShapeItem(space, shape)
        , ShapeGraphicsItem<QGraphicsEllipseItem>(this)
    {
        setRect(-20, -20, 40, 40);
        adjust();
        setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemSendsGeometryChanges);
    }
    int type() const override { return CircleShapeItemType; }
    void adjustShape() override
    {
        // Writes the drawing's place into the body, then tells the tie that the body was placed by
        // hand.
        moveBodyToItem(cpShapeGetBody(cpshape()), this);
        ShapeTie::bodyPlacedByHand(this);
    }

protected:
    // Places the drawing from the body through the shared adjust function.
    void placeFromBody() override { ShapeItemAdjust(this, cpshape()); }
};

} // namespace

// Catches a drawing placed from its body writing its old turn back into the
// body before the body's angle is read: ticks through the window's stepper
// must leave the engine as it stepped, to the bit, whatever the shape class.
void TestShapeTie::aTickLeavesTheEngineAsItStepped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("place");
    for (const char* kind : {"circle", "box"}) {
        for (const char* place : {"own body", "off centre"})
            QTest::addRow("%s %s", kind, place) << QString::fromLatin1(kind) << QString::fromLatin1(place);
    }
    // One more row with a shape class outside the editor's own, 5 rows in all.
    QTest::addRow("a shape class of its own") << QStringLiteral("bare") << QStringLiteral("own body");
}

void TestShapeTie::aTickLeavesTheEngineAsItStepped()
{
    QFETCH(QString, kind);
    QFETCH(QString, place);
    KFLevelEditor window;
    EditorView* canvas = canvasOf(window);
    // The bare row puts a BareCircle on the circle tool's default shape at (100, 50); the others
    // use the usual builders.
    ShapeItem* shape = kind == QLatin1String("bare")
        ? show(window, new BareCircle(canvas->space(), CircleTool::createDefaultShape(canvas->space(), cpv(100, 50))))
        : addShape(window, kind, place);
    QVERIFY(shape);
    GraphicItem* sprite = addSprite(window, QPointF(0, 0));
    shape->syncWithSyncee(sprite);
    cpBody* body = cpShapeGetBody(shape->cpshape());
    cpBodySetAngularVelocity(body, 2);
    // From here each step of this body goes through recordStep.
    cpBodySetPositionUpdateFunc(body, recordStep);
    for (int i = 0; i < 3; ++i) {
        const cpFloat before = cpBodyGetAngle(body);
        canvas->tick();
        // With an angular velocity of 2 every tick must change the angle.
        QVERIFY(cpBodyGetAngle(body) != before);
        // Exact equality, not a tolerance: any write-back of an older turn, even one that differs
        // only by rounding, fails here.
        QVERIFY(cpBodyGetAngle(body) == g_steppedAngle);
        // The position must also match the stepped one bit for bit.
        QVERIFY(cpveql(cpBodyGetPosition(body), g_stepped));
        VERIFY_STANDS_ON(sprite, shape, 1e-12);
    }
}

LEVELEDITOR_GUI_TEST_MAIN(TestShapeTie)
#include "tst_shapetie.moc"
