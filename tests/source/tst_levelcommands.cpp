#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

#include "Actions/ActionModel.h"
#include "actions/CCActionManager.h"
#include "actions/CCCompositeActions.h"
#include "actions/CCIntervalActions.h"
#include "GuiTestMain.h"
#include "Items/AbstractLineItem.h"
#include "Items/CircleShapeItem.h"
#include "Items/ColorMarkerItem.h"
#include "Items/ConstraintItem.h"
#include "Items/GraphicItem.h"
#include "Items/JointItems.h"
#include "Items/PathItem.h"
#include "Items/PolyItem.h"
#include "Items/PolyShapeItem.h"
#include "Items/SegmentShapeItem.h"
#include "Items/ShapeTie.h"
#include "Items/SpriteSheetItem.h"
#include "Items/TextItem.h"
#include "Items/Item.h"
#include "KFLevelEditor.h"
#include "LevelFileController.h"
#include "LevelFileText.h"
#include "Toolkit/SpriteListModel.h"
#include "PhysicsFileText.h"
#include "SceneMouse.h"
#include "Settings.h"
#include "SpaceTestSupport.h"
#include "TestSupport.h"
#include "Tools/ShapeTools.h"
#include "Views/AnimationEditor.h"
#include "Views/AnimationListView.h"
#include "Views/EditorView.h"
#include "Views/SpriteListView.h"
#include "WindowTestSupport.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "ui_KFLevelEditor.h"
#include "propertyeditor/QPropertyEditorWidget.h"

#include <QMetaProperty>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QList<QGraphicsItem*> itemsOfType(KFLevelEditor& window, int type)
{
    QList<QGraphicsItem*> out;
    for (QGraphicsItem* item : window.form().editorView->editorScene()->items())
        if (item->type() == type)
            out << item;
    return out;
}

int countOf(KFLevelEditor& window, int type)
{
    return int(itemsOfType(window, type).size());
}

bool copyFixture(const QString& name, const QString& to)
{
    return QFile::copy(testDataPath(name), to);
}

CircleShapeItem* addCircle(KFLevelEditor& window, QPointF at)
{
    EditorView* canvas = window.form().editorView;
    auto* circle = new CircleShapeItem(canvas->space(), CircleTool::createDefaultShape(canvas->space(), cpv(at.x(), at.y())));
    canvas->editorScene()->addItem(circle);
    return circle;
}

template <typename Joint>
Joint* addJoint(KFLevelEditor& window, QPointF a, QPointF b)
{
    EditorView* canvas = window.form().editorView;
    auto* joint = new Joint(canvas->space(), Joint::defaultConstraint());
    joint->setLine(QLineF(a, b));
    canvas->editorScene()->addItem(joint);
    joint->setupNodes();
    return joint;
}

GraphicItem* addSprite(KFLevelEditor& window, QPointF at, const QString& key, SpriteSheetItem* sheet = nullptr)
{
    EditorView* canvas = window.form().editorView;
    auto* sprite = new GraphicItem(int(at.x()), int(at.y()), key, canvas->space(), sheet);
    if (!sprite->scene())
        canvas->editorScene()->addItem(sprite);
    sprite->setPos(at);
    return sprite;
}

void dragOnCanvas(KFLevelEditor& window, QPointF from, QPointF to)
{
    EditorView* canvas = window.form().editorView;
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, canvas->mapFromScene(from));
    QTest::mouseMove(canvas->viewport(), canvas->mapFromScene(to));
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, canvas->mapFromScene(to));
}

// Physics ids are addresses; number them by first appearance in each file.
QString comparable(const QByteArray& text)
{
    static const QRegularExpression shapeId(QStringLiteral("shape_id=\"(-?\\d+)\""));
    QString out = normaliseIds(QString::fromUtf8(text));
    QStringList seen;
    QString result;
    qsizetype last = 0;
    auto it = shapeId.globalMatch(out);
    while (it.hasNext()) {
        const auto m = it.next();
        if (!seen.contains(m.captured(1)))
            seen << m.captured(1);
        result += out.mid(last, m.capturedStart(1) - last) + QString::number(seen.indexOf(m.captured(1)));
        last = m.capturedEnd(1);
    }
    return result + out.mid(last);
}

// Both files as the window's Save writes them, ids numbered as comparable() does.
struct SavedLevel {
    QString level;
    QString physics;
};

SavedLevel saveThroughWindow(KFLevelEditor& window, const QString& level)
{
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    return {comparable(readAll(level)), comparable(readAll(level + QStringLiteral(".phyxml")))};
}

void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray csvLabel(const QString& label)
{
    return label.contains(QLatin1Char(',')) ? '"' + label.toUtf8() + '"' : label.toUtf8();
}

// The points of each path of a saved level, in file order: "x y" pairs joined by ";".
QStringList pathPoints(const QByteArray& level)
{
    static const QRegularExpression path(QStringLiteral("<path\\b[^>]*>(.*?)</path>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression point(QStringLiteral("<pt x=\"([^\"]*)\" y=\"([^\"]*)\""));
    QStringList paths;
    auto it = path.globalMatch(QString::fromUtf8(level));
    while (it.hasNext()) {
        QStringList points;
        auto pt = point.globalMatch(it.next().captured(1));
        while (pt.hasNext()) {
            const auto m = pt.next();
            points << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        }
        paths << points.join(QLatin1Char(';'));
    }
    return paths;
}

PolyShapeItem* addBox(KFLevelEditor& window, QPointF at)
{
    EditorView* canvas = window.form().editorView;
    auto* box = new PolyShapeItem(canvas->space(), PolyTool::createDefaultShape(canvas->space(), cpv(at.x(), at.y())));
    canvas->editorScene()->addItem(box);
    return box;
}

// A free polygon shape on a body of its own at the place, its vertices (body
// coordinates) clockwise.
PolyShapeItem* addPolygon(KFLevelEditor& window, QPointF at, const QList<QPointF>& clockwise)
{
    EditorView* canvas = window.form().editorView;
    std::vector<cpVect> verts;
    for (const QPointF& p : clockwise)
        verts.push_back(cpv(p.x(), p.y()));
    std::vector<cpVect> ccw(verts.rbegin(), verts.rend());
    const double mass = 10;
    cpBody* body = cpSpaceAddBody(canvas->space(),
                                  cpBodyNew(mass, cpMomentForPoly(mass, int(ccw.size()), ccw.data(), cpvzero, 0)));
    cpBodySetPosition(body, cpv(at.x(), at.y()));
    cpShape* shape = cpSpaceAddShape(canvas->space(), newClockwisePolyShape(body, int(verts.size()), verts.data()));
    auto* polygon = new PolyShapeItem(canvas->space(), shape);
    canvas->editorScene()->addItem(polygon);
    return polygon;
}

// A regular pentagon, clockwise, at coordinates no decimal writes exactly.
QList<QPointF> pentagon(QPointF centre, double radius, double turn)
{
    QList<QPointF> out;
    for (int i = 0; i < 5; ++i) {
        const double a = turn - i * 2 * M_PI / 5;
        out << centre + radius * QPointF(std::cos(a), std::sin(a));
    }
    return out;
}

// A circle or a box: the two kinds of shape a sprite is tied to.
ShapeItem* addHost(KFLevelEditor& window, const QString& kind, QPointF at)
{
    if (kind == QLatin1String("polygon"))
        return addBox(window, at);
    return addCircle(window, at);
}

QGraphicsItem* graphicsOf(ShapeItem* shape)
{
    return dynamic_cast<QGraphicsItem*>(shape);
}

ShapeItem* tiedShape(const GraphicItem* sprite)
{
    return ShapeTie::shapeOf(sprite);
}

// As a sprite, for comparing with one.
GraphicItem* tiedSprite(const ShapeItem* shape)
{
    return dynamic_cast<GraphicItem*>(ShapeTie::spriteOf(shape));
}

QPointF bodyPlace(const ShapeItem* shape)
{
    const cpVect p = cpBodyGetPosition(cpShapeGetBody(shape->cpshape()));
    return QPointF(p.x, p.y);
}

// A Shift-drag from one scene point to another, as the canvas hands it to its scene.
void shiftDrag(KFLevelEditor& window, QPointF from, QPointF to)
{
    EditorScene* scene = window.form().editorView->editorScene();
    sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from, Qt::ShiftModifier);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, to, from, Qt::ShiftModifier);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, to, from, Qt::ShiftModifier);
}

QMimeData* urlData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << (p.startsWith(QLatin1String("http")) ? QUrl(p) : QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

// The outline of the one polygon shape of a physics file, in scene
// coordinates: its vertices carried by its body's place and turn.
QList<QPointF> savedPolygonOutline(const QByteArray& physics)
{
    static const QRegularExpression poly(QStringLiteral("<shape type=\"poly\">(.*?)</shape>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression vert(QStringLiteral("<vert x=\"([^\"]*)\" y=\"([^\"]*)\""));
    static const QRegularExpression place(QStringLiteral("<p x=\"([^\"]*)\" y=\"([^\"]*)\""));
    static const QRegularExpression turn(QStringLiteral("<a>([^<]*)</a>"));
    const QString shape = poly.match(QString::fromUtf8(physics)).captured(1);
    const auto at = place.match(shape);
    const QPointF p(at.captured(1).toDouble(), at.captured(2).toDouble());
    const double a = turn.match(shape).captured(1).toDouble();
    QList<QPointF> out;
    auto it = vert.globalMatch(shape);
    while (it.hasNext()) {
        const auto m = it.next();
        const double x = m.captured(1).toDouble();
        const double y = m.captured(2).toDouble();
        out << p + QPointF(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
    }
    return out;
}

// The outline a polygon shape shows: its handles, in scene coordinates.
QList<QPointF> shownOutline(const PolyShapeItem* polygon)
{
    QList<QPointF> out;
    for (const QPointF& p : polygon->handlePositions())
        out << polygon->mapToScene(p);
    return out;
}

// The corners of an outline: points in a row on one place (the last and the
// first too) are one corner.
QList<QPointF> cornersOf(const QList<QPointF>& outline)
{
    QList<QPointF> out;
    for (const QPointF& p : outline)
        if (out.isEmpty() || QLineF(out.last(), p).length() > 1e-9)
            out << p;
    if (out.size() > 1 && QLineF(out.last(), out.first()).length() <= 1e-9)
        out.removeLast();
    return out;
}

// Whether two outlines have the same corners, within the six digits a file keeps.
bool sameOutline(const QList<QPointF>& outlineA, const QList<QPointF>& outlineB)
{
    const QList<QPointF> a = cornersOf(outlineA);
    const QList<QPointF> b = cornersOf(outlineB);
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (QLineF(a[i], b[i]).length() > 1e-3)
            return false;
    return true;
}

} // namespace

class TestLevelCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTripThroughTheCommands();
    void unreadableFilesAddedAreSaid_data();
    void unreadableFilesAddedAreSaid();
    void saveAsCompletesTheName_data();
    void saveAsCompletesTheName();
    void saveAsAsksBeforeReplacingACompletedName();
    void untitledSaveCancelledWritesNothing();
    void failedSaveSaysSoAndKeepsTheFile();
    void failedPhysicsWriteSaysWhy_data();
    void failedPhysicsWriteSaysWhy();
    void saveAsReplacesOnlyFiles_data();
    void saveAsReplacesOnlyFiles();
    void previewIsNeverSaved();
    void clearAndNew();
    void eachCommandClearsOnce_data();
    void eachCommandClearsOnce();
    void reloadDiscardsEdits();
    void pathEndingOnAJointKeepsItsPoints();
    void pathWritesOnlyItsOwnPoints_data();
    void pathWritesOnlyItsOwnPoints();
    void spriteFollowsItsShapeWhileStopped_data();
    void spriteFollowsItsShapeWhileStopped();
    void undoOfATieUnties_data();
    void undoOfATieUnties();
    void undoOfANestingDropPutsTheSpriteBack_data();
    void undoOfANestingDropPutsTheSpriteBack();
    void handPlacedBodyCarriesWhatHangsOnIt_data();
    void handPlacedBodyCarriesWhatHangsOnIt();
    void tiedSpriteEditedInThePanelCarriesItsShape_data();
    void tiedSpriteEditedInThePanelCarriesItsShape();
    void tiedSpritePlacedByHandCarriesItsShape_data();
    void tiedSpritePlacedByHandCarriesItsShape();
    void turnOfATiedSpriteAndOfItAloneStaySeparate();
    void shapeDraggedAlongInASelectionCarriesItsBody_data();
    void shapeDraggedAlongInASelectionCarriesItsBody();
    void droppedLevels_data();
    void droppedLevels();
    void malformedLevelOpensEmptyAndUntitled();
    void unreadableLevelOpensEmptyAndUntitled_data();
    void unreadableLevelOpensEmptyAndUntitled();
    void tornSaveOpensUntitled();
    void unreadableSheetSaysWhy_data();
    void unreadableSheetSaysWhy();
    void textsAndNamesReopenAsSaved();
    void namesAndGroupsCleanedInThePanelAreTold_data();
    void namesAndGroupsCleanedInThePanelAreTold();
    void backslashNIsSaidWhenSaving_data();
    void backslashNIsSaidWhenSaving();
    void attributeValuesKeepEveryCharacter_data();
    void attributeValuesKeepEveryCharacter();
    void rawWhitespaceInAttributesReadsAsASpace_data();
    void rawWhitespaceInAttributesReadsAsASpace();
    void unreadablePhysicsFileIsNotReplaced_data();
    void unreadablePhysicsFileIsNotReplaced();
    void missingImageOpens();
    void animationsAreNamedByTheirRow();
    void rescale_data();
    void rescale();
    void rescaleDialog();
    void colorMappingExport_data();
    void colorMappingExport();
    void colorMappingExportReplacesOnlyFiles_data();
    void colorMappingExportReplacesOnlyFiles();
    void unboundJointsAreNotSaved_data();
    void unboundJointsAreNotSaved();
    void droppedGradientsAreSaidOnSave_data();
    void droppedGradientsAreSaidOnSave();
    void stretchedPivotIsReadJoined_data();
    void stretchedPivotIsReadJoined();
    void markedFilesStillOpen();
    void valuesPastTheirBoundsAreHeld();
    void valuesHeldOnOpenAreToldByKind_data();
    void valuesHeldOnOpenAreToldByKind();
    void whatCannotBeReadIsCounted_data();
    void whatCannotBeReadIsCounted();
    void editedValuesReadBackAsWritten_data();
    void editedValuesReadBackAsWritten();
    void saveAgainWritesTheSameBytes_data();
    void saveAgainWritesTheSameBytes();
    void spritesNamingASegmentStayWhereTheFilePutsThem_data();
    void spritesNamingASegmentStayWhereTheFilePutsThem();
    void polygonOutlineIsSavedAsShown_data();
    void polygonOutlineIsSavedAsShown();
    void controlOnAPolygonNodeSplitsIt_data();
    void controlOnAPolygonNodeSplitsIt();

private:
    QTemporaryDir* m_dir = nullptr;
};

void TestLevelCommands::init()
{
    Settings settings;
    settings.clear();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
}

void TestLevelCommands::cleanup()
{
    CCActionManager::get()->removeAllActions();
    delete m_dir;
    m_dir = nullptr;
    flushDeletes();
}

void TestLevelCommands::roundTripThroughTheCommands()
{
    const QString level = m_dir->filePath(QStringLiteral("round.kfml"));
    const QString ball = m_dir->filePath(QStringLiteral("ball.png"));
    const QString plist = m_dir->filePath(QStringLiteral("sheet.plist"));
    QVERIFY(copyFixture(QStringLiteral("sprites/ball.png"), ball));
    QVERIFY(copyFixture(QStringLiteral("sprites/sheet.plist"), plist));
    QVERIFY(copyFixture(QStringLiteral("sprites/sheet.png"), m_dir->filePath(QStringLiteral("sheet.png"))));

    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_KFLevelEditor& ui = window.form();

    // An empty file opens as an empty level under that name.
    writeText(level, QByteArray());
    window.openFile(level);
    QCOMPARE(window.currentFileName(), level);
    QCOMPARE(Settings().openFilePath(), m_dir->path());

    chooseFile(ball);
    QTest::mouseClick(ui.addToSpriteList, Qt::LeftButton);
    QCOMPARE(ui.spriteListView->model()->rowCount(), 1);
    QCOMPARE(Settings().openSpriteSheetPath(), m_dir->path());
    addSprite(window, QPointF(-100, 50), ball);

    chooseFile(plist);
    QTest::mouseClick(ui.addToLibrary, Qt::LeftButton);
    QCOMPARE(ui.spriteSheetTabs->count(), 1);
    QCOMPARE(ui.spriteSheetTabs->tabText(0), QStringLiteral("sheet"));
    const QList<QGraphicsItem*> sheets = itemsOfType(window, SpriteSheetItemType);
    QCOMPARE(sheets.size(), 1);
    auto* sheet = static_cast<SpriteSheetItem*>(sheets.first());
    addSprite(window, QPointF(40, 30), makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("a.png")), sheet);

    addCircle(window, QPointF(200, 0));
    addCircle(window, QPointF(300, 0));
    addJoint<PinJointItem>(window, QPointF(200, 0), QPointF(300, 0));
    addJoint<RotarySpringJointItem>(window, QPointF(200, 5), QPointF(300, 5));

    ui.lineToolAction->trigger();
    dragOnCanvas(window, QPointF(-200, -100), QPointF(-50, -120));
    ui.TextItemAction->trigger();
    dragOnCanvas(window, QPointF(0, -150), QPointF(0, -150));
    QCOMPARE(countOf(window, LineItemType), 1);
    QCOMPARE(countOf(window, TextItemType), 1);

    QTest::mouseClick(ui.saveButton, Qt::LeftButton);
    const QByteArray levelText = readAll(level);
    const QByteArray physicsText = readAll(level + QStringLiteral(".phyxml"));
    QVERIFY(levelText.startsWith("<view"));
    QVERIFY(physicsText.contains("<space"));

    QTest::mouseClick(ui.clearButton, Qt::LeftButton);
    QCOMPARE(countOf(window, GraphicItemType), 0);
    QCOMPARE(countOf(window, CircleShapeItemType), 0);
    QCOMPARE(ui.spriteSheetTabs->count(), 0);
    QCOMPARE(ui.spriteListView->model()->rowCount(), 0);
    QCOMPARE(window.currentFileName(), level);

    chooseFile(level);
    QTest::mouseClick(ui.openButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), level);
    QCOMPARE(countOf(window, GraphicItemType), 2);
    QCOMPARE(countOf(window, SpriteSheetItemType), 1);
    QCOMPARE(ui.spriteSheetTabs->count(), 1);
    QCOMPARE(ui.spriteSheetTabs->tabText(0), QStringLiteral("sheet"));
    QCOMPARE(ui.spriteListView->model()->rowCount(), 1);
    QCOMPARE(countOf(window, CircleShapeItemType), 2);
    QCOMPARE(countOf(window, LineItemType), 1);
    QCOMPARE(countOf(window, TextItemType), 1);
    QCOMPARE(countOf(window, RotarySpringJointItemType), 1);
    const QList<QGraphicsItem*> pins = itemsOfType(window, PinJointItemType);
    QCOMPARE(pins.size(), 1);
    cpConstraint* pin = dynamic_cast<ConstraintItem*>(pins.first())->constraint();
    cpSpace* space = ui.editorView->space();
    QVERIFY(cpSpaceContainsConstraint(space, pin));
    QVERIFY(cpConstraintGetBodyA(pin) != cpConstraintGetBodyB(pin));
    QVERIFY(cpConstraintGetBodyA(pin) != cpSpaceGetStaticBody(space));
    QVERIFY(cpConstraintGetBodyB(pin) != cpSpaceGetStaticBody(space));
    QCOMPARE(static_cast<QGraphicsLineItem*>(dynamic_cast<AbstractLineJointItem*>(pins.first()))->pen().color(), kJointBetween);
    QCOMPARE(window.undoStack()->count(), 0);
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({ui.editorView}));

    // Saving what was opened writes the same files again.
    QTest::mouseClick(ui.saveButton, Qt::LeftButton);
    QCOMPARE(comparable(readAll(level)), comparable(levelText));
    QCOMPARE(comparable(readAll(level + QStringLiteral(".phyxml"))), comparable(physicsText));
}

// An image that cannot be read is said as a sprite sheet that cannot be read
// is, and one command adding several files says all it could not add, once.
void TestLevelCommands::unreadableFilesAddedAreSaid_data()
{
    QTest::addColumn<bool>("sheets");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("message");
    QTest::newRow("image that is none") << false << QStringList{"broken.png"} << 0
                                        << "Could not read image {dir}/broken.png: it is not an image";
    QTest::newRow("one image of two") << false << QStringList{"ball.png", "broken.png"} << 1
                                      << "Could not read image {dir}/broken.png: it is not an image";
    QTest::newRow("two images") << false << QStringList{"broken.png", "other.png"} << 0
                                << "Could not read image {dir}/broken.png: it is not an image; "
                                   "Could not read image {dir}/other.png: it is not an image";
    QTest::newRow("two sheets") << true << QStringList{"a.plist", "b.plist"} << 2
                                << "Could not read sprite sheet {dir}/a.plist: it is not a property list; "
                                   "Could not read sprite sheet {dir}/b.plist: it is not a property list";
    QTest::newRow("readable image") << false << QStringList{"ball.png"} << 1 << QString();
}

