/*
 * Tests ColorMarkerItem, a scene item that samples the colour of the sprite pixels under its
 * centre and reports each one under the sprite's base name. Each test builds a Level fixture whose
 * scene holds sprites and markers. mapColors does the sampling, and a mouse release on the marker
 * triggers it too. Identifiers come from a counter that runs for the whole program, so the
 * identifier test must run first, and its numbers depend on every marker made before it. Further
 * tests cover reading and printing XML elements, group membership and removal with the Backspace
 * key.
 */
#include "Items/ColorMarkerItem.h"
#include "Items/GraphicItem.h"
#include "Items/SpriteSheetItem.h"
#include "Toolkit/PixmapCache.h"
#include "Scene/EditorScene.h"
#include "Views/EditorView.h"

#include "LevelFileText.h"
#include "LevelFixture.h"
#include "SceneMouse.h"
#include "SpaceTestSupport.h"
#include "TestSupport.h"

#include <QKeyEvent>
#include <QPointer>
#include <QtTest>

namespace {

// Makes keyPressEvent callable from the test, so key handling can be driven without a view
// delivering events.
class ProbeMarker : public ColorMarkerItem
{
public:
    using ColorMarkerItem::keyPressEvent;
};

// The ball sprite at the origin: its 64x32 image spans (-32, -16) to (32, 16).
GraphicItem* addBall(Level& level)
{
    auto* ball = new GraphicItem(0, 0, spritePath(QStringLiteral("ball.png")), nullptr, nullptr);
    level.scene()->addItem(ball);
    return ball;
}

ColorMarkerItem* addMarker(Level& level, QPointF at)
{
    auto* marker = new ColorMarkerItem();
    marker->setPos(at);
    level.scene()->addItem(marker);
    return marker;
}

} // namespace

class TestColorMarker : public QObject
{
    Q_OBJECT
private slots:
    void numbersCountUpAndFileIdsReplaceThem();
    void samplesThePixelUnderTheCentre_data();
    void samplesThePixelUnderTheCentre();
    void sheetFramesShareTheTexturesBaseName();
    void lowestSpriteOfABaseNameWins();
    void mouseReleaseSamplesAgain();
    void elementRoundTrips();
    void deleteKeyLeavesTheGroup();
};

void TestColorMarker::numbersCountUpAndFileIdsReplaceThem()
{
    // Must run first: the counter starts at 1 with the program.
    ColorMarkerItem first, second, third;
    // Each default-constructed marker takes the next counter value as its identifier.
    QCOMPARE(first.identifier(), QStringLiteral("1"));
    QCOMPARE(second.identifier(), QStringLiteral("2"));
    QCOMPARE(third.identifier(), QStringLiteral("3"));

    ColorMarkerItem fromFile;
    // Reading an element takes the position and id from its attributes and replaces the counter's
    // id.
    QVERIFY(readElement(QStringLiteral("<colorMarker x=\"1\" y=\"2\" id=\"2\"/>"), fromFile));
    QCOMPARE(fromFile.identifier(), QStringLiteral("2"));
    QCOMPARE(fromFile.pos(), QPointF(1, 2));
    ColorMarkerItem withoutId;
    QVERIFY(readElement(QStringLiteral("<colorMarker x=\"1\" y=\"2\"/>"), withoutId));
    // Without an id attribute the identifier is empty, not a fresh counter number.
    QCOMPARE(withoutId.identifier(), QString());
    // Ids are not kept unique: the counter went on regardless.
    ColorMarkerItem next;
    // first, second and third took 1 to 3, and fromFile and withoutId took 4 and 5 when they were
    // built, so next gets 6.
    QCOMPARE(next.identifier(), QStringLiteral("6"));
}

