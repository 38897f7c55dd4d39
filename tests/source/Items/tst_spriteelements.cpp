/*
 * Tests how sprites and sprite sheets are written to and read back from level XML. It covers which
 * attributes a sprite writes, how each value read is checked or given a default, how unknown
 * attributes survive, and how nested sprites and sheet frames keep their images through a
 * Shift-drop and a reopen. It also checks how a shape_id attribute ties a sprite to a physics
 * shape loaded beforehand. Each test builds a Level fixture, writes with printedElement, reads
 * with readElement or an IOTransformer, and compares text or item state. Many tests also require
 * that reading left the undo stack empty.
 */
#include "Items/CircleShapeItem.h"
#include "Items/GraphicItem.h"
#include "Items/SpriteSheetItem.h"
#include "Toolkit/SpriteListModel.h"
#include "Toolkit/cpSupport.h"
#include "Toolkit/PixmapCache.h"
#include "Scene/EditorScene.h"
#include "Views/EditorView.h"
#include "cpSpaceSerializer/cpSpaceSerializer.h"

#include "LevelFileText.h"
#include "LevelFixture.h"
#include "SceneMouse.h"
#include "TestSupport.h"

#include <QUndoStack>
#include <QtTest>

namespace {

// A property's value as text, points as "(x, y)" and colours by name.
QString shown(const QVariant& value)
{
    // Points and colours get their own text so that readRules can compare them with strings such
    // as "(0, 4)" and "#ff0000"; QColor::name gives the "#rrggbb" form.
    if (value.typeId() == QMetaType::QPointF)
        return QStringLiteral("(%1, %2)").arg(value.toPointF().x()).arg(value.toPointF().y());
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>().name();
    return value.toString();
}

// Builds a circle item for every circle shape the physics file holds.
class CircleReader : public cpSpaceSerializerDelegate
{
public:
    explicit CircleReader(EditorView* view) : m_view(view) {}
    // Any shape that is not a circle returns false and gets no item. A circle is wrapped, as the
    // same cpShape, in a CircleShapeItem added to the view's scene; a later shape_id can then
    // resolve to that item.
    bool reading(cpShape* shape, long long) override
    {
        if (shapeTypeOf(shape) != ShapeKind::Circle)
            return false;
        m_view->editorScene()->addItem(new CircleShapeItem(m_view->space(), shape, nullptr));
        return true;
    }

private:
    EditorView* m_view;
};

// A sprite of the sheet (null: a loose image) at the scene point at.
GraphicItem* placeSprite(Level& level, SpriteSheetItem* sheet, QPointF at)
{
    // With a sheet, the key names the sheet's image and the text of its model's first row, so the
    // sprite shows the sheet's first frame. Without a sheet, the sprite uses the loose ball.png.
    const QString key = sheet ? makeSpriteSheetPixmapKey(sheet->imageFileName(), sheet->model()->item(0)->text())
                              : spritePath(QStringLiteral("ball.png"));
    auto* sprite = new GraphicItem(int(at.x()), int(at.y()), key, level.space(), sheet);
    // A sprite built with a sheet as its parent can already be in the sheet's scene; only a loose
    // sprite still has to be added.
    if (!sprite->scene())
        level.scene()->addItem(sprite);
    return sprite;
}

} // namespace

class TestSpriteElements : public QObject
{
    Q_OBJECT
private slots:
    void newSpriteWritesOnlyWhatDiffers();
    void everyAttributeRoundTrips();
    void readRules_data();
    void readRules();
    void unknownAttributesAreKept();
    void nestedSpriteIsPlacedByParentImage();
    void nestingKeepsEveryImage_data();
    void nestingKeepsEveryImage();
    void sheetRoundTripsWithItsSprites();
    void sheetWithoutPlistKeepsItsSprites();
    void missingImageKeepsItsFile();
    void shapeIdLinksToTheLoadedShape();
    void shapeIdWithoutMatch_data();
    void shapeIdWithoutMatch();
};