void TestLevelCommands::unreadableFilesAddedAreSaid()
{
    QFETCH(bool, sheets);
    QFETCH(QStringList, files);
    QFETCH(int, added);
    QFETCH(QString, message);
    QVERIFY(copyFixture(QStringLiteral("sprites/ball.png"), m_dir->filePath(QStringLiteral("ball.png"))));
    for (const char* name : {"broken.png", "other.png"})
        writeText(m_dir->filePath(QLatin1String(name)), "no image here");
    for (const char* name : {"a.plist", "b.plist"})
        writeText(m_dir->filePath(QLatin1String(name)), "<dict/>");
    QStringList paths;
    for (const QString& file : files)
        paths << m_dir->filePath(file);

    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    chooseFiles(paths);
    QTest::mouseClick(sheets ? ui.addToLibrary : ui.addToSpriteList, Qt::LeftButton);
    QCOMPARE(sheets ? ui.spriteSheetTabs->count() : ui.spriteListView->model()->rowCount(), added);
    QCOMPARE(shownProblem(window),
             QDir::toNativeSeparators(QString(message).replace(QStringLiteral("{dir}"), m_dir->path())));
}

void TestLevelCommands::saveAsCompletesTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "plain" << "plain.kfml";
    QTest::newRow("extension") << "named.kfml" << "named.kfml";
    QTest::newRow("capital extension") << "LOUD.KFML" << "LOUD.KFML";
    QTest::newRow("other extension") << "level.xml" << "level.xml.kfml";
}

void TestLevelCommands::saveAsCompletesTheName()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    KFLevelEditor window;
    addCircle(window, QPointF(0, 0));
    chooseFile(m_dir->filePath(typed));
    QTest::mouseClick(window.form().saveAsButton, Qt::LeftButton);
    const QString path = m_dir->filePath(written);
    QCOMPARE(window.currentFileName(), path);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(QFileInfo::exists(path + QStringLiteral(".phyxml")));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 2);
    // Save As never moves the start folder of the open dialog.
    QCOMPARE(Settings().openFilePath(), QDir::homePath());
}

void TestLevelCommands::saveAsAsksBeforeReplacingACompletedName()
{
    const QString existing = m_dir->filePath(QStringLiteral("kept.kfml"));
    writeText(existing, "<view/>\n");
    KFLevelEditor window;
    addCircle(window, QPointF(0, 0));

    bool asked = false;
    // The question names the file as it reads, never as markup.
    Qt::TextFormat format = Qt::AutoText;
    chooseFile(m_dir->filePath(QStringLiteral("kept")));
    answerNextDialog<QMessageBox>([&format](QMessageBox* box) {
        format = box->textFormat();
        box->button(QMessageBox::No)->click();
    }, &asked);
    QTest::mouseClick(window.form().saveAsButton, Qt::LeftButton);
    QVERIFY(asked);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(readAll(existing), QByteArray("<view/>\n"));
    QVERIFY(!QFileInfo::exists(existing + QStringLiteral(".phyxml")));
    QVERIFY(window.currentFileName().isEmpty());

    asked = false;
    chooseFile(m_dir->filePath(QStringLiteral("kept")));
    answerMessageBox(QMessageBox::Yes, &asked);
    QTest::mouseClick(window.form().saveAsButton, Qt::LeftButton);
    QVERIFY(asked);
    QVERIFY2(readAll(existing) != QByteArray("<view/>\n"), readAll(existing).constData());
    QCOMPARE(window.currentFileName(), existing);
}

void TestLevelCommands::untitledSaveCancelledWritesNothing()
{
    KFLevelEditor window;
    bool shown = false;
    answerNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); }, &shown);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(window.currentFileName().isEmpty());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

// A level that cannot be written says so, and a file already there stays as it was.
void TestLevelCommands::failedSaveSaysSoAndKeepsTheFile()
{
    const QString level = m_dir->filePath(QStringLiteral("kept.kfml"));
    writeText(level, "<view/>\n");
    KFLevelEditor window;
    window.openFile(level);
    addCircle(window, QPointF(0, 0));
    // A folder where the level file should be: the file cannot be replaced.
    QVERIFY(QFile::remove(level));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("kept.kfml")));
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QVERIFY(QFileInfo(level).isDir());
    QVERIFY(shownProblem(window).contains(QStringLiteral("Could not save")));
    // The physics file is written only after the level file.
    QVERIFY(!QFileInfo::exists(level + QStringLiteral(".phyxml")));
}

void TestLevelCommands::failedPhysicsWriteSaysWhy_data()
{
    QTest::addColumn<QString>("special");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << "folder" << "a folder is in its place";
    QTest::newRow("a FIFO") << "fifo" << "it is a FIFO, not a file";
}

// A physics file that cannot be written says why, and the level file stays
// as it was, since the two are replaced together.
void TestLevelCommands::failedPhysicsWriteSaysWhy()
{
    QFETCH(QString, special);
    QFETCH(QString, reason);
    const QString level = m_dir->filePath(QStringLiteral("kept.kfml"));
    const QString physics = level + QStringLiteral(".phyxml");
    writeText(level, "<view/>\n");
    KFLevelEditor window;
    window.openFile(level);
    addCircle(window, QPointF(0, 0));
    if (special == QLatin1String("folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(QFileInfo(physics).fileName()));
    else
        QCOMPARE(mkfifo(QFile::encodeName(physics).constData(), 0600), 0);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), QStringLiteral("Could not save %1: its physics file %2 could not be written: %3")
                                       .arg(level, physics, reason));
    QCOMPARE(readAll(level), QByteArray("<view/>\n"));
}

namespace {

// Makes name in folder a FIFO, socket or device node, or (linked) a relative
// link, as ln -s makes them, to one called "node"; a "looping" link leads to
// itself and a "dangling" one to "node", never made, and a "file" link to a
// regular file. False when such a node may not be made here: most containers
// refuse a device, and a long folder name a socket.
bool makeOddName(const QString& folder, const QString& name, const QString& special, bool linked)
{
    const QDir dir(folder);
    const bool looping = special == QLatin1String("looping");
    const QByteArray node = QFile::encodeName(dir.filePath(looping ? name : linked ? QStringLiteral("node") : name));
    if (special == QLatin1String("fifo")) {
        if (mkfifo(node.constData(), 0600) != 0)
            return false;
    } else if (special == QLatin1String("socket")) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (size_t(node.size()) >= sizeof(address.sun_path))
            return false;
        std::memcpy(address.sun_path, node.constData(), size_t(node.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        close(fd);
        if (bound != 0)
            return false;
    } else if (special == QLatin1String("device")) {
        // The null device's numbers.
        if (mknod(node.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            return false;
    } else if (special == QLatin1String("file")) {
        QFile file(QFile::decodeName(node));
        if (!file.open(QIODevice::WriteOnly) || file.write("kept\n") != 5)
            return false;
    }
    return !linked || symlink(looping ? name.toUtf8().constData() : "node", QFile::encodeName(dir.filePath(name)).constData()) == 0;
}

// Whether what makeOddName made is still there as it was made.
bool oddNameKept(const QString& folder, const QString& name, const QString& special, bool linked)
{
    const QDir dir(folder);
    const bool looping = special == QLatin1String("looping");
    const QByteArray node = QFile::encodeName(dir.filePath(looping ? name : linked ? QStringLiteral("node") : name));
    struct stat st;
    const bool there = lstat(node.constData(), &st) == 0;
    const bool kind = special == QLatin1String("dangling") ? !there
        : !there                                           ? false
        : special == QLatin1String("fifo")                 ? S_ISFIFO(st.st_mode)
        : special == QLatin1String("socket")               ? S_ISSOCK(st.st_mode)
        : looping                                          ? S_ISLNK(st.st_mode)
                                                           : S_ISCHR(st.st_mode);
    return kind && QFileInfo(dir.filePath(name)).isSymLink() == linked;
}

} // namespace

void TestLevelCommands::saveAsReplacesOnlyFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("special");
    QTest::addColumn<bool>("linked");

    QTest::newRow("level is a FIFO") << "odd.kfml" << "fifo" << false;
    QTest::newRow("level links to a FIFO") << "odd.kfml" << "fifo" << true;
    QTest::newRow("level links to a device") << "odd.kfml" << "device" << true;
    QTest::newRow("physics file links to a FIFO") << "odd.kfml.phyxml" << "fifo" << true;
    QTest::newRow("physics file is a device") << "odd.kfml.phyxml" << "device" << false;
    QTest::newRow("level is a socket") << "odd.kfml" << "socket" << false;
    QTest::newRow("physics file links to a socket") << "odd.kfml.phyxml" << "socket" << true;
    // A link that leads nowhere or to itself: its name is no file to replace.
    QTest::newRow("level links to nothing") << "odd.kfml" << "dangling" << true;
    QTest::newRow("level links to itself") << "odd.kfml" << "looping" << true;
    QTest::newRow("physics file links to nothing") << "odd.kfml.phyxml" << "dangling" << true;
    QTest::newRow("physics file links to itself") << "odd.kfml.phyxml" << "looping" << true;
}

// A name that is, or leads to, something other than a file is never replaced
// by one (a link to the null device would replace it for every program): the
// save is refused as a whole, and nothing is written.
void TestLevelCommands::saveAsReplacesOnlyFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, special);
    QFETCH(bool, linked);

    if (!makeOddName(m_dir->path(), name, special, linked)) {
        if (special == QLatin1String("device") || special == QLatin1String("socket"))
            QSKIP("no such node may be made here");
        QFAIL("the node could not be made");
    }
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    KFLevelEditor window;
    addCircle(window, QPointF(0, 0));
    chooseFile(m_dir->filePath(QStringLiteral("odd")));
    // The level name is completed, so the window asks before replacing it.
    QPointer<QTimer> question = answerNextDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    QTest::mouseClick(window.form().saveAsButton, Qt::LeftButton);
    delete question;

    QVERIFY2(shownProblem(window).contains(QStringLiteral("Could not save")),
             qPrintable(shownProblem(window)));
    // The file is named once; the refused name is not kept for the next Save.
    QCOMPARE(shownProblem(window).count(QRegularExpression(QStringLiteral("odd\\.kfml(?!\\.phyxml)"))), 1);
    QVERIFY(window.currentFileName().isEmpty());
    QVERIFY(oddNameKept(m_dir->path(), name, special, linked));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
}