void TestColorMarker::samplesThePixelUnderTheCentre_data()
{
    QTest::addColumn<QPointF>("pixel"); // the centre in the shown image's coordinates
    QTest::addColumn<QString>("colour"); // empty: not sampled
    // The marker goes at the pixel minus (32, 16), so (12.9, 0.2) puts it at (-19.1, -15.8) in the
    // scene.
    QTest::newRow("orange") << QPointF(12.9, 0.2) << "255-128-0";
    // The colour text is red-green-blue joined by hyphens, with no alpha, so half-transparent
    // black reads 0-0-0.
    QTest::newRow("half-transparent black") << QPointF(42, 16) << "0-0-0";
    // The file's black first pixel is the shown image's bottom-left one.
    QTest::newRow("truncated toward zero") << QPointF(-0.5, 31.7) << "0-0-0";
    // 0.9 and 31.9 truncate to pixel (0, 31), the same pixel as the row above.
    QTest::newRow("inside") << QPointF(0.9, 31.9) << "0-0-0";
    // 1.2 truncates to column 1, the next pixel along.
    QTest::newRow("next pixel") << QPointF(1.2, 31.5) << "255-128-0";
    // Only the label reaches the image: no placeholder is taken.
    QTest::newRow("outside the image") << QPointF(-8, 16) << "";
}

void TestColorMarker::samplesThePixelUnderTheCentre()
{
    QFETCH(QPointF, pixel);
    QFETCH(QString, colour);
    Level level;
    addBall(level);
    // The ball is centred on the origin, so image coordinates become scene coordinates by adding
    // (-32, -16).
    ColorMarkerItem* marker = addMarker(level, pixel + QPointF(-32, -16));
    marker->mapColors();
    // An empty colour means no sample was taken at all, so the check is on samples() rather than
    // on the map.
    if (colour.isEmpty())
        QVERIFY(marker->samples().isEmpty());
    else
        QCOMPARE(marker->colorStringMap(), (QHash<QString, QString>{{QStringLiteral("ball"), colour}}));
}

void TestColorMarker::sheetFramesShareTheTexturesBaseName()
{
    Level level;
    auto* sheet = new SpriteSheetItem(spritePath(QStringLiteral("sheet.plist")));
    level.scene()->addItem(sheet);
    // The frame is a child of the sheet item and sits at (100, 0), outside the ball, which spans
    // only -32 to 32.
    new GraphicItem(100, 0, makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("A.png")), nullptr, sheet);
    addBall(level);
    ColorMarkerItem* onFrame = addMarker(level, QPointF(100, 0));
    onFrame->mapColors();
    // A sheet frame is reported under its texture's base name with a bracket in front.
    QCOMPARE(onFrame->colorStringMap(), (QHash<QString, QString>{{QStringLiteral("[sheet"), QStringLiteral("0-255-0")}}));
    // Other kinds of item under the dot are passed over.
    ColorMarkerItem* onMarker = addMarker(level, QPointF(100, 0));
    onMarker->mapColors();
    // The second marker sits over the first marker and the frame, but the frame gives its only
    // sample.
    QCOMPARE(onMarker->samples().size(), 1);
}

void TestColorMarker::lowestSpriteOfABaseNameWins()
{
    QPixmap red(10, 10);
    red.fill(Qt::red);
    QPixmap blue(10, 10);
    blue.fill(Qt::blue);
    QPixmap sky(10, 10);
    sky.fill(Qt::white);
    // The pixmaps are placed in the shared cache under the same paths the items below are given.
    PixmapCache::get()->insert(QStringLiteral("/a/tree.png"), red);
    PixmapCache::get()->insert(QStringLiteral("/b/tree.gif"), blue);
    PixmapCache::get()->insert(QStringLiteral("/art/sky.jpg"), sky);

    Level level;
    auto* lower = new GraphicItem(0, 0, QStringLiteral("/a/tree.png"), nullptr, nullptr);
    lower->setZValue(1);
    auto* upper = new GraphicItem(0, 0, QStringLiteral("/b/tree.gif"), nullptr, nullptr);
    upper->setZValue(2);
    auto* other = new GraphicItem(0, 0, QStringLiteral("/art/sky.jpg"), nullptr, nullptr);
    // Items are added in an order unlike their z order, so the result below depends on z and not
    // on insertion.
    for (GraphicItem* sprite : {upper, other, lower})
        level.scene()->addItem(sprite);
    ColorMarkerItem* marker = addMarker(level, QPointF(0, 0));
    marker->mapColors();
    // tree.png and tree.gif share the base name tree, and the one with the lower z value, red,
    // wins. sky has a base name of its own and gets its own entry.
    QCOMPARE(marker->colorStringMap(), (QHash<QString, QString>{{QStringLiteral("tree"), QStringLiteral("255-0-0")},
                                                               {QStringLiteral("sky"), QStringLiteral("255-255-255")}}));
}