void TestSpriteElements::newSpriteWritesOnlyWhatDiffers()
{
    // The sprite has no space, no sheet and no scene. Even at defaults it writes file, x, y, z and
    // uid, and nothing else.
    GraphicItem sprite(10, 20, QStringLiteral("images/ball.png"), nullptr, nullptr);
    const QString defaults = QStringLiteral("<item file=\"images/ball.png\" x=\"10\" y=\"20\" z=\"1\" uid=\"-1\"/>");
    QCOMPARE(printedElement(sprite), defaults);
    // Values are written with six digits: one written as its default's text is left out.
    sprite.setScale(1.0000001);
    QCOMPARE(printedElement(sprite), defaults);
    // 1.00001 still differs from "1" at six significant digits, so this time scale is written.
    sprite.setScale(1.00001);
    QVERIFY(printedElement(sprite).contains(QStringLiteral(" scale=\"1.00001\" ")));
}

void TestSpriteElements::everyAttributeRoundTrips()
{
    Level level;
    auto* sprite = new GraphicItem(0, 0, spritePath(QStringLiteral("ball.png")), nullptr, nullptr);
    level.scene()->addItem(sprite);
    // 2500003 is written with six significant digits as "2.5e+06", so the copy reads back 2500000
    // (checked below).
    sprite->setPos(2500003, -0.25);
    sprite->setZValue(3);
    sprite->setScale(1.5);
    // Written as 123.457, again at six significant digits.
    sprite->setRotation(123.4567);
    sprite->setFlipX(true);
    sprite->setFlipY(true);
    sprite->setAnchor(QPointF(0.25, 1));
    sprite->setColor(QColor(255, 128, 0));
    // Opacity is written on a 0–255 scale: 0.999 × 255 = 254.745. Reading divides by 255 again.
    sprite->setOpacity(0.999);
    sprite->setName(QStringLiteral("hero"));
    sprite->setGroupId(QStringLiteral("actors"));
    // A dynamic property that is not a declared one is written after uid as an extra attribute.
    sprite->setProperty("speed", QStringLiteral("3"));

    const QString expected = QStringLiteral(
        "<item file=\"%1\" group=\"actors\" name=\"hero\" x=\"2.5e+06\" y=\"-0.25\" z=\"3\" scale=\"1.5\" "
        "angle=\"123.457\" flipX=\"true\" flipY=\"true\" anchorX=\"0.25\" anchorY=\"1\" r=\"255\" g=\"128\" "
        "b=\"0\" opacity=\"254.745\" uid=\"-1\" speed=\"3\"/>").arg(spritePath(QStringLiteral("ball.png")));
    const QString written = printedElement(*sprite);
    QCOMPARE(written, expected);

    // An empty sprite, with no sheet and no space, that the written element fills in.
    auto* copy = new GraphicItem(nullptr, nullptr);
    level.scene()->addItem(copy);
    QVERIFY(readElement(written, *copy));
    QCOMPARE(copy->pos(), QPointF(2500000, -0.25));
    QVERIFY(copy->flipX() && copy->flipY());
    QCOMPARE(copy->anchor(), QPointF(0.25, 1));
    QCOMPARE(copy->color(), QColor(255, 128, 0));
    QVERIFY(qAbs(copy->opacity() - 0.999) < 1e-6);
    QCOMPARE(copy->extraAttribute(QStringLiteral("speed")), QStringLiteral("3"));
    // Reading the group attribute also files the copy in the view's group map under that group id.
    QVERIFY(level.view.groupMap()->value(QStringLiteral("actors")).contains(copy));
    // The image is the same, mirrored both ways.
    QCOMPARE(copy->pixmap().toImage(), sprite->pixmap().toImage());
    // Printing the copy gives the same text, so the rounded values in the first write are stable
    // over a second round trip.
    QCOMPARE(printedElement(*copy), written);
    // Neither the setters nor the read pushed any undo command.
    QCOMPARE(level.context.undoStack->count(), 0);
}