// Save first ends every preview, which puts each sprite back where it was.
void TestLevelCommands::previewIsNeverSaved()
{
    const QString level = m_dir->filePath(QStringLiteral("preview.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.openFile(level);
    GraphicItem* sprite = addSprite(window, QPointF(10, 20), testDataPath(QStringLiteral("sprites/ball.png")));
    sprite->setSelected(true);
    QVERIFY(sprite->actionModel());
    QAbstractItemModel* palette = window.form().actionList->model();
    QModelIndex moveBy;
    for (int row = 0; row < palette->rowCount(); ++row)
        if (palette->index(row, 0).data().toString() == QLatin1String("Rotate By"))
            moveBy = palette->index(row, 0);
    std::unique_ptr<QMimeData> drag(palette->mimeData({moveBy}));
    QVERIFY(sprite->actionModel()->dropMimeData(drag.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    QTest::mouseClick(window.form().actionPlayButton, Qt::LeftButton);
    runScheduler(0.5f);
    QVERIFY(sprite->rotation() != 0.0);

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(sprite->rotation(), 0.0);
    window.openFile(level);
    const QList<QGraphicsItem*> sprites = itemsOfType(window, GraphicItemType);
    QCOMPARE(sprites.size(), 1);
    QCOMPARE(sprites.first()->rotation(), 0.0);
    QCOMPARE(sprites.first()->pos(), QPointF(10, 20));
    // The tree itself is saved with the sprite.
    QCOMPARE(static_cast<GraphicItem*>(sprites.first())->actionModel()->rowCount(), 1);
}

void TestLevelCommands::clearAndNew()
{
    const QString level = m_dir->filePath(QStringLiteral("clear.kfml"));
    QVERIFY(copyFixture(QStringLiteral("sprites/sheet.plist"), m_dir->filePath(QStringLiteral("sheet.plist"))));
    QVERIFY(copyFixture(QStringLiteral("sprites/sheet.png"), m_dir->filePath(QStringLiteral("sheet.png"))));
    writeText(level, QByteArray());
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    window.openFile(level);
    window.addSpriteSheet(m_dir->filePath(QStringLiteral("sheet.plist")));
    QPointer<QWidget> page = ui.spriteSheetTabs->widget(0);
    QVERIFY(page);
    // A sheet whose property list is cut short is added like a missing one.
    window.addSpriteSheet(testDataPath(QStringLiteral("sprites/truncated.plist")));
    QCOMPARE(ui.spriteSheetTabs->count(), 2);
    GraphicItem* sprite = addSprite(window, QPointF(0, 0), testDataPath(QStringLiteral("sprites/ball.png")));
    sprite->setProperty("position", QPointF(5, 5));
    QCOMPARE(window.undoStack()->count(), 1);
    // A sheet's tool left current would keep the deleted sheet.
    ui.cpCircleAction->trigger();

    QTest::mouseClick(ui.clearButton, Qt::LeftButton);
    QCOMPARE(window.undoStack()->count(), 0);
    QCOMPARE(countOf(window, GraphicItemType), 0);
    QCOMPARE(countOf(window, SpriteSheetItemType), 0);
    QCOMPARE(ui.spriteSheetTabs->count(), 0);
    QVERIFY(!page);
    QVERIFY(!ui.editorView->currentTool());
    QVERIFY(ui.editorView->space());
    QVERIFY(ui.editorView->background());
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({ui.editorView}));
    QCOMPARE(window.currentFileName(), level);

    QTest::mouseClick(ui.newButton, Qt::LeftButton);
    QVERIFY(window.currentFileName().isEmpty());
    // Reload of an untitled level does nothing.
    addCircle(window, QPointF(0, 0));
    QTest::mouseClick(ui.reloadButton, Qt::LeftButton);
    QCOMPARE(countOf(window, CircleShapeItemType), 1);
}

void TestLevelCommands::eachCommandClearsOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("levelOnDisk"); // what the file holds when the command runs
    QTest::addColumn<int>("clears");
    QTest::addColumn<int>("opens");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<bool>("physicsBeside"); // a physics file with shapes beside the level
    QTest::newRow("clear") << "clearButton" << QByteArray() << 1 << 0 << true << false;
    QTest::newRow("new") << "newButton" << QByteArray() << 1 << 0 << false << false;
    QTest::newRow("reload") << "reloadButton" << QByteArray() << 1 << 1 << true << false;
    QTest::newRow("open") << "openButton" << QByteArray() << 1 << 1 << true << false;
    // A level refused reads nothing, its physics file neither: there is nothing to clear again.
    QTest::newRow("reload of a broken file") << "reloadButton" << QByteArray("<view") << 1 << 1 << false << true;
    QTest::newRow("open of a broken file") << "openButton" << QByteArray("<view") << 1 << 1 << false << true;
    QTest::newRow("open of a file that is no level") << "openButton" << QByteArray("<level/>") << 1 << 1 << false
                                                      << true;
    QTest::newRow("save") << "saveButton" << QByteArray() << 0 << 0 << true << false;
}

void TestLevelCommands::eachCommandClearsOnce()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, levelOnDisk);
    QFETCH(int, clears);
    QFETCH(int, opens);
    QFETCH(bool, titled);
    QFETCH(bool, physicsBeside);
    const QString level = m_dir->filePath(QStringLiteral("once.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.openFile(level);
    writeText(level, levelOnDisk);
    if (physicsBeside)
        QVERIFY(copyFixture(QStringLiteral("physics/exact.phyxml"), level + QStringLiteral(".phyxml")));
    QSignalSpy released(&window.levelFiles(), &LevelFileController::aboutToClear);
    QSignalSpy cleared(&window.levelFiles(), &LevelFileController::cleared);
    QSignalSpy opened(&window.levelFiles(), &LevelFileController::openFinished);

    auto* control = window.findChild<QPushButton*>(button);
    QVERIFY(control);
    if (button == QLatin1String("openButton"))
        chooseFile(level);
    QTest::mouseClick(control, Qt::LeftButton);
    QCOMPARE(released.count(), clears);
    QCOMPARE(cleared.count(), clears);
    QCOMPARE(opened.count(), opens);
    QCOMPARE(window.currentFileName(), titled ? level : QString());
    QCOMPARE(countOf(window, CircleShapeItemType) + countOf(window, PolyShapeItemType), 0);
}

void TestLevelCommands::reloadDiscardsEdits()
{
    const QString level = m_dir->filePath(QStringLiteral("reload.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.openFile(level);
    addCircle(window, QPointF(0, 0));
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    addCircle(window, QPointF(100, 0));
    QCOMPARE(countOf(window, CircleShapeItemType), 2);
    QTest::mouseClick(window.form().reloadButton, Qt::LeftButton);
    QCOMPARE(countOf(window, CircleShapeItemType), 1);
    QCOMPARE(window.currentFileName(), level);
}

void TestLevelCommands::pathEndingOnAJointKeepsItsPoints()
{
    // On open a path's end joins the node lying under it; a joint's end there
    // must not become part of the path.
    const QString level = m_dir->filePath(QStringLiteral("pathjoint.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.openFile(level);
    addCircle(window, QPointF(100, 0));
    addCircle(window, QPointF(200, 0));
    addJoint<PinJointItem>(window, QPointF(100, 0), QPointF(200, 0));
    window.form().pathToolAction->trigger();
    dragOnCanvas(window, QPointF(0, 0), QPointF(100, 0));

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const QByteArray saved = readAll(level);
    QCOMPARE(saved.count("<pt "), 2);
    QTest::mouseClick(window.form().reloadButton, Qt::LeftButton);
    QCOMPARE(countOf(window, PinJointItemType), 1);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(comparable(readAll(level)), comparable(saved));
}

// A path saves the points of its own segments only, whatever lines or other
// paths share its nodes, and reopens with as many segments.
void TestLevelCommands::pathWritesOnlyItsOwnPoints_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a line over the whole path")
        << "<path x=\"0\" y=\"0\"><pt x=\"0\" y=\"0\"/><pt x=\"5\" y=\"5\"/></path>"
           "<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\" width=\"1\"/>"
        << QStringList{"0 0;5 5"};
    QTest::newRow("a line going on from the end")
        << "<path x=\"0\" y=\"0\"><pt x=\"0\" y=\"0\"/><pt x=\"5\" y=\"5\"/></path>"
           "<line x1=\"5\" y1=\"5\" x2=\"20\" y2=\"0\" width=\"1\"/>"
        << QStringList{"0 0;5 5"};
    QTest::newRow("another path going on from the end")
        << "<path x=\"0\" y=\"0\"><pt x=\"0\" y=\"0\"/><pt x=\"5\" y=\"5\"/></path>"
           "<path x=\"5\" y=\"5\"><pt x=\"5\" y=\"5\"/><pt x=\"20\" y=\"0\"/></path>"
        << QStringList{"0 0;5 5", "5 5;20 0"};
    QTest::newRow("another path leaving a middle point")
        << "<path x=\"0\" y=\"0\"><pt x=\"0\" y=\"0\"/><pt x=\"5\" y=\"5\"/><pt x=\"10\" y=\"0\"/></path>"
           "<path x=\"5\" y=\"5\"><pt x=\"5\" y=\"5\"/><pt x=\"5\" y=\"20\"/></path>"
        << QStringList{"0 0;5 5;10 0", "5 5;5 20"};
    QTest::newRow("a closed path touched by a line")
        << "<path x=\"0\" y=\"0\"><pt x=\"0\" y=\"0\"/><pt x=\"10\" y=\"0\"/><pt x=\"10\" y=\"10\"/>"
           "<pt x=\"0\" y=\"0\"/></path><line x1=\"10\" y1=\"0\" x2=\"30\" y2=\"0\" width=\"1\"/>"
        << QStringList{"0 0;10 0;10 10;0 0"};
}

void TestLevelCommands::pathWritesOnlyItsOwnPoints()
{
    QFETCH(QString, items);
    QFETCH(QStringList, expected);
    const QString level = m_dir->filePath(QStringLiteral("paths.kfml"));
    writeText(level, (QStringLiteral("<view>") + items + QStringLiteral("</view>")).toUtf8());
    KFLevelEditor window;
    window.openFile(level);
    int segments = 0;
    for (const QString& path : expected)
        segments += int(path.count(QLatin1Char(';')));
    QCOMPARE(countOf(window, PathSegmentItemType), segments);

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const QByteArray saved = readAll(level);
    QCOMPARE(pathPoints(saved), expected);
    window.openFile(level);
    QCOMPARE(countOf(window, PathSegmentItemType), segments);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(readAll(level), saved);
}

// A sprite tied to a shape goes wherever the stopped shape is moved, so the
// level saves the sprite where its body is, and reopens as it was saved.
void TestLevelCommands::spriteFollowsItsShapeWhileStopped_data()
{
    QTest::addColumn<QString>("move");
    QTest::newRow("mouse drag") << "drag";
    QTest::newRow("panel position") << "Position";
    QTest::newRow("panel rotation") << "Rotation";
    QTest::newRow("rescale") << "rescale";
}

void TestLevelCommands::spriteFollowsItsShapeWhileStopped()
{
    QFETCH(QString, move);
    const QString level = m_dir->filePath(QStringLiteral("paired.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openFile(level);
    CircleShapeItem* circle = addCircle(window, QPointF(0, 200));
    GraphicItem* sprite = addSprite(window, QPointF(0, 200), testDataPath(QStringLiteral("sprites/ball.png")));
    circle->syncWithSyncee(sprite);

    if (move == QLatin1String("drag")) {
        window.form().pointerAction->trigger();
        dragOnCanvas(window, QPointF(0, 200), QPointF(60, 260));
        QCOMPARE(circle->pos(), QPointF(60, 260));
    } else if (move == QLatin1String("rescale")) {
        typeIntoInputDialog(QStringLiteral("2"));
        QTest::mouseClick(window.form().rescaleButton, Qt::LeftButton);
        QCOMPARE(circle->pos(), QPointF(0, 400));
    } else {
        circle->setSelected(true);
        settlePanels();
        const QModelIndex value = panelValue(window.form().propertyEditor->model(), move);
        QVERIFY(value.isValid());
        const QString text = move == QLatin1String("Position") ? QStringLiteral("60, 260") : QStringLiteral("30");
        QVERIFY(window.form().propertyEditor->model()->setData(value, text));
        settlePanels();
    }
    QCOMPARE(sprite->scenePos(), circle->scenePos());
    QCOMPARE(sprite->rotation(), circle->rotation());

    const SavedLevel first = saveThroughWindow(window, level);
    window.openFile(level);
    const SavedLevel second = saveThroughWindow(window, level);
    QCOMPARE(second.level, first.level);
    QCOMPARE(second.physics, first.physics);
}

// A Shift-drop ties a sprite to a shape as one step of the history: Undo puts
// back the sprite's place, turn and nesting, its earlier tie and the shape's
// earlier sprite, and the shape then moves without it; Redo ties it again. A
// shape carries one sprite: the one a tie displaces is said to be untied.
void TestLevelCommands::undoOfATieUnties_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("spriteWasTied");
    QTest::addColumn<bool>("shapeCarriedOne");
    QTest::newRow("loose sprite onto a circle") << "circle" << false << false;
    QTest::newRow("loose sprite onto a polygon") << "polygon" << false << false;
    QTest::newRow("onto a circle that carries a sprite") << "circle" << false << true;
    QTest::newRow("onto a polygon that carries a sprite") << "polygon" << false << true;
    QTest::newRow("sprite tied to another circle") << "circle" << true << false;
}

void TestLevelCommands::undoOfATieUnties()
{
    QFETCH(QString, kind);
    QFETCH(bool, spriteWasTied);
    QFETCH(bool, shapeCarriedOne);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QUndoStack* stack = window.undoStack();
    const QString ball = testDataPath(QStringLiteral("sprites/ball.png"));
    ShapeItem* host = addHost(window, kind, QPointF(100, 50));
    graphicsOf(host)->setRotation(30);
    host->adjustShape();
    GraphicItem* sprite = addSprite(window, QPointF(-100, 0), ball);
    sprite->setRotation(10);
    CircleShapeItem* earlierHost = nullptr;
    if (spriteWasTied) {
        earlierHost = addCircle(window, QPointF(-100, 0));
        earlierHost->setRotation(10);
        earlierHost->adjustShape();
        earlierHost->syncWithSyncee(sprite);
    }
    GraphicItem* earlierSprite = nullptr;
    if (shapeCarriedOne) {
        earlierSprite = addSprite(window, QPointF(100, 50), ball);
        host->syncWithSyncee(earlierSprite);
    }
    QCOMPARE(sprite->scenePos(), QPointF(-100, 0));
    QCOMPARE(sprite->rotation(), 10.0);
    // Named by its image and place, among sprites that show one image.
    const QString untied = QStringLiteral("the %1's earlier sprite ball.png at (100, 50) was untied").arg(kind);

    // Grabbed by its corner, beside a shape it may be tied to; the pointer ends on the shape.
    shiftDrag(window, QPointF(-92.5, 7.5), QPointF(100, 50));
    QCOMPARE(tiedShape(sprite), host);
    QCOMPARE(sprite->scenePos(), QPointF(100, 50));
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->index(), 1);
    QCOMPARE(shownProblem(window).contains(untied), shapeCarriedOne);
    if (shapeCarriedOne)
        QCOMPARE(tiedShape(earlierSprite), nullptr);

    window.form().actionUndo->trigger();
    QCOMPARE(stack->index(), 0);
    QCOMPARE(sprite->parentItem(), nullptr);
    QCOMPARE(sprite->scenePos(), QPointF(-100, 0));
    QCOMPARE(sprite->rotation(), 10.0);
    QCOMPARE(tiedShape(sprite), static_cast<ShapeItem*>(earlierHost));
    QCOMPARE(tiedSprite(host), earlierSprite);
    QVERIFY(!shownProblem(window).contains(untied));
    // The shape moved by hand goes without the sprite it no longer carries.
    typeIntoPanel(window, graphicsOf(host), QStringLiteral("Position"), QStringLiteral("150, 80"));
    QCOMPARE(graphicsOf(host)->pos(), QPointF(150, 80));
    QCOMPARE(sprite->scenePos(), QPointF(-100, 0));
    if (shapeCarriedOne)
        QCOMPARE(earlierSprite->scenePos(), QPointF(150, 80));

    window.form().actionRedo->trigger();
    QCOMPARE(tiedShape(sprite), host);
    QCOMPARE(sprite->scenePos(), QPointF(150, 80));
    // Named where it stands then.
    QCOMPARE(shownProblem(window).contains(QString(untied).replace(QStringLiteral("(100, 50)"),
                                                                    QStringLiteral("(150, 80)"))),
             shapeCarriedOne);
    QCOMPARE(sprite->rotation(), 30.0);
    if (earlierHost)
        QCOMPARE(tiedSprite(earlierHost), nullptr);
    if (shapeCarriedOne)
        QCOMPARE(tiedShape(earlierSprite), nullptr);
}

// A Shift-drop that nests a sprite under another, or lets it go of its
// parent, is one step of the history that owns the sprite's move: Undo puts it
// back under the parent it had, where it stood and as it was turned; Redo
// nests it again where the drop left it. Save and a reopen give what the
// window shows.
void TestLevelCommands::undoOfANestingDropPutsTheSpriteBack_data()
{
    QTest::addColumn<bool>("startsNested"); // under box.png, turned
    QTest::addColumn<QString>("onto");      // the image of the sprite it is dropped on; empty: the empty canvas
    QTest::addColumn<bool>("carrying");     // another selected sprite goes along
    QTest::addColumn<QString>("text");
    const QString crate = QStringLiteral("crate.png");
    QTest::newRow("loose sprite onto a sprite") << false << crate << false << "Nest \"ball.png\" under \"crate.png\"";
    QTest::newRow("nested sprite onto another sprite") << true << crate << false << "Nest \"ball.png\" under \"crate.png\"";
    QTest::newRow("nested sprite let go of its parent") << true << QString() << false << "Take \"ball.png\" out of \"box.png\"";
    // The drop nests it anew, unturned under its parent.
    QTest::newRow("nested sprite onto its own parent")
        << true << "box.png" << false << "Nest \"ball.png\" under \"box.png\"";
    QTest::newRow("loose sprite onto a sprite, carrying another")
        << false << crate << true << "Nest \"ball.png\" under \"crate.png\"";
}

void TestLevelCommands::undoOfANestingDropPutsTheSpriteBack()
{
    QFETCH(bool, startsNested);
    QFETCH(QString, onto);
    QFETCH(bool, carrying);
    QFETCH(QString, text);
    const QString level = m_dir->filePath(QStringLiteral("nest.kfml"));
    for (const char* name : {"ball.png", "crate.png", "box.png", "other.png"})
        QVERIFY(copyFixture(QStringLiteral("sprites/ball.png"), m_dir->filePath(QLatin1String(name))));
    writeText(level, QByteArray());
    const auto image = [this](const char* name) { return m_dir->filePath(QLatin1String(name)); };
    // How a reopened level holds the sprite of the image: its parent's image
    // (empty at the top), its place in the scene and its turn there.
    struct Stand {
        QString parent;
        QPointF at;
        qreal degrees;
    };
    const auto reopened = [&level](const QString& name) {
        KFLevelEditor window;
        window.openFile(level);
        for (QGraphicsItem* item : itemsOfType(window, GraphicItemType)) {
            auto* sprite = static_cast<GraphicItem*>(item);
            if (sprite->pixmapKeyDisplay() != name)
                continue;
            auto* parent = item->parentItem() && item->parentItem()->type() == GraphicItemType
                ? static_cast<GraphicItem*>(item->parentItem())
                : nullptr;
            return Stand{parent ? parent->pixmapKeyDisplay() : QString(), item->scenePos(),
                         item->sceneTransform().map(QLineF(0, 0, 1, 0)).angle()};
        }
        return Stand{QStringLiteral("<no sprite>"), QPointF(), 0};
    };
    const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-3; };

    KFLevelEditor window;
    window.openFile(level);
    QUndoStack* stack = window.undoStack();
    GraphicItem* crate = addSprite(window, QPointF(100, 50), image("crate.png"));
    crate->setRotation(30);
    GraphicItem* box = startsNested ? addSprite(window, QPointF(-150, -60), image("box.png")) : nullptr;
    GraphicItem* ball = addSprite(window, QPointF(-100, 0), image("ball.png"));
    if (box) {
        box->setRotation(20);
        ball->setParentItem(box);
        ball->setPos(box->mapFromScene(QPointF(-100, 0)));
    }
    ball->setRotation(10);
    const QPointF ballPlace = ball->pos();
    const QPointF ballAt = ball->scenePos();
    GraphicItem* other = carrying ? addSprite(window, QPointF(-100, -150), image("other.png")) : nullptr;
    if (other) {
        ball->setSelected(true);
        other->setSelected(true);
    }
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const Stand saved = reopened(QStringLiteral("ball.png"));
    QCOMPARE(saved.parent, startsNested ? QStringLiteral("box.png") : QString());

    GraphicItem* host = onto == QLatin1String("crate.png") ? crate : onto.isEmpty() ? nullptr : box;
    // Grabbed by its corner; the pointer ends on the host, or on nothing.
    shiftDrag(window, QPointF(-92.5, 7.5), host ? host->scenePos() : QPointF(300, -200));
    QCOMPARE(ball->parentItem(), static_cast<QGraphicsItem*>(host));
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), text);
    const QPointF dropPlace = ball->pos();
    const qreal dropDegrees = ball->rotation();
    const QPointF dropAt = ball->scenePos();
    if (other)
        QVERIFY(other->scenePos() != QPointF(-100, -150));

    window.form().actionUndo->trigger();
    QCOMPARE(ball->parentItem(), static_cast<QGraphicsItem*>(box));
    QCOMPARE(ball->pos(), ballPlace);
    QCOMPARE(ball->scenePos(), ballAt);
    QCOMPARE(ball->rotation(), 10.0);
    if (other)
        QCOMPARE(other->scenePos(), QPointF(-100, -150));
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    Stand read = reopened(QStringLiteral("ball.png"));
    QCOMPARE(read.parent, saved.parent);
    QVERIFY2(near(read.at, saved.at), qPrintable(QStringLiteral("%1, %2").arg(read.at.x()).arg(read.at.y())));
    QCOMPARE(qRound(read.degrees * 1000), qRound(saved.degrees * 1000));

    window.form().actionRedo->trigger();
    QCOMPARE(ball->parentItem(), static_cast<QGraphicsItem*>(host));
    QCOMPARE(ball->pos(), dropPlace);
    QCOMPARE(ball->rotation(), dropDegrees);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    read = reopened(QStringLiteral("ball.png"));
    QCOMPARE(read.parent, onto);
    QVERIFY2(near(read.at, dropAt), qPrintable(QStringLiteral("%1, %2").arg(read.at.x()).arg(read.at.y())));
}

// Whatever places a body by hand lays at once what hangs on it, as a tick
// does: the sprite tied to its shape and the drawn ends of its joints.
void TestLevelCommands::handPlacedBodyCarriesWhatHangsOnIt_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("road");
    const QList<std::pair<const char*, const char*>> kinds = {
        {"pin", "cpPinAction"},
        {"slide", "cpSlideAction"},
        {"pivot", "cpPivotAction"},
        {"spring", "cpSpringAction"},
        {"rotary spring", "cpRotarySpringAction"},
        {"rotary limit", "cpRotaryLimitAction"},
        {"gear", "cpGearAction"},
        {"motor", "cpMotorAction"},
        {"groove", "cpGrooveAction"},
    };
    for (const char* road : {"drag", "panel position", "panel rotation", "rescale", "undo", "redo"}) {
        for (const auto& [kind, action] : kinds)
            QTest::addRow("%s, %s", kind, road) << action << road;
    }
}

void TestLevelCommands::handPlacedBodyCarriesWhatHangsOnIt()
{
    QFETCH(QString, action);
    QFETCH(QString, road);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorView* canvas = window.form().editorView;
    CircleShapeItem* a = addCircle(window, QPointF(-50, 0));
    addCircle(window, QPointF(50, 0));
    GraphicItem* sprite = addSprite(window, QPointF(-50, 0), testDataPath(QStringLiteral("sprites/ball.png")));
    a->syncWithSyncee(sprite);
    auto* tool = window.findChild<QAction*>(action);
    QVERIFY(tool);
    tool->trigger();
    // Off the centre of the first body, so that its turn moves the end too.
    dragOnCanvas(window, QPointF(-47, 4), QPointF(50, 0));
    AbstractLineJointItem* joint = nullptr;
    for (QGraphicsItem* item : canvas->editorScene()->items())
        if (auto* found = dynamic_cast<AbstractLineJointItem*>(item))
            joint = found;
    QVERIFY(joint);
    QVERIFY(cpSpaceContainsConstraint(canvas->space(), joint->constraint()));
    window.form().pointerAction->trigger();

    QPointF place(-50, 0);
    qreal angle = 0;
    QLineF before = joint->line();
    if (road == QLatin1String("drag")) {
        dragOnCanvas(window, QPointF(-54, -4), QPointF(-54, 56));
        place = QPointF(-50, 60);
    } else if (road == QLatin1String("panel position")) {
        QVERIFY(typeIntoPanel(window, a, QStringLiteral("Position"), QStringLiteral("-20, 40")));
        place = QPointF(-20, 40);
    } else if (road == QLatin1String("panel rotation")) {
        QVERIFY(typeIntoPanel(window, a, QStringLiteral("Rotation"), QStringLiteral("30")));
        angle = 30;
    } else if (road == QLatin1String("rescale")) {
        typeIntoInputDialog(QStringLiteral("2"));
        QTest::mouseClick(window.form().rescaleButton, Qt::LeftButton);
        place = QPointF(-100, 0);
    } else {
        // The tied sprite set in the panel takes its body along, and so do undo and redo.
        QVERIFY(typeIntoPanel(window, sprite, QStringLiteral("position"), QStringLiteral("-20, 40")));
        QCOMPARE(bodyPlace(a), QPointF(-20, 40));
        before = joint->line();
        window.form().actionUndo->trigger();
        if (road == QLatin1String("redo")) {
            before = joint->line();
            window.form().actionRedo->trigger();
            place = QPointF(-20, 40);
        }
    }
    QCOMPARE(bodyPlace(a), place);
    QCOMPARE(a->rotation(), angle);
    QCOMPARE(sprite->scenePos(), place);
    QCOMPARE(sprite->rotation(), angle);
    // A turn moves no end of a joint drawn between the bodies' centres.
    if (road != QLatin1String("panel rotation"))
        QVERIFY(joint->line() != before);
    const QLineF shown = joint->line();
    const QPointF nodes[] = {joint->endA()->pos(), joint->endB()->pos()};
    joint->adjust();
    QCOMPARE(shown, joint->line());
    QCOMPARE(nodes[0], joint->endA()->pos());
    QCOMPARE(nodes[1], joint->endB()->pos());
}

// A tied sprite set in the panel takes its shape and body along, so that the
// window and the file agree; undo and redo take both. A sprite whose shape
// cannot move alone (glued onto another) is not moved, and the panel says why.
void TestLevelCommands::tiedSpriteEditedInThePanelCarriesItsShape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("circle, position") << "circle" << "position" << "60, 260";
    QTest::newRow("circle, rotation") << "circle" << "rotation" << "30";
    QTest::newRow("polygon, position") << "polygon" << "position" << "60, 260";
    QTest::newRow("polygon, rotation") << "polygon" << "rotation" << "30";
    QTest::newRow("glued circle, position") << "glued" << "position" << "60, 260";
    QTest::newRow("glued circle, rotation") << "glued" << "rotation" << "30";
}