void TestColorMarker::mouseReleaseSamplesAgain()
{
    Level level;
    GraphicItem* ball = addBall(level);
    ColorMarkerItem* marker = addMarker(level, QPointF(-20, 0));
    // Adding a marker to the scene does not sample.
    QVERIFY(marker->samples().isEmpty());
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMousePress, QPointF(-20, 0), QPointF(-20, 0));
    sendSceneMouse(level.scene(), QEvent::GraphicsSceneMouseRelease, QPointF(-20, 0), QPointF(-20, 0));
    // A press and release at the marker's position sample once, over the ball.
    QCOMPARE(marker->samples().size(), 1);
    // A new sampling starts empty.
    delete ball;
    marker->mapColors();
    QVERIFY(marker->samples().isEmpty());
}

void TestColorMarker::elementRoundTrips()
{
    Level level;
    ColorMarkerItem* marker = addMarker(level, QPointF(1.5, -2.25));
    // Only the prefix is checked, because the id depends on the counter and so on which markers
    // were made before.
    QVERIFY(printedElement(*marker).startsWith(QStringLiteral("<colorMarker x=\"1.5\" y=\"-2.25\" id=\"")));

    const QString xml = QStringLiteral("<colorMarker x=\"1234567\" y=\"-2\" group=\"marks\" name=\"tip\" id=\"7\"/>");
    ColorMarkerItem* copy = addMarker(level, QPointF());
    QVERIFY(readElement(xml, *copy));
    QCOMPARE(copy->name(), QStringLiteral("tip"));
    // Reading a group attribute adds the marker to the view's group map under that name.
    QVERIFY(level.view.groupMap()->value(QStringLiteral("marks")).contains(copy));
    // 1234567 is printed to six significant digits as 1.23457e+06, so a large coordinate loses
    // precision on the way back out.
    QCOMPARE(printedElement(*copy), QStringLiteral("<colorMarker x=\"1.23457e+06\" y=\"-2\" group=\"marks\" name=\"tip\" id=\"7\"/>"));
    // The marker's bounds must cover those of its child items.
    QVERIFY(copy->boundingRect().contains(copy->childrenBoundingRect()));
    // The view counts both markers added to this level.
    QCOMPARE(level.view.colorMarkers().size(), 2);
}

void TestColorMarker::deleteKeyLeavesTheGroup()
{
    Level level;
    auto* marker = new ProbeMarker();
    level.scene()->addItem(marker);
    marker->setGroupId(QStringLiteral("marks"));
    // The QPointer turns null once the item is deleted, which is how the test sees the removal.
    QPointer<ColorMarkerItem> alive(marker);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // A key other than Backspace must leave the marker alive.
    marker->keyPressEvent(&other);
    flushDeletes();
    QVERIFY(alive);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    marker->keyPressEvent(&del);
    flushDeletes();
    QVERIFY(alive.isNull());
    // Deleting the marker also takes it out of its group.
    QVERIFY(level.view.groupMap()->value(QStringLiteral("marks")).isEmpty());
}

QTEST_MAIN(TestColorMarker)
#include "tst_colormarker.moc"