void TestSpriteElements::readRules_data()
{
    // Each row gives the attributes after file, the property read back through QObject::property,
    // and its expected text from shown.
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::newRow("scale absent") << "" << "scale" << "1";
    // Zero, unparsable and non-finite scales all fall back to 1.
    QTest::newRow("scale zero") << "scale=\"0\"" << "scale" << "1";
    QTest::newRow("scale unparsable") << "scale=\"big\"" << "scale" << "1";
    QTest::newRow("scale not finite") << "scale=\"inf\"" << "scale" << "1";
    QTest::newRow("z absent") << "" << "zValue" << "0";
    // A non-number x becomes 0 while y is still read.
    QTest::newRow("x not a number") << "x=\"nan\" y=\"4\"" << "position" << "(0, 4)";
    QTest::newRow("angle overflow") << "angle=\"1e999\"" << "rotation" << "0";
    // 127.5 / 255 = 0.5.
    QTest::newRow("opacity") << "opacity=\"127.5\"" << "opacity" << "0.5";
    QTest::newRow("opacity absent") << "" << "opacity" << "1";
    // When red is present, missing green and blue count as 0.
    QTest::newRow("red alone") << "r=\"255\"" << "color" << "#ff0000";
    // r=300 ends as ff, and both g=-4 and b=x end as 00.
    QTest::newRow("colour out of range") << "r=\"300\" g=\"-4\" b=\"x\"" << "color" << "#ff0000";
    // Without r, green and blue do not set the colour, which stays white.
    QTest::newRow("green and blue without red") << "g=\"1\" b=\"2\"" << "color" << "#ffffff";
    // A side given alone keeps 0.5 for the other; non-finite sides become 0.
    QTest::newRow("anchorX alone") << "anchorX=\"0\"" << "anchor" << "(0, 0.5)";
    QTest::newRow("anchorY alone") << "anchorY=\"1\"" << "anchor" << "(0.5, 1)";
    QTest::newRow("anchor not finite") << "anchorX=\"nan\" anchorY=\"inf\"" << "anchor" << "(0, 0)";
    QTest::newRow("uid") << "uid=\"7\"" << "uid" << "7";
    // Only "false" in any letter case and "0" read as false; every other text, "2" and the empty
    // string included, reads as true. A missing attribute leaves false.
    QTest::newRow("flip False") << "flipX=\"False\"" << "flipX" << "false";
    QTest::newRow("flip FALSE") << "flipX=\"FALSE\"" << "flipX" << "false";
    QTest::newRow("flip 0") << "flipX=\"0\"" << "flipX" << "false";
    QTest::newRow("flip 1") << "flipX=\"1\"" << "flipX" << "true";
    QTest::newRow("flip 2") << "flipY=\"2\"" << "flipY" << "true";
    QTest::newRow("flip true") << "flipY=\"true\"" << "flipY" << "true";
    QTest::newRow("flip yes") << "flipX=\"yes\"" << "flipX" << "true";
    QTest::newRow("flip empty") << "flipX=\"\"" << "flipX" << "true";
    QTest::newRow("flip absent") << "" << "flipX" << "false";
}

void TestSpriteElements::readRules()
{
    QFETCH(QString, attributes);
    QFETCH(QString, property);
    QFETCH(QString, value);
    Level level;
    auto* sprite = new GraphicItem(nullptr, nullptr);
    level.scene()->addItem(sprite);
    QVERIFY(readElement(QStringLiteral("<item file=\"%1\" %2/>").arg(spritePath(QStringLiteral("ball.png")), attributes),
                        *sprite));
    // QObject::property takes a Latin-1 char name.
    QCOMPARE(shown(sprite->property(property.toLatin1().constData())), value);
    QCOMPARE(level.context.undoStack->count(), 0);
}