void TestLevelCommands::tiedSpriteEditedInThePanelCarriesItsShape()
{
    QFETCH(QString, kind);
    QFETCH(QString, row);
    QFETCH(QString, text);
    const QString level = m_dir->filePath(QStringLiteral("tied.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.openFile(level);
    QUndoStack* stack = window.undoStack();
    ShapeItem* host = addHost(window, kind == QLatin1String("glued") ? QStringLiteral("circle") : kind, QPointF(0, 200));
    if (kind == QLatin1String("glued")) {
        CircleShapeItem* base = addCircle(window, QPointF(5, 200));
        base->dropped(graphicsOf(host));
        QCOMPARE(graphicsOf(host)->parentItem(), static_cast<QGraphicsItem*>(base));
    }
    GraphicItem* sprite = addSprite(window, QPointF(0, 200), testDataPath(QStringLiteral("sprites/ball.png")));
    host->syncWithSyncee(sprite);
    const QPointF place = sprite->scenePos();

    typeIntoPanel(window, sprite, row, text);
    if (kind == QLatin1String("glued")) {
        QCOMPARE(stack->count(), 0);
        QCOMPARE(sprite->scenePos(), place);
        QCOMPARE(sprite->rotation(), 0.0);
        QVERIFY2(shownProblem(window).contains(QStringLiteral("glued")), qPrintable(shownProblem(window)));
        return;
    }
    const QPointF moved = row == QLatin1String("position") ? QPointF(60, 260) : place;
    const qreal turned = row == QLatin1String("rotation") ? 30 : 0;
    QCOMPARE(stack->count(), 1);
    QCOMPARE(sprite->scenePos(), moved);
    QCOMPARE(sprite->rotation(), turned);
    QCOMPARE(graphicsOf(host)->scenePos(), moved);
    QCOMPARE(graphicsOf(host)->rotation(), turned);
    QCOMPARE(bodyPlace(host), moved);
    QCOMPARE(cpBodyGetAngle(cpShapeGetBody(host->cpshape())), radiansFromDegrees(turned));

    const SavedLevel first = saveThroughWindow(window, level);
    window.openFile(level);
    const QList<QGraphicsItem*> sprites = itemsOfType(window, GraphicItemType);
    QCOMPARE(sprites.size(), 1);
    QCOMPARE(sprites.first()->scenePos(), moved);
    // The body keeps its angle at single precision.
    QVERIFY(std::fabs(sprites.first()->rotation() - turned) < 1e-4);
    const SavedLevel second = saveThroughWindow(window, level);
    QCOMPARE(second.level, first.level);
    QCOMPARE(second.physics, first.physics);
}

// Every road that places or turns a tied sprite by hand ends in one step that
// takes its shape and body along, and Undo and Redo take both back and forth,
// so that the window and the file agree. A drag whose Shift-drop ties the sprite
// to another shape leaves the old one where it is; a refused drop, and a shape
// that cannot move alone, move nothing.
void TestLevelCommands::tiedSpritePlacedByHandCarriesItsShape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("road");
    for (const char* kind : {"circle", "polygon"}) {
        for (const char* road : {"drag", "selection drag", "arrow keys", "Shift-drop onto another shape",
                                 "refused Shift-drop"})
            QTest::addRow("%s, %s", kind, road) << QString::fromLatin1(kind) << QString::fromLatin1(road);
    }
    for (const char* road : {"drag", "arrow keys"})
        QTest::addRow("glued circle, %s", road) << QStringLiteral("glued") << QString::fromLatin1(road);
}

void TestLevelCommands::tiedSpritePlacedByHandCarriesItsShape()
{
    QFETCH(QString, kind);
    QFETCH(QString, road);
    const QString level = m_dir->filePath(QStringLiteral("carried.kfml"));
    const QString ball = testDataPath(QStringLiteral("sprites/ball.png"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openFile(level);
    window.form().pointerAction->trigger();
    EditorView* canvas = window.form().editorView;
    QUndoStack* stack = window.undoStack();
    const bool glued = kind == QLatin1String("glued");
    const QPointF start(0, 200);
    ShapeItem* host = addHost(window, glued ? QStringLiteral("circle") : kind, start);
    if (glued)
        addCircle(window, QPointF(5, 200))->dropped(graphicsOf(host));
    // The other end of a Shift-drop: a shape of the same kind, or a sprite so
    // large that the nest of scales refuses the drop.
    const QPointF target(200, 100);
    ShapeItem* other = road == QLatin1String("Shift-drop onto another shape") ? addHost(window, kind, target) : nullptr;
    if (road == QLatin1String("refused Shift-drop"))
        addSprite(window, target, ball)->setScale(1e9);
    GraphicItem* sprite = addSprite(window, start, ball);
    if (road == QLatin1String("refused Shift-drop"))
        sprite->setScale(2);
    host->syncWithSyncee(sprite);
    // Where the sprite shows beside its shape, which stands above it.
    const QPointF corner(25, 210);
    QVERIFY(!dynamic_cast<ShapeItem*>(canvas->editorScene()->itemAt(corner, QTransform())));

    QPointF place = start;
    qreal angle = 0;
    bool carried = true;
    if (road == QLatin1String("drag")) {
        dragOnCanvas(window, corner, corner + QPointF(60, 60));
        place = QPointF(60, 260);
    } else if (road == QLatin1String("selection drag")) {
        dragOnCanvas(window, QPointF(-50, 150), QPointF(50, 250));
        QVERIFY(sprite->isSelected());
        QVERIFY(graphicsOf(host)->isSelected());
        dragOnCanvas(window, corner, corner + QPointF(60, 60));
        place = QPointF(60, 260);
    } else if (road == QLatin1String("arrow keys")) {
        window.activateWindow();
        canvas->setFocus();
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, canvas->mapFromScene(corner));
        QCOMPARE(canvas->editorScene()->focusItem(), static_cast<QGraphicsItem*>(sprite));
        // A run of presses is one step.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(canvas, Qt::Key_Left);
        angle = 15;
    } else if (road == QLatin1String("Shift-drop onto another shape")) {
        shiftDrag(window, corner, target);
        QCOMPARE(tiedShape(sprite), other);
        place = target;
        carried = false;
    } else {
        shiftDrag(window, corner, target);
        QCOMPARE(shownProblem(window), GraphicItem::nestedScaleRule());
        carried = false;
    }

    const auto shows = [&](QPointF spriteAt, qreal spriteAngle, QPointF hostAt, qreal hostAngle) {
        QCOMPARE(sprite->scenePos(), spriteAt);
        QCOMPARE(sprite->rotation(), spriteAngle);
        QCOMPARE(graphicsOf(host)->scenePos(), hostAt);
        QCOMPARE(graphicsOf(host)->rotation(), hostAngle);
        if (!glued) {
            QCOMPARE(bodyPlace(host), hostAt);
            QCOMPARE(cpBodyGetAngle(cpShapeGetBody(host->cpshape())), radiansFromDegrees(hostAngle));
        }
    };
    if (glued) {
        shows(start, 0, start, 0);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(stack->count(), 0);
        QCOMPARE(shownProblem(window), ShapeTie::placeRule());
        return;
    }
    if (road == QLatin1String("refused Shift-drop")) {
        shows(start, 0, start, 0);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(stack->count(), 0);
        return;
    }
    ShapeItem* follows = tiedShape(sprite);
    shows(place, angle, carried ? place : start, carried ? angle : 0);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(stack->count(), 1);
    window.form().actionUndo->trigger();
    shows(start, 0, start, 0);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(tiedShape(sprite), host);
    window.form().actionRedo->trigger();
    shows(place, angle, carried ? place : start, carried ? angle : 0);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(tiedShape(sprite), follows);

    const SavedLevel first = saveThroughWindow(window, level);
    window.openFile(level);
    const QList<QGraphicsItem*> sprites = itemsOfType(window, GraphicItemType);
    QCOMPARE(sprites.size(), 1);
    auto* reopened = static_cast<GraphicItem*>(sprites.first());
    QCOMPARE(reopened->scenePos(), place);
    // The body keeps its angle at single precision.
    QVERIFY(std::fabs(reopened->rotation() - angle) < 1e-4);
    const SavedLevel second = saveThroughWindow(window, level);
    QCOMPARE(second.level, first.level);
    QCOMPARE(second.physics, first.physics);
    QVERIFY(tiedShape(reopened));
    // Running, the sprite follows its body as before (a step moves a body by
    // the speed it had before it).
    canvas->tick();
    canvas->tick();
    QVERIFY(bodyPlace(tiedShape(reopened)).y() < place.y());
    QCOMPARE(reopened->scenePos(), bodyPlace(tiedShape(reopened)));
}

// A tied sprite's turn takes its shape along; once the shape is deleted (no
// step of the history), a turn of the sprite alone is a step of its own, not
// folded into the one before: each Undo takes back what its turn did.
void TestLevelCommands::turnOfATiedSpriteAndOfItAloneStaySeparate()
{
    KFLevelEditor window;
    QUndoStack* stack = window.undoStack();
    const QPointF place(0, 200);
    CircleShapeItem* host = addCircle(window, place);
    GraphicItem* sprite = addSprite(window, place, testDataPath(QStringLiteral("sprites/ball.png")));
    host->syncWithSyncee(sprite);
    QVERIFY(typeIntoPanel(window, sprite, QStringLiteral("rotation"), QStringLiteral("10")));
    QCOMPARE(host->rotation(), 10.0);
    QCOMPARE(stack->count(), 1);

    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    window.form().editorView->editorScene()->sendEvent(host, &del);
    flushDeletes();
    QCOMPARE(tiedShape(sprite), nullptr);
    QCOMPARE(itemsOfType(window, CircleShapeItemType).size(), 0);
    QVERIFY(typeIntoPanel(window, sprite, QStringLiteral("rotation"), QStringLiteral("20")));
    QCOMPARE(sprite->rotation(), 20.0);
    QCOMPARE(stack->count(), 2);

    window.form().actionUndo->trigger();
    QCOMPARE(sprite->rotation(), 10.0);
    window.form().actionUndo->trigger();
    QCOMPARE(sprite->rotation(), 0.0);
    window.form().actionRedo->trigger();
    window.form().actionRedo->trigger();
    QCOMPARE(sprite->rotation(), 20.0);
}

// Qt moves every selected movable item with the one pressed, but only that one
// hears the mouse: a shape dragged along so has its body follow in the same
// step, with the sprite tied to it and the ends of its joints, so that Save
// writes the body where the window shows it. A segment moves with its ends.
void TestLevelCommands::shapeDraggedAlongInASelectionCarriesItsBody_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("kind");
    for (const char* pressed : {"sprite", "circle"}) {
        for (const char* kind : {"circle", "polygon", "segment"})
            QTest::addRow("drag begun on a %s, %s along", pressed, kind)
                << QString::fromLatin1(pressed) << QString::fromLatin1(kind);
    }
}

void TestLevelCommands::shapeDraggedAlongInASelectionCarriesItsBody()
{
    QFETCH(QString, pressed);
    QFETCH(QString, kind);
    const QString level = m_dir->filePath(QStringLiteral("along.kfml"));
    const QString ball = testDataPath(QStringLiteral("sprites/ball.png"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openFile(level);
    EditorView* canvas = window.form().editorView;
    EditorScene* scene = canvas->editorScene();
    const QPointF start(0, 200);
    const QPointF grab(-150, 200);
    const QPointF by(40, 60);

    // The item pressed: a loose sprite, or a circle.
    QGraphicsItem* grabbed = pressed == QLatin1String("sprite")
        ? static_cast<QGraphicsItem*>(addSprite(window, grab, ball))
        : static_cast<QGraphicsItem*>(addCircle(window, grab));
    ShapeItem* along = nullptr;
    GraphicItem* tied = nullptr;
    AbstractLineJointItem* joint = nullptr;
    SegmentShapeItem* segment = nullptr;
    if (kind == QLatin1String("segment")) {
        SegmentTool segmentTool(canvas);
        segment = new SegmentShapeItem(canvas->space(), segmentTool.createDefaultShape(canvas->space(), cpv(-20, 200)));
        scene->addItem(segment);
        auto* a = new LineItemNode(segment, nullptr);
        auto* b = new LineItemNode(segment, nullptr);
        scene->addItem(a);
        scene->addItem(b);
        a->setPos(-20, 200);
        b->setPos(20, 200);
        a->updateEdges();
        b->updateEdges();
        along = segment;
    } else {
        along = addHost(window, kind, start);
        tied = addSprite(window, start, ball);
        along->syncWithSyncee(tied);
        addCircle(window, QPointF(0, 0));
        window.findChild<QAction*>(QStringLiteral("cpPinAction"))->trigger();
        // Off the centre, so that the body's move moves the end.
        dragOnCanvas(window, start + QPointF(3, 4), QPointF(0, 0));
        for (QGraphicsItem* item : scene->items())
            if (auto* found = dynamic_cast<AbstractLineJointItem*>(item))
                joint = found;
        QVERIFY(joint);
        QVERIFY(cpSpaceContainsConstraint(canvas->space(), joint->constraint()));
    }
    window.form().pointerAction->trigger();

    // A rubber band over the pressed item and the shape (a segment's ends
    // too); the joint it crosses and the tied sprite (whose own move would
    // carry the shape) are Control-clicked out of the selection.
    dragOnCanvas(window, QPointF(-200, 185), QPointF(30, 215));
    if (joint) {
        const QPointF onJoint = joint->line().pointAt(0.5);
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::ControlModifier, canvas->mapFromScene(onJoint));
        QVERIFY(!joint->isSelected());
        // Where the sprite shows beside its shape, which stands above it.
        QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          canvas->mapFromScene(start + QPointF(25, 10)));
        QVERIFY(!tied->isSelected());
    }
    QVERIFY(grabbed->isSelected());
    QVERIFY(graphicsOf(along)->isSelected());
    const QLineF before = joint ? joint->line() : QLineF();
    dragOnCanvas(window, grab + QPointF(-3, -3), grab + QPointF(-3, -3) + by);
    QCOMPARE(grabbed->scenePos(), grab + by);

    const QPointF place = start + by;
    const auto endsOf = [](const SegmentShapeItem* s) {
        const cpVect a = cpBodyLocalToWorld(cpShapeGetBody(s->cpshape()), cpSegmentShapeGetA(s->cpshape()));
        const cpVect b = cpBodyLocalToWorld(cpShapeGetBody(s->cpshape()), cpSegmentShapeGetB(s->cpshape()));
        return QLineF(a.x, a.y, b.x, b.y);
    };
    if (segment) {
        QCOMPARE(endsOf(segment), QLineF(place - QPointF(20, 0), place + QPointF(20, 0)));
    } else {
        QCOMPARE(graphicsOf(along)->scenePos(), place);
        QCOMPARE(bodyPlace(along), place);
        QCOMPARE(tied->scenePos(), place);
        QVERIFY(joint->line() != before);
        const QLineF shown = joint->line();
        joint->adjust();
        QCOMPARE(joint->line(), shown);
    }

    const SavedLevel first = saveThroughWindow(window, level);
    const int type = graphicsOf(along)->type();
    window.openFile(level);
    bool found = false;
    for (QGraphicsItem* item : itemsOfType(window, type)) {
        auto* shape = dynamic_cast<ShapeItem*>(item);
        if (segment)
            found = found || endsOf(static_cast<SegmentShapeItem*>(item)) == QLineF(place - QPointF(20, 0), place + QPointF(20, 0));
        else
            found = found || (shape && bodyPlace(shape) == place && item->scenePos() == place);
    }
    QVERIFY2(found, "the shape reopens where it was dragged");
    const SavedLevel second = saveThroughWindow(window, level);
    QCOMPARE(second.level, first.level);
    QCOMPARE(second.physics, first.physics);
}

void TestLevelCommands::droppedLevels_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("opened"); // index of the file that opens, -1 for none
    QTest::newRow("one level") << QStringList{"a.kfml"} << 0;
    QTest::newRow("first level among others") << QStringList{"x.png", "b.KFML", "c.kfml"} << 1;
    QTest::newRow("no dot before the extension") << QStringList{"x.png", "levelkfml"} << 1;
    QTest::newRow("no level") << QStringList{"x.png", "y.plist"} << -1;
    QTest::newRow("remote file") << QStringList{"http://example.invalid/r.kfml"} << -1;
    QStringList many;
    for (int i = 0; i < 32; ++i)
        many << QStringLiteral("f%1.png").arg(i);
    QTest::newRow("level at 32") << (QStringList(many.mid(0, 31)) << "last.kfml") << 31;
    QTest::newRow("level at 33") << (QStringList(many) << "late.kfml") << -1;
}

void TestLevelCommands::droppedLevels()
{
    QFETCH(QStringList, names);
    QFETCH(int, opened);
    QStringList paths;
    for (const QString& name : names) {
        if (name.startsWith(QLatin1String("http"))) {
            paths << name;
            continue;
        }
        paths << m_dir->filePath(name);
        writeText(paths.last(), "<view/>\n");
    }
    std::unique_ptr<QMimeData> data(urlData(paths));
    // A file manager's Shift-drag proposes a Move, after which it may delete the
    // file: a level is only ever taken as a copy.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    // The canvas, where one naturally drops a file, keeps to the window's rule.
    for (const bool onCanvas : {false, true}) {
        KFLevelEditor window;
        QWidget* target = onCanvas ? window.form().editorView->viewport() : static_cast<QWidget*>(&window);
        QDragEnterEvent enter(QPoint(10, 10), actions, data.get(), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(enter.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(target, &enter);
        // The canvas's scene takes any drag on for its items.
        if (opened >= 0 || !onCanvas)
            QCOMPARE(enter.isAccepted(), opened >= 0);
        QDragMoveEvent move(QPoint(12, 12), actions, data.get(), Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(12, 12), actions, data.get(), Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(target, &drop);
        QCOMPARE(window.currentFileName(), opened >= 0 ? paths.at(opened) : QString());
        if (opened >= 0) {
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
            QCOMPARE(move.dropAction(), Qt::CopyAction);
            QCOMPARE(drop.dropAction(), Qt::CopyAction);
            QVERIFY(drop.isAccepted());
        }
    }
}

// No exception and no modal box: the level is empty, untitled, and the status
// bar says why, so the next Save cannot write over the unreadable file.
void TestLevelCommands::malformedLevelOpensEmptyAndUntitled()
{
    const QString level = m_dir->filePath(QStringLiteral("broken.kfml"));
    writeText(level, "<view boundsLeft=\"-10\"><item file=\"x.png\"");
    KFLevelEditor window;
    addCircle(window, QPointF(0, 0));
    {
        NoModalDialog noModal;
        window.openFile(level);
        QCoreApplication::processEvents();
        QVERIFY(!noModal.seen());
    }
    QVERIFY(window.currentFileName().isEmpty());
    QCOMPARE(countOf(window, CircleShapeItemType), 0);
    QVERIFY(window.form().editorView->space());
    QVERIFY(shownProblem(window).contains(QStringLiteral("broken.kfml")));
    QCOMPARE(Settings().openFilePath(), m_dir->path());

    // Save now asks for a name; cancelled, the broken file is left alone.
    bool asked = false;
    answerNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); }, &asked);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QVERIFY(asked);
    QCOMPARE(readAll(level), QByteArray("<view boundsLeft=\"-10\"><item file=\"x.png\""));
}

void TestLevelCommands::unreadableLevelOpensEmptyAndUntitled_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another root") << "root" << "\"foo\", not \"view\"";
    // A second root would be dropped by the next save.
    QTest::newRow("two roots") << "roots" << "more than one root element";
    QTest::newRow("NUL first") << "nul" << "NUL";
    QTest::newRow("only whitespace") << "blank" << "holds no level";
    QTest::newRow("folder") << "folder" << "folder";
    QTest::newRow("fifo") << "fifo" << "not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << "not a regular file";
    QTest::newRow("symbolic link loop") << "loop" << "loop";
    // A save would be refused there, so it is not a new level either.
    QTest::newRow("symbolic link to nothing") << "dangling" << "symbolic link to nothing";
    QTest::newRow("too large") << "huge" << "larger than 256 MB";
    QTest::newRow("write-only") << "writeonly" << "Permission denied";
}

// Whatever keeps a file that is there from being read as a level (a missing one
// is a new level), the window says so in the
// status bar (where the pointer's coordinates never cover it), drops what it
// held and leaves the level untitled, so that Save asks for a name.
void TestLevelCommands::unreadableLevelOpensEmptyAndUntitled()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString level = m_dir->filePath(QStringLiteral("odd.kfml"));
    const QByteArray name = QFile::encodeName(level);
    if (kind == QLatin1String("root"))
        writeText(level, "<foo><view boundsLeft=\"-10\"/></foo>");
    else if (kind == QLatin1String("roots"))
        writeText(level, "<view/><view left=\"-99\"><text x=\"0\" y=\"0\" text=\"second\"/></view>");
    else if (kind == QLatin1String("nul"))
        writeText(level, QByteArray("\0<view/>", 8));
    else if (kind == QLatin1String("blank"))
        writeText(level, " \n");
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("odd.kfml")));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), level));
    else if (kind == QLatin1String("loop"))
        QCOMPARE(symlink(name.constData(), name.constData()), 0);
    else if (kind == QLatin1String("dangling"))
        QCOMPARE(symlink("elsewhere.kfml", name.constData()), 0);
    else if (kind == QLatin1String("huge")) {
        QFile file(level);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(1) << 30));
    } else if (kind == QLatin1String("writeonly")) {
        if (geteuid() == 0)
            QSKIP("the superuser reads any file");
        writeText(level, "<view/>");
        QVERIFY(QFile::setPermissions(level, QFile::WriteOwner));
    }

    KFLevelEditor window;
    addCircle(window, QPointF(0, 0));
    {
        NoModalDialog noModal;
        // A FIFO opened blocking would hang here: end the test instead.
        alarm(60);
        window.openFile(level);
        alarm(0);
        QCoreApplication::processEvents();
        QVERIFY(!noModal.seen());
    }
    QVERIFY(window.currentFileName().isEmpty());
    QCOMPARE(countOf(window, CircleShapeItemType), 0);
    const QString message = shownProblem(window);
    QVERIFY2(message.contains(QStringLiteral("odd.kfml")) && message.contains(reason), qPrintable(message));

    EditorView* canvas = window.form().editorView;
    QTest::mouseMove(canvas->viewport(), QPoint(20, 20));
    QTest::mouseMove(canvas->viewport(), QPoint(30, 40));
    QCOMPARE(shownProblem(window), message);

    bool asked = false;
    answerNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); }, &asked);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QVERIFY(asked);
}

void TestLevelCommands::unreadableSheetSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fifo") << "fifo" << "not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << "not a regular file";
    QTest::newRow("missing") << "missing" << "does not exist";
    QTest::newRow("not a property list") << "other" << "not a property list";
}

// A sheet added to the library that cannot be read gets its tab, without
// frames, and the status bar says why; nothing blocks.
void TestLevelCommands::unreadableSheetSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString plist = m_dir->filePath(QStringLiteral("odd.plist"));
    if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(plist).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), plist));
    else if (kind == QLatin1String("other"))
        writeText(plist, "<view/>");

    KFLevelEditor window;
    alarm(60);
    window.addSpriteSheet(plist);
    alarm(0);
    QCOMPARE(window.form().spriteSheetTabs->count(), 1);
    const QString message = shownProblem(window);
    QVERIFY2(message.contains(QStringLiteral("odd.plist")) && message.contains(reason), qPrintable(message));
}

// A save killed between its two renames leaves the new level beside the old
// physics file: the next open keeps what the level holds but says so and
// leaves the level untitled. A whole pair opens under its name.
void TestLevelCommands::tornSaveOpensUntitled()
{
    const QString level = m_dir->filePath(QStringLiteral("torn.kfml"));
    const QString physics = level + QStringLiteral(".phyxml");
    {
        KFLevelEditor window;
        writeText(level, QByteArray());
        window.openFile(level);
        addCircle(window, QPointF(0, 0));
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        const QByteArray earlier = readAll(physics);
        addCircle(window, QPointF(50, 0));
        window.form().editorView->setBoundsLeft(-123);
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);

        window.openFile(level);
        QCOMPARE(window.currentFileName(), level);
        QCOMPARE(countOf(window, CircleShapeItemType), 2);
        writeText(physics, earlier);
    }
    KFLevelEditor window;
    window.openFile(level);
    QVERIFY(window.currentFileName().isEmpty());
    QCOMPARE(countOf(window, CircleShapeItemType), 1);
    QCOMPARE(window.form().editorView->boundsLeft(), -123.0f);
    const QString message = shownProblem(window);
    QVERIFY2(message.contains(QStringLiteral("torn.kfml.phyxml")) && message.contains(QStringLiteral("not saved with it")),
             qPrintable(message));
}

void TestLevelCommands::namesAndGroupsCleanedInThePanelAreTold_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // How many characters the window says it left out.
    QTest::addColumn<int>("dropped");
    const QString grin = QStringLiteral("\U0001F600");
    struct Value
    {
        const char* name;
        QString typed;
        QString kept;
        int dropped;
    };
    const Value values[] = {
        { "control", QStringLiteral("a") + QChar(1) + QStringLiteral("b"), QStringLiteral("ab"), 1 },
        { "U+FFFE", QStringLiteral("a") + QChar(0xfffe) + QStringLiteral("b"), QStringLiteral("ab"), 1 },
        { "lone high surrogate", grin.left(1) + QStringLiteral("ab"), QStringLiteral("ab"), 1 },
        { "lone low surrogate", QStringLiteral("ab") + grin.right(1), QStringLiteral("ab"), 1 },
        { "nothing kept", QString(QChar(0x1b)) + QChar(0xffff), QString(), 2 },
        { "an emoji kept", QStringLiteral("a") + grin, QStringLiteral("a") + grin, 0 },
    };
    const std::pair<const char*, int> kinds[] = {
        { "sprite", GraphicItemType }, { "line", LineItemType }, { "path", PathItemType }, { "colour marker", ColorMarkerItemType }
    };
    for (const auto& [kindName, kind] : kinds)
        for (const char* row : { "name", "group" })
            for (const Value& value : values)
                QTest::addRow("%s %s, %s", kindName, row, value.name)
                    << kind << QString::fromLatin1(row) << value.typed << value.kept << value.dropped;
}

// A name or group set in the property panel is held as a save writes it; what
// a level file cannot hold is left out, the window says so, and the panel
// shows what was kept. Saved and reopened, the item has the value kept.
void TestLevelCommands::namesAndGroupsCleanedInThePanelAreTold()
{
    QFETCH(int, kind);
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(int, dropped);
    const QString level = m_dir->filePath(QStringLiteral("named.kfml"));
    const QString ball = m_dir->filePath(QStringLiteral("ball.png"));
    QVERIFY(copyFixture(QStringLiteral("sprites/ball.png"), ball));
    QVERIFY(writeTextFile(level, QStringLiteral("<view><item file=\"ball.png\" x=\"5\" y=\"6\" z=\"2\"/>"
                                                "<line x1=\"0\" y1=\"0\" x2=\"50\" y2=\"50\" width=\"3\"/>"
                                                "<path x=\"7\" y=\"8\"><pt x=\"0\" y=\"0\"/><pt x=\"10\" y=\"0\"/></path>"
                                                "<colorMarker x=\"15\" y=\"6\" id=\"9\"/></view>")));
    QVERIFY(writeTextFile(level + QStringLiteral(".phyxml"), QString()));
    {
        KFLevelEditor window;
        window.openFile(level);
        const QList<QGraphicsItem*> items = itemsOfType(window, kind);
        QCOMPARE(items.size(), 1);
        auto* item = dynamic_cast<QObject*>(items.first());
        QVERIFY(item);
        QCOMPARE(shownProblem(window), QString());
        // Typed into the row's editor and committed with Return.
        QPropertyEditorWidget* panel = window.form().propertyEditor;
        window.form().editorView->editorScene()->clearSelection();
        items.first()->setSelected(true);
        settlePanels();
        const QModelIndex value = panelValue(window.form().propertyEditor->model(), row);
        QVERIFY(value.isValid());
        panel->setCurrentIndex(value);
        panel->edit(value);
        auto* line = panel->viewport()->findChild<QLineEdit*>();
        QVERIFY(line);
        line->setText(typed);
        QTest::keyClick(line, Qt::Key_Return);
        settlePanels();
        QCOMPARE(item->property(qPrintable(row)).toString(), kept);
        QCOMPARE(panelValue(window.form().propertyEditor->model(), row).data(Qt::DisplayRole).toString(), kept);
        for (const QLineEdit* open : panel->viewport()->findChildren<QLineEdit*>())
            QVERIFY(!open->isVisible() || open->text() == kept);
        const QString said = shownProblem(window);
        if (dropped == 0) {
            QCOMPARE(said, QString());
        } else {
            QCOMPARE(said, dropped == 1 ? QStringLiteral("1 character a level file cannot hold (a control character, U+FFFE, "
                                                         "U+FFFF or half of a surrogate pair) was left out of the %1")
                                                  .arg(row)
                                        : QStringLiteral("%1 characters a level file cannot hold (control characters, "
                                                         "U+FFFE, U+FFFF or halves of surrogate pairs) were left out of the %2")
                                                  .arg(dropped)
                                                  .arg(row));
        }
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QCOMPARE(shownProblem(window), QString());
    }
    KFLevelEditor reopened;
    reopened.openFile(level);
    const QList<QGraphicsItem*> items = itemsOfType(reopened, kind);
    QCOMPARE(items.size(), 1);
    QCOMPARE(dynamic_cast<QObject*>(items.first())->property(qPrintable(row)).toString(), kept);
}