void TestSpriteElements::unknownAttributesAreKept()
{
    Level level;
    auto* sprite = new GraphicItem(nullptr, nullptr);
    level.scene()->addItem(sprite);
    // Names of declared properties are kept as they came: setting them would
    // push undo commands while the file loads.
    QVERIFY(readElement(QStringLiteral("<item file=\"a.png\" g=\"4\" b=\"5\" speed=\"3\" position=\"9\" "
                                       "rotation=\"45\" x=\"1\" x=\"2\"/>"),
                        *sprite));
    QCOMPARE(sprite->extraAttribute(QStringLiteral("speed")), QStringLiteral("3"));
    QCOMPARE(sprite->rotation(), 0.0);
    // Only the first x is used; a missing y is 0.
    QCOMPARE(sprite->pos(), QPointF(1, 0));
    QCOMPARE(level.context.undoStack->count(), 0);
    // Kept attributes are written after uid, in the order read; the second x is not written.
    QCOMPARE(printedElement(*sprite),
             QStringLiteral("<item file=\"a.png\" x=\"1\" y=\"0\" z=\"0\" uid=\"-1\" g=\"4\" b=\"5\" speed=\"3\" "
                            "position=\"9\" rotation=\"45\"/>"));
    // A colour set later writes its own channels, and the kept ones step aside.
    sprite->setColor(QColor(1, 2, 3));
    QCOMPARE(printedElement(*sprite),
             QStringLiteral("<item file=\"a.png\" x=\"1\" y=\"0\" z=\"0\" r=\"1\" g=\"2\" b=\"3\" uid=\"-1\" "
                            "speed=\"3\" position=\"9\" rotation=\"45\"/>"));
}

void TestSpriteElements::nestedSpriteIsPlacedByParentImage()
{
    Level level;
    const QString ball = spritePath(QStringLiteral("ball.png"));
    // The parent is at (5, 5); the child sits at local (0, 0) and the grandchild at local (1, 2).
    auto* parent = new GraphicItem(5, 5, ball, nullptr, nullptr);
    level.scene()->addItem(parent);
    auto* child = new GraphicItem(0, 0, ball, nullptr, nullptr);
    child->setParentItem(parent);
    auto* grandchild = new GraphicItem(1, 2, ball, nullptr, nullptr);
    grandchild->setParentItem(child);

    // Nested positions are written shifted by an offset from the parent's image, here (32, 16):
    // the child's (0, 0) becomes (32, 16) and the grandchild's (1, 2) becomes (33, 18). Reading
    // subtracts it again, as the checks below show.
    const QString expected = QStringLiteral(
        "<item file=\"%1\" x=\"5\" y=\"5\" z=\"1\" uid=\"-1\">\n"
        "\t<item file=\"%1\" x=\"32\" y=\"16\" z=\"1\" uid=\"-1\">\n"
        "\t\t<item file=\"%1\" x=\"33\" y=\"18\" z=\"1\" uid=\"-1\"/>\n"
        "\t</item>\n"
        "</item>").arg(ball);
    const QString written = printedElement(*parent);
    QCOMPARE(written, expected);

    auto* copy = new GraphicItem(nullptr, nullptr);
    level.scene()->addItem(copy);
    QVERIFY(readElement(written, *copy));
    QCOMPARE(copy->childItems().size(), 1);
    auto* readChild = static_cast<GraphicItem*>(copy->childItems().first());
    QCOMPARE(readChild->pos(), QPointF(0, 0));
    // The read child lands in the scene through its parent, which is already in it.
    QCOMPARE(readChild->scene(), level.scene());
    QCOMPARE(static_cast<GraphicItem*>(readChild->childItems().first())->pos(), QPointF(1, 2));
    QCOMPARE(printedElement(*copy), written);
}

void TestSpriteElements::nestingKeepsEveryImage_data()
{
    QTest::addColumn<QString>("draggedSheet");
    QTest::addColumn<QString>("targetSheet");
    QTest::addColumn<bool>("nests");

    const QString sheet = QStringLiteral("sheet.plist");
    const QString other = QStringLiteral("fallback.sheet.plist");
    // Nesting is allowed only between two loose sprites, or between two frames of the same sheet.
    QTest::newRow("loose under loose") << QString() << QString() << true;
    QTest::newRow("frame under frame of its sheet") << sheet << sheet << true;
    QTest::newRow("loose under frame") << QString() << sheet << false;
    QTest::newRow("frame under loose") << sheet << QString() << false;
    QTest::newRow("frame under frame of another sheet") << sheet << other << false;
}

// A nested sprite is read back with its parent's sheet: a Shift-drop that would
// lose the image is refused with a message and leaves the sprite, and every
// other selected one the drag moved along, where the drag began, with no Move
// in the history, and every sprite keeps its image through
// a save and reopen.
void TestSpriteElements::nestingKeepsEveryImage()
{
    QFETCH(QString, draggedSheet);
    QFETCH(QString, targetSheet);
    QFETCH(bool, nests);

    QString written;
    {
        Level level;
        // Keyed by name, so when both rows name the same sheet only one SpriteSheetItem is built.
        QMap<QString, SpriteSheetItem*> sheets;
        for (const QString& name : {draggedSheet, targetSheet}) {
            if (!name.isEmpty() && !sheets.contains(name)) {
                auto* sheet = new SpriteSheetItem(spritePath(name));
                level.scene()->addItem(sheet);
                sheets.insert(name, sheet);
            }
        }
        GraphicItem* target = placeSprite(level, sheets.value(targetSheet), QPointF(200, 200));
        GraphicItem* dragged = placeSprite(level, sheets.value(draggedSheet), QPointF(20, 20));
        // A second selected sprite, which the drag moves along, clear of the target.
        const QPointF companionAt(20, 120);
        GraphicItem* companion = placeSprite(level, sheets.value(draggedSheet), companionAt);
        // The dragged sprite's parent before the drop: its sheet, or null for a loose sprite.
        QGraphicsItem* home = dragged->parentItem();
        QVERIFY(!target->pixmap().isNull() && !dragged->pixmap().isNull());
        dragged->setSelected(true);
        companion->setSelected(true);

        const QPointF from(20, 20);
        const QPointF to(200, 200);
        // A Shift-drag from the dragged sprite at (20, 20) to the target at (200, 200), with both
        // selected sprites taking part.
        sendSceneMouse(level.scene(), QEvent::GraphicsSceneMousePress, from, from, Qt::ShiftModifier);
        sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseMove, to, from, Qt::ShiftModifier);
        // While the mouse is down, the companion has moved by the same (180, 180).
        QCOMPARE(companion->scenePos(), companionAt + to - from);
        sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseRelease, to, from, Qt::ShiftModifier);

        QCOMPARE(dragged->parentItem(), nests ? static_cast<QGraphicsItem*>(target) : home);
        // A refused drop leaves a message in the problems list; an accepted one leaves none.
        QCOMPARE(level.context.problems.latest().isEmpty(), nests);
        if (!nests) {
            // Everything the drag moved goes back.
            QCOMPARE(dragged->scenePos(), from);
            QCOMPARE(companion->scenePos(), companionAt);
            QCOMPARE(level.stack()->count(), 0);
        }
        // Whatever the outcome, the target ends at full opacity.
        QCOMPARE(target->opacity(), 1.0);
        // The whole view is written and then read into a fresh Level, so every image has to come
        // back from the text alone.
        written = printedElement(level.view);
    }

    Level reopened;
    QVERIFY(readElement(written, reopened.view));
    int sprites = 0;
    int nested = 0;
    for (QGraphicsItem* item : reopened.scene()->items()) {
        if (item->type() != GraphicItemType)
            continue;
        ++sprites;
        // Adds 1 for each sprite whose parent is itself a sprite.
        nested += item->parentItem() && item->parentItem()->type() == GraphicItemType;
        QVERIFY2(!static_cast<GraphicItem*>(item)->pixmap().isNull(), qPrintable(written));
    }
    // Target, dragged and companion are all read back, each with an image.
    QCOMPARE(sprites, 3);
    QCOMPARE(nested, nests ? 1 : 0);
}