// Texts and names holding what XML cannot carry, or backslashes, reopen as
// they were saved (less what XML cannot hold), and Save says it worked only
// for a level that opens again.
void TestLevelCommands::textsAndNamesReopenAsSaved()
{
    const QString level = m_dir->filePath(QStringLiteral("texts.kfml"));
    const QString ball = m_dir->filePath(QStringLiteral("ball.png"));
    QVERIFY(copyFixture(QStringLiteral("sprites/ball.png"), ball));
    const QString typed = QStringLiteral("C:\\new\\table\\\nnext \\\\n\\");
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b") + QChar(0x1b) + QChar(0xffff);
    const QString folder = QStringLiteral("C:\\temp\\");
    // A line separator is a line break; a non-breaking space stays one.
    const QString spaced = QStringLiteral("non") + QChar(QChar::Nbsp) + QStringLiteral("breaking")
        + QChar(QChar::LineSeparator) + QStringLiteral("line");
    {
        KFLevelEditor window;
        writeText(level, QByteArray());
        window.openFile(level);
        EditorView* canvas = window.form().editorView;
        auto* text = new TextItem;
        text->setPlainText(typed);
        canvas->editorScene()->addItem(text);
        auto* named = new TextItem;
        named->setPlainText(withNul);
        canvas->editorScene()->addItem(named);
        auto* plain = new TextItem;
        plain->setPlainText(folder);
        canvas->editorScene()->addItem(plain);
        auto* unbroken = new TextItem;
        unbroken->setPlainText(spaced);
        canvas->editorScene()->addItem(unbroken);
        GraphicItem* sprite = addSprite(window, QPointF(5, 5), ball);
        sprite->setName(withNul);
        window.problems().clear();
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QCOMPARE(shownProblem(window),
                 QStringLiteral("1 text holds \\n, which the level file stores as a line break"));
    }
    // Backslashes are written as they are, also where one stands before an "n".
    const QByteArray saved = readAll(level);
    QVERIFY2(saved.contains("text=\"C:\\temp\\\"/>"), saved.constData());
    QCOMPARE(saved.count("escaped=\"1\""), 0);
    QVERIFY2(saved.contains("text=\"non\xc2\xa0" "breaking\\nline\""), saved.constData());
    KFLevelEditor window;
    window.openFile(level);
    QCOMPARE(window.currentFileName(), level);
    QStringList texts;
    int nonBreaking = 0;
    for (QGraphicsItem* item : itemsOfType(window, TextItemType)) {
        texts << static_cast<TextItem*>(item)->toPlainText();
        nonBreaking += int(static_cast<TextItem*>(item)->document()->toRawText().count(QChar(QChar::Nbsp)));
    }
    QCOMPARE(nonBreaking, 1);
    texts.sort();
    // Read as every reader of the format reads it: each \\n a line break.
    QStringList expected{QString(typed).replace(QStringLiteral("\\n"), QStringLiteral("\n")), QStringLiteral("ab"), folder,
                         QStringLiteral("non breaking\nline")};
    expected.sort();
    QCOMPARE(texts, expected);
    const QList<QGraphicsItem*> sprites = itemsOfType(window, GraphicItemType);
    QCOMPARE(sprites.size(), 1);
    QCOMPARE(static_cast<GraphicItem*>(sprites.first())->name(), QStringLiteral("ab"));
}

void TestLevelCommands::backslashNIsSaidWhenSaving_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("reopened");
    const QString one = QStringLiteral("1 text holds \\n, which the level file stores as a line break");
    QTest::newRow("windows path") << QStringList{QStringLiteral("C:\\new\\table")} << QByteArray("text=\"C:\\new\\table\"")
                                  << one << QStringList{QStringLiteral("C:\new\\table")};
    QTest::newRow("typed backslash n alone") << QStringList{QStringLiteral("\\n")} << QByteArray("text=\"\\n\"")
                                             << one << QStringList{QStringLiteral("\n")};
    QTest::newRow("two texts") << QStringList{QStringLiteral("a\\nb"), QStringLiteral("\\n"), QStringLiteral("plain")}
                               << QByteArray("text=\"a\\nb\"")
                               << QStringLiteral("2 texts hold \\n, which the level file stores as line breaks")
                               << QStringList{QStringLiteral("\n"), QStringLiteral("a\nb"), QStringLiteral("plain")};
    QTest::newRow("a line break") << QStringList{QStringLiteral("a\nb")} << QByteArray("text=\"a\\nb\"") << QString()
                                  << QStringList{QStringLiteral("a\nb")};
    QTest::newRow("backslash before a break") << QStringList{QStringLiteral("a\\\nb")} << QByteArray("text=\"a\\\\nb\"")
                                              << QString() << QStringList{QStringLiteral("a\\\nb")};
}

// A text is written as the format says, and a typed backslash before an "n",
// which every reader takes for a line break, is said so when saving.
void TestLevelCommands::backslashNIsSaidWhenSaving()
{
    QFETCH(QStringList, typed);
    QFETCH(QByteArray, saved);
    QFETCH(QString, message);
    QFETCH(QStringList, reopened);
    const QString level = m_dir->filePath(QStringLiteral("texts.kfml"));
    writeText(level, QByteArray());
    {
        KFLevelEditor window;
        window.openFile(level);
        for (const QString& text : typed) {
            auto* item = new TextItem;
            item->setPlainText(text);
            window.form().editorView->editorScene()->addItem(item);
        }
        window.problems().clear();
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QCOMPARE(shownProblem(window), message);
    }
    const QByteArray file = readAll(level);
    QVERIFY2(file.contains(saved), file.constData());
    QVERIFY(!file.contains("escaped"));
    KFLevelEditor window;
    window.openFile(level);
    QStringList texts;
    for (QGraphicsItem* item : itemsOfType(window, TextItemType))
        texts << static_cast<TextItem*>(item)->toPlainText();
    texts.sort();
    QCOMPARE(texts, reopened);
}

void TestLevelCommands::attributeValuesKeepEveryCharacter_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("value");
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    QTest::newRow("tab in a marker id") << "marker id" << a + QLatin1Char('\t') + b;
    QTest::newRow("line feed in a marker id") << "marker id" << a + QLatin1Char('\n') + b;
    QTest::newRow("carriage return in a marker id") << "marker id" << a + QLatin1Char('\r') + b;
    QTest::newRow("CR LF in a marker id") << "marker id" << a + QStringLiteral("\r\n") + b;
    QTest::newRow("no-break space in a marker id") << "marker id" << a + QChar(QChar::Nbsp) + b;
    QTest::newRow("line separator in a marker id") << "marker id" << a + QChar(QChar::LineSeparator) + b;
    QTest::newRow("paragraph separator in a marker id") << "marker id" << a + QChar(QChar::ParagraphSeparator) + b;
    QTest::newRow("leading U+FEFF in a marker id") << "marker id" << QChar(0xfeff) + a;
    QTest::newRow("tab in a sprite name") << "sprite name" << a + QLatin1Char('\t') + b;
    QTest::newRow("leading U+FEFF in a sprite name") << "sprite name" << QChar(0xfeff) + a;
    QTest::newRow("line feed in a sprite group") << "sprite group" << a + QLatin1Char('\n') + b;
    QTest::newRow("carriage return in a sprite group") << "sprite group" << a + QLatin1Char('\r') + b;
    QTest::newRow("tab in a text") << "text" << a + QLatin1Char('\t') + b;
    QTest::newRow("leading U+FEFF in a text") << "text" << QChar(0xfeff) + a;
}

// A value is saved so that any XML reader, a game's as the editor's, reads
// every character of it back, and the colour export writes the id as it is.
void TestLevelCommands::attributeValuesKeepEveryCharacter()
{
    QFETCH(QString, where);
    QFETCH(QString, value);
    const QString level = m_dir->filePath(QStringLiteral("values.kfml"));
    const QString ball = m_dir->filePath(QStringLiteral("ball.png"));
    QVERIFY(copyFixture(QStringLiteral("sprites/ball.png"), ball));
    const bool marker = where == QLatin1String("marker id");
    const QString element = marker ? QStringLiteral("colorMarker") : where == QLatin1String("text") ? QStringLiteral("text") : QStringLiteral("item");
    const QString attribute = where.section(QLatin1Char(' '), -1);
    const QString csv = m_dir->filePath(QStringLiteral("colors.csv"));
    {
        KFLevelEditor window;
        writeText(level, QByteArray());
        window.openFile(level);
        QGraphicsScene* scene = window.form().editorView->editorScene();
        if (marker) {
            auto* item = new ColorMarkerItem;
            scene->addItem(item);
            item->setIdentifier(value);
        } else if (where == QLatin1String("text")) {
            auto* text = new TextItem;
            text->setPlainText(value);
            scene->addItem(text);
        } else {
            GraphicItem* sprite = addSprite(window, QPointF(5, 5), ball);
            QVERIFY(sprite->setProperty(attribute.toLatin1().constData(), value));
        }
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        chooseFile(csv);
        window.form().exportColorMappingAction->trigger();
    }

    QFile file(level);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString read;
    bool found = false;
    while (!found && !xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == element) {
            read = xml.attributes().value(attribute).toString();
            found = true;
        }
    }
    QVERIFY2(found && !xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(read, value);
    if (marker) {
        const QByteArray id = value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
            ? '"' + value.toUtf8() + '"' : value.toUtf8();
        QCOMPARE(readAll(csv), "id\n" + id + '\n');
    }

    KFLevelEditor window;
    window.openFile(level);
    QString reopened;
    for (QGraphicsItem* item : window.form().editorView->editorScene()->items()) {
        if (marker && item->type() == ColorMarkerItemType)
            reopened = static_cast<ColorMarkerItem*>(item)->identifier();
        else if (item->type() == TextItemType && where == QLatin1String("text"))
            reopened = static_cast<TextItem*>(item)->toPlainText();
        else if (item->type() == GraphicItemType)
            reopened = static_cast<GraphicItem*>(item)->property(attribute.toLatin1().constData()).toString();
    }
    QCOMPARE(reopened, value);
}

void TestLevelCommands::rawWhitespaceInAttributesReadsAsASpace_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("raw tab") << QByteArray("a\tb") << QStringLiteral("a b");
    QTest::newRow("raw line feed") << QByteArray("a\nb") << QStringLiteral("a b");
    QTest::newRow("raw carriage return") << QByteArray("a\rb") << QStringLiteral("a b");
    QTest::newRow("raw CR LF, one line end") << QByteArray("a\r\nb") << QStringLiteral("a b");
    QTest::newRow("tab by reference") << QByteArray("a&#9;b") << QStringLiteral("a\tb");
    QTest::newRow("CR LF by reference") << QByteArray("a&#13;&#10;b") << QStringLiteral("a\r\nb");
}

// What a level file holds is read as any XML reader reads it, so the window
// shows what a game shows.
void TestLevelCommands::rawWhitespaceInAttributesReadsAsASpace()
{
    QFETCH(QByteArray, id);
    QFETCH(QString, expected);
    const QString level = m_dir->filePath(QStringLiteral("raw.kfml"));
    writeText(level, "<view>\r\n\t<colorMarker x=\"1\" y=\"2\" id=\"" + id + "\"/>\r\n</view>\r\n");
    KFLevelEditor window;
    window.openFile(level);
    const QList<ColorMarkerItem*> markers = window.form().editorView->colorMarkers();
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers.first()->identifier(), expected);
    QCOMPARE(markers.first()->pos(), QPointF(1, 2));
}

// A physics file that is there but cannot be read leaves the level's own items
// open but the level untitled, so that a Save cannot replace the file with one
// that lacks its shapes. Without a physics file (or an empty one) nothing is lost.
void TestLevelCommands::unreadablePhysicsFileIsNotReplaced_data()
{
    QTest::addColumn<QByteArray>("physics");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("keepsName");
    QTest::addColumn<QString>("reason");
    const QString malformed = QStringLiteral("not a well-formed physics file");
    QTest::newRow("truncated") << QByteArray("<space><iterations>10</iterations><shape type=\"circle\"><radius>3") << true << false << malformed;
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << true << false << malformed;
    QTest::newRow("another root") << QByteArray("<view><shape type=\"circle\"/></view>") << true << false << malformed;
    QTest::newRow("second root") << QByteArray("<space><iterations>10</iterations></space><space><shape type=\"circle\"/></space>")
                                 << true << false << "more than one root element";
    QTest::newRow("missing") << QByteArray() << false << true << QString();
    QTest::newRow("empty") << QByteArray() << true << true << QString();
}

void TestLevelCommands::unreadablePhysicsFileIsNotReplaced()
{
    QFETCH(QByteArray, physics);
    QFETCH(bool, exists);
    QFETCH(bool, keepsName);
    QFETCH(QString, reason);
    const QString level = m_dir->filePath(QStringLiteral("shapes.kfml"));
    const QString physicsFile = level + QStringLiteral(".phyxml");
    writeText(level, "<view><line x1=\"0\" y1=\"0\" x2=\"50\" y2=\"50\" width=\"3\"/></view>");
    if (exists)
        writeText(physicsFile, physics);

    KFLevelEditor window;
    window.openFile(level);
    QCOMPARE(countOf(window, LineItemType), 1);
    QCOMPARE(window.currentFileName(), keepsName ? level : QString());
    if (keepsName)
        return;
    const QString message = shownProblem(window);
    QVERIFY2(message.contains(QStringLiteral("shapes.kfml.phyxml")) && message.contains(reason), qPrintable(message));

    bool asked = false;
    answerNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); }, &asked);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QVERIFY(asked);
    QCOMPARE(readAll(physicsFile), physics);
}

void TestLevelCommands::missingImageOpens()
{
    const QString level = m_dir->filePath(QStringLiteral("missing.kfml"));
    const QString image = m_dir->filePath(QStringLiteral("gone.png"));
    QVERIFY(copyFixture(QStringLiteral("sprites/ball.png"), image));
    writeText(level, QByteArray());
    {
        KFLevelEditor window;
        window.openFile(level);
        addSprite(window, QPointF(5, 5), image)->setAnchor(QPointF(0.1, 0.9));
        addCircle(window, QPointF(100, 0));
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    }
    QVERIFY(QFile::remove(image));
    KFLevelEditor window;
    NoModalDialog noModal;
    window.openFile(level);
    QCoreApplication::processEvents();
    QVERIFY(!noModal.seen());
    QCOMPARE(window.currentFileName(), level);
    QCOMPARE(countOf(window, CircleShapeItemType), 1);
    // Saved while the image is away, the sprite keeps its anchor for when it is back.
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const QByteArray saved = readAll(level);
    QVERIFY2(saved.contains("anchorX=\"0.1\" anchorY=\"0.9\""), saved.constData());
}

// The dialog builds the frames; accepted with frames, the animation takes the
// next number and its first frame's image; rejected or empty, nothing is added.
void TestLevelCommands::animationsAreNamedByTheirRow()
{
    KFLevelEditor window;
    QVERIFY(copyFixture(QStringLiteral("sprites/sheet.plist"), m_dir->filePath(QStringLiteral("sheet.plist"))));
    QVERIFY(copyFixture(QStringLiteral("sprites/sheet.png"), m_dir->filePath(QStringLiteral("sheet.png"))));
    window.addSpriteSheet(m_dir->filePath(QStringLiteral("sheet.plist")));
    SpriteListModel* animations = window.form().animationListView->itemModel();
    QPixmap frame(8, 8);
    frame.fill(Qt::red);
    auto build = [&frame](int frames, bool accept) {
        answerNextDialog<AnimationEditor>([&frame, frames, accept](AnimationEditor* editor) {
            QVERIFY(editor->animationModel());
            QCOMPARE(editor->animationModel()->rowCount(), 0);
            for (int i = 0; i < frames; ++i)
                editor->animationModel()->appendRow(new SpriteListModelItem(frame, QStringLiteral("f"), QStringLiteral("k")));
            if (accept)
                editor->accept();
            else
                editor->reject();
        });
    };
    build(2, false);
    QTest::mouseClick(window.form().addToAnimationList, Qt::LeftButton);
    build(0, true);
    QTest::mouseClick(window.form().addToAnimationList, Qt::LeftButton);
    QCOMPARE(animations->rowCount(), 0);
    build(2, true);
    QTest::mouseClick(window.form().addToAnimationList, Qt::LeftButton);
    build(1, true);
    QTest::mouseClick(window.form().addToAnimationList, Qt::LeftButton);
    QCOMPARE(animations->rowCount(), 2);
    QCOMPARE(animations->item(0)->text(), QStringLiteral("Animation 1"));
    QCOMPARE(animations->item(1)->text(), QStringLiteral("Animation 2"));
    QVERIFY(!animations->data(animations->index(1, 0), SpritePixmapRole).value<QPixmap>().isNull());
}

void TestLevelCommands::rescale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("factor");
    QTest::newRow("by 2") << "2" << true << 2.0;
    QTest::newRow("by a half") << "0.5" << true << 0.5;
    QTest::newRow("by minus two") << "-2" << true << -2.0;
    QTest::newRow("not a number") << "abc" << true << 1.0;
    QTest::newRow("empty") << "" << true << 1.0;
    QTest::newRow("infinite") << "inf" << true << 1.0;
    QTest::newRow("zero") << "0" << true << 1.0;
    QTest::newRow("too small") << "1e-300" << true << 1.0;
    QTest::newRow("too large") << "1e12" << true << 1.0;
    QTest::newRow("cancelled") << "3" << false << 1.0;
}

// Positions scale, sizes stay: a segment's radius is the one size that follows.
void TestLevelCommands::rescale()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, factor);
    KFLevelEditor window;
    EditorView* canvas = window.form().editorView;
    GraphicItem* sprite = addSprite(window, QPointF(10, -5), testDataPath(QStringLiteral("sprites/ball.png")));
    CircleShapeItem* circle = addCircle(window, QPointF(40, 20));
    SegmentTool segmentTool(canvas);
    auto* segment = new SegmentShapeItem(canvas->space(), segmentTool.createDefaultShape(canvas->space(), cpv(-100, -50)));
    canvas->editorScene()->addItem(segment);
    auto* a = new LineItemNode(segment, nullptr);
    auto* b = new LineItemNode(segment, nullptr);
    canvas->editorScene()->addItem(a);
    canvas->editorScene()->addItem(b);
    a->setPos(-100, -50);
    b->setPos(-20, -50);
    a->updateEdges();
    b->updateEdges();
    segment->setRadius(3);
    const double circleRadius = cpCircleShapeGetRadius(circle->cpshape());

    typeIntoInputDialog(text, accepted);
    QTest::mouseClick(window.form().rescaleButton, Qt::LeftButton);
    // A factor typed but refused is said so.
    const bool refused = accepted && !text.isEmpty() && factor == 1.0;
    QCOMPARE(shownProblem(window).startsWith(QStringLiteral("Positions were not scaled")), refused);
    QCOMPARE(sprite->pos(), QPointF(10, -5) * factor);
    QCOMPARE(circle->pos(), QPointF(40, 20) * factor);
    const cpVect body = cpBodyGetPosition(cpShapeGetBody(circle->cpshape()));
    QCOMPARE(QPointF(body.x, body.y), QPointF(40, 20) * factor);
    QCOMPARE(cpCircleShapeGetRadius(circle->cpshape()), circleRadius);
    QCOMPARE(segment->radius(), 3.0 * std::fabs(factor));
    QCOMPARE(b->pos(), QPointF(-20, -50) * factor);
    const cpVect end = cpSegmentShapeGetB(segment->cpshape());
    QCOMPARE(QPointF(end.x, end.y), QPointF(-20, -50) * factor);
}