void TestSpriteElements::sheetRoundTripsWithItsSprites()
{
    Level level;
    const QString plist = spritePath(QStringLiteral("sheet.plist"));
    auto* sheet = new SpriteSheetItem(plist);
    level.scene()->addItem(sheet);
    // Three frames are placed in the order b, A, a, and they are written in that child order, not
    // in the model's order.
    for (const char* frame : {"b.png", "A.png", "a.png"})
        new GraphicItem(1, 2, makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QLatin1String(frame)),
                        level.view.space(), sheet);
    auto* nested = new GraphicItem(0, 0, makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("a.png")),
                                   level.view.space(), sheet);
    // A fourth sprite is nested under the first child, the b.png sprite.
    nested->setParentItem(sheet->childItems().first());

    const QString written = printedElement(*sheet);
    // Inside a sheet, an item's file is only the frame name, and nested ones are written with the
    // offset from their parent's image. The sheet writes its z of 100.
    QCOMPARE(written, QStringLiteral(
                          "<spritesheet file=\"%1\" z=\"100\">\n"
                          "\t<item file=\"b.png\" x=\"1\" y=\"2\" z=\"1\" uid=\"-1\">\n"
                          "\t\t<item file=\"a.png\" x=\"4\" y=\"2\" z=\"1\" uid=\"-1\"/>\n"
                          "\t</item>\n"
                          "\t<item file=\"A.png\" x=\"1\" y=\"2\" z=\"1\" uid=\"-1\"/>\n"
                          "\t<item file=\"a.png\" x=\"1\" y=\"2\" z=\"1\" uid=\"-1\"/>\n"
                          "</spritesheet>").arg(plist));

    auto* copy = new SpriteSheetItem();
    level.scene()->addItem(copy);
    QVERIFY(readElement(written, *copy, &level.context));
    QCOMPARE(copy->plistFilePath(), plist);
    // The model lists the plist's three frames, while the three direct children are the read
    // sprites.
    QCOMPARE(copy->model()->rowCount(), 3);
    const QList<QGraphicsItem*> sprites = copy->childItems();
    QCOMPARE(sprites.size(), 3);
    // Read sprites keep file order: the second one shows frame A.png of sheet.png.
    QCOMPARE(static_cast<GraphicItem*>(sprites[1])->pixmapKey(),
             makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("A.png")));
    // Read sprites take the physics space of the view behind the context.
    QCOMPARE(static_cast<GraphicItem*>(sprites[1])->space(), level.view.space());
    QCOMPARE(printedElement(*copy), written);

    // Without "z" the sheet stands at 0, and says so when written.
    SpriteSheetItem bare;
    // Read without a context.
    QVERIFY(readElement(QStringLiteral("<spritesheet file=\"%1\"/>").arg(plist), bare));
    QCOMPARE(bare.zValue(), 0.0);
    QCOMPARE(printedElement(bare), QStringLiteral("<spritesheet file=\"%1\" z=\"0\"/>").arg(plist));
}

void TestSpriteElements::sheetWithoutPlistKeepsItsSprites()
{
    Level level;
    // The plist does not exist, so the sheet has no frames. Its sprites, the nested one and uid 4
    // are still kept and written back unchanged.
    const QString xml = QStringLiteral(
        "<spritesheet file=\"/no/such/sheet.plist\" z=\"100\">\n"
        "\t<item file=\"run1.png\" x=\"1\" y=\"2\" z=\"1\" uid=\"4\">\n"
        "\t\t<item file=\"run2.png\" x=\"0\" y=\"0\" z=\"1\" uid=\"-1\"/>\n"
        "\t</item>\n"
        "</spritesheet>");
    auto* sheet = new SpriteSheetItem();
    level.scene()->addItem(sheet);
    QVERIFY(readElement(xml, *sheet, &level.context));
    QCOMPARE(sheet->model()->rowCount(), 0);
    // One direct child; the run2 sprite stays under run1.
    QCOMPARE(sheet->childItems().size(), 1);
    QCOMPARE(printedElement(*sheet), xml);
}

void TestSpriteElements::missingImageKeepsItsFile()
{
    // The image cannot be found, so the sprite has no pixmap and an empty key, but it still writes
    // the file name it read.
    const QString xml = QStringLiteral("<item file=\"art/gone.png\" x=\"1\" y=\"2\" z=\"1\" anchorX=\"0\" uid=\"-1\"/>");
    GraphicItem sprite(nullptr, nullptr);
    QVERIFY(readElement(xml, sprite));
    QVERIFY(sprite.pixmap().isNull());
    QVERIFY(sprite.pixmapKey().isEmpty());
    // The anchor is kept for when the image is back.
    QCOMPARE(printedElement(sprite),
             QStringLiteral("<item file=\"art/gone.png\" x=\"1\" y=\"2\" z=\"1\" anchorX=\"0\" anchorY=\"0.5\" uid=\"-1\"/>"));
}