// Rescale asks under its title, with its label and a factor of one to start
// from, and leaves a window manager's title bar room for the whole title.
void TestLevelCommands::rescaleDialog()
{
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    GraphicItem* sprite = addSprite(window, QPointF(10, -5), testDataPath(QStringLiteral("sprites/ball.png")));
    QString title;
    QString label;
    QString start;
    int room = 0;
    int titleWidth = 0;
    answerNextDialog<QInputDialog>([&](QInputDialog* dialog) {
        title = dialog->windowTitle();
        label = dialog->labelText();
        start = dialog->textValue();
        QFont titleFont = dialog->font();
        titleFont.setBold(true);
        titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
        room = dialog->width() - 6 * dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
        dialog->setTextValue(QStringLiteral("2"));
        dialog->accept();
    });
    QTest::mouseClick(window.form().rescaleButton, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Scale positions by:"));
    QCOMPARE(label, QStringLiteral("Scale:"));
    QCOMPARE(start, QStringLiteral("1.0"));
    // Beside an icon and three buttons, each as wide as the title bar is high,
    // and the window manager's margins (a real one cut the title at four).
    QVERIFY2(room >= titleWidth, qPrintable(QStringLiteral("%1 < %2").arg(room).arg(titleWidth)));
    QCOMPARE(sprite->pos(), QPointF(20, -10));
}

void TestLevelCommands::colorMappingExport_data()
{
    QTest::addColumn<int>("markers");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no markers") << 0 << QString() << QByteArray("id\n");
    QTest::newRow("one over orange") << 1 << QString() << QByteArray("id,orange\n%1,255-128-0\n");
    QTest::newRow("label with a comma") << 1 << QStringLiteral("a,b") << QByteArray("id,orange\n\"a,b\",255-128-0\n");
    QTest::newRow("beside the sprite") << 2 << QString() << QByteArray("id,orange\n%1,255-128-0\n%2,\n");
}

void TestLevelCommands::colorMappingExport()
{
    QFETCH(int, markers);
    QFETCH(QString, label);
    QFETCH(QByteArray, expected);
    QImage orange(40, 40, QImage::Format_ARGB32);
    orange.fill(QColor(255, 128, 0));
    const QString image = m_dir->filePath(QStringLiteral("orange.png"));
    QVERIFY(orange.save(image));

    KFLevelEditor window;
    EditorView* canvas = window.form().editorView;
    addSprite(window, QPointF(0, 0), image);
    QStringList ids;
    for (int i = 0; i < markers; ++i) {
        auto* marker = new ColorMarkerItem;
        canvas->editorScene()->addItem(marker);
        marker->setPos(i == 0 ? QPointF(2, 3) : QPointF(500, 500));
        if (i == 0 && !label.isEmpty())
            marker->setIdentifier(label);
        marker->mapColors();
        ids << marker->identifier();
    }
    const QString csv = m_dir->filePath(QStringLiteral("colors.csv"));
    chooseFile(csv);
    window.form().exportColorMappingAction->trigger();
    // Rows come in the canvas's order of its markers.
    QList<QByteArray> lines = expected.split('\n');
    for (int i = 0; i < ids.size(); ++i)
        lines[i + 1].replace(QByteArray("%") + QByteArray::number(i + 1), ids.at(i).toUtf8());
    QByteArray want = lines.takeFirst() + '\n';
    for (ColorMarkerItem* marker : canvas->colorMarkers())
        for (const QByteArray& line : lines)
            if (line.startsWith(csvLabel(marker->identifier()) + ','))
                want += line + '\n';
    QCOMPARE(readAll(csv), want);
}


void TestLevelCommands::colorMappingExportReplacesOnlyFiles_data()
{
    QTest::addColumn<QString>("special");
    QTest::addColumn<bool>("linked");
    QTest::newRow("a FIFO") << "fifo" << false;
    QTest::newRow("a link to a FIFO") << "fifo" << true;
    QTest::newRow("a device") << "device" << false;
    QTest::newRow("a link to a device") << "device" << true;
    QTest::newRow("a socket") << "socket" << false;
    QTest::newRow("a link to a socket") << "socket" << true;
    QTest::newRow("a link to nothing") << "dangling" << true;
    QTest::newRow("a link to itself") << "looping" << true;
    QTest::newRow("a link to a file") << "file" << true;
}

// The export is written as a save is: only a file, or what a link to one
// names, is replaced; anything else is refused and nothing is written.
void TestLevelCommands::colorMappingExportReplacesOnlyFiles()
{
    QFETCH(QString, special);
    QFETCH(bool, linked);
    const QString name = QStringLiteral("colors.csv");
    if (!makeOddName(m_dir->path(), name, special, linked)) {
        if (special == QLatin1String("device") || special == QLatin1String("socket"))
            QSKIP("no such node may be made here");
        QFAIL("the node could not be made");
    }
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

    KFLevelEditor window;
    auto* marker = new ColorMarkerItem;
    window.form().editorView->editorScene()->addItem(marker);
    window.problems().clear();
    chooseFile(m_dir->filePath(name));
    // The file dialog asks before replacing a name that is taken.
    QPointer<QTimer> question = answerNextDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    window.form().exportColorMappingAction->trigger();
    delete question;

    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    if (special == QLatin1String("file")) {
        QCOMPARE(shownProblem(window), QString());
        QVERIFY(QFileInfo(m_dir->filePath(name)).isSymLink());
        QCOMPARE(readAll(m_dir->filePath(QStringLiteral("node"))), QByteArray("id\n") + marker->identifier().toUtf8() + '\n');
        return;
    }
    QVERIFY2(shownProblem(window).startsWith(
                 QStringLiteral("Could not write %1: ").arg(QDir::toNativeSeparators(m_dir->filePath(name)))),
             qPrintable(shownProblem(window)));
    QVERIFY(oddNameKept(m_dir->path(), name, special, linked));
}

// A value set on an item is one a save writes and the next open reads back:
// what is no number is refused, what is past a bound is held at it, and what
// lies below the normal range of doubles is written as 0.
void TestLevelCommands::editedValuesReadBackAsWritten_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("anchor far out") << "anchor" << QVariant(QPointF(1e308, -1e308));
    QTest::newRow("z no number") << "zValue" << QVariant(nan);
    QTest::newRow("z infinite") << "zValue" << QVariant(-inf);
    QTest::newRow("path at no number") << "position" << QVariant(QPointF(nan, 1));
    QTest::newRow("path point below normal") << "node" << QVariant(QPointF(2.9e-316, 5));
    QTest::newRow("path near 0") << "position" << QVariant(QPointF(5.55e-17, 6.52507e-38));
    QTest::newRow("sprite near 0") << "sprite position" << QVariant(QPointF(5.41308e-299, -1e-13));
    QTest::newRow("scale of no size") << "scale" << QVariant(0.0);
    QTest::newRow("scale read below normal") << "read scale" << QVariant(QStringLiteral("1e-320"));
    QTest::newRow("rescaled by 1e-300") << "rescale" << QVariant(QStringLiteral("1e-300"));
    QTest::newRow("rescaled by 1e12") << "rescale" << QVariant(QStringLiteral("1e12"));
    // Written as the default's text, so left out as the default is.
    QTest::newRow("scale a hair off 1") << "scale" << QVariant(1.0000001);
    QTest::newRow("angle a hair off 0") << "rotation" << QVariant(1e-13);
    QTest::newRow("opacity a hair off 1") << "opacity" << QVariant(0.9999999);
    QTest::newRow("anchor a hair off the middle") << "anchor" << QVariant(QPointF(0.5000001, 0.5));
}

void TestLevelCommands::editedValuesReadBackAsWritten()
{
    QFETCH(QString, edit);
    QFETCH(QVariant, value);
    const QString path = m_dir->filePath(QStringLiteral("values.kfml"));
    const QString scale = edit == QLatin1String("read scale") ? value.toString() : QStringLiteral("1");
    writeText(path, QStringLiteral("<view><item file=\"%1\" x=\"10\" y=\"20\" z=\"1\" scale=\"%2\"/>"
                                   "<path x=\"3\" y=\"4\" group=\"\"><pt x=\"0\" y=\"0\"/><pt x=\"100\" y=\"0\"/></path></view>")
                        .arg(testDataPath(QStringLiteral("sprites/ball.png")), scale)
                        .toUtf8());
    KFLevelEditor window;
    window.openFile(path);
    QCOMPARE(countOf(window, GraphicItemType), 1);
    QCOMPARE(countOf(window, PathItemType), 1);
    auto* sprite = static_cast<GraphicItem*>(itemsOfType(window, GraphicItemType).first());
    auto* pathItem = static_cast<PathItem*>(itemsOfType(window, PathItemType).first());
    if (edit == QLatin1String("anchor") || edit == QLatin1String("zValue") || edit == QLatin1String("scale")
        || edit == QLatin1String("rotation") || edit == QLatin1String("opacity")) {
        sprite->setProperty(edit.toLatin1().constData(), value);
    } else if (edit == QLatin1String("sprite position")) {
        sprite->setProperty("position", value);
    } else if (edit == QLatin1String("read scale")) {
    } else if (edit == QLatin1String("position")) {
        pathItem->setProperty("position", value);
    } else if (edit == QLatin1String("node")) {
        LineItemNode* start = pathItem->startingNode();
        QVERIFY(start);
        start->setPos(value.toPointF());
        start->updateEdges();
    } else {
        typeIntoInputDialog(value.toString());
        QTest::mouseClick(window.form().rescaleButton, Qt::LeftButton);
        // A factor past the bounds of ratios is refused.
        QCOMPARE(sprite->pos(), QPointF(10, 20));
    }
    QVERIFY(std::isfinite(sprite->anchor().x()) && std::isfinite(sprite->anchor().y()));
    QVERIFY(std::isfinite(sprite->zValue()));
    QVERIFY(std::isfinite(pathItem->pos().x()));
    // A scale the file could not hold reads back as 1, and the sprite would grow.
    if ((edit == QLatin1String("scale") && value.toDouble() == 0) || edit == QLatin1String("read scale"))
        QVERIFY(sprite->scale() != 0 && std::fabs(sprite->scale()) < 1);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const QByteArray first = readAll(path);
    QVERIFY2(!first.contains("inf") && !first.contains("nan") && !first.contains("e-3"), first.constData());

    window.openFile(path);
    QCOMPARE(countOf(window, PathSegmentItemType), 1);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(readAll(path), first);
}

// Every level file, and every physics file, under tests/data and the fuzzers'
// corpus (named from tests/data), but those whose root is not a level.
static QStringList levelsTheTestsHold()
{
    QStringList found;
    const QDir data(testDataPath(QString()));
    for (const QString& folder : {QStringLiteral("."), QStringLiteral("../fuzz/corpus")}) {
        QDirIterator it(data.filePath(folder), {QStringLiteral("*.xml"), QStringLiteral("*.kfml"), QStringLiteral("*.phyxml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The first element's name, past a declaration and comments.
            static const QRegularExpression root(QStringLiteral("<(?![?!])([\\w.-]+)"));
            const QString name = root.match(QString::fromUtf8(readAll(path).split('\0').first())).captured(1);
            if (name == QLatin1String("view") || name == QLatin1String("space"))
                found << QDir::cleanPath(data.relativeFilePath(path));
        }
    }
    found.sort();
    return found;
}

// What a save writes opens as it was written: saving it again writes the
// same bytes.
void TestLevelCommands::saveAgainWritesTheSameBytes_data()
{
    QTest::addColumn<QString>("level");
    // A level file opened first; %1 is the image, %2 the sheet.
    QTest::addColumn<QString>("file");
    QTest::newRow("a sprite on a moving body, turning for ever") << "endless" << QString();
    QTest::newRow("a text below a fill of equal z") << "stacking" << QString();
    // Values a hair off their defaults are written as the defaults' text, and
    // read back as the defaults.
    QTest::newRow("a sprite a hair off its defaults")
        << "file"
        << "<view><item file=\"%1\" x=\"0\" y=\"0\" z=\"1\" scale=\"1.0000001\" angle=\"1e-13\""
           " anchorX=\"0.5000001\" anchorY=\"0.5\" opacity=\"254.99997\"/></view>";
    QTest::newRow("a text turned a hair") << "file" << "<view><text x=\"0\" y=\"0\" angle=\"1e-13\" text=\"a\"/></view>";
    // A z a hair above another kind's is written as equal to it.
    QTest::newRow("a sprite a hair above a marker")
        << "file"
        << "<view><item file=\"%1\" x=\"0\" y=\"0\" z=\"100000.3\"/><colorMarker x=\"0\" y=\"0\" id=\"m\"/></view>";
    QTest::newRow("a sprite a hair above a text")
        << "file" << "<view><item file=\"%1\" x=\"0\" y=\"0\" z=\"1e-13\"/><text x=\"0\" y=\"0\" text=\"a\"/></view>";
    // Anchors a little apart, as the solver or a drag leaves them: written as
    // they will be read.
    QTest::newRow("a pivot whose anchors are a little apart") << "pivot" << QString();
    QTest::newRow("a pivot a little apart, far from the origin") << "pivot far" << QString();
    QTest::newRow("a pivot joined far from both bodies") << "pivot wide" << QString();
    // Pivots on turned bodies, joined or a little apart (the file's column
    // holds the seed of their places): anchors read back as written.
    for (int seed = 0; seed < 32; ++seed) {
        QTest::addRow("a pivot on turned bodies, joined (%d)", seed) << "turned joined" << QString::number(seed);
        QTest::addRow("a pivot on turned bodies, a little apart (%d)", seed) << "turned apart" << QString::number(seed);
    }
    // Segments on the space's static body after moving shapes.
    QTest::newRow("static shapes") << "static" << QString();
    // Every level the tests hold, opened and saved; a physics file alone with
    // an empty level.
    for (const QString& fixture : levelsTheTestsHold())
        QTest::addRow("fixture %s", qPrintable(fixture)) << "fixture" << fixture;
    QTest::newRow("a sheet a hair above a path")
        << "file"
        << "<view><spritesheet file=\"%2\" z=\"1000000000.4\"/>"
           "<path x=\"0\" y=\"0\" group=\"\"><pt x=\"0\" y=\"0\"/><pt x=\"100\" y=\"0\"/></path></view>";
}

void TestLevelCommands::saveAgainWritesTheSameBytes()
{
    QFETCH(QString, level);
    QFETCH(QString, file);
    const QString path = m_dir->filePath(QStringLiteral("again.kfml"));
    const QString physics = path + QStringLiteral(".phyxml");
    if (level == QLatin1String("fixture")) {
        const QByteArray text = readAll(testDataPath(file));
        if (file.endsWith(QLatin1String(".phyxml"))) {
            writeText(path, "<view/>");
            writeText(physics, text);
        } else {
            // A level of the open road's corpus carries its physics file after a NUL (and a tail of edits, not used).
            const QList<QByteArray> parts = text.split('\0');
            writeText(path, QByteArray(parts.first()).replace("@DATA@", testDataPath(QStringLiteral("sprites")).toUtf8()));
            if (parts.size() > 1)
                writeText(physics, parts[1]);
        }
    } else if (!level.startsWith(QLatin1String("turned"))) {
        writeText(path, QString(file)
                            .replace(QLatin1String("%1"), testDataPath(QStringLiteral("sprites/ball.png")))
                            .replace(QLatin1String("%2"), testDataPath(QStringLiteral("sprites/sheet.plist")))
                            .toUtf8());
    }
    KFLevelEditor window;
    window.openFile(path);
    EditorView* canvas = window.form().editorView;
    if (level == QLatin1String("endless")) {
        CircleShapeItem* circle = addCircle(window, QPointF(0, 200));
        GraphicItem* sprite = addSprite(window, QPointF(0, 200), testDataPath(QStringLiteral("sprites/ball.png")));
        circle->syncWithSyncee(sprite);
        circle->setVelocity(QPointF(0, -300));
        CCActionManager::get()->addAction(CCRepeatForever::actionWithAction(CCRotateBy::actionWithDuration(1, 90)),
                                          sprite, false);
        for (int i = 0; i < 20; ++i) {
            canvas->tick();
            CCActionManager::get()->update(0.033333335f);
        }
        QVERIFY(sprite->pos().y() < 150);
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        // The preview is over: the sprite is back, and so is its body.
        QCOMPARE(sprite->pos(), QPointF(0, 200));
        QCOMPARE(sprite->rotation(), 0.0);
        QCOMPARE(circle->pos(), QPointF(0, 200));
    } else if (level == QLatin1String("file")) {
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    } else if (level == QLatin1String("fixture")) {
        // A physics file with joints that cannot be read opens untitled: Save asks for the name.
        QPointer<QTimer> question;
        if (window.currentFileName().isEmpty()) {
            chooseFile(path);
            question = answerNextDialog<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        }
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        delete question;
        QCOMPARE(window.currentFileName(), path);
    } else if (level.startsWith(QLatin1String("turned"))) {
        QRandomGenerator random(file.toUInt());
        const auto anywhere = [&random](double size) { return (random.generateDouble() * 2 - 1) * size; };
        // Bodies and joints of every size up to thousands, so that an anchor
        // may hold far more digits in one coordinate than in the other.
        const double size = std::pow(10.0, 1 + file.toInt() % 3);
        const QPointF at(anywhere(size), anywhere(size));
        // Apart, so that the joint's ends are drawn on one body each.
        const QPointF atB = at + QPointF(size + 25, anywhere(size));
        CircleShapeItem* a = addCircle(window, at);
        CircleShapeItem* b = addCircle(window, atB);
        a->setItemRotation(float(anywhere(180)));
        b->setItemRotation(float(anywhere(180)));
        auto* pivot = addJoint<PivotJointItem>(window, at, atB);
        cpConstraint* joint = pivot->constraint();
        QCOMPARE(cpConstraintGetBodyA(joint), cpShapeGetBody(a->cpshape()));
        const cpVect world = cpv(at.x() + anywhere(size), at.y() + anywhere(size));
        cpPivotJointSetAnchorA(joint, cpBodyWorldToLocal(cpConstraintGetBodyA(joint), world));
        const cpVect apart = level == QLatin1String("turned apart") ? cpv(anywhere(5e-4), anywhere(5e-4)) : cpvzero;
        cpPivotJointSetAnchorB(joint, cpvadd(cpBodyWorldToLocal(cpConstraintGetBodyB(joint), world), apart));
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QCOMPARE(shownProblem(window), QString());
    } else if (level == QLatin1String("static")) {
        // Moving shapes first, so that the static ones are not the first
        // the space numbers.
        for (int i = 0; i < 3; ++i)
            addCircle(window, QPointF(40 * i, 100));
        SegmentTool segmentTool(canvas);
        for (int i = 0; i < 4; ++i) {
            const QPointF from(60 * i, -50);
            auto* segment = new SegmentShapeItem(canvas->space(), segmentTool.createDefaultShape(canvas->space(), cpv(from.x(), from.y())));
            canvas->editorScene()->addItem(segment);
            for (const QPointF& end : {from, from + QPointF(40, -i)}) {
                auto* node = new LineItemNode(segment, nullptr);
                canvas->editorScene()->addItem(node);
                node->setPos(end);
                node->updateEdges();
            }
        }
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    } else if (level.startsWith(QLatin1String("pivot"))) {
        // Bodies A and B, where the pivot is joined, and how far B's end is then moved.
        QPointF at(200, 0), atB(300, 0), joinedAt = at;
        cpVect apart = cpv(4.2e-4, -1e-4);
        if (level == QLatin1String("pivot far")) {
            at = QPointF(1234.5678, 876.54321);
            atB = at + QPointF(100, -16.4);
            joinedAt = (at + atB) / 2;
        } else if (level == QLatin1String("pivot wide")) {
            // Six digits of the world anchor move it by 2e-3, within those of the long anchors.
            at = QPointF(1300, 0);
            atB = QPointF(700, 0);
            joinedAt = QPointF(1000.0024, 0);
            apart = cpvzero;
        }
        CircleShapeItem* a = addCircle(window, at);
        CircleShapeItem* b = addCircle(window, atB);
        cpBody* bodyA = cpShapeGetBody(a->cpshape());
        cpBody* bodyB = cpShapeGetBody(b->cpshape());
        if (level == QLatin1String("pivot"))
            cpBodySetAngle(bodyA, 0.3);
        auto* pivot = addJoint<PivotJointItem>(window, at + QPointF(3, 4), atB + QPointF(-4, -2));
        const cpVect world = cpv(joinedAt.x(), joinedAt.y());
        cpConstraint* joint = pivot->constraint();
        QCOMPARE(cpConstraintGetBodyB(joint), bodyB);
        cpPivotJointSetAnchorA(joint, cpBodyWorldToLocal(bodyA, world));
        cpPivotJointSetAnchorB(joint, cpvadd(cpBodyWorldToLocal(bodyB, world), apart));
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QCOMPARE(shownProblem(window), QString());
    } else {
        auto* text = new TextItem;
        text->setPlainText(QStringLiteral("under"));
        canvas->editorScene()->addItem(text);
        auto* fill = new PolyItem(false);
        canvas->editorScene()->addItem(fill);
        fill->addPoints({QPointF(0, 0), QPointF(10, 0), QPointF(0, 10)});
        QCOMPARE(text->zValue(), fill->zValue());
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    }
    const QByteArray first = readAll(path);
    const QByteArray firstPhysics = readAll(physics);

    window.openFile(path);
    QCOMPARE(window.currentFileName(), path);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(comparable(readAll(path)), comparable(first));
    QCOMPARE(comparable(readAll(physics)), comparable(firstPhysics));
    // What was read back joined is not said to be stretched.
    if (level.startsWith(QLatin1String("pivot")))
        QCOMPARE(shownProblem(window), QString());
}

void TestLevelCommands::droppedGradientsAreSaidOnSave_data()
{
    QTest::addColumn<int>("dropped");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("one") << 1 << "1 gradient dropped on the canvas is not kept in the level file";
    QTest::newRow("two") << 2 << "2 gradients dropped on the canvas are not kept in the level file";
}

// The level file has no element for a gradient dropped with the gradient
// tool: Save leaves them out, as before, and says how many.
void TestLevelCommands::droppedGradientsAreSaidOnSave()
{
    QFETCH(int, dropped);
    QFETCH(QString, message);
    const QString level = m_dir->filePath(QStringLiteral("gradients.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openFile(level);
    addCircle(window, QPointF(0, 0));
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), QString());
    const QByteArray without = readAll(level);

    EditorView* canvas = window.form().editorView;
    for (int i = 0; i < dropped; ++i) {
        window.form().gradientToolAction->trigger();
        const QPoint at = canvas->mapFromScene(QPointF(100 + 60 * i, 100));
        QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QCOMPARE(countOf(window, TriGradientItemType), dropped + 1);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), message);
    QCOMPARE(readAll(level), without);
}

// A game builds a pivot from its world anchor, body A's anchor carried into the
// world: pivots whose bodies were moved apart while the simulation was stopped
// are saved so, Save says how many, and they reopen joined at that point.
void TestLevelCommands::stretchedPivotIsReadJoined_data()
{
    QTest::addColumn<int>("pivots");
    QTest::addColumn<QPointF>("moveB");
    QTest::addColumn<QString>("message");
    QTest::newRow("joined") << 1 << QPointF(0, 0) << "";
    QTest::newRow("moved apart") << 1 << QPointF(40, 30)
                                 << "1 pivot joint is stretched: it is read joined at its first body's anchor";
    QTest::newRow("two moved apart") << 2 << QPointF(-20, 5)
                                     << "2 pivot joints are stretched: they are read joined at their first body's anchor";
}

void TestLevelCommands::stretchedPivotIsReadJoined()
{
    QFETCH(int, pivots);
    QFETCH(QPointF, moveB);
    QFETCH(QString, message);
    const QString level = m_dir->filePath(QStringLiteral("pivot.kfml"));
    KFLevelEditor window;
    writeText(level, QByteArray());
    window.openFile(level);
    addCircle(window, QPointF(200, 0));
    CircleShapeItem* b = addCircle(window, QPointF(300, 0));
    std::vector<QPointF> joinedAt;
    for (int i = 0; i < pivots; ++i) {
        auto* pivot = addJoint<PivotJointItem>(window, QPointF(203, 4 + i), QPointF(296, -2 - i));
        pivot->setWorldPoint(QPointF(250 + i, 3));
        joinedAt.push_back(pivot->worldPoint());
    }
    if (!moveB.isNull())
        dragOnCanvas(window, QPointF(300, 0), QPointF(300, 0) + moveB);
    const cpVect movedTo = cpBodyGetPosition(cpShapeGetBody(b->cpshape()));
    QVERIFY(QLineF(QPointF(movedTo.x, movedTo.y), QPointF(300, 0) + moveB).length() < 2);

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), message);

    window.openFile(level);
    QCOMPARE(shownProblem(window), QString());
    std::vector<QPointF> reopened;
    for (QGraphicsItem* item : itemsOfType(window, PivotJointItemType)) {
        cpConstraint* pivot = static_cast<PivotJointItem*>(item)->constraint();
        const cpVect worldA = cpBodyLocalToWorld(cpConstraintGetBodyA(pivot), cpPivotJointGetAnchorA(pivot));
        const cpVect worldB = cpBodyLocalToWorld(cpConstraintGetBodyB(pivot), cpPivotJointGetAnchorB(pivot));
        QVERIFY2(cpvdist(worldA, worldB) < 1e-9, qPrintable(QStringLiteral("A (%1, %2), B (%3, %4)")
                                                              .arg(worldA.x).arg(worldA.y).arg(worldB.x).arg(worldB.y)));
        reopened.push_back(QPointF(worldA.x, worldA.y));
    }
    std::sort(reopened.begin(), reopened.end(), [](QPointF l, QPointF r) { return l.x() < r.x(); });
    QCOMPARE(int(reopened.size()), pivots);
    for (int i = 0; i < pivots; ++i)
        QVERIFY(QLineF(reopened[size_t(i)], joinedAt[size_t(i)]).length() < 1e-4);
}

// The physics file cannot say that a joint is out of the space, and its readers
// would bind one: a joint out of the space is not saved, and Save says how
// many it left out. A body the tick stopped is saved standing where it stopped.
void TestLevelCommands::unboundJointsAreNotSaved_data()
{
    QTest::addColumn<int>("kind");
    // "static": both bodies made static; "stopped": a body the tick stopped;
    // "empty": the joint drawn onto an empty place; "taken out": a body the user
    // took out of the simulation; "pointer": drawn onto an empty place while the
    // physics pointer holds a body, whose drag joint is the tool's, not the level's.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    const QString one = QStringLiteral("1 unbound joint was not saved");
    QTest::newRow("pin between static bodies") << int(PinJointItemType) << "static" << one;
    QTest::newRow("pivot between static bodies") << int(PivotJointItemType) << "static" << one;
    QTest::newRow("rotary spring between static bodies") << int(RotarySpringJointItemType) << "static" << one;
    QTest::newRow("gear between static bodies") << int(GearJointItemType) << "static" << one;
    QTest::newRow("pin drawn onto an empty place") << int(PinJointItemType) << "empty" << one;
    QTest::newRow("pin on a stopped body, and one drawn onto an empty place")
        << int(PinJointItemType) << "stopped"
        << QStringLiteral("2 unbound joints were not saved; 1 body out of the simulation was saved into it");
    QTest::newRow("body the user took out, pin drawn onto an empty place") << int(PinJointItemType) << "taken out"
        << QStringLiteral("1 unbound joint was not saved; 1 body out of the simulation was saved into it");
    QTest::newRow("pin drawn onto an empty place, the physics pointer held on a body")
        << int(PinJointItemType) << "pointer" << one;
}

void TestLevelCommands::unboundJointsAreNotSaved()
{
    QFETCH(int, kind);
    QFETCH(QString, how);
    QFETCH(QString, message);
    const QString level = m_dir->filePath(QStringLiteral("unbound.kfml"));
    const QString physicsFile = level + QStringLiteral(".phyxml");
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorView* canvas = window.form().editorView;
    writeText(level, QByteArray());
    window.openFile(level);

    CircleShapeItem* a = addCircle(window, QPointF(200, 0));
    CircleShapeItem* b = addCircle(window, QPointF(300, 0));
    const bool onEmpty = how == "empty" || how == "taken out" || how == "pointer";
    const QPointF from = onEmpty ? QPointF(-500, 400) : QPointF(203, 4);
    const QPointF to = onEmpty ? QPointF(-400, 400) : QPointF(296, -2);
    ConstraintItem* joint = nullptr;
    switch (kind) {
    case PinJointItemType: joint = addJoint<PinJointItem>(window, from, to); break;
    case PivotJointItemType: joint = addJoint<PivotJointItem>(window, from, to); break;
    case RotarySpringJointItemType: joint = addJoint<RotarySpringJointItem>(window, from, to); break;
    default: joint = addJoint<GearJointItem>(window, from, to); break;
    }
    QCOMPARE(cpSpaceContainsConstraint(canvas->space(), joint->constraint()), !onEmpty);
    cpVect stoppedAt = cpvzero;
    if (how == "static") {
        a->setMass(-1);
        b->setMass(-1);
    } else if (how == "taken out") {
        a->setBodyInSpace(false);
    } else if (how == "stopped") {
        addJoint<PinJointItem>(window, QPointF(-500, 400), QPointF(-400, 400));
        // A step the engine takes, to a speed past the bound: the tick stops the body.
        cpBodySetVelocity(cpShapeGetBody(a->cpshape()), cpv(5e11, 0));
        QTest::mouseClick(window.form().physicsButton, Qt::LeftButton);
        QVERIFY(fireTimers(canvas) > 0);
        QTest::mouseClick(window.form().physicsButton, Qt::LeftButton);
        QVERIFY(!a->bodyInSpace());
        stoppedAt = cpBodyGetPosition(cpShapeGetBody(a->cpshape()));
    } else if (how == "pointer") {
        window.form().physicsPointerAction->trigger();
        // Pressed and held: its drag joint stays in the space during the save.
        QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, canvas->mapFromScene(QPointF(200, 0)));
        QCOMPARE(constraintCount(canvas->space()), 1);
    }
    QVERIFY(!cpSpaceContainsConstraint(canvas->space(), joint->constraint()));

    if (how == "pointer")
        QVERIFY(window.levelFiles().save());
    else
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), message);
    const QByteArray physics = readAll(physicsFile);
    QVERIFY(!physics.isEmpty());
    QCOMPARE(physics.count("<constraint"), 0);
    // Only a body made static carries the mark, which its readers follow.
    QCOMPARE(physics.count("rogue"), how == "static" ? 2 : 0);

    window.openFile(level);
    QCOMPARE(window.currentFileName(), level);
    QCOMPARE(countOf(window, kind), 0);
    QCOMPARE(countOf(window, CircleShapeItemType), 2);
    if (how == "stopped") {
        // Back in the simulation, standing where the tick stopped it.
        int stopped = 0;
        for (QGraphicsItem* item : itemsOfType(window, CircleShapeItemType)) {
            auto* circle = static_cast<CircleShapeItem*>(item);
            QVERIFY(circle->bodyInSpace());
            const cpVect p = cpBodyGetPosition(cpShapeGetBody(circle->cpshape()));
            if (std::fabs(p.x - stoppedAt.x) <= 1e-3 && std::fabs(p.y - stoppedAt.y) <= 1e-3) {
                QCOMPARE(circle->velocity(), QPointF(0, 0));
                ++stopped;
            }
        }
        QCOMPARE(stopped, 1);
    }
}

// Files that marked bodies and joints as outside the space still open: such a
// joint unbound, such a body in the simulation. A joint that cannot be solved
// between its bodies opens unbound, marked or not.
void TestLevelCommands::markedFilesStillOpen()
{
    const QString level = m_dir->filePath(QStringLiteral("marked.kfml"));
    const QString physicsFile = level + QStringLiteral(".phyxml");
    writeText(level, "<view/>");
    const QByteArray body = "<body_id>%1</body_id><body%2><id>%1</id><mass>1</mass><inertia>100</inertia>"
                            "<p x=\"%3\" y=\"0\" /><v x=\"0\" y=\"0\" /></body>";
    const auto circle = [&](int id, const QByteArray& mark, int x) {
        return "<shape type=\"circle\"><radius>10</radius><id>" + QByteArray::number(id) + "</id>"
            + QByteArray(body).replace("%1", QByteArray::number(id)).replace("%2", mark).replace("%3", QByteArray::number(x))
            + "</shape>";
    };
    const QByteArray rock = "<shape type=\"circle\"><radius>10</radius><id>5</id><body_id>5</body_id><body><id>5</id>"
                            "<mass>INF</mass><inertia>INF</inertia><p x=\"-100\" y=\"0\" /></body></shape>";
    writeText(physicsFile, "<space><iterations>10</iterations><gravity x=\"0\" y=\"-10\" /><damping>1</damping>"
                               + circle(1, " rogue=\"1\"", 0) + circle(2, "", 100) + rock
                               + "<constraint type=\"pin\" rogue=\"1\"><anchr1 x=\"0\" y=\"0\" /><anchr2 x=\"0\" y=\"0\" />"
                                 "<dist>100</dist><id>7</id><body_a_id>1</body_a_id><body_b_id>2</body_b_id></constraint>"
                                 "<constraint type=\"pin\"><anchr1 x=\"0\" y=\"0\" /><anchr2 x=\"0\" y=\"0\" />"
                                 "<dist>100</dist><id>8</id><body_a_id>5</body_a_id><body_b_id>0</body_b_id></constraint>"
                                 "</space>");
    KFLevelEditor window;
    window.openFile(level);
    QCOMPARE(window.currentFileName(), level);
    EditorView* canvas = window.form().editorView;
    QCOMPARE(countOf(window, CircleShapeItemType), 3);
    for (QGraphicsItem* item : itemsOfType(window, CircleShapeItemType)) {
        auto* shape = static_cast<CircleShapeItem*>(item);
        QCOMPARE(shape->bodyInSpace(), shape->mass() != INFINITY);
    }
    const QList<QGraphicsItem*> pins = itemsOfType(window, PinJointItemType);
    QCOMPARE(pins.size(), 2);
    for (QGraphicsItem* item : pins) {
        auto* pin = dynamic_cast<AbstractLineJointItem*>(item);
        QVERIFY(!cpSpaceContainsConstraint(canvas->space(), pin->constraint()));
        QCOMPARE(static_cast<QGraphicsLineItem*>(pin)->pen().color(), kJointUnbound);
    }

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), QStringLiteral("2 unbound joints were not saved"));
    const QByteArray saved = readAll(physicsFile);
    // The body of infinite mass alone is marked outside the space.
    QCOMPARE(saved.count("rogue"), 1);
    QCOMPARE(saved.count("<constraint"), 0);
}

// A value past its bound is held at the bound, as the writer holds it, and the
// level opens titled: nothing was lost.
void TestLevelCommands::valuesPastTheirBoundsAreHeld()
{
    const QString level = m_dir->filePath(QStringLiteral("bounds.kfml"));
    const QString physicsFile = level + QStringLiteral(".phyxml");
    writeText(level, "<view/>");
    writeText(physicsFile,
              "<space><iterations>10</iterations><gravity x=\"0\" y=\"-10\" /><damping>1</damping>"
              "<shape type=\"circle\"><offset x=\"0\" y=\"0\" /><radius>10</radius><id>1</id><e>150</e><u>2e4</u>"
              "<body_id>1</body_id><body><id>1</id><mass>1e16</mass><inertia>100</inertia><p x=\"0\" y=\"0\" /></body></shape>"
              "<shape type=\"poly\"><verts numVerts=\"3\"><vert x=\"-1e9\" y=\"1\" /><vert x=\"1\" y=\"0\" />"
              "<vert x=\"0\" y=\"0\" /></verts><offset x=\"-1e9\" y=\"0\" /><id>2</id><e>-3</e>"
              "<body_id>2</body_id><body><id>2</id><mass>1</mass><inertia>100</inertia><p x=\"0\" y=\"50\" /></body></shape>"
              "<constraint type=\"gear\"><phase>0</phase><ratio>-1e12</ratio><id>3</id><body_a_id>1</body_a_id>"
              "<body_b_id>2</body_b_id><maxForce>INF</maxForce><biasCoef>7</biasCoef><maxBias>INF</maxBias></constraint>"
              "</space>");
    KFLevelEditor window;
    window.openFile(level);
    QCOMPARE(window.currentFileName(), level);
    const QList<QGraphicsItem*> circles = itemsOfType(window, CircleShapeItemType);
    const QList<QGraphicsItem*> polygons = itemsOfType(window, PolyShapeItemType);
    const QList<QGraphicsItem*> gears = itemsOfType(window, GearJointItemType);
    QCOMPARE(circles.size(), 1);
    QCOMPARE(polygons.size(), 1);
    QCOMPARE(gears.size(), 1);
    cpShape* circle = static_cast<CircleShapeItem*>(circles.first())->cpshape();
    QCOMPARE(cpShapeGetElasticity(circle), 100.0);
    QCOMPARE(cpShapeGetFriction(circle), 1e4);
    QCOMPARE(cpBodyGetMass(cpShapeGetBody(circle)), 1e15);
    cpShape* polygon = static_cast<PolyShapeItem*>(polygons.first())->cpshape();
    QCOMPARE(cpShapeGetElasticity(polygon), 0.0);
    QCOMPARE(polyVerticesClockwise(polygon).front().x, -1e9);
    cpConstraint* gear = dynamic_cast<ConstraintItem*>(gears.first())->constraint();
    QCOMPARE(cpGearJointGetRatio(gear), -1e9);
    QCOMPARE(cpConstraintGetErrorBias(gear), 1.0);

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const QByteArray saved = readAll(physicsFile);
    for (const QByteArray& text : {QByteArray("<e>100</e>"), QByteArray("<u>10000</u>"), QByteArray("<mass>1e+15</mass>"),
                                   QByteArray("<ratio>-1e+09</ratio>"),
                                   // Six digits would fold the polygon's vertices onto each other.
                                   QByteArray("<vert x=\"-1000000000\" y=\"1\" />")})
        QVERIFY2(saved.contains(text), text.constData());
}

void TestLevelCommands::valuesHeldOnOpenAreToldByKind_data()
{
    // Values of the physics file as NAME=text pairs, over the defaults below,
    // and items of the level file (%1 the image).
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("message");
    const QString several = QStringLiteral("%1 values past the editor's bounds were held at them (%2); the first: %3");
    QTest::newRow("none") << "" << "" << "";
    QTest::newRow("mass and moment of inertia")
        << "M=1e30;I=1e30" << "" << several.arg(2).arg("1 mass, 1 moment of inertia", "a body's mass");
    QTest::newRow("two masses") << "M=1e30;M2=-1" << "" << several.arg(2).arg("2 masses", "a body's mass");
    QTest::newRow("position") << "PX=1e30" << ""
                              << "1 value past the editor's bounds was held at them: a body's position";
    QTest::newRow("velocity and force") << "V=-1e30;F=1e30" << ""
                                        << several.arg(2).arg("1 velocity, 1 force", "a body's velocity");
    QTest::newRow("turns") << "A=1e10;W=1e10;T=-1e10" << ""
                           << several.arg(3).arg("1 angular velocity, 1 torque, 1 angle", "a body's angular velocity");
    QTest::newRow("surface") << "E=150;U=2e4;SV=1e30" << ""
                             << several.arg(3).arg("1 elasticity, 1 friction, 1 surface velocity", "a shape's elasticity");
    QTest::newRow("space") << "ITER=5000;GY=-1e7;DAMP=2" << ""
                           << several.arg(3).arg("1 iteration count, 1 gravity, 1 damping", "the space's iteration count");
    QTest::newRow("radius and joint values") << "R=-5;AN=1e30;D=-3;B=7" << ""
                                             << several.arg(4).arg("1 radius, 3 joint values", "a shape's radius");
    QTest::newRow("sprite anchor, opacity and colour")
        << "" << "<item file=\"%1\" x=\"0\" y=\"0\" anchorX=\"1e30\" opacity=\"300\" r=\"300\" g=\"-1\" b=\"0\"/>"
        << several.arg(4).arg("2 colour channels, 1 sprite opacity, 1 sprite anchor", "a colour channel");
    QTest::newRow("fill colour and a mass")
        << "M=1e30" << "<fill r=\"256\" g=\"0\" b=\"0\" pts=\"0,0, 10,0, 0,10\"/>"
        << several.arg(2).arg("1 mass, 1 colour channel", "a body's mass");
    QTest::newRow("level bounds and edit scale past a float")
        << "" << "<view left=\"-1e40\" right=\"1e39\" top=\"100\" editScale=\"-1e50\"/>"
        << several.arg(3).arg("2 level bounds, 1 edit scale", "the level's left bound");

    // Present text that is no finite number is read as 0 and said apart from
    // what was held; an absent number keeps its default without a word.
    const QString replaced = QStringLiteral("%1 values that are not finite numbers were read as 0 (%2); the first: %3");
    const QString oneReplaced = QStringLiteral("1 value that is not a finite number was read as 0: %1");
    QTest::newRow("absent numbers") << "" << "<item file=\"%1\" y=\"0\"/><text text=\"a\"/>" << "";
    QTest::newRow("sprite x") << "" << "<item file=\"%1\" x=\"abc\" y=\"0\"/>"
                              << oneReplaced.arg("the x of the sprite %1");
    QTest::newRow("line end") << "" << "<line x1=\"\" y1=\"0\" x2=\"10\" y2=\"0\"/>"
                              << oneReplaced.arg("the x1 of a line");
    QTest::newRow("text angle") << "" << "<text x=\"0\" y=\"0\" angle=\"nan\" text=\"a\"/>"
                                << oneReplaced.arg("the angle of a text");
    QTest::newRow("sprite sheet, marker and path")
        << "" << "<spritesheet file=\"none.plist\" z=\"inf\"/><colorMarker x=\"1e999\" y=\"0\"/>"
                 "<path x=\"0\" y=\"0\"><pt x=\"0\" y=\"-\"/></path>"
        << QStringLiteral("1 sprite sheet could not be found; the first: none.plist. ")
               + replaced.arg(3).arg("1 depth, 1 point, 1 position", "the z of the sprite sheet none.plist");
    QTest::newRow("body position and velocity")
        << "PX=abc;V=" << "" << replaced.arg(2).arg("1 position, 1 velocity", "a body's position");
    QTest::newRow("mass and joint value") << "M=abc;B=x1" << ""
        << QStringLiteral("1 value past the editor's bounds was held at them: a body's mass. ")
               + replaced.arg(2).arg("1 mass, 1 joint value", "a body's mass");
    QTest::newRow("a shape's flags and filter as words")
        << "SEN=yes;CT=x;GRP=red;LAY=all" << ""
        << replaced.arg(4).arg("1 sensor flag, 1 collision type, 1 group, 1 layer mask", "a shape's sensor flag");
    QTest::newRow("sprite colour channel") << "" << "<item file=\"%1\" x=\"0\" y=\"0\" r=\"red\" g=\"0\" b=\"0\"/>"
                                           << oneReplaced.arg("a colour channel");
    QTest::newRow("fill colour and points")
        << "" << "<fill r=\"0\" g=\"12.5\" b=\"0\" pts=\"0,0, a,b, 0,10, c,0\"/>"
        << replaced.arg(3).arg("1 colour channel, 2 points", "a colour channel");
    QTest::newRow("line width") << "" << "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" width=\"wide\"/>"
                                << oneReplaced.arg("the width of a line");
    // Each reader tells a value as it reads it: the physics file's reader
    // takes the number the text begins with, as the game does; the level's
    // takes no number.
    QTest::newRow("mass after a number")
        << "M=12abc" << ""
        << QStringLiteral("1 value whose text goes on past its number was read as that number: a body's mass");
    QTest::newRow("sprite x after a number") << "" << "<item file=\"%1\" x=\"12abc\" y=\"0\"/>"
                                             << oneReplaced.arg("the x of the sprite %1");
    // Either reader counts a point once.
    QTest::newRow("sprite x and y") << "" << "<item file=\"%1\" x=\"a\" y=\"b\"/>"
                                    << oneReplaced.arg("the x of the sprite %1");
    QTest::newRow("body position") << "PX=a;PY=b" << "" << oneReplaced.arg("a body's position");
    QTest::newRow("line ends") << "" << "<line x1=\"a\" y1=\"b\" x2=\"1e999\" y2=\"c\"/>"
                               << replaced.arg(2).arg("2 points", "the x1 of a line");
}