void TestSpriteElements::shapeIdLinksToTheLoadedShape()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.xml"));
    {
        Level level;
        cpSpace* space = level.view.space();
        // The body is at (100, 40), turned by pi/2; the read sprite has to take these over from
        // its circle.
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, cpMomentForCircle(1, 0, 10, cpvzero)));
        cpBodySetPosition(body, cpv(100, 40));
        cpBodySetAngle(body, M_PI / 2);
        auto* circle = new CircleShapeItem(space, cpSpaceAddShape(space, cpCircleShapeNew(body, 10, cpvzero)), nullptr);
        level.scene()->addItem(circle);
        auto* sprite = new GraphicItem(0, 0, spritePath(QStringLiteral("ball.png")), space, nullptr);
        level.scene()->addItem(sprite);
        // Links circle and sprite, so that writing the sprite records the circle's shape as
        // shape_id.
        circle->syncWithSyncee(sprite);

        cpSpaceSerializer physics;
        // The IOTransformer gathers the sprite's XML and writes it with the physics data from
        // save(space) into the one file.
        IOTransformer io(encodeText(path), &level.context, &physics);
        io.write(*sprite);
        QVERIFY(io.save(space));
    }

    Level level;
    // The reader makes circle items while the physics loads; load has to run before read, so that
    // shape_id finds its shape.
    CircleReader reader(&level.view);
    cpSpaceSerializer physics(&reader);
    IOTransformer io(encodeText(path), &level.context, &physics);
    io.load(level.view.space());
    auto* sprite = new GraphicItem(nullptr, level.view.space());
    level.scene()->addItem(sprite);
    QVERIFY(io.read(*sprite));
    QVERIFY(sprite->syncPair());
    auto* circle = dynamic_cast<CircleShapeItem*>(sprite->syncPair()->syncer());
    QVERIFY(circle);
    // Position and angle come from the linked circle's body.
    QCOMPARE(sprite->pos(), QPointF(100, 40));
    // The file keeps six digits of the body's angle: the sprite keeps its
    // own angle as read, which stands on the circle within them.
    QCOMPARE(sprite->rotation(), 90.0);
    QVERIFY(qAbs(sprite->rotation() - circle->rotation()) < 1e-3);
    // The id written is the address of the loaded cpShape as an integer, so a shape_id is only
    // meaningful within one load.
    QVERIFY(printedElement(*sprite).contains(
        QStringLiteral("shape_id=\"%1\"").arg(qlonglong(reinterpret_cast<std::intptr_t>(circle->cpshape())))));
}

void TestSpriteElements::shapeIdWithoutMatch_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("unknown") << "12345";
    QTest::newRow("not a number") << "abc";
    QTest::newRow("beyond 64 bits") << "1e300";
    QTest::newRow("empty") << "";
}

void TestSpriteElements::shapeIdWithoutMatch()
{
    QFETCH(QString, id);
    Level level;
    cpSpaceSerializer physics;
    // Id 12345 is in the map but has no shape, so the "unknown" row finds an entry and still no
    // link.
    physics.shapeMap()[12345] = nullptr; // a shape the reader refused
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.xml"));
    QVERIFY(writeTextFile(path, QStringLiteral("<item file=\"a.png\" x=\"3\" shape_id=\"%1\"/>").arg(id)));
    IOTransformer io(encodeText(path), &level.context, &physics);
    // Loads with no space, so no shape is read; only the map entry above exists.
    io.load(nullptr);
    auto* sprite = new GraphicItem(nullptr, level.view.space());
    level.scene()->addItem(sprite);
    QVERIFY(io.read(*sprite));
    // No row links the sprite, yet x is still read and shape_id is not written back.
    QVERIFY(!sprite->syncPair());
    QCOMPARE(sprite->pos(), QPointF(3, 0));
    QVERIFY(!printedElement(*sprite).contains(QStringLiteral("shape_id")));
}

QTEST_MAIN(TestSpriteElements)
#include "tst_spriteelements.moc"