// Each value the open holds at a bound or replaces is counted, by kind, in
// the open's message; the level opens titled, nothing was lost.
void TestLevelCommands::valuesHeldOnOpenAreToldByKind()
{
    QFETCH(QString, values);
    QFETCH(QString, level);
    QFETCH(QString, message);
    QMap<QString, QString> v{{"ITER", "10"}, {"GY", "-10"}, {"DAMP", "1"}, {"R", "10"}, {"E", "0.5"}, {"U", "0.5"},
                             {"SV", "0"}, {"M", "1"}, {"I", "100"}, {"PX", "0"}, {"V", "0"}, {"F", "0"}, {"A", "0"},
                             {"W", "0"}, {"T", "0"}, {"M2", "1"}, {"AN", "0"}, {"D", "100"}, {"B", "0.1"},
                             {"PY", "0"}, {"SEN", "0"}, {"CT", "0"}, {"GRP", "0"}, {"LAY", "INF"}};
    for (const QString& pair : values.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        v[pair.section(QLatin1Char('='), 0, 0)] = pair.section(QLatin1Char('='), 1);
    QString physics = QStringLiteral(
        "<space><iterations>ITER</iterations><gravity x=\"0\" y=\"GY\" /><damping>DAMP</damping>"
        "<shape type=\"circle\"><offset x=\"0\" y=\"0\" /><radius>R</radius><id>1</id><e>E</e><u>U</u>"
        "<surface_v x=\"SV\" y=\"0\" /><sensor>SEN</sensor><collision_type>CT</collision_type><group>GRP</group>"
        "<layers>LAY</layers><body_id>1</body_id><body><id>1</id><mass>M</mass><inertia>I</inertia>"
        "<p x=\"PX\" y=\"PY\" /><v x=\"V\" y=\"0\" /><f x=\"F\" y=\"0\" /><a>A</a><w>W</w><t>T</t></body></shape>"
        "<shape type=\"circle\"><offset x=\"0\" y=\"0\" /><radius>10</radius><id>2</id><body_id>2</body_id>"
        "<body><id>2</id><mass>M2</mass><inertia>100</inertia><p x=\"100\" y=\"0\" /></body></shape>"
        "<constraint type=\"pin\"><anchr1 x=\"AN\" y=\"0\" /><anchr2 x=\"0\" y=\"0\" /><dist>D</dist><id>3</id>"
        "<body_a_id>1</body_a_id><body_b_id>2</body_b_id><biasCoef>B</biasCoef></constraint></space>");
    // Longest names first, so that M does not take M2's place.
    QStringList names = v.keys();
    std::sort(names.begin(), names.end(), [](const QString& l, const QString& r) { return l.size() > r.size(); });
    for (const QString& name : names)
        physics.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(name)), v[name]);
    const QString path = m_dir->filePath(QStringLiteral("held.kfml"));
    const QString items = QString(level).replace(QLatin1String("%1"), testDataPath(QStringLiteral("sprites/ball.png")));
    writeText(path, (items.startsWith(QLatin1String("<view")) ? items : QStringLiteral("<view>%1</view>").arg(items)).toUtf8());
    writeText(path + QStringLiteral(".phyxml"), physics.toUtf8());
    KFLevelEditor window;
    chooseFile(path);
    QTest::mouseClick(window.form().openButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), path);
    QCOMPARE(countOf(window, CircleShapeItemType), 2);
    QCOMPARE(countOf(window, PinJointItemType), 1);
    QCOMPARE(shownProblem(window), QString(message).replace(QLatin1String("%1"), testDataPath(QStringLiteral("sprites/ball.png"))));
}

// What cannot be held at all is left out, counted, and the level opens
// untitled with one message saying so, so that Save asks for a name.
void TestLevelCommands::whatCannotBeReadIsCounted_data()
{
    QTest::addColumn<QByteArray>("objects");
    QTest::addColumn<QString>("message");
    const QByteArray ids = "<id>9</id><body_a_id>1</body_a_id><body_b_id>0</body_b_id>";
    QTest::newRow("joints and a shape")
        << "<constraint type=\"spline\">" + ids + "</constraint>"
               "<constraint type=\"gear\"><ratio>0</ratio>" + ids + "</constraint>"
               "<constraint type=\"pin\"><id>10</id><body_a_id>1</body_a_id><body_b_id>77</body_b_id></constraint>"
               "<shape type=\"poly\"><verts numVerts=\"3\"><vert x=\"0\" y=\"0\" /><vert x=\"1\" y=\"0\" />"
               "<vert x=\"0\" y=\"1\" /></verts><id>4</id><body_id>0</body_id></shape>"
        << QStringLiteral("3 joints and 1 shape of its physics file");
    QTest::newRow("a joint without an item")
        << "<constraint type=\"ratchet\"><ratchet>1</ratchet>" + ids + "</constraint>"
        << QStringLiteral("1 joint of its physics file");
    QTest::newRow("shapes of unknown kinds")
        << QByteArray("<shape type=\"box\"><id>5</id></shape><shape><id>6</id></shape>")
        << QStringLiteral("2 shapes of its physics file");
}

void TestLevelCommands::whatCannotBeReadIsCounted()
{
    QFETCH(QByteArray, objects);
    QFETCH(QString, message);
    const QString level = m_dir->filePath(QStringLiteral("lost.kfml"));
    const QString physicsFile = level + QStringLiteral(".phyxml");
    writeText(level, "<view/>");
    const QByteArray physics = "<space><iterations>10</iterations><shape type=\"circle\"><radius>10</radius><id>1</id>"
                               "<body_id>1</body_id><body><id>1</id><mass>1</mass><inertia>100</inertia></body></shape>"
        + objects + "</space>";
    writeText(physicsFile, physics);
    KFLevelEditor window;
    window.openFile(level);
    QVERIFY(window.currentFileName().isEmpty());
    QCOMPARE(countOf(window, CircleShapeItemType), 1);
    const QString shown = shownProblem(window);
    QVERIFY2(shown.contains(message + QStringLiteral(" ") + QDir::toNativeSeparators(physicsFile)
                            + QStringLiteral(" could not be read")),
             qPrintable(shown));

    bool asked = false;
    answerNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); }, &asked);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QVERIFY(asked);
    QCOMPARE(readAll(physicsFile), physics);
}

// A segment (the ground) carries no sprite: a sprite whose shape_id names
// one opens untied where the file puts it, is saved there, and Open says so.
void TestLevelCommands::spritesNamingASegmentStayWhereTheFilePutsThem_data()
{
    QTest::addColumn<QString>("items");     // the view's elements; %1 is the image
    QTest::addColumn<QStringList>("places"); // each sprite's x and y as saved, in file order
    QTest::addColumn<int>("tied");
    QTest::addColumn<QString>("said");
    QTest::newRow("one sprite")
        << "<item file=\"%1\" x=\"30\" y=\"40\" shape_id=\"1\"/>" << QStringList{"30 40"} << 0
        << "1 sprite named a segment, which carries no sprite, so it stands untied where the file puts it: "
           "sprite ball.png at (30, 40)";
    QTest::newRow("a sprite nested in another")
        << "<item file=\"%1\" x=\"30\" y=\"40\" shape_id=\"1\"><item file=\"%1\" x=\"-5\" y=\"7\" shape_id=\"1\"/></item>"
        << QStringList{"30 40", "-5 7"} << 0
        << "2 sprites named segments, which carry no sprite, so they stand untied where the file puts them; "
           "the first: sprite ball.png at (30, 40)";
    QTest::newRow("beside a sprite tied to a circle")
        << "<item file=\"%1\" x=\"30\" y=\"40\" shape_id=\"1\"/><item file=\"%1\" x=\"200\" y=\"100\" shape_id=\"3\"/>"
        << QStringList{"30 40", "200 100"} << 1
        << "1 sprite named a segment, which carries no sprite, so it stands untied where the file puts it: "
           "sprite ball.png at (30, 40)";
}

void TestLevelCommands::spritesNamingASegmentStayWhereTheFilePutsThem()
{
    QFETCH(QString, items);
    QFETCH(QStringList, places);
    QFETCH(int, tied);
    QFETCH(QString, said);
    const QString level = m_dir->filePath(QStringLiteral("ground.kfml"));
    QVERIFY(copyFixture(QStringLiteral("sprites/ball.png"), m_dir->filePath(QStringLiteral("ball.png"))));
    writeText(level, QStringLiteral("<view>%1</view>").arg(items.arg(QStringLiteral("ball.png"))).toUtf8());
    writeText(level + QStringLiteral(".phyxml"),
              "<space><shape type=\"segment\"><a x=\"-300\" y=\"-100\"/><b x=\"300\" y=\"-100\"/><radius>2</radius>"
              "<id>1</id><body_id>0</body_id><body/></shape>"
              "<shape type=\"circle\"><radius>10</radius><id>3</id><body_id>4</body_id>"
              "<body><id>4</id><mass>1</mass><inertia>100</inertia><p x=\"200\" y=\"100\"/></body></shape></space>");
    static const QRegularExpression place(QStringLiteral("<item [^>]*x=\"([^\"]*)\" y=\"([^\"]*)\""));
    const auto savedPlaces = [&level] {
        QStringList out;
        auto it = place.globalMatch(QString::fromUtf8(readAll(level)));
        while (it.hasNext()) {
            const auto m = it.next();
            out << m.captured(1) + QLatin1Char(' ') + m.captured(2);
        }
        return out;
    };

    KFLevelEditor window;
    chooseFile(level);
    QTest::mouseClick(window.form().openButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), level);
    QVERIFY2(shownProblem(window).contains(said), qPrintable(shownProblem(window)));
    const QList<QGraphicsItem*> sprites = itemsOfType(window, GraphicItemType);
    QCOMPARE(sprites.size(), places.size());
    int tiedRead = 0;
    for (QGraphicsItem* sprite : sprites) {
        if (ShapeItem* shape = tiedShape(static_cast<GraphicItem*>(sprite))) {
            QCOMPARE(graphicsOf(shape)->type(), int(CircleShapeItemType));
            ++tiedRead;
        }
    }
    QCOMPARE(tiedRead, tied);

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(savedPlaces(), places);
    QCOMPARE(int(readAll(level).count("shape_id=")), tied);

    KFLevelEditor reopened;
    reopened.openFile(level);
    QVERIFY2(!shownProblem(reopened).contains(QStringLiteral("segment")), qPrintable(shownProblem(reopened)));
    QTest::mouseClick(reopened.form().saveButton, Qt::LeftButton);
    QCOMPARE(savedPlaces(), places);
}

void TestLevelCommands::polygonOutlineIsSavedAsShown_data()
{
    // The default box's handles, clockwise: (-15, 15), (15, 15), (15, -15), (-15, -15).
    QTest::addColumn<bool>("added");     // Control on the handle at (15, 15) first, which is then dragged off
    QTest::addColumn<QPointF>("via");    // a step of the drag before the last; (0, 0) for none
    QTest::addColumn<QPointF>("to");     // where the handle is dragged, in the box's coordinates
    QTest::addColumn<double>("rescale"); // a Rescale after the drag; 0 for none
    QTest::addColumn<QString>("said");   // "", "stop" or "refuse"
    const QPointF none;
    QTest::newRow("concave drag") << false << none << QPointF(-25, 40) << 0.0 << "refuse";
    QTest::newRow("inward drag") << false << none << QPointF(-5, -5) << 0.0 << "refuse";
    QTest::newRow("outward, then inward drag") << false << QPointF(22, 8) << QPointF(-5, -5) << 0.0 << "stop";
    QTest::newRow("split corner dragged off") << true << none << QPointF(22, 8) << 0.0 << "";
    QTest::newRow("split corner dragged in") << true << none << QPointF(5, 5) << 0.0 << "refuse";
    QTest::newRow("split corner dragged off, then in") << true << QPointF(22, 8) << QPointF(5, 5) << 0.0 << "stop";
    QTest::newRow("Rescale after a drag") << false << none << QPointF(25, 20) << 2.0 << "";
    QTest::newRow("Rescale after a refused drag") << false << none << QPointF(-5, -5) << 0.5 << "refuse";
    QTest::newRow("Rescale after a stopped drag") << false << QPointF(22, 8) << QPointF(-5, -5) << 0.5 << "stop";
    QTest::newRow("Rescale after a split corner") << true << none << QPointF(22, 8) << -2.0 << "";
}

// Whatever road edits a polygon shape's outline, the window shows the outline
// the shape keeps, and so the one Save writes and a reopen shows: an outline
// the shape cannot take is refused at the edit, with the reason, and a drag
// stops at the last outline taken on its way, which the window says.
void TestLevelCommands::polygonOutlineIsSavedAsShown()
{
    QFETCH(bool, added);
    QFETCH(QPointF, via);
    QFETCH(QPointF, to);
    QFETCH(double, rescale);
    QFETCH(QString, said);
    const QString level = m_dir->filePath(QStringLiteral("outline.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openFile(level);
    EditorScene* scene = window.form().editorView->editorScene();
    PolyShapeItem* box = addBox(window, QPointF(100, 50));
    box->setFocus();

    ItemNode* corner = box->handles().at(1);
    if (added) {
        scene->clearSelection();
        corner->setSelected(true);
        QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QCoreApplication::sendEvent(scene, &control);
        QCOMPARE(box->handles().size(), 5);
        // The new handle is on the corner, which the outline keeps once.
        QVERIFY(sameOutline(savedPolygonOutline(saveThroughWindow(window, level).physics.toUtf8()),
                            shownOutline(box)));
        // Save took the keyboard focus, and with it the handles.
        box->setFocus();
    }
    QList<QPointF> expected = box->handlePositions();
    const QPointF from = corner->scenePos();
    sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from);
    if (!via.isNull())
        sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, box->mapToScene(via), from);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, box->mapToScene(to), from);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, box->mapToScene(to), from);
    const QString shown = shownProblem(window);
    if (said == QLatin1String("stop")) {
        QCOMPARE(shown, PolyShapeItem::outlineStop());
        expected[box->handles().indexOf(corner)] = via;
    } else if (said == QLatin1String("refuse")) {
        QCOMPARE(shown, PolyShapeItem::outlineRule());
    } else {
        QCOMPARE(shown, QString());
        expected[box->handles().indexOf(corner)] = to;
    }
    for (QPointF& p : expected)
        p = box->mapToScene(p);
    QVERIFY(sameOutline(shownOutline(box), expected));

    if (rescale != 0) {
        typeIntoInputDialog(QString::number(rescale));
        QTest::mouseClick(window.form().rescaleButton, Qt::LeftButton);
        for (QPointF& p : expected)
            p *= rescale;
    }
    QVERIFY(sameOutline(shownOutline(box), expected));

    const SavedLevel saved = saveThroughWindow(window, level);
    QVERIFY(sameOutline(savedPolygonOutline(saved.physics.toUtf8()), expected));
    KFLevelEditor reopened;
    reopened.openFile(level);
    const QList<QGraphicsItem*> polygons = itemsOfType(reopened, PolyShapeItemType);
    QCOMPARE(polygons.size(), 1);
    QVERIFY(sameOutline(shownOutline(static_cast<PolyShapeItem*>(polygons.first())), expected));
}

void TestLevelCommands::controlOnAPolygonNodeSplitsIt_data()
{
    QTest::addColumn<QList<QPointF>>("outline"); // clockwise, body coordinates
    QTest::addColumn<int>("index");              // of the handle selected for Control
    // The drag of the selected handle after Control, step by step, each step a
    // multiple of a small move off the outline (a multiple below 0 goes in).
    QTest::addColumn<QList<double>>("steps");
    QTest::addColumn<double>("rest");            // where the handle ends, as such a multiple
    QTest::addColumn<QString>("said");           // "", "stop" or "refuse"
    const QList<QPointF> box{{-15, 15}, {15, 15}, {15, -15}, {-15, -15}};
    for (int k = 0; k < 4; ++k) {
        QTest::addRow("box, node %d", k) << box << k << QList<double>{} << 0.0 << "";
        QTest::addRow("box, node %d dragged off", k) << box << k << QList<double>{1} << 1.0 << "";
    }
    QTest::newRow("box, dragged in") << box << 1 << QList<double>{-2} << 0.0 << "refuse";
    QTest::newRow("box, dragged off then in") << box << 1 << QList<double>{1, -2} << 1.0 << "stop";
    QTest::newRow("box, dragged in and back off") << box << 1 << QList<double>{1, -2, 0.5} << 0.5 << "";
    QTest::newRow("box, last node dragged off then in") << box << 3 << QList<double>{0.5, 1, -1} << 1.0 << "stop";
    const QList<QList<QPointF>> pentagons{pentagon({3.71, -2.29}, 23.456, 0.3), pentagon({-0.1, 0.7}, 7.77, 1.234),
                                          pentagon({123.4567, -89.123}, 9.87, -2.5),
                                          pentagon({0.333, 0.666}, 101.101, 3.0)};
    for (int p = 0; p < pentagons.size(); ++p) {
        for (int k = 0; k < 5; ++k) {
            QTest::addRow("pentagon %d, node %d", p, k) << pentagons[p] << k << QList<double>{} << 0.0 << "";
            QTest::addRow("pentagon %d, node %d dragged off", p, k)
                << pentagons[p] << k << QList<double>{0.5, 1} << 1.0 << "";
        }
        QTest::addRow("pentagon %d, dragged in", p) << pentagons[p] << 2 << QList<double>{-1} << 0.0 << "refuse";
        QTest::addRow("pentagon %d, dragged off then in", p)
            << pentagons[p] << 4 << QList<double>{1, -1} << 1.0 << "stop";
    }
}

// Control on a selected node of a polygon shape puts a new node on it, at its
// index in the list; the selected node stays selected, on top, and a drag takes
// it off the new one, which stays behind. Two nodes on one place are one
// corner of the shape, so the split alone leaves the outline as it was. A drag
// that would leave the outline concave stops at the last outline taken on its
// way, or is refused when it took none, and the window says which. Saved and
// reopened, the outline is the one the window showed. Delete or Backspace
// then takes the whole shape.
void TestLevelCommands::controlOnAPolygonNodeSplitsIt()
{
    QFETCH(QList<QPointF>, outline);
    QFETCH(int, index);
    QFETCH(QList<double>, steps);
    QFETCH(double, rest);
    QFETCH(QString, said);
    const QString level = m_dir->filePath(QStringLiteral("split.kfml"));
    writeText(level, QByteArray());
    KFLevelEditor window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.openFile(level);
    EditorScene* scene = window.form().editorView->editorScene();
    PolyShapeItem* polygon = addPolygon(window, QPointF(100, 50), outline);
    QCOMPARE(polygon->handlePositions(), outline);
    polygon->setFocus();

    const qsizetype n = outline.size();
    const QPointF corner = outline[index];
    // A small move off the outline, between the edge coming in, carried on,
    // and the edge going out: a drag there keeps it convex.
    const QLineF in(outline[(index + n - 1) % n], corner);
    const QLineF out(corner, outline[(index + 1) % n]);
    const QPointF off = (in.unitVector().p2() - in.p1() + out.unitVector().p2() - out.p1()) * out.length() / 10;

    ItemNode* selected = polygon->handles().at(index);
    scene->clearSelection();
    selected->setSelected(true);
    QTest::keyClick(window.form().editorView->viewport(), Qt::Key_Control);
    const QList<ItemNode*> handles = polygon->handles();
    QCOMPARE(handles.size(), n + 1);
    QCOMPARE(handles.at(index + 1), selected);
    QVERIFY(selected->isSelected());
    QVERIFY(!handles.at(index)->isSelected());
    QCOMPARE(handles.at(index)->pos(), corner);
    QCOMPARE(selected->pos(), corner);
    QCOMPARE(handles.last()->brush().color(), QColor(Qt::red));
    QCOMPARE(handles.at(index)->brush().color(), QColor(Qt::yellow));
    QCOMPARE(shownProblem(window), QString());
    // The shape keeps the corner once.
    QCOMPARE(cpPolyShapeGetCount(polygon->cpshape()), int(n));

    const QPointF from = polygon->mapToScene(corner);
    QCOMPARE(scene->itemAt(from, QTransform()), selected);
    sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from);
    for (double step : std::as_const(steps))
        sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, polygon->mapToScene(corner + step * off), from);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, polygon->mapToScene(corner + rest * off), from);

    QList<QPointF> expected = outline;
    expected.insert(index + 1, corner + rest * off);
    QCOMPARE(polygon->handles().size(), n + 1);
    QCOMPARE(polygon->handles().at(index + 1), selected);
    QCOMPARE(polygon->handles().at(index)->pos(), corner);
    QVERIFY(QLineF(selected->pos(), corner + rest * off).length() < 1e-9);
    const QString shown = shownProblem(window);
    if (said == QLatin1String("stop"))
        QCOMPARE(shown, PolyShapeItem::outlineStop());
    else if (said == QLatin1String("refuse"))
        QCOMPARE(shown, PolyShapeItem::outlineRule());
    else
        QCOMPARE(shown, QString());

    QList<QPointF> shownInScene;
    for (const QPointF& p : std::as_const(expected))
        shownInScene << polygon->mapToScene(p);
    QVERIFY(sameOutline(shownOutline(polygon), shownInScene));
    const SavedLevel saved = saveThroughWindow(window, level);
    QVERIFY(sameOutline(savedPolygonOutline(saved.physics.toUtf8()), shownInScene));
    KFLevelEditor reopened;
    reopened.openFile(level);
    const QList<QGraphicsItem*> polygons = itemsOfType(reopened, PolyShapeItemType);
    QCOMPARE(polygons.size(), 1);
    QVERIFY(sameOutline(shownOutline(static_cast<PolyShapeItem*>(polygons.first())), shownInScene));
    QCOMPARE(static_cast<PolyShapeItem*>(polygons.first())->handles().size(), cornersOf(shownInScene).size());

    // Delete, a node selected or not, takes the whole shape.
    polygon->setFocus();
    QCOMPARE(scene->focusItem(), polygon);
    if (index % 2 == 0) {
        scene->clearSelection();
        selected->setSelected(true);
    }
    QTest::keyClick(window.form().editorView->viewport(), index % 2 == 0 ? Qt::Key_Delete : Qt::Key_Backspace);
    flushDeletes();
    QVERIFY(itemsOfType(window, PolyShapeItemType).isEmpty());
    QCOMPARE(shapeCount(window.form().editorView->space()), 0);
}

LEVELEDITOR_GUI_TEST_MAIN(TestLevelCommands)
#include "tst_levelcommands.moc"
