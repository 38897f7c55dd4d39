#include <QAction>
#include <QClipboard>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPixmapCache>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QUndoStack>
#include <QUndoView>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Actions/ActionModel.h"
#include "Views/ActionView.h"
#include "actions/CCActionManager.h"
#include "GuiTestMain.h"
#include "Items/CircleShapeItem.h"
#include "Items/ShapeItem.h"
#include "Items/ShapeTie.h"
#include "Items/ConstraintItem.h"
#include "Items/ColorMarkerItem.h"
#include "Items/GradientItem.h"
#include "Items/GraphicItem.h"
#include "Items/AbstractLineItem.h"
#include "Items/SpriteSheetItem.h"
#include "Items/TextItem.h"
#include "Items/Item.h"
#include "KFLevelEditor.h"
#include "LevelFileController.h"
#include "LevelFileText.h"
#include "PhysicsFileText.h"
#include "Toolkit/SpriteListModel.h"
#include "cpSpaceSerializer/JointKinds.h"
#include "ui_KFLevelEditor.h"
#include "propertyeditor/QPropertyEditorWidget.h"
#include "SceneMouse.h"
#include "Settings.h"
#include "SpaceTestSupport.h"
#include "TestSupport.h"
#include "Tools/JointTools.h"
#include "Tools/ShapeTools.h"
#include "Views/EditorView.h"
#include "Views/SpriteListView.h"
#include "cpSpaceSerializer/PhysicsRules.h"
#include "WindowTestSupport.h"

namespace {

// A sprite of the fixture image placed on the window's canvas.
GraphicItem* addSprite(KFLevelEditor& window, QPointF at)
{
    EditorView* canvas = window.form().editorView;
    auto* sprite = new GraphicItem(int(at.x()), int(at.y()), testDataPath(QStringLiteral("sprites/ball.png")),
                                   canvas->space(), nullptr);
    canvas->editorScene()->addItem(sprite);
    sprite->setPos(at);
    return sprite;
}

CircleShapeItem* addCircle(KFLevelEditor& window, QPointF at)
{
    EditorView* canvas = window.form().editorView;
    auto* circle = new CircleShapeItem(canvas->space(), CircleTool::createDefaultShape(canvas->space(), cpv(at.x(), at.y())));
    canvas->editorScene()->addItem(circle);
    return circle;
}

// Rejects every modal dialog that comes up while it is alive, and counts them.
class DialogCounter
{
public:
    DialogCounter()
    {
        m_poller.setInterval(0);
        QObject::connect(&m_poller, &QTimer::timeout, [this]() {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || m_answered.contains(dialog))
                return;
            m_answered.insert(dialog);
            dialog->reject();
        });
        m_poller.start();
    }
    int count() const { return int(m_answered.size()); }

private:
    QTimer m_poller;
    QSet<QDialog*> m_answered;
};

// Drags the named kind from the window's palette onto the model.
bool dropFromPalette(KFLevelEditor& window, ActionModel* model, const QString& kind)
{
    QAbstractItemModel* palette = window.form().actionList->model();
    for (int row = 0; row < palette->rowCount(); ++row) {
        const QModelIndex index = palette->index(row, 0);
        if (index.data().toString() != kind)
            continue;
        std::unique_ptr<QMimeData> data(palette->mimeData({index}));
        return model->dropMimeData(data.get(), Qt::CopyAction, -1, -1, QModelIndex());
    }
    return false;
}

void clickOnCanvas(KFLevelEditor& window, QPointF scenePt)
{
    EditorView* canvas = window.form().editorView;
    const QPoint at = canvas->mapFromScene(scenePt);
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

template <typename Item>
QList<Item*> itemsOf(KFLevelEditor& window, int type)
{
    QList<Item*> out;
    for (QGraphicsItem* item : window.form().editorView->editorScene()->items())
        if (item->type() == type)
            out << static_cast<Item*>(item);
    return out;
}

// Puts the text into the text item being edited, by one road: "paste"
// (Shift+Insert), "type" (one key carrying it all, as a keyboard sends an
// emoji) or "input method" (a commit).
void putIntoText(EditorView* canvas, const QString& road, const QString& inserted)
{
    if (road == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(inserted);
        QTest::keyClick(canvas->viewport(), Qt::Key_Insert, Qt::ShiftModifier);
    } else if (road == QLatin1String("type")) {
        QTest::sendKeyEvent(QTest::Click, canvas->viewport(), Qt::Key_unknown, inserted, Qt::NoModifier);
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(inserted);
        QCoreApplication::sendEvent(canvas, &commit);
    }
}

// Whether the window's message says that so many characters were left out of
// a text; for none, whether it says nothing.
bool saysLeftOutOfText(const QString& said, int dropped)
{
    if (dropped == 0)
        return said.isEmpty();
    return said.startsWith(QStringLiteral("%1 character").arg(dropped)) && said.endsWith(QStringLiteral(" left out of the text"));
}

// The text of the one text item of the level at path, opened in a new window.
QString reopenedText(const QString& path)
{
    KFLevelEditor reopened;
    reopened.openFile(path);
    const QList<TextItem*> texts = itemsOf<TextItem>(reopened, TextItemType);
    return texts.size() == 1 ? texts.first()->toPlainText() : QStringLiteral("<%1 texts>").arg(texts.size());
}

// Writes the text to the path, making the folders on the way.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(text) == text.size();
}

bool copyTo(const QString& fixture, const QString& path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && QFile::copy(spritePath(fixture), path);
}

// A level of one sprite showing ball.png at the origin, with an empty physics
// file beside it.
bool writeBallLevel(const QString& level)
{
    return writeFile(level, "<view><item file=\"ball.png\" x=\"0\" y=\"0\" z=\"0\"/></view>")
        && writeFile(level + QStringLiteral(".phyxml"), QByteArray());
}

// Makes the folder the working one while it lives.
class WorkingFolder
{
public:
    explicit WorkingFolder(const QString& path)
        : m_previous(QDir::currentPath())
    {
        QDir().mkpath(path);
        QDir::setCurrent(path);
    }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// What Qt sends when the pointer enters and leaves a widget with a status tip.
void hoverStatusTip(QWidget* widget, const QString& tip)
{
    QStatusTipEvent enter(tip);
    QCoreApplication::sendEvent(widget, &enter);
    QStatusTipEvent leave{QString()};
    QCoreApplication::sendEvent(widget, &leave);
}

// Sprites nested depth deep, each scaled and turned.
QString nestedSprites(int depth, const QString& attributes)
{
    const QString file = testDataPath(QStringLiteral("sprites/ball.png"));
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<item file=\"%1\" %2>").arg(file, attributes);
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</item>");
    return text;
}

// A static polygon shape, a static segment from the place mirrored through the
// origin to it, and a body of one circle, each with its corners, ends or centre
// at the given place.
QString physicsAt(const QString& shape, double x, double y)
{
    const QString body = QStringLiteral("<body><id>2</id><mass>1</mass><inertia>1</inertia><p x=\"%1\" y=\"%2\"/>"
                                        "<v x=\"0\" y=\"0\"/><f x=\"0\" y=\"0\"/><a>0</a><w>0</w><t>0</t></body>")
                             .arg(x).arg(y);
    const QString common = QStringLiteral("<sensor>0</sensor><e>0</e><u>0</u><surface_v x=\"0\" y=\"0\"/>"
                                          "<collision_type>0</collision_type><group>0</group><layers>1</layers>");
    if (shape == QLatin1String("segment"))
        return QStringLiteral("<shape type=\"segment\"><a x=\"-%1\" y=\"-%2\"/><b x=\"%1\" y=\"%2\"/>"
                              "<radius>10</radius><id>1</id><body_id>0</body_id>%3<body/></shape>")
            .arg(x).arg(y).arg(common);
    if (shape == QLatin1String("poly"))
        return QStringLiteral("<shape type=\"poly\"><verts numVerts=\"3\"><vert x=\"0\" y=\"0\"/>"
                              "<vert x=\"%1\" y=\"%2\"/><vert x=\"%1\" y=\"0\"/></verts><id>1</id>"
                              "<body_id>0</body_id>%3<body/></shape>")
            .arg(x).arg(y).arg(common);
    return QStringLiteral("<shape type=\"circle\"><offset x=\"0\" y=\"0\"/><radius>5</radius><id>1</id>"
                          "<body_id>2</body_id>%1%2</shape>"
                          "<shape type=\"circle\"><offset x=\"0\" y=\"0\"/><radius>5</radius><id>3</id>"
                          "<body_id>4</body_id>%1<body><id>4</id><mass>1</mass><inertia>1</inertia><p x=\"0\" y=\"0\"/>"
                          "<v x=\"0\" y=\"0\"/><f x=\"0\" y=\"0\"/><a>0</a><w>0</w><t>0</t></body></shape>"
                          "<constraint type=\"pin\"><anchr1 x=\"0\" y=\"0\"/><anchr2 x=\"0\" y=\"0\"/><dist>1</dist>"
                          "<jnAcc>0</jnAcc><id>5</id><body_a_id>2</body_a_id><body_b_id>4</body_b_id>"
                          "<maxForce>INF</maxForce><biasCoef>0.1</biasCoef><maxBias>INF</maxBias></constraint>")
        .arg(common, body);
}

QString actionLayout(QToolBar* bar)
{
    QStringList names;
    for (QAction* a : bar->actions())
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return names.join(QLatin1Char(' '));
}

// Programs started for one test, each ended when the test ends, however it ends.
class Children
{
public:
    ~Children()
    {
        for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
            QProcess& process = **it;
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
        }
    }
    QProcess& start(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess& process = *m_processes.back();
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
        return process;
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The rest of the first line the process prints that starts with prefix; empty
// when none comes within ms.
QString lineFrom(QProcess& process, const QString& prefix, int ms)
{
    const QDeadlineTimer deadline(ms);
    for (;;) {
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed();
        }
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return QString();
        process.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(1000))));
    }
}

QPoint pointOf(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    return parts.size() == 2 ? QPoint(parts.at(0).toInt(), parts.at(1).toInt()) : QPoint(-1, -1);
}

// A circle on the space's static body: a sprite tied to it stands where it is.
CircleShapeItem* addStaticCircle(KFLevelEditor& window, QPointF at)
{
    EditorView* canvas = window.form().editorView;
    cpSpace* space = canvas->space();
    cpShape* shape = cpSpaceAddShape(space, cpCircleShapeNew(cpSpaceGetStaticBody(space), 3, cpv(at.x(), at.y())));
    auto* circle = new CircleShapeItem(space, shape);
    canvas->editorScene()->addItem(circle);
    return circle;
}

// A scene point where the item is the topmost one a press can select, to press it by.
QPointF grabPoint(QGraphicsItem* item)
{
    const QRectF bounds = item->sceneBoundingRect();
    for (qreal y = bounds.top() + 1; y < bounds.bottom(); y += 2) {
        for (qreal x = bounds.left() + 1; x < bounds.right(); x += 2) {
            const QList<QGraphicsItem*> under = item->scene()->items(QPointF(x, y));
            const auto pressed = std::find_if(under.begin(), under.end(), [](QGraphicsItem* candidate) {
                return candidate->flags().testFlag(QGraphicsItem::ItemIsSelectable);
            });
            if (pressed != under.end() && *pressed == item)
                return QPointF(x, y);
        }
    }
    return bounds.center();
}

// The position row as the panel shows it for a point.
QString shownPoint(QPointF p)
{
    return QStringLiteral("[ %1, %2]").arg(p.x()).arg(p.y());
}

// Replaces the window's level by the named road, as a user does: the New,
// Clear, Open or Reload button, or the level file dropped on the window.
bool replaceLevel(KFLevelEditor& window, const QString& road, const QString& level)
{
    const std::map<QString, QPushButton*> buttons{{QStringLiteral("new"), window.form().newButton},
                                                  {QStringLiteral("clear"), window.form().clearButton},
                                                  {QStringLiteral("open"), window.form().openButton},
                                                  {QStringLiteral("reload"), window.form().reloadButton}};
    if (road == QLatin1String("open"))
        chooseFile(level);
    if (const auto button = buttons.find(road); button != buttons.end()) {
        QTest::mouseClick(button->second, Qt::LeftButton);
        return true;
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(level)});
    QDragEnterEvent enter(QPoint(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// Starts an X server of the test's own (1280 by 1024) and gives the
// environment of the programs to run on it; false when it did not start.
bool startXServer(Children& children, QProcessEnvironment* env)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    // The server picks a free display and prints its number once it is ready.
    QProcess& server = children.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                                      QProcessEnvironment::systemEnvironment());
    const QString display = lineFrom(server, QString(), 15000);
    if (display.isEmpty())
        return false;
    *env = QProcessEnvironment::systemEnvironment();
    env->insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    env->insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return true;
}

// What the program prints, once it has ended.
QString outputOf(Children& children, const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess& process = children.start(program, args, env);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The value cell of the named row of the property panel, at any depth.
QModelIndex panelValue(QPropertyEditorWidget* panel, const QString& name)
{
    return panelValue(panel->model(), name);
}

// Opens the number editor of the panel's cell, focused; null when none opens.
QDoubleSpinBox* openNumberEditor(QPropertyEditorWidget* panel, const QModelIndex& cell)
{
    panel->setCurrentIndex(cell);
    panel->edit(cell);
    auto* editor = qobject_cast<QDoubleSpinBox*>(panel->indexWidget(cell));
    if (editor)
        editor->setFocus();
    return editor;
}

// Types text over the whole of the open editor's text as a hand does: the keys
// come one per turn of the event loop, where the window's panel refresh runs.
// False when the editor does not stay open meanwhile.
bool typeOver(QPropertyEditorWidget* panel, const QModelIndex& cell, QDoubleSpinBox* editor, const QString& text)
{
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    for (const QChar key : text) {
        QTest::keyClick(editor, key.toLatin1());
        settlePanels();
        if (panel->indexWidget(cell) != editor)
            return false;
    }
    return true;
}

// How many of the dataChanged signals caught cover the cell.
int announcementsOf(const QSignalSpy& changed, const QModelIndex& cell)
{
    int count = 0;
    for (const QList<QVariant>& arguments : changed) {
        const auto from = arguments.at(0).value<QModelIndex>();
        const auto to = arguments.at(1).value<QModelIndex>();
        if (from.parent() == cell.parent() && from.row() <= cell.row() && cell.row() <= to.row()
            && from.column() <= cell.column() && cell.column() <= to.column())
            ++count;
    }
    return count;
}

// A tool tip or label text as the user reads it: Qt takes a text that might be
// markup as markup.
QString readAs(const QString& shown)
{
    QTextDocument document;
    if (Qt::mightBeRichText(shown))
        document.setHtml(shown);
    else
        document.setPlainText(shown);
    return document.toPlainText();
}

// What the tool tip of the view's entry reads, as the pointer resting on it brings it up.
QString toolTipOf(QAbstractItemView* view, const QModelIndex& index)
{
    QToolTip::hideText();
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    return readAs(QToolTip::text());
}

bool showsPlayIcon(QAbstractButton* button)
{
    return button->icon().pixmap(16, 16).toImage()
        == QIcon(QStringLiteral(":/images/play.png")).pixmap(16, 16).toImage();
}

// Whether the tool is of the class Tool itself, not only of a base of it.
using ToolClassTest = bool (*)(const AbstractItemTool*);

template <typename Tool>
bool isOfClass(const AbstractItemTool* tool)
{
    return tool && typeid(*tool) == typeid(Tool);
}

} // namespace

Q_DECLARE_METATYPE(ToolClassTest)

class TestKFLevelEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowAndDocks();
    void actions_data();
    void actions();
    void buttonsAndPanels();
    void constructorWiring();
    void toolsFallBackToThePointer();
    void jointToolsDrawTheirKind_data();
    void jointToolsDrawTheirKind();
    void buttonsRunTheirSlotOnce_data();
    void buttonsRunTheirSlotOnce();
    void physicsButtonRunsAndPauses();
    void slotsFollowTheCanvas();
    void selectionDrivesThePanels();
    void panelsFollowASelectionBatchOnce();
    void sceneTreeFollowsEdits();
    void historyFollowsABatchOnce();
    void physicsTicksLeaveTheSceneTree();
    void physicsRunHoldsTheSceneRect_data();
    void physicsRunHoldsTheSceneRect();
    void playAndStopASpritesActions();
    void showPhysicsItems();
    void layoutSurvivesARestart();
    void floatingPanelsComeBackInSight();
    void floatingPanelsComeBackOverTheWindowOnAnXServer();
    void clearAndShutDownWhileEverythingRuns();
    void missingLevelOpensTitled_data();
    void missingLevelOpensTitled();
    void missingPhysicsFileIsTold_data();
    void missingPhysicsFileIsTold();
    void spriteScalesHeldAtTheBoundAreTold_data();
    void spriteScalesHeldAtTheBoundAreTold();
    void valuesPastThePanelAreHeldOnOpen_data();
    void valuesPastThePanelAreHeldOnOpen();
    void returnLeavesAPhysicsValueAsItWas_data();
    void returnLeavesAPhysicsValueAsItWas();
    void textHoldsWhatASaveKeeps_data();
    void textHoldsWhatASaveKeeps();
    void textEditsLikeATextField_data();
    void textEditsLikeATextField();
    void controlKeysInATextOnlyTurnAndDelete_data();
    void controlKeysInATextOnlyTurnAndDelete();
    void relativeImagesAreFoundBesideTheLevel_data();
    void relativeImagesAreFoundBesideTheLevel();
    void sameRelativeNameBesideTwoLevels();
    void saveAsElsewhereKeepsFilesFound_data();
    void saveAsElsewhereKeepsFilesFound();
    void saveAsResolvesNamesAndTellsChangedImages_data();
    void saveAsResolvesNamesAndTellsChangedImages();
    void aSpriteDeletedAcrossSaveAsComesBackFound();
    void saveTellsChangedImagesUntilReloaded();
    void saveTellsAnImageRewrittenInPlace_data();
    void saveTellsAnImageRewrittenInPlace();
    void unshownImagesAreCounted_data();
    void unshownImagesAreCounted();
    void statusMessageStaysUntilReplaced();
    void levelFileDroppedOnTheCanvasOpens();
    void farOffItemsPaint_data();
    void farOffItemsPaint();
    void nestOfScalesStaysWithinItsBound_data();
    void nestOfScalesStaysWithinItsBound();
    void panelFollowsEveryChangeOfItsItem_data();
    void panelFollowsEveryChangeOfItsItem();
    void physicsButtonFollowsTheSimulation_data();
    void physicsButtonFollowsTheSimulation();
    void nestingRefusalShownOnlyForARefusedDrop_data();
    void nestingRefusalShownOnlyForARefusedDrop();
    void sizeAndPlaceSurviveARestart();
    void closesWithPanelsDockedOrFloating_data();
    void closesWithPanelsDockedOrFloating();
    void namesReadAsWritten_data();
    void namesReadAsWritten();
    void refusalGoesWithATakenEditOfItsValue_data();
    void refusalGoesWithATakenEditOfItsValue();
    void levelComesInInView_data();
    void levelComesInInView();
    void newLevelStartsWithNothingSaid_data();
    void newLevelStartsWithNothingSaid();
    void deleteTakesOnlyTheItemInFocus_data();
    void deleteTakesOnlyTheItemInFocus();
    void numberTypedIntoThePanelIsTaken_data();
    void numberTypedIntoThePanelIsTaken();
    void numberTypedIntoThePanelOnAnXServer_data();
    void numberTypedIntoThePanelOnAnXServer();
    void refusedPanelEditShowsWhatTheSpriteHolds_data();
    void refusedPanelEditShowsWhatTheSpriteHolds();
    void refusedDragLeavesThePanelOnTheSprite_data();
    void refusedDragLeavesThePanelOnTheSprite();
};

void TestKFLevelEditor::init()
{
    Settings settings;
    settings.clear();
}

void TestKFLevelEditor::cleanup()
{
    CCActionManager::get()->removeAllActions();
    flushDeletes();
}

void TestKFLevelEditor::windowAndDocks()
{
    KFLevelEditor window;
    QCOMPARE(window.windowTitle(), QStringLiteral("KF Level Editor"));
    QCOMPARE(window.size(), QSize(1161, 792));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.acceptDrops());

    QStringList docks;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        docks << QStringLiteral("%1:%2").arg(dock->windowTitle()).arg(int(window.dockWidgetArea(dock)));
    QCOMPARE(docks, QStringList({"Tool Box:1", "Property Editor:2", "Action Editor:2", "Visible in Scene:2",
                                 "History:2", "Groups:2", "Magnifier:2"}));
    // Every dock and tool bar has a name, or the stored layout could not restore.
    for (QDockWidget* dock : window.findChildren<QDockWidget*>())
        QVERIFY(!dock->objectName().isEmpty());

    QToolBar* bar = window.findChild<QToolBar*>(QStringLiteral("toolBar"));
    QVERIFY(bar);
    QCOMPARE(window.toolBarArea(bar), Qt::TopToolBarArea);
    QCOMPARE(bar->iconSize(), QSize(16, 16));
    QCOMPARE(actionLayout(bar),
             QStringLiteral("pointerAction physicsPointerAction | cpCircleAction cpSegmentAction cpPolygonAction | "
                            "cpPivotAction cpPinAction cpSpringAction cpGearAction cpMotorAction cpSlideAction "
                            "cpRotarySpringAction cpRotaryLimitAction cpRatchetAction cpGrooveAction | "
                            "lineToolAction TextItemAction polyToolAction polyFanToolAction gradientToolAction "
                            "pathToolAction | colorMarkerActionTool"));
    QCOMPARE(window.form().menuFile->title(), QStringLiteral("File"));
    QCOMPARE(window.form().menuEdit->title(), QStringLiteral("Edit"));
    QCOMPARE(window.form().menuFile->actions(),
             QList<QAction*>({window.form().actionOpen_Project, window.form().exportColorMappingAction}));
    QCOMPARE(window.form().menuEdit->actions(), QList<QAction*>({window.form().actionUndo, window.form().actionRedo}));
}

void TestKFLevelEditor::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<bool>("hasIcon");
    const QString polyTip = QStringLiteral("Click anywhere on screen to drop a polygon and then use it's nodes to shape it");
    QTest::newRow("open") << "actionOpen_Project" << "Open..." << "Open" << "Ctrl+O" << "" << false;
    QTest::newRow("undo") << "actionUndo" << "Undo" << "Undo" << "Ctrl+Z" << "" << false;
    QTest::newRow("redo") << "actionRedo" << "Redo" << "Redo" << "Ctrl+Shift+Z" << "" << false;
    QTest::newRow("circle") << "cpCircleAction" << "Circle" << "Circle Shape" << "" << "" << true;
    QTest::newRow("rotary spring") << "cpRotarySpringAction" << "Rotary Spring" << "Rotary Spring Action" << ""
                                   << "Click and drag to create a Rotary Spring Joint, connect ends to shapes" << true;
    QTest::newRow("gear") << "cpGearAction" << "Gear" << "Gear Action" << ""
                          << "Click and drag to create a Gear Joint, connect ends to shapes" << true;
    QTest::newRow("groove") << "cpGrooveAction" << "Groove" << "Groove Joint" << ""
                            << "Click and drag to create a Groove Joint, connect ends to shapes" << true;
    QTest::newRow("ratchet") << "cpRatchetAction" << "Ratchet" << "Ratchet Joint" << "" << "" << true;
    QTest::newRow("strip") << "polyToolAction" << "Polygon" << "Polygon" << "" << polyTip << true;
    QTest::newRow("fan") << "polyFanToolAction" << "Polygon Fan" << "Polygon Fan" << "" << polyTip << true;
    QTest::newRow("line") << "lineToolAction" << "Line Tool" << "Line Tool" << ""
                          << "Click and drag to create a straight line" << true;
    QTest::newRow("path") << "pathToolAction" << "Path Tool" << "Path Tool" << ""
                          << "Click and drag to create a straight line" << true;
    QTest::newRow("text") << "TextItemAction" << "Text" << "Text Item" << "" << "Drop a text item" << true;
    QTest::newRow("gradient") << "gradientToolAction" << "Gradient" << "Gradient Tool" << ""
                              << "Click to drop a gradient" << true;
    QTest::newRow("marker") << "colorMarkerActionTool" << "Color Marker Tool" << "Color Marker Tool" << ""
                            << "Click to drop a color marker" << true;
    QTest::newRow("physics pointer") << "physicsPointerAction" << "Physics Pointer" << "Drag shapes with this pointer"
                                     << "" << "" << true;
    QTest::newRow("export") << "exportColorMappingAction" << "Export Color Mapping" << "Export Color Mapping" << ""
                            << "" << true;
}

void TestKFLevelEditor::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, shortcut);
    QFETCH(QString, statusTip);
    QFETCH(bool, hasIcon);
    KFLevelEditor window;
    auto* action = window.findChild<QAction*>(name);
    QVERIFY(action);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->toolTip(), toolTip);
    QCOMPARE(action->shortcut(), QKeySequence(shortcut));
    QCOMPARE(action->statusTip(), statusTip);
    QCOMPARE(!action->icon().isNull(), hasIcon);
    QVERIFY(!action->isCheckable());
}

void TestKFLevelEditor::buttonsAndPanels()
{
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    const QList<QPair<QPushButton*, QString>> buttons = {
        {ui.rescaleButton, "Rescale"}, {ui.newButton, "New"},         {ui.clearButton, "Clear"},
        {ui.reloadButton, "Reload"},   {ui.saveButton, "Save"},       {ui.saveAsButton, "Save As..."},
        {ui.openButton, "Open"},       {ui.addToLibrary, "+"},        {ui.deleteObjectButton, "-"},
        {ui.addToSpriteList, "+"},     {ui.removeFromSpriteList, "-"}, {ui.addToAnimationList, "+"},
        {ui.removeFromAnimationList, "-"}, {ui.plusProperty, "+"},   {ui.minusProperty, "-"}};
    for (const auto& b : buttons)
        QCOMPARE(b.first->text(), b.second);
    QVERIFY(ui.physicsButton->isCheckable());
    QVERIFY(!ui.physicsButton->isChecked());
    QVERIFY(!ui.physicsButton->icon().isNull());
    QVERIFY(ui.physicsButton->text().isEmpty());
    QVERIFY(!ui.actionPlayButton->icon().isNull());
    QVERIFY(!ui.actionStopButton->icon().isNull());
    QVERIFY(!ui.label->pixmap().isNull());
    QVERIFY(!ui.actionEditor->isEnabled());
    QCOMPARE(ui.toolBox->currentIndex(), 0);
    QCOMPARE(ui.toolBox->itemText(0), QStringLiteral("Animations"));
    QCOMPARE(ui.toolBox->itemText(1), QStringLiteral("Sprites"));
    QCOMPARE(ui.toolBox->itemText(2), QStringLiteral("Sprite Sheets"));
    QCOMPARE(ui.spriteSheetTabs->count(), 0);
    QCOMPARE(ui.spriteSheetTabs->tabPosition(), QTabWidget::West);
    QCOMPARE(ui.showPhysicsCheckBox->text(), QStringLiteral("Show Physics Items"));
    QVERIFY(!ui.showPhysicsCheckBox->isChecked());
    QVERIFY(ui.sceneTreeView->isHeaderHidden());

    // The "-" buttons and the actions without a command do nothing.
    const int items = ui.editorView->editorScene()->items().size();
    for (QPushButton* b : {ui.deleteObjectButton, ui.removeFromSpriteList, ui.removeFromAnimationList,
                           ui.plusProperty, ui.minusProperty})
        QTest::mouseClick(b, Qt::LeftButton);
    ui.actionOpen_Project->trigger();
    ui.cpRatchetAction->trigger();
    QCOMPARE(ui.editorView->editorScene()->items().size(), items);
    QVERIFY(!ui.editorView->currentTool());
}

void TestKFLevelEditor::constructorWiring()
{
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    EditorView* canvas = ui.editorView;

    // y points up on the canvas, and the magnifier shows the same scene four times larger.
    QCOMPARE(canvas->transform().m22(), -1.0);
    QCOMPARE(ui.magnifierView->scene(), static_cast<QGraphicsScene*>(canvas->editorScene()));
    QCOMPARE(ui.magnifierView->transform().m11(), 4.0);
    QCOMPARE(ui.magnifierView->transform().m22(), -4.0);
    QCOMPARE(canvas->levelEditor(), &window);

    int withTool = 0;
    for (QAction* action : window.findChildren<QAction*>()) {
        if (action->data().value<AbstractItemTool*>()) {
            ++withTool;
            QCOMPARE(action->data().value<AbstractItemTool*>()->editorView(), canvas);
        }
    }
    QCOMPARE(withTool, 20);
    for (QAction* none : {ui.pointerAction, ui.cpRatchetAction, ui.actionOpen_Project})
        QVERIFY(!none->data().value<AbstractItemTool*>());
    QVERIFY(ui.physicsPointerAction->data().value<AbstractItemTool*>() != ui.cpCircleAction->data().value<AbstractItemTool*>());

    QCOMPARE(ui.historyList->stack(), window.undoStack());
    QCOMPARE(ui.historyList->emptyLabel(), QStringLiteral("<Start>"));
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({canvas}));
    QCOMPARE(ui.actionList->model()->rowCount(), 13);
    QCOMPARE(ui.actionList->model()->QObject::parent(), static_cast<QObject*>(ui.actionList));
    QCOMPARE(ui.sceneTreeView->model(), static_cast<QAbstractItemModel*>(&window.sceneTreeModel()));
    QVERIFY(ui.groupView->model());

    // Undo and redo in the Edit menu work the stack the history shows.
    GraphicItem* sprite = addSprite(window, QPointF(0, 0));
    sprite->setProperty("position", QPointF(30, 40));
    QCOMPARE(window.undoStack()->count(), 1);
    ui.actionUndo->trigger();
    QCOMPARE(sprite->pos(), QPointF(0, 0));
    ui.actionRedo->trigger();
    QCOMPARE(sprite->pos(), QPointF(30, 40));
}

void TestKFLevelEditor::toolsFallBackToThePointer()
{
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_KFLevelEditor& ui = window.form();
    EditorView* canvas = ui.editorView;
    EditorScene* scene = canvas->editorScene();

    auto circles = [scene]() {
        int n = 0;
        for (QGraphicsItem* item : scene->items())
            n += item->type() == CircleShapeItemType ? 1 : 0;
        return n;
    };
    ui.cpCircleAction->trigger();
    QCOMPARE(canvas->currentTool(), ui.cpCircleAction->data().value<AbstractItemTool*>());
    QCOMPARE(canvas->cursor().shape(), Qt::BitmapCursor);
    clickOnCanvas(window, QPointF(0, 0));
    QCOMPARE(circles(), 1);
    QVERIFY(!canvas->currentTool());
    QCOMPARE(canvas->cursor().shape(), Qt::ArrowCursor);
    // Another click places nothing: the tool was used once.
    clickOnCanvas(window, QPointF(100, 0));
    QCOMPARE(circles(), 1);

    ui.physicsPointerAction->trigger();
    AbstractItemTool* pointer = canvas->currentTool();
    QVERIFY(pointer);
    for (int i = 0; i < 2; ++i) {
        const QPoint from = canvas->mapFromScene(QPointF(0, 0));
        QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(canvas->viewport(), from + QPoint(10, 0));
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(10, 0));
        QCOMPARE(canvas->currentTool(), pointer);
    }
    ui.pointerAction->trigger();
    QVERIFY(!canvas->currentTool());
}

void TestKFLevelEditor::jointToolsDrawTheirKind_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("type");
    QTest::addColumn<ToolClassTest>("isItsTool");
    QTest::newRow("pin") << "cpPinAction" << "pin" << &isOfClass<PinJointTool>;
    QTest::newRow("spring") << "cpSpringAction" << "spring" << &isOfClass<SpringJointTool>;
    QTest::newRow("pivot") << "cpPivotAction" << "pivot" << &isOfClass<PivotJointTool>;
    QTest::newRow("motor") << "cpMotorAction" << "motor" << &isOfClass<MotorJointTool>;
    QTest::newRow("slide") << "cpSlideAction" << "slide" << &isOfClass<SlideJointTool>;
    QTest::newRow("gear") << "cpGearAction" << "gear" << &isOfClass<GearJointTool>;
    QTest::newRow("groove") << "cpGrooveAction" << "groove" << &isOfClass<GrooveJointTool>;
    QTest::newRow("rotary spring") << "cpRotarySpringAction" << "rotarySpring" << &isOfClass<RotarySpringJointTool>;
    QTest::newRow("rotary limit") << "cpRotaryLimitAction" << "rotaryLimit" << &isOfClass<RotaryLimitJointTool>;
}

// Each joint button of the tool bar holds its kind's tool class and draws a
// joint of its own kind between the two circles under the drag's ends.
void TestKFLevelEditor::jointToolsDrawTheirKind()
{
    QFETCH(QString, action);
    QFETCH(QString, type);
    QFETCH(ToolClassTest, isItsTool);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_KFLevelEditor& ui = window.form();
    EditorView* canvas = ui.editorView;
    for (const QPointF at : {QPointF(0, 0), QPointF(100, 0)}) {
        ui.cpCircleAction->trigger();
        clickOnCanvas(window, at);
    }
    auto* button = window.findChild<QAction*>(action);
    QVERIFY(button);
    button->trigger();
    QVERIFY(isItsTool(canvas->currentTool()));
    const QPoint from = canvas->mapFromScene(QPointF(0, 0));
    const QPoint to = canvas->mapFromScene(QPointF(100, 0));
    QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas->viewport(), to);
    QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, to);

    QList<ConstraintItem*> joints;
    for (QGraphicsItem* item : canvas->editorScene()->items())
        if (auto* joint = dynamic_cast<ConstraintItem*>(item))
            joints << joint;
    QCOMPARE(joints.size(), 1);
    const JointKind* kind = jointKindOf(joints.first()->constraint());
    QVERIFY(kind);
    QCOMPARE(QString::fromLatin1(kind->type), type);
    QVERIFY(cpSpaceContainsConstraint(canvas->space(), joints.first()->constraint()));
}

void TestKFLevelEditor::buttonsRunTheirSlotOnce_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("dialogs"); // the dialogs one run asks, each cancelled
    QTest::addColumn<int>("clears"); // the times one run empties the level
    QTest::addColumn<bool>("titled"); // the level is saved under a name first
    QTest::newRow("save untitled") << QByteArray("on_saveButton_clicked") << "saveButton" << 1 << 0 << false;
    QTest::newRow("save as") << QByteArray("on_saveAsButton_clicked") << "saveAsButton" << 1 << 0 << false;
    QTest::newRow("open") << QByteArray("on_openButton_clicked") << "openButton" << 1 << 0 << false;
    QTest::newRow("add to library") << QByteArray("on_addToLibrary_clicked") << "addToLibrary" << 1 << 0 << false;
    QTest::newRow("add to sprite list") << QByteArray("on_addToSpriteList_clicked") << "addToSpriteList" << 1 << 0
                                        << false;
    QTest::newRow("add to animation list") << QByteArray("on_addToAnimationList_clicked") << "addToAnimationList" << 1
                                           << 0 << false;
    QTest::newRow("new") << QByteArray("on_newButton_clicked") << "newButton" << 0 << 1 << false;
    QTest::newRow("clear") << QByteArray("on_clearButton_clicked") << "clearButton" << 0 << 1 << true;
    QTest::newRow("reload untitled") << QByteArray("on_reloadButton_clicked") << "reloadButton" << 0 << 0 << false;
    QTest::newRow("reload") << QByteArray("on_reloadButton_clicked") << "reloadButton" << 0 << 1 << true;
    QTest::newRow("rescale") << QByteArray("on_rescaleButton_clicked") << "rescaleButton" << 1 << 0 << false;
    QTest::newRow("plus property") << QByteArray("on_plusProperty_clicked") << "plusProperty" << 0 << 0 << false;
    QTest::newRow("minus property") << QByteArray("on_minusProperty_clicked") << "minusProperty" << 0 << 0 << false;
    QTest::newRow("export color mapping") << QByteArray("exportColorMapping") << "exportColorMappingAction" << 1 << 0
                                          << false;
}

// Each command runs through the window's slot of its name, and a click on its
// button (or a trigger of its action) runs that slot exactly once.
void TestKFLevelEditor::buttonsRunTheirSlotOnce()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, sender);
    QFETCH(int, dialogs);
    QFETCH(int, clears);
    QFETCH(bool, titled);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    KFLevelEditor window;
    GraphicItem* sprite = addSprite(window, QPointF(10, 20));
    if (titled) {
        chooseFile(dir.filePath(QStringLiteral("level.kfml")));
        QVERIFY(window.levelFiles().saveAs());
    }
    QSignalSpy cleared(&window.levelFiles(), &LevelFileController::cleared);
    QObject* control = window.findChild<QObject*>(sender);
    QVERIFY(control);

    for (const bool byName : {true, false}) {
        DialogCounter asked;
        cleared.clear();
        if (byName) {
            QVERIFY(QMetaObject::invokeMethod(&window, slot.constData()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            qobject_cast<QAction*>(control)->trigger();
        }
        QCOMPARE(asked.count(), dialogs);
        QCOMPARE(cleared.count(), clears);
    }
    if (clears == 0)
        QCOMPARE(sprite->scene(), static_cast<QGraphicsScene*>(window.form().editorView->editorScene()));
    QCOMPARE(window.currentFileName().isEmpty(), !titled);
}

// One click starts the simulation and the next pauses it; each click runs the
// slot once with the button's real state.
void TestKFLevelEditor::physicsButtonRunsAndPauses()
{
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    EditorView* canvas = ui.editorView;
    canvas->setGravity(QPointF(0, -100));
    CircleShapeItem* circle = addCircle(window, QPointF(0, 0));
    const qint64 playIcon = ui.physicsButton->icon().cacheKey();

    QSignalSpy running(canvas, &EditorView::physicsRunningChanged);
    QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
    QCOMPARE(running.count(), 1);
    QVERIFY(ui.physicsButton->isChecked());
    QVERIFY(canvas->physicsRunning());
    QVERIFY(ui.physicsButton->icon().cacheKey() != playIcon);
    for (int i = 0; i < 5; ++i)
        QVERIFY(fireTimers(canvas) > 0);
    const qreal fallen = circle->pos().y();
    QVERIFY2(fallen < 0, qPrintable(QString::number(fallen)));

    QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
    QCOMPARE(running.count(), 2);
    QVERIFY(!ui.physicsButton->isChecked());
    QVERIFY(!canvas->physicsRunning());
    fireTimers(canvas);
    QCOMPARE(circle->pos().y(), fallen);

    // The slot by name: its argument says run or pause, and without one it pauses.
    QVERIFY(QMetaObject::invokeMethod(&window, "on_physicsButton_clicked", Q_ARG(bool, true)));
    QVERIFY(canvas->physicsRunning());
    QVERIFY(ui.physicsButton->isChecked());
    QVERIFY(QMetaObject::invokeMethod(&window, "on_physicsButton_clicked"));
    QVERIFY(!canvas->physicsRunning());
    QVERIFY(!ui.physicsButton->isChecked());
}

// The slots that follow the canvas's signals, called by name.
void TestKFLevelEditor::slotsFollowTheCanvas()
{
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    SceneModel& tree = window.sceneTreeModel();
    GraphicItem* sprite = addSprite(window, QPointF(10, 20));
    settlePanels();
    QVERIFY(!tree.indexForItem(sprite).isValid());
    QVERIFY(QMetaObject::invokeMethod(&window, "sceneChanged", Q_ARG(QList<QRectF>, QList<QRectF>())));
    settlePanels();
    QVERIFY(tree.indexForItem(sprite).isValid());

    sprite->setSelected(true);
    settlePanels();
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({sprite}));
    const QModelIndex value = panelValue(ui.propertyEditor->model(), QStringLiteral("position"));
    QVERIFY(value.isValid());
    QSignalSpy changed(ui.propertyEditor->model(), &QAbstractItemModel::dataChanged);
    sprite->setPos(30, 40);
    settlePanels();
    QCOMPARE(announcementsOf(changed, value), 0);
    QVERIFY(QMetaObject::invokeMethod(&window, "objectUpdated", Q_ARG(QObject*, sprite)));
    settlePanels();
    QCOMPARE(announcementsOf(changed, value), 1);
}

void TestKFLevelEditor::selectionDrivesThePanels()
{
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    EditorView* canvas = ui.editorView;
    GraphicItem* sprite = addSprite(window, QPointF(0, 0));
    CircleShapeItem* circle = addCircle(window, QPointF(200, 0));
    window.sceneStructureChanged();

    sprite->setSelected(true);
    settlePanels();
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({sprite}));
    QCOMPARE(ui.actionEditor->model(), static_cast<QAbstractItemModel*>(sprite->actionModel()));
    QVERIFY(ui.actionEditor->isEnabled());
    QCOMPARE(ui.sceneTreeView->currentIndex(), window.sceneTreeModel().indexForItem(sprite));
    QVERIFY(ui.sceneTreeView->currentIndex().isValid());

    sprite->setSelected(false);
    circle->setSelected(true);
    settlePanels();
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({static_cast<QObject*>(circle)}));
    QVERIFY(!ui.actionEditor->model());
    QVERIFY(!ui.actionEditor->isEnabled());

    canvas->editorScene()->clearSelection();
    settlePanels();
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({canvas}));
    QVERIFY(!ui.actionEditor->isEnabled());
}

// Selecting item by item, as a rubber band or a deletion of many selected
// items does, rebuilds the panels once for the whole batch.
void TestKFLevelEditor::panelsFollowASelectionBatchOnce()
{
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    QList<GraphicItem*> sprites;
    for (int i = 0; i < 20; ++i)
        sprites << addSprite(window, QPointF(i * 40, 0));
    window.sceneStructureChanged();
    settlePanels();
    QSignalSpy rebuilt(ui.propertyEditor->model(), &QAbstractItemModel::rowsRemoved);

    for (GraphicItem* sprite : sprites)
        sprite->setSelected(true);
    settlePanels();
    QCOMPARE(rebuilt.size(), 1);
    QCOMPARE(ui.propertyEditor->objects().size(), 1);
    QVERIFY(sprites.contains(static_cast<GraphicItem*>(ui.propertyEditor->objects().first())));
    QVERIFY(ui.actionEditor->isEnabled());

    for (GraphicItem* sprite : sprites) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        ui.editorView->editorScene()->sendEvent(sprite, &del);
    }
    settlePanels();
    QCOMPARE(rebuilt.size(), 2);
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({ui.editorView}));
    QVERIFY(!ui.actionEditor->isEnabled());
}

// The scene tree shows what the window's roads changed once the batch is
// done: items placed by a tool, deleted and brought back through the undo
// stack, renamed in the property panel, and deleting themselves later.
void TestKFLevelEditor::sceneTreeFollowsEdits()
{
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_KFLevelEditor& ui = window.form();
    SceneModel& tree = window.sceneTreeModel();
    EditorScene* scene = ui.editorView->editorScene();

    ui.cpCircleAction->trigger();
    clickOnCanvas(window, QPointF(0, 0));
    settlePanels();
    CircleShapeItem* circle = nullptr;
    for (QGraphicsItem* item : scene->items())
        if (item->type() == CircleShapeItemType)
            circle = static_cast<CircleShapeItem*>(item);
    QVERIFY(circle);
    QVERIFY(tree.indexForItem(circle).data().toString().startsWith(QLatin1String("CircleShapeItem")));

    GraphicItem* sprite = addSprite(window, QPointF(100, 0));
    sprite->setObjectName(QStringLiteral("hero"));
    window.sceneStructureChanged();
    settlePanels();
    QCOMPARE(tree.indexForItem(sprite).data().toString(), QStringLiteral("GraphicItem (hero)"));

    sprite->commitDeleteAction();
    settlePanels();
    QVERIFY(!tree.indexForItem(sprite).isValid());
    ui.actionUndo->trigger();
    settlePanels();
    QVERIFY(tree.indexForItem(sprite).isValid());

    // A shape is named after its mass, which is typed into the property panel.
    circle->setSelected(true);
    settlePanels();
    QAbstractItemModel* properties = ui.propertyEditor->model();
    QModelIndex massValue;
    std::function<void(const QModelIndex&)> find = [&](const QModelIndex& parent) {
        for (int row = 0; row < properties->rowCount(parent) && !massValue.isValid(); ++row) {
            const QModelIndex label = properties->index(row, 0, parent);
            if (label.data().toString() == QLatin1String("Mass"))
                massValue = properties->index(row, 1, parent);
            find(label);
        }
    };
    find(QModelIndex());
    QVERIFY(massValue.isValid());
    ui.propertyEditor->setCurrentIndex(massValue);
    ui.propertyEditor->edit(massValue);
    auto* spin = ui.propertyEditor->viewport()->findChild<QDoubleSpinBox*>();
    auto* line = ui.propertyEditor->viewport()->findChild<QLineEdit*>();
    QWidget* editor = spin ? static_cast<QWidget*>(spin) : line;
    QVERIFY(editor);
    if (spin)
        spin->setValue(7);
    else
        line->setText(QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(circle->objectName(), QStringLiteral("mass: 7"));
    settlePanels();
    QCOMPARE(tree.indexForItem(circle).data().toString(), QStringLiteral("CircleShapeItem (mass: 7)"));

    // A colour marker deletes itself once control is back in the event loop.
    auto* marker = new ColorMarkerItem();
    scene->addItem(marker);
    window.sceneStructureChanged();
    settlePanels();
    const int rows = tree.rowCount();
    QVERIFY(tree.indexForItem(marker).isValid());
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    scene->sendEvent(marker, &del);
    flushDeletes();
    settlePanels();
    QCOMPARE(tree.rowCount(), rows - 1);
}

// The history list is laid out once for a batch of commands, and choosing
// one of its rows still moves the stack there.
void TestKFLevelEditor::historyFollowsABatchOnce()
{
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_KFLevelEditor& ui = window.form();
    QList<GraphicItem*> sprites;
    for (int i = 0; i < 12; ++i)
        sprites << addSprite(window, QPointF(i * 40, 0));
    QAbstractItemModel* history = ui.historyList->model();
    QSignalSpy reset(history, &QAbstractItemModel::modelReset);

    for (GraphicItem* sprite : sprites)
        sprite->commitDeleteAction();
    settlePanels();
    // The first push, letting go of the stack, showing it again: however many commands.
    QVERIFY2(reset.size() <= 3, qPrintable(QString::number(reset.size())));
    QCOMPARE(ui.historyList->stack(), window.undoStack());
    QCOMPARE(history->rowCount(), 13);
    QCOMPARE(ui.historyList->currentIndex().row(), 12);

    ui.historyList->setCurrentIndex(history->index(4, 0));
    settlePanels();
    QCOMPARE(window.undoStack()->index(), 4);
    QCOMPARE(ui.historyList->stack(), window.undoStack());
    QCOMPARE(ui.historyList->currentIndex().row(), 4);
    QVERIFY(sprites.at(5)->scene());
    QVERIFY(!sprites.at(3)->scene());
}

// Live physics moves every body each tick and leaves the tree alone.
void TestKFLevelEditor::physicsTicksLeaveTheSceneTree()
{
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_KFLevelEditor& ui = window.form();
    ui.editorView->setGravity(QPointF(0, -100));
    CircleShapeItem* circle = addCircle(window, QPointF(0, 0));
    window.sceneStructureChanged();
    QCoreApplication::processEvents();
    QSignalSpy rebuilt(&window.sceneTreeModel(), &QAbstractItemModel::modelReset);

    QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
    for (int i = 0; i < 5; ++i) {
        QVERIFY(fireTimers(ui.editorView) > 0);
        QCoreApplication::processEvents();
    }
    QVERIFY(circle->pos().y() < 0);
    QCOMPARE(rebuilt.size(), 0);
    QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
}

void TestKFLevelEditor::physicsRunHoldsTheSceneRect_data()
{
    QTest::addColumn<QPointF>("gravity");
    QTest::addColumn<QPointF>("velocity");
    QTest::newRow("falls out below") << QPointF(0, -5000) << QPointF(0, 0);
    QTest::newRow("flung out to the right") << QPointF(0, 0) << QPointF(3000, 0);
    QTest::newRow("stays inside") << QPointF(0, 0) << QPointF(0, 0);
}

// While the simulation runs the scroll bars keep their range, however far the
// bodies go; once it stops the range reaches every item where the run left it,
// and it grows with the edits after.
void TestKFLevelEditor::physicsRunHoldsTheSceneRect()
{
    QFETCH(QPointF, gravity);
    QFETCH(QPointF, velocity);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_KFLevelEditor& ui = window.form();
    EditorView* canvas = ui.editorView;
    QGraphicsScene* scene = canvas->scene();
    canvas->setGravity(gravity);
    CircleShapeItem* circle = addCircle(window, QPointF(100, 100));
    cpBodySetVelocity(cpShapeGetBody(circle->cpshape()), cpv(velocity.x(), velocity.y()));
    QCoreApplication::processEvents();
    const QRectF before = scene->sceneRect();
    QSignalSpy changed(scene, &QGraphicsScene::sceneRectChanged);

    QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
    for (int i = 0; i < 10; ++i) {
        QVERIFY(fireTimers(canvas) > 0);
        QCoreApplication::processEvents();
    }
    for (const QList<QVariant>& signal : std::as_const(changed))
        QCOMPARE(signal.at(0).toRectF(), before);
    QCOMPARE(scene->sceneRect(), before);

    QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(scene->sceneRect().contains(before));
    QVERIFY(scene->sceneRect().contains(scene->itemsBoundingRect()));

    circle->setPos(circle->pos() + QPointF(5000, -5000));
    QCoreApplication::processEvents();
    QVERIFY(scene->sceneRect().contains(circle->sceneBoundingRect()));
}

// Play runs the tree from its start on the scheduler; Stop puts the sprite back.
void TestKFLevelEditor::playAndStopASpritesActions()
{
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    GraphicItem* sprite = addSprite(window, QPointF(10, 20));
    QVERIFY(sprite->actionModel());
    QVERIFY(dropFromPalette(window, sprite->actionModel(), QStringLiteral("Rotate By")));

    // Nothing selected: Play does nothing.
    QTest::mouseClick(ui.actionPlayButton, Qt::LeftButton);
    runScheduler(0.5f);
    QCOMPARE(sprite->rotation(), 0.0);

    sprite->setSelected(true);
    QTest::mouseClick(ui.actionPlayButton, Qt::LeftButton);
    runScheduler(0.5f);
    const qreal halfway = sprite->rotation();
    QVERIFY(halfway != 0.0);
    // Play again restarts from the beginning.
    QTest::mouseClick(ui.actionPlayButton, Qt::LeftButton);
    QCOMPARE(sprite->rotation(), 0.0);
    runScheduler(0.5f);
    QCOMPARE(sprite->rotation(), halfway);

    QTest::mouseClick(ui.actionStopButton, Qt::LeftButton);
    QCOMPARE(sprite->rotation(), 0.0);
    runScheduler(0.5f);
    QCOMPARE(sprite->rotation(), 0.0);
    QCOMPARE(sprite->pos(), QPointF(10, 20));

    // The slots by name, with their argument or without it.
    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionPlayButton_clicked"));
    runScheduler(0.5f);
    QCOMPARE(sprite->rotation(), halfway);
    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionStopButton_clicked", Q_ARG(bool, false)));
    QCOMPARE(sprite->rotation(), 0.0);
    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionPlayButton_clicked", Q_ARG(bool, true)));
    runScheduler(0.5f);
    QCOMPARE(sprite->rotation(), halfway);
    QVERIFY(QMetaObject::invokeMethod(&window, "on_actionStopButton_clicked"));
    QCOMPARE(sprite->rotation(), 0.0);
}

void TestKFLevelEditor::showPhysicsItems()
{
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    GraphicItem* sprite = addSprite(window, QPointF(0, 0));
    CircleShapeItem* circle = addCircle(window, QPointF(100, 0));
    ui.showPhysicsCheckBox->setChecked(true);
    ui.showPhysicsCheckBox->setChecked(false);
    QVERIFY(!circle->isVisible());
    QVERIFY(sprite->isVisible());
    ui.showPhysicsCheckBox->setChecked(true);
    QVERIFY(circle->isVisible());
}

// The layout stored at close is the one the next window starts with.
void TestKFLevelEditor::layoutSurvivesARestart()
{
    {
        KFLevelEditor window;
        QVERIFY(Settings().mainWindowState().isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.removeDockWidget(window.form().dockWidget_4);
        window.addDockWidget(Qt::LeftDockWidgetArea, window.form().dockWidget_4);
        window.close();
    }
    QVERIFY(!Settings().mainWindowState().isEmpty());
    KFLevelEditor again;
    QCOMPARE(again.dockWidgetArea(again.form().dockWidget_4), Qt::LeftDockWidgetArea);
}

// Panels left floating come back floating, in front of the main window (a
// tool window of it, shown after it) and on a screen, even one left where no
// screen is any more.
void TestKFLevelEditor::floatingPanelsComeBackInSight()
{
    const QStringList floating{QStringLiteral("dockWidget_3"), QStringLiteral("dockWidget_5")};
    {
        KFLevelEditor window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString& name : floating)
            window.findChild<QDockWidget*>(name)->setFloating(true);
        // Where a second screen stood at the last run.
        window.findChild<QDockWidget*>(floating.last())->move(6000, 4000);
        window.close();
    }
    KFLevelEditor window;
    QList<QDockWidget*> panels;
    for (const QString& name : floating) {
        panels << window.findChild<QDockWidget*>(name);
        QVERIFY(panels.last()->isFloating());
    }
    // Up before the main window, a panel would be mapped under it.
    for (QDockWidget* panel : panels)
        QVERIFY(!panel->isVisible());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    for (QDockWidget* panel : panels) {
        QVERIFY(panel->toggleViewAction()->isChecked());
        QVERIFY(panel->isWindow() && (panel->windowFlags() & Qt::Tool) == Qt::Tool);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->windowHandle());
        QCOMPARE(panel->windowHandle()->transientParent(), window.windowHandle());
        bool onAScreen = false;
        for (const QScreen* screen : QGuiApplication::screens())
            onAScreen = onAScreen || screen->availableGeometry().contains(panel->frameGeometry());
        const QRect at = panel->frameGeometry();
        QVERIFY2(onAScreen, qPrintable(QStringLiteral("%1 stands at %2, %3, %4 by %5")
                                           .arg(panel->objectName())
                                           .arg(at.x())
                                           .arg(at.y())
                                           .arg(at.width())
                                           .arg(at.height())));
    }
}

// The same on a real X server, run by run as a user does: the panels floated
// and the editor closed, the next start keeps them unmapped until the main
// window is, then has them mapped over it and on the screen.
void TestKFLevelEditor::floatingPanelsComeBackOverTheWindowOnAnXServer()
{
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || xwininfo.isEmpty())
        QSKIP("needs Xvfb and xwininfo");
    QTemporaryDir settings;
    Children children;
    QProcessEnvironment env;
    if (!startXServer(children, &env))
        QSKIP("Xvfb did not start");
    const QString helper = QStringLiteral(LEVELEDITOR_XDROP_HELPER);
    QProcess& floating = children.start(helper, {QStringLiteral("float"), settings.path()}, env);
    QVERIFY(floating.waitForFinished(30000));
    QCOMPARE(floating.exitCode(), 0);

    QProcess& restored = children.start(helper, {QStringLiteral("restore"), settings.path()}, env);
    const QStringList held = lineFrom(restored, QStringLiteral("held"), 30000).split(QLatin1Char(' '));
    QCOMPARE(held.size(), 2);
    for (const QString& id : held) {
        const QString info = outputOf(children, xwininfo, {QStringLiteral("-int"), QStringLiteral("-id"), id}, env);
        QVERIFY2(info.contains(QStringLiteral("Map State: IsUnMapped")), qPrintable(info));
    }
    restored.write("\n");
    const QString main = lineFrom(restored, QStringLiteral("main"), 30000);
    QStringList panels;
    for (int i = 0; i < 2; ++i)
        panels << lineFrom(restored, QStringLiteral("panel"), 30000);
    QVERIFY(!main.isEmpty() && !panels.contains(QString()));

    // The root's children from the top of the stack down, one a line:
    // "id "name": (class)  WxH+X+Y  +absX+absY".
    const QStringList stack = outputOf(children, xwininfo, {QStringLiteral("-int"), QStringLiteral("-root"),
                                                            QStringLiteral("-children")}, env)
                                  .split(QLatin1Char('\n'));
    const auto place = [&stack](const QString& id) {
        for (int i = 0; i < stack.size(); ++i) {
            if (stack.at(i).trimmed().startsWith(id + QLatin1Char(' ')))
                return i;
        }
        return -1;
    };
    QVERIFY(place(main) >= 0);
    const QRegularExpression geometry(QStringLiteral("(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)"));
    for (const QString& panel : panels) {
        QVERIFY2(place(panel) >= 0 && place(panel) < place(main), qPrintable(stack.join(QLatin1Char('\n'))));
        const QRegularExpressionMatch at = geometry.match(stack.at(place(panel)));
        QVERIFY(at.hasMatch());
        const QRect frame(at.captured(3).toInt(), at.captured(4).toInt(), at.captured(1).toInt(), at.captured(2).toInt());
        QVERIFY2(QRect(0, 0, 1280, 1024).contains(frame), qPrintable(stack.at(place(panel))));
    }
}

// Clear and the window's end take the running previews off the scheduler and
// end a drag of the physics pointer, so no later tick reaches a freed sprite,
// body or joint (the sanitizer build shows it).
void TestKFLevelEditor::clearAndShutDownWhileEverythingRuns()
{
    auto window = std::make_unique<KFLevelEditor>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    Ui_KFLevelEditor& ui = window->form();
    EditorView* canvas = ui.editorView;
    for (int round = 0; round < 2; ++round) {
        GraphicItem* sprite = addSprite(*window, QPointF(-100, 0));
        QVERIFY(dropFromPalette(*window, sprite->actionModel(), QStringLiteral("Rotate By")));
        sprite->setSelected(true);
        QTest::mouseClick(ui.actionPlayButton, Qt::LeftButton);
        runScheduler(0.2f);
        addCircle(*window, QPointF(50, 0));
        if (!ui.physicsButton->isChecked())
            QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
        ui.physicsPointerAction->trigger();
        const QPoint at = canvas->mapFromScene(QPointF(50, 0));
        QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(canvas->viewport(), at + QPoint(5, 5));
        fireTimers(canvas);
        if (round == 0) {
            QTest::mouseClick(ui.clearButton, Qt::LeftButton);
            runScheduler(0.2f);
            fireTimers(canvas);
            QCOMPARE(canvas->editorScene()->selectedItems().size(), 0);
        }
    }
    window.reset();
    runScheduler(0.2f);
    flushDeletes();
}

// A level file that is not there yet opens as an empty level under its name,
// with the physics file beside it when there is one, and Save creates it.
void TestKFLevelEditor::missingLevelOpensTitled_data()
{
    QTest::addColumn<bool>("physics");
    QTest::newRow("nothing there") << false;
    QTest::newRow("its physics file there") << true;
}

void TestKFLevelEditor::missingLevelOpensTitled()
{
    QFETCH(bool, physics);
    QTemporaryDir dir;
    const QString level = dir.filePath(QStringLiteral("new.kfml"));
    const QString physicsFile = level + QStringLiteral(".phyxml");
    if (physics) {
        KFLevelEditor window;
        QVERIFY(writeFile(level, QByteArray()));
        window.openFile(level);
        addCircle(window, QPointF(20, 0));
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QVERIFY(QFile::remove(level));
        QVERIFY(QFileInfo::exists(physicsFile));
    }

    KFLevelEditor window;
    addCircle(window, QPointF(0, 0));
    addCircle(window, QPointF(50, 0));
    {
        NoModalDialog noModal;
        window.openFile(level);
        QCOMPARE(window.currentFileName(), level);
        QCOMPARE(itemsOf<CircleShapeItem>(window, CircleShapeItemType).size(), physics ? 1 : 0);
        QVERIFY2(shownProblem(window).contains(QStringLiteral("does not exist yet")),
                 qPrintable(shownProblem(window)));
        addCircle(window, QPointF(-40, 0));
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QVERIFY(!noModal.seen());
    }
    QVERIFY(QFileInfo(level).isFile());
    QVERIFY(QFileInfo(physicsFile).isFile());
    QVERIFY(shownProblem(window).isEmpty());

    KFLevelEditor reopened;
    reopened.openFile(level);
    QCOMPARE(reopened.currentFileName(), level);
    QCOMPARE(itemsOf<CircleShapeItem>(reopened, CircleShapeItemType).size(), physics ? 2 : 1);
    QVERIFY(shownProblem(reopened).isEmpty());
}

// A level whose physics file is not beside it opens without physics and says
// so, through Open; one with a physics file (even an empty one) says nothing,
// nor does a level file that holds nothing.
void TestKFLevelEditor::missingPhysicsFileIsTold_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("physics");
    QTest::addColumn<int>("circles");
    QTest::addColumn<QString>("said");
    const QString told = QStringLiteral("level.kfml.phyxml was not found beside the level: it opens without physics");
    const QString sprite = QStringLiteral("<view><item file=\"%1\" shape_id=\"3\"/></view>")
                               .arg(testDataPath(QStringLiteral("sprites/ball.png")));
    const QString space = QStringLiteral("<space>%1</space>").arg(physicsAt(QStringLiteral("circle"), 40, 0));
    QTest::newRow("a sprite naming a shape, no physics file") << sprite << "none" << 0 << told;
    QTest::newRow("an empty view, no physics file") << "<view/>" << "none" << 0 << told;
    QTest::newRow("a physics file beside") << sprite << space << 2 << "";
    QTest::newRow("an empty physics file beside") << sprite << "" << 0 << "";
    QTest::newRow("an empty level file, no physics file") << "" << "none" << 0 << "";
    // What is known is said, not a guess at how the file went; untitled, as
    // the physics file a save wrote with it is gone.
    QTest::newRow("saved by the editor, its physics file deleted")
        << "saved" << "none" << 0
        << QStringLiteral("Opened %1 untitled: its physics file %1.phyxml was not found beside it");
}

void TestKFLevelEditor::missingPhysicsFileIsTold()
{
    QFETCH(QString, level);
    QFETCH(QString, physics);
    QFETCH(int, circles);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.kfml"));
    if (level == QLatin1String("saved")) {
        KFLevelEditor saving;
        QVERIFY(writeTextFile(path, QString()));
        saving.openFile(path);
        addCircle(saving, QPointF(40, 0));
        QTest::mouseClick(saving.form().saveButton, Qt::LeftButton);
        QCOMPARE(shownProblem(saving), QString());
        QVERIFY(QFile::remove(path + QStringLiteral(".phyxml")));
    } else {
        QVERIFY(writeTextFile(path, level));
    }
    if (physics != QLatin1String("none"))
        QVERIFY(writeTextFile(path + QStringLiteral(".phyxml"), physics));
    KFLevelEditor window;
    chooseFile(path);
    QTest::mouseClick(window.form().openButton, Qt::LeftButton);
    const bool untitled = said.contains(QLatin1String("untitled"));
    QCOMPARE(window.currentFileName(), untitled ? QString() : path);
    QCOMPARE(itemsOf<CircleShapeItem>(window, CircleShapeItemType).size(), circles);
    QCOMPARE(shownProblem(window), untitled ? said.arg(QDir::toNativeSeparators(path)) : said);
}

// A sprite's scale read past the editor's bound is held at it and said, as a
// scale held for its nest is; one within the bound, or 0 (the file's 1), is
// taken without a word.
void TestKFLevelEditor::spriteScalesHeldAtTheBoundAreTold_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<double>("held");
    QTest::addColumn<bool>("told");
    QTest::newRow("1e12") << "1e12" << 1e9 << true;
    QTest::newRow("1e-12") << "1e-12" << 1e-9 << true;
    QTest::newRow("-1e12") << "-1e12" << -1e9 << true;
    QTest::newRow("-1e-12") << "-1e-12" << -1e-9 << true;
    QTest::newRow("1e9, the bound") << "1e9" << 1e9 << false;
    QTest::newRow("-1e-9, the bound") << "-1e-9" << -1e-9 << false;
    QTest::newRow("2.5") << "2.5" << 2.5 << false;
    QTest::newRow("0, the file's 1") << "0" << 1.0 << false;
}

void TestKFLevelEditor::spriteScalesHeldAtTheBoundAreTold()
{
    QFETCH(QString, written);
    QFETCH(double, held);
    QFETCH(bool, told);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scaled.kfml"));
    const QString file = testDataPath(QStringLiteral("sprites/ball.png"));
    QVERIFY(writeTextFile(path, QStringLiteral("<view><item file=\"%1\" scale=\"%2\"/></view>").arg(file, written)));
    QVERIFY(writeTextFile(path + QStringLiteral(".phyxml"), QString()));
    KFLevelEditor window;
    chooseFile(path);
    QTest::mouseClick(window.form().openButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), path);
    const QList<GraphicItem*> sprites = itemsOf<GraphicItem>(window, GraphicItemType);
    QCOMPARE(sprites.size(), 1);
    QCOMPARE(sprites.first()->scale(), held);
    QCOMPARE(shownProblem(window),
             told ? QStringLiteral("1 value past the editor's bounds was held at them: the scale of the sprite %1").arg(file)
                  : QString());
}

void TestKFLevelEditor::valuesPastThePanelAreHeldOnOpen_data()
{
    // Attributes of a sprite, or of the level (then its own row is edited).
    QTest::addColumn<QString>("sprite");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("row");
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("told"); // %1 the image
    const QString one = QStringLiteral("1 value past the editor's bounds was held at them: %1");
    const double panelEnd = 2147483520; // the largest float a number row holds
    QTest::newRow("x") << "x=\"5e9\" y=\"0\"" << "" << "x" << 1e9 << one.arg("the x of the sprite %1");
    QTest::newRow("y") << "x=\"0\" y=\"-5e9\"" << "" << "y" << -1e9 << one.arg("the y of the sprite %1");
    QTest::newRow("x and y, one position")
        << "x=\"5e9\" y=\"-5e9\"" << "" << "x" << 1e9 << one.arg("the x of the sprite %1");
    QTest::newRow("x within the panel, past the editor's bound")
        << "x=\"2e9\" y=\"0\"" << "" << "x" << 1e9 << one.arg("the x of the sprite %1");
    QTest::newRow("angle") << "x=\"0\" y=\"0\" angle=\"1e12\"" << "" << "rotation" << panelEnd
                           << one.arg("the angle of the sprite %1");
    QTest::newRow("angle just past the panel")
        << "x=\"0\" y=\"0\" angle=\"-2147483647\"" << "" << "rotation" << -panelEnd
        << one.arg("the angle of the sprite %1");
    QTest::newRow("z") << "x=\"0\" y=\"0\" z=\"1e30\"" << "" << "zValue" << 1e9 << one.arg("the z of the sprite %1");
    QTest::newRow("level bound") << "" << "left=\"-5e9\"" << "boundsLeft" << -panelEnd
                                 << one.arg("the level's left bound");
    QTest::newRow("edit scale") << "" << "editScale=\"1e12\"" << "editScale" << panelEnd
                                << one.arg("the level's edit scale");
}

// A value past what a number row of the property panel holds is held there
// on open, and said; the row then shows it, and opening its editor and
// pressing Return writes it back as it is.
void TestKFLevelEditor::valuesPastThePanelAreHeldOnOpen()
{
    QFETCH(QString, sprite);
    QFETCH(QString, level);
    QFETCH(QString, row);
    QFETCH(double, held);
    QFETCH(QString, told);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.kfml"));
    const QString file = testDataPath(QStringLiteral("sprites/ball.png"));
    const QString item = sprite.isEmpty() ? QString() : QStringLiteral("<item file=\"%1\" %2/>").arg(file, sprite);
    QVERIFY(writeTextFile(path, QStringLiteral("<view %1>%2</view>").arg(level, item)));
    QVERIFY(writeTextFile(path + QStringLiteral(".phyxml"), QString()));
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    chooseFile(path);
    QTest::mouseClick(window.form().openButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), path);
    QCOMPARE(shownProblem(window), QString(told).replace(QLatin1String("%1"), file));

    QObject* object = window.form().editorView;
    const QList<GraphicItem*> sprites = itemsOf<GraphicItem>(window, GraphicItemType);
    if (!sprite.isEmpty()) {
        QCOMPARE(sprites.size(), 1);
        object = sprites.first();
        sprites.first()->setSelected(true);
    }
    settlePanels();
    auto value = [&] {
        if (row == QLatin1String("x") || row == QLatin1String("y")) {
            const QPointF p = object->property("position").toPointF();
            return row == QLatin1String("x") ? p.x() : p.y();
        }
        return object->property(row.toLatin1().constData()).toDouble();
    };
    QCOMPARE(value(), held);

    QPropertyEditorWidget* panel = window.form().propertyEditor;
    const QModelIndex cell = panelValue(panel, row);
    QVERIFY(cell.isValid());
    QDoubleSpinBox* editor = openNumberEditor(panel, cell);
    QVERIFY(editor);
    QCOMPARE(editor->value(), held);
    QTest::keyClick(editor, Qt::Key_Return);
    settlePanels();
    QCOMPARE(value(), held);
}

void TestKFLevelEditor::returnLeavesAPhysicsValueAsItWas_data()
{
    // The item: the pin, or the circle whose body stands at that x.
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVariant>("value");
    const int pin = -1;
    QTest::newRow("a pin's infinite max force") << pin << "maxForce" << QVariant(float(INFINITY));
    QTest::newRow("a pin's infinite max bias") << pin << "maxBias" << QVariant(float(INFINITY));
    QTest::newRow("a static body's mass") << 200 << "Mass" << QVariant(float(INFINITY));
    QTest::newRow("a static body's moment") << 200 << "Moment" << QVariant(float(INFINITY));
    QTest::newRow("a mass of 1e15") << 100 << "Mass" << QVariant(float(1e15));
    QTest::newRow("a body turned 1e9 radians") << 300 << "Rotation" << QVariant(float(degreesFromRadians(1e9)));
    // The text of a point shows six digits.
    QTest::newRow("a body's place of seven digits") << 1234567 << "Position" << QVariant(QPointF(1234567, 0));
    QTest::newRow("a mass within the panel") << 0 << "Mass" << QVariant(2.0f);
}

// A physics value the panel's editor cannot show in full (past its range's
// end at 2147483647, or past the six digits of a point's text) is left as it
// is by opening the row's editor and pressing Return: the item keeps it and
// the physics file saves as before.
void TestKFLevelEditor::returnLeavesAPhysicsValueAsItWas()
{
    QFETCH(int, place);
    QFETCH(QString, row);
    QFETCH(QVariant, value);
    const QString common = QStringLiteral("<sensor>0</sensor><e>0</e><u>0</u><surface_v x=\"0\" y=\"0\"/>"
                                          "<collision_type>0</collision_type><group>0</group><layers>1</layers>");
    auto circle = [&](int id, int x, const QString& mass, const QString& angle) {
        return QStringLiteral("<shape type=\"circle\"><offset x=\"0\" y=\"0\"/><radius>5</radius><id>%1</id>"
                              "<body_id>%2</body_id>%3<body><id>%2</id><mass>%4</mass><inertia>%4</inertia>"
                              "<p x=\"%5\" y=\"0\"/><v x=\"0\" y=\"0\"/><f x=\"0\" y=\"0\"/><a>%6</a><w>0</w><t>0</t>"
                              "</body></shape>")
            .arg(id).arg(id + 1).arg(common, mass).arg(x).arg(angle);
    };
    const QString physics = QStringLiteral("<space>") + circle(1, 0, QStringLiteral("2"), QStringLiteral("0"))
        + circle(3, 100, QStringLiteral("1e15"), QStringLiteral("0"))
        + circle(5, 200, QStringLiteral("INF"), QStringLiteral("0"))
        + circle(7, 300, QStringLiteral("2"), QStringLiteral("1e9"))
        + circle(9, 1234567, QStringLiteral("2"), QStringLiteral("0"))
        + QStringLiteral("<constraint type=\"pin\"><anchr1 x=\"0\" y=\"0\"/><anchr2 x=\"0\" y=\"0\"/><dist>100</dist>"
                         "<jnAcc>0</jnAcc><id>11</id><body_a_id>2</body_a_id><body_b_id>4</body_b_id>"
                         "<maxForce>INF</maxForce><biasCoef>0.1</biasCoef><maxBias>INF</maxBias></constraint>"
                         "</space>");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("physics.kfml"));
    const QString physicsPath = path + QStringLiteral(".phyxml");
    QVERIFY(writeTextFile(path, QStringLiteral("<view/>")));
    QVERIFY(writeTextFile(physicsPath, physics));
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    chooseFile(path);
    QTest::mouseClick(window.form().openButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), path);

    QGraphicsItem* shown = nullptr;
    const QList<QGraphicsItem*> items = window.form().editorView->editorScene()->items();
    for (QGraphicsItem* candidate : items) {
        const auto* shape = candidate->type() == CircleShapeItemType ? dynamic_cast<ShapeItem*>(candidate) : nullptr;
        if (place < 0 ? candidate->type() == PinJointItemType
                      : shape && cpBodyGetPosition(cpShapeGetBody(shape->cpshape())).x == place)
            shown = candidate;
    }
    QVERIFY(shown);
    auto* object = dynamic_cast<QObject*>(shown);
    QVERIFY(object);
    const QByteArray name = row.toLatin1();
    QCOMPARE(object->property(name.constData()), value);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const QByteArray saved = readAll(physicsPath);
    QVERIFY(!saved.isEmpty());

    shown->setSelected(true);
    settlePanels();
    QPropertyEditorWidget* panel = window.form().propertyEditor;
    const QModelIndex cell = panelValue(panel, row);
    QVERIFY(cell.isValid());
    panel->setCurrentIndex(cell);
    panel->edit(cell);
    QWidget* editor = panel->indexWidget(cell);
    QVERIFY(editor);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Return);
    settlePanels();
    QCOMPARE(object->property(name.constData()), value);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(readAll(physicsPath), saved);
}

void TestKFLevelEditor::textHoldsWhatASaveKeeps_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("shown");
    // How many characters the window says it left out.
    QTest::addColumn<int>("dropped");
    const QString h = QStringLiteral("h");
    const QString i = QStringLiteral("i");
    const QString high(QChar(0xd83d));
    const QString low(QChar(0xde00));
    QTest::newRow("NUL") << "paste" << h + QChar(0) + i << "hi" << 1;
    QTest::newRow("start of heading") << "paste" << h + QChar(1) + i << "hi" << 1;
    QTest::newRow("escape") << "paste" << h + QChar(0x1b) + i << "hi" << 1;
    QTest::newRow("unit separator") << "paste" << h + QChar(0x1f) + i << "hi" << 1;
    QTest::newRow("U+FFFE") << "paste" << h + QChar(0xfffe) + i << "hi" << 1;
    QTest::newRow("U+FFFF") << "paste" << h + QChar(0xffff) + i << "hi" << 1;
    QTest::newRow("lone high surrogate") << "paste" << h + high + i << "hi" << 1;
    QTest::newRow("lone low surrogate") << "paste" << h + low + i << "hi" << 1;
    QTest::newRow("halves the wrong way round") << "paste" << h + low + high + i << "hi" << 2;
    QTest::newRow("several") << "paste" << QChar(2) + h + QChar(0xffff) + QChar(7) + i + QChar(0) << "hi" << 4;
    QTest::newRow("tab kept") << "paste" << h + QLatin1Char('\t') + i << "h\ti" << 0;
    QTest::newRow("line feed kept") << "paste" << h + QLatin1Char('\n') + i << "h\ni" << 0;
    QTest::newRow("CR LF, a line break") << "paste" << h + QStringLiteral("\r\n") + i << "h\ni" << 0;
    QTest::newRow("a surrogate pair kept") << "paste" << h + high + low + i << h + high + low + i << 0;
    QTest::newRow("U+FFFD and U+FEFF kept") << "paste" << h + QChar(0xfffd) + QChar(0xfeff) + i
                                            << h + QChar(0xfffd) + QChar(0xfeff) + i << 0;
    QTest::newRow("typed control") << "type" << h + QChar(1) + i << "hi" << 1;
    QTest::newRow("typed lone surrogate") << "type" << h + high + i << "hi" << 1;
    QTest::newRow("typed tab kept") << "type" << h + QLatin1Char('\t') + i << "h\ti" << 0;
    QTest::newRow("input method control") << "input method" << h + QChar(0x1b) + QChar(0xffff) + i << "hi" << 2;
}

// What a text is given by a paste (Shift+Insert), typing or an input method is held as a save
// writes it: what a level file cannot hold is left out, and the window says
// so. Saved and reopened, the text is what the window showed.
void TestKFLevelEditor::textHoldsWhatASaveKeeps()
{
    QFETCH(QString, road);
    QFETCH(QString, inserted);
    QFETCH(QString, shown);
    QFETCH(int, dropped);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.kfml"));
    QVERIFY(writeTextFile(path, QString()));
    {
        KFLevelEditor window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.openFile(path);
        EditorView* canvas = window.form().editorView;
        window.form().TextItemAction->trigger();
        clickOnCanvas(window, QPointF(0, 0));
        const QList<TextItem*> texts = itemsOf<TextItem>(window, TextItemType);
        QCOMPARE(texts.size(), 1);
        TextItem* text = texts.first();
        // A click on the text puts its cursor in.
        clickOnCanvas(window, text->mapToScene(text->boundingRect().center()));
        QCOMPARE(canvas->editorScene()->focusItem(), text);
        putIntoText(canvas, road, inserted);
        QCOMPARE(text->toPlainText(), shown);
        QVERIFY2(saysLeftOutOfText(shownProblem(window), dropped), qPrintable(shownProblem(window)));
        // Undone and redone (the text's own menu) as one edit with what
        // brought it: what was left out never comes back.
        text->document()->undo();
        QCOMPARE(text->toPlainText(), QString());
        text->document()->redo();
        QCOMPARE(text->toPlainText(), shown);
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QCOMPARE(shownProblem(window), QString());
    }
    QCOMPARE(reopenedText(path), shown);
}

void TestKFLevelEditor::textEditsLikeATextField_data()
{
    QTest::addColumn<QString>("before");
    // Where the cursor goes first: "start" or "end".
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("dropped");
    const QString grin = QStringLiteral("\U0001F600");
    const QString wink = QStringLiteral("\U0001F609");
    const QString high(QChar(0xd83d));
    const QString low(QChar(0xde00));
    QTest::newRow("emoji typed after an emoji") << grin << "end" << "type" << wink << grin + wink << 0;
    QTest::newRow("letter typed after an emoji") << QStringLiteral("x") + grin << "end" << "type" << "y"
                                                 << QStringLiteral("x") + grin + QStringLiteral("y") << 0;
    QTest::newRow("emoji typed before an emoji") << grin << "start" << "type" << wink << wink + grin << 0;
    QTest::newRow("emoji typed before a letter") << "x" << "start" << "type" << grin << grin + QStringLiteral("x") << 0;
    QTest::newRow("control typed after an emoji") << grin << "end" << "type" << QStringLiteral("y\x01")
                                                  << grin + QStringLiteral("y") << 1;
    QTest::newRow("emoji pasted after an emoji") << grin << "end" << "paste" << wink << grin + wink << 0;
    QTest::newRow("lone low surrogate pasted after an emoji") << grin << "end" << "paste" << low << grin << 1;
    QTest::newRow("lone high surrogate pasted before an emoji") << grin << "start" << "paste" << high << grin << 1;
    QTest::newRow("control pasted between emoji") << grin + wink << "end" << "paste" << QStringLiteral("\x02") + grin
                                                  << grin + wink + grin << 1;
    QTest::newRow("emoji from an input method after an emoji") << grin << "end" << "input method" << wink
                                                               << grin + wink << 0;
}

// An edit of a text keeps every whole character next to it, and is undone
// (the text's own menu) as one step, to the text as it was. Saved and
// reopened, the text is what the window showed.
void TestKFLevelEditor::textEditsLikeATextField()
{
    QFETCH(QString, before);
    QFETCH(QString, at);
    QFETCH(QString, road);
    QFETCH(QString, inserted);
    QFETCH(QString, shown);
    QFETCH(int, dropped);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.kfml"));
    QVERIFY(writeTextFile(path, QStringLiteral("<view><text x=\"0\" y=\"0\" text=\"%1\"/></view>").arg(before)));
    QVERIFY(writeTextFile(path + QStringLiteral(".phyxml"), QString()));
    {
        KFLevelEditor window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.openFile(path);
        QCOMPARE(shownProblem(window), QString());
        EditorView* canvas = window.form().editorView;
        const QList<TextItem*> texts = itemsOf<TextItem>(window, TextItemType);
        QCOMPARE(texts.size(), 1);
        TextItem* text = texts.first();
        QCOMPARE(text->toPlainText(), before);
        clickOnCanvas(window, text->mapToScene(text->boundingRect().center()));
        QCOMPARE(canvas->editorScene()->focusItem(), text);
        QTest::keyClick(canvas->viewport(), at == QLatin1String("start") ? Qt::Key_Home : Qt::Key_End);
        putIntoText(canvas, road, inserted);
        QCOMPARE(text->toPlainText(), shown);
        QVERIFY2(saysLeftOutOfText(shownProblem(window), dropped), qPrintable(shownProblem(window)));
        text->document()->undo();
        QCOMPARE(text->toPlainText(), before);
        text->document()->redo();
        QCOMPARE(text->toPlainText(), shown);
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
        QCOMPARE(shownProblem(window), QString());
    }
    QCOMPARE(reopenedText(path), shown);
}

void TestKFLevelEditor::controlKeysInATextOnlyTurnAndDelete_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("sent"); // the text the key carries
    const int control = int(Qt::ControlModifier);
    const int shift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Control+Z") << int(Qt::Key_Z) << control << "\x1a";
    QTest::newRow("Control+Shift+Z") << int(Qt::Key_Z) << shift << "\x1a";
    QTest::newRow("Control+Y") << int(Qt::Key_Y) << control << "\x19";
    QTest::newRow("Control+V") << int(Qt::Key_V) << control << "\x16";
    QTest::newRow("Control+Shift+V") << int(Qt::Key_V) << shift << "\x16";
    QTest::newRow("Control+A") << int(Qt::Key_A) << control << "\x01";
    QTest::newRow("Control+X") << int(Qt::Key_X) << control << "\x18";
    QTest::newRow("Control+K") << int(Qt::Key_K) << control << "\x0b";
    QTest::newRow("Control+Home") << int(Qt::Key_Home) << control << "";
    QTest::newRow("Control+Up") << int(Qt::Key_Up) << control << "";
}

// With Control held, a text being edited takes Left and Right (a turn) and
// Delete and Backspace (its deletion) only: any other Control key does
// nothing, neither to the text (no undo, paste, select-all or cut of its
// editor) nor to the window's history behind it.
void TestKFLevelEditor::controlKeysInATextOnlyTurnAndDelete()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, sent);
    KFLevelEditor window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    EditorView* canvas = window.form().editorView;
    EditorScene* scene = canvas->editorScene();
    canvas->centerOn(QPointF(100, 0));

    // Two sprite deletions on the history, the second undone: one step to
    // undo, one to redo.
    GraphicItem* first = addSprite(window, QPointF(20, 20));
    GraphicItem* second = addSprite(window, QPointF(200, 20));
    for (GraphicItem* sprite : {first, second}) {
        clickOnCanvas(window, sprite->scenePos());
        QCOMPARE(scene->focusItem(), sprite);
        QTest::keyClick(canvas->viewport(), Qt::Key_Delete);
        flushDeletes();
    }
    window.form().actionUndo->trigger();
    QCOMPARE(window.undoStack()->count(), 2);
    QCOMPARE(window.undoStack()->index(), 1);

    auto* text = new TextItem();
    text->setPlainText(QStringLiteral("ab"));
    text->setPos(100, -40);
    scene->addItem(text);
    clickOnCanvas(window, text->mapToScene(text->boundingRect().center()));
    QCOMPARE(scene->focusItem(), text);
    // A letter typed, for the text's editor to undo, and a clipboard to paste.
    QTest::keyClick(canvas->viewport(), Qt::Key_End);
    QTest::keyClick(canvas->viewport(), Qt::Key_C, Qt::NoModifier);
    QCOMPARE(text->toPlainText(), QStringLiteral("abc"));
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    const int cursor = text->textCursor().position();

    QTest::keyClick(canvas->viewport(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTest::sendKeyEvent(QTest::Click, canvas->viewport(), Qt::Key(key), sent, Qt::KeyboardModifiers(modifiers));
    flushDeletes();

    QCOMPARE(text->toPlainText(), QStringLiteral("abc"));
    QCOMPARE(text->textCursor().position(), cursor);
    QVERIFY(!text->textCursor().hasSelection());
    QCOMPARE(text->rotation(), 0.0);
    QCOMPARE(scene->focusItem(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
    QCOMPARE(window.undoStack()->index(), 1);
    QCOMPARE(window.undoStack()->count(), 2);
    QCOMPARE(first->scene(), nullptr);
    QCOMPARE(second->scene(), scene);

    // The four keys of its own still turn it and delete it.
    QTest::keyClick(canvas->viewport(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(canvas->viewport(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(canvas->viewport(), Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(text->rotation(), 5.0);
    QCOMPARE(text->toPlainText(), QStringLiteral("abc"));
    QPointer<TextItem> guard(text);
    QTest::keyClick(canvas->viewport(), Qt::Key_Backspace, Qt::ControlModifier);
    flushDeletes();
    QVERIFY(guard.isNull());
    QCOMPARE(window.undoStack()->index(), 1);
}

// Images and sheets named by a relative path are found beside the level, then
// in the working folder; absolute paths as they are. The level keeps every
// name as it came.
void TestKFLevelEditor::relativeImagesAreFoundBesideTheLevel_data()
{
    QTest::addColumn<QString>("place");
    // What takes the files' names beside the level, though they are in the working folder.
    QTest::addColumn<QString>("beside");
    QTest::newRow("beside the level") << "levels" << "";
    QTest::newRow("in the working folder") << "work" << "";
    QTest::newRow("absolute") << "elsewhere" << "";
    QTest::newRow("a folder beside the level") << "work" << "folder";
    QTest::newRow("a FIFO beside the level") << "work" << "fifo";
}

void TestKFLevelEditor::relativeImagesAreFoundBesideTheLevel()
{
    QFETCH(QString, place);
    QFETCH(QString, beside);
    QTemporaryDir dir;
    const QString folder = dir.filePath(place);
    for (const char* name : {"images/ball.png", "sheets/sheet.plist"}) {
        const QString path = dir.filePath(QStringLiteral("levels/")) + QLatin1String(name);
        if (beside == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        else if (beside == QLatin1String("fifo"))
            QVERIFY(QDir().mkpath(QFileInfo(path).path()) && mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    }
    QVERIFY(copyTo(QStringLiteral("ball.png"), folder + QStringLiteral("/images/ball.png")));
    QVERIFY(copyTo(QStringLiteral("sheet.plist"), folder + QStringLiteral("/sheets/sheet.plist")));
    QVERIFY(copyTo(QStringLiteral("sheet.png"), folder + QStringLiteral("/sheets/sheet.png")));
    const bool absolute = place == QLatin1String("elsewhere");
    const QString image = absolute ? folder + QStringLiteral("/images/ball.png") : QStringLiteral("images/ball.png");
    const QString plist = absolute ? folder + QStringLiteral("/sheets/sheet.plist") : QStringLiteral("sheets/sheet.plist");
    const QString level = dir.filePath(QStringLiteral("levels/level.kfml"));
    QVERIFY(writeFile(level, QStringLiteral("<view><spritesheet file=\"%1\" z=\"1\"><item file=\"a.png\" x=\"1\" y=\"2\" z=\"0\"/>"
                                            "</spritesheet><item file=\"%2\" x=\"5\" y=\"6\" z=\"0\"/></view>")
                                 .arg(plist, image).toUtf8()));
    QVERIFY(writeFile(level + QStringLiteral(".phyxml"), QByteArray()));
    // Started from a folder that is neither.
    WorkingFolder working(dir.filePath(QStringLiteral("work")));

    KFLevelEditor window;
    // A FIFO opened blocking would hang here: end the test instead.
    alarm(60);
    window.openFile(level);
    alarm(0);
    QCOMPARE(window.currentFileName(), level);
    QVERIFY2(shownProblem(window).isEmpty(), qPrintable(shownProblem(window)));
    const QList<SpriteSheetItem*> sheets = itemsOf<SpriteSheetItem>(window, SpriteSheetItemType);
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first()->model()->rowCount(), 3);
    for (GraphicItem* sprite : itemsOf<GraphicItem>(window, GraphicItemType)) {
        QVERIFY2(!sprite->pixmap().isNull(), qPrintable(sprite->storedKey()));
        QCOMPARE(sprite->pixmapKey(), sprite->spriteSheet() ? QStringLiteral("[sheet.png] - a.png") : image);
    }
    QCOMPARE(window.form().spriteListView->model()->rowCount(), 1);

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const QByteArray saved = readAll(level);
    QVERIFY2(saved.contains(QStringLiteral("file=\"%1\"").arg(image).toUtf8())
                 && saved.contains(QStringLiteral("file=\"%1\"").arg(plist).toUtf8()),
             saved.constData());
}

// Two levels in two folders, each with its own images/ball.png: each shows its
// own, on the canvas and in the Sprites list.
void TestKFLevelEditor::sameRelativeNameBesideTwoLevels()
{
    QTemporaryDir dir;
    QVERIFY(copyTo(QStringLiteral("ball.png"), dir.filePath(QStringLiteral("one/images/ball.png"))));
    QVERIFY(copyTo(QStringLiteral("sheet.png"), dir.filePath(QStringLiteral("two/images/ball.png"))));
    const QByteArray text("<view><item file=\"images/ball.png\" x=\"0\" y=\"0\" z=\"0\"/></view>");
    QVERIFY(writeFile(dir.filePath(QStringLiteral("one/level.kfml")), text));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("two/level.kfml")), text));
    KFLevelEditor window;
    for (const char* name : {"one", "two", "one"}) {
        const QString folder = dir.filePath(QLatin1String(name));
        window.openFile(folder + QStringLiteral("/level.kfml"));
        const QList<GraphicItem*> sprites = itemsOf<GraphicItem>(window, GraphicItemType);
        QCOMPARE(sprites.size(), 1);
        const QSize size = QPixmap(folder + QStringLiteral("/images/ball.png")).size();
        QCOMPARE(sprites.first()->pixmap().size(), size);
        // The Sprites list shows it, kept in Qt's pixmap cache under the name.
        const QAbstractItemModel* list = window.form().spriteListView->model();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->index(0, 0).data(SpritePixmapRole).value<QPixmap>().size(), size);
        QPixmap cached;
        QVERIFY(QPixmapCache::find(QStringLiteral("images/ball.png"), &cached));
        QCOMPARE(cached.size(), size);
    }
}

// A level saved with Save As into another folder names the images and sheets
// it found beside itself so that they are found from there, unless the name
// finds the very same file from the new folder too (beside it, through a link,
// or in the working folder); another file under that name beside the new
// level or in the working folder does not keep it. A name found only in the
// working folder, an absolute one and a missing one are written as they were.
// Reopened, each sprite shows the image it showed; saved again in place,
// nothing changes and nothing is said: the level holds the names written.
void TestKFLevelEditor::saveAsElsewhereKeepsFilesFound_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QString>("target");
    // What is also there, relative to the temporary folder: "other:" another
    // image, "link:" a symbolic link to the level's own file (or folder),
    // "hard:" a hard link to it.
    QTest::addColumn<QString>("alsoThere");
    // The working folder, relative to the temporary folder.
    QTest::addColumn<QString>("working");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reopened");
    auto item = [](const char* file) {
        return QByteArray("<item file=\"") + file + "\" x=\"0\" y=\"0\" z=\"0\"/>";
    };
    const QString one = QStringLiteral("1 image or sheet path was rewritten to be found from the new folder");
    QTest::newRow("a folder up") << item("ball.png") << "up.kfml" << "" << "work"
                                 << QStringList{"file=\"lvls/ball.png\""} << one << "";
    QTest::newRow("a sibling folder") << item("ball.png") << "other/level.kfml" << "" << "work"
                                      << QStringList{"file=\"../lvls/ball.png\""} << one << "";
    QTest::newRow("each name counted once")
        << item("images/tree.png") + item("ball.png") + item("images/tree.png") << "other/level.kfml" << "" << "work"
        << QStringList{"file=\"../lvls/images/tree.png\"", "file=\"../lvls/ball.png\""}
        << "2 image or sheet paths were rewritten to be found from the new folder" << "";
    QTest::newRow("sheet") << QByteArray("<spritesheet file=\"sheet.plist\" z=\"1\">") + item("a.png") + "</spritesheet>"
                           << "other/level.kfml" << "" << "work"
                           << QStringList{"file=\"../lvls/sheet.plist\"", "file=\"a.png\""} << one << "";
    QTest::newRow("absolute") << item("{dir}/lvls/ball.png") << "other/level.kfml" << "" << "work"
                              << QStringList{"file=\"{dir}/lvls/ball.png\""} << "" << "";
    QTest::newRow("another file in the working folder") << item("both.png") << "other/level.kfml" << "" << "work"
                                                         << QStringList{"file=\"../lvls/both.png\""} << one << "";
    QTest::newRow("the same file in the working folder") << item("both.png") << "other/level.kfml" << "" << "lvls"
                                                          << QStringList{"file=\"both.png\""} << "" << "";
    QTest::newRow("found in the working folder only") << item("work.png") << "other/level.kfml" << "" << "work"
                                                      << QStringList{"file=\"work.png\""} << "" << "";
    QTest::newRow("another file beside the new level") << item("ball.png") << "other/level.kfml"
                                                       << "other:other/ball.png" << "work"
                                                       << QStringList{"file=\"../lvls/ball.png\""} << one << "";
    QTest::newRow("the same file linked beside the new level") << item("ball.png") << "other/level.kfml"
                                                               << "link:other/ball.png" << "work"
                                                               << QStringList{"file=\"ball.png\""} << "" << "";
    QTest::newRow("the same file hard-linked beside the new level") << item("ball.png") << "other/level.kfml"
                                                                    << "hard:other/ball.png" << "work"
                                                                    << QStringList{"file=\"ball.png\""} << "" << "";
    QTest::newRow("the same folder linked beside the new level") << item("images/tree.png") << "other/level.kfml"
                                                                 << "link:other/images" << "work"
                                                                 << QStringList{"file=\"images/tree.png\""} << "" << "";
    QTest::newRow("missing") << item("gone.png") << "other/level.kfml" << "" << "work"
                             << QStringList{"file=\"gone.png\""} << "" << "1 image could not be found; the first: gone.png";
    QTest::newRow("same folder") << item("ball.png") + "<spritesheet file=\"sheet.plist\" z=\"1\"/>"
                                 << "lvls/copy.kfml" << "" << "work"
                                 << QStringList{"file=\"ball.png\"", "file=\"sheet.plist\""} << "" << "";
}

void TestKFLevelEditor::saveAsElsewhereKeepsFilesFound()
{
    QFETCH(QByteArray, items);
    QFETCH(QString, target);
    QFETCH(QString, alsoThere);
    QFETCH(QString, working);
    QFETCH(QStringList, written);
    QFETCH(QString, message);
    QFETCH(QString, reopened);
    QTemporaryDir dir;
    const QString lvls = dir.filePath(QStringLiteral("lvls"));
    for (const char* name : {"ball.png", "images/tree.png", "both.png"})
        QVERIFY(copyTo(QStringLiteral("ball.png"), lvls + QLatin1Char('/') + QLatin1String(name)));
    QVERIFY(copyTo(QStringLiteral("sheet.plist"), lvls + QStringLiteral("/sheet.plist")));
    QVERIFY(copyTo(QStringLiteral("sheet.png"), lvls + QStringLiteral("/sheet.png")));
    // Other images than the level's, under the same names.
    QVERIFY(copyTo(QStringLiteral("sheet.png"), dir.filePath(QStringLiteral("work/both.png"))));
    QVERIFY(copyTo(QStringLiteral("ball.png"), dir.filePath(QStringLiteral("work/work.png"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("other"))));
    if (!alsoThere.isEmpty()) {
        const QString how = alsoThere.section(QLatin1Char(':'), 0, 0);
        const QString there = dir.filePath(alsoThere.section(QLatin1Char(':'), 1));
        const QString own = lvls + QLatin1Char('/') + QFileInfo(there).fileName();
        if (how == QLatin1String("other"))
            QVERIFY(copyTo(QStringLiteral("sheet.png"), there));
        else if (how == QLatin1String("link"))
            QVERIFY(QFile::link(own, there));
        else
            QCOMPARE(::link(QFile::encodeName(own).constData(), QFile::encodeName(there).constData()), 0);
    }
    const QString level = lvls + QStringLiteral("/level.kfml");
    QVERIFY(writeFile(level, "<view>" + QByteArray(items).replace("{dir}", dir.path().toUtf8()) + "</view>"));
    WorkingFolder workingFolder(dir.filePath(working));

    // The size of the image each sprite shows, in the order of the level.
    const auto shownSizes = [](KFLevelEditor& window) {
        QStringList sizes;
        for (GraphicItem* sprite : itemsOf<GraphicItem>(window, GraphicItemType))
            sizes << QStringLiteral("%1x%2").arg(sprite->pixmap().width()).arg(sprite->pixmap().height());
        sizes.sort();
        return sizes;
    };
    KFLevelEditor window;
    window.openFile(level);
    const QStringList shown = shownSizes(window);
    const QString saved = dir.filePath(target);
    chooseFile(saved);
    QTest::mouseClick(window.form().saveAsButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), saved);
    QCOMPARE(shownProblem(window), message);
    const QByteArray text = readAll(saved);
    for (const QString& name : written)
        QVERIFY2(text.contains(QString(name).replace(QStringLiteral("{dir}"), dir.path()).toUtf8()), text.constData());

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(readAll(saved), text);
    QCOMPARE(shownProblem(window), QString());

    KFLevelEditor again;
    again.openFile(saved);
    QCOMPARE(shownProblem(again), reopened);
    QCOMPARE(shownSizes(again), shown);
}

// Save As into another folder resolves a name beside the old level as the
// file system does (a link followed before its ".."), so the name written
// reaches the image the sprite showed; an image replaced, removed or moved on
// disk after the level was opened is named in the save's message, by the name
// written, and one rewritten with the bytes it had is not. The level then
// holds the names written: the next Save rewrites none and tells only the
// images still changed, by those names.
void TestKFLevelEditor::saveAsResolvesNamesAndTellsChangedImages_data()
{
    QTest::addColumn<QStringList>("names");
    // Done after the open, each "what:file" relative to the level's folder:
    // "replace" puts another image there, "same" rewrites the bytes it holds,
    // "remove" deletes it, "move" moves it into a folder beside.
    QTest::addColumn<QStringList>("changes");
    // What each name, written in the level saved into other/, reaches (relative
    // to the temporary folder; "" for nothing).
    QTest::addColumn<QStringList>("reaches");
    QTest::addColumn<QString>("message");
    // What the next Save says.
    QTest::addColumn<QString>("again");
    const QString one = QStringLiteral("1 image or sheet path was rewritten to be found from the new folder");
    const QString two = QStringLiteral("2 image or sheet paths were rewritten to be found from the new folder");
    const QString ball = QStringLiteral("1 image changed on disk since it was shown: ball.png");
    QTest::newRow("a linked folder and ..") << QStringList{"link/../img/x.png"} << QStringList{}
                                            << QStringList{"deep/img/x.png"} << one << "";
    QTest::newRow("a linked folder and .. beside a plain name")
        << QStringList{"ball.png", "link/../img/x.png"} << QStringList{}
        << QStringList{"lvls/ball.png", "deep/img/x.png"} << two << "";
    QTest::newRow("plain relative") << QStringList{"ball.png"} << QStringList{} << QStringList{"lvls/ball.png"} << one
                                    << "";
    QTest::newRow("rewritten with the same bytes") << QStringList{"ball.png"} << QStringList{"same:ball.png"}
                                                   << QStringList{"lvls/ball.png"} << one << "";
    QTest::newRow("replaced") << QStringList{"ball.png"} << QStringList{"replace:ball.png"}
                              << QStringList{"lvls/ball.png"}
                              << one + "; 1 image changed on disk since it was shown: ../lvls/ball.png"
                              << "1 image changed on disk since it was shown: ../lvls/ball.png";
    QTest::newRow("removed") << QStringList{"ball.png"} << QStringList{"remove:ball.png"} << QStringList{""} << ball
                             << ball;
    QTest::newRow("moved") << QStringList{"ball.png"} << QStringList{"move:ball.png"} << QStringList{""} << ball
                           << ball;
    const QString both
        = QStringLiteral("2 images changed on disk since they were shown: ../deep/img/x.png, ball.png");
    QTest::newRow("two changed, one through the link")
        << QStringList{"link/../img/x.png", "ball.png", "tree.png"}
        << QStringList{"replace:../deep/img/x.png", "remove:ball.png"}
        << QStringList{"deep/img/x.png", "", "lvls/tree.png"} << two + "; " + both << both;
}

void TestKFLevelEditor::saveAsResolvesNamesAndTellsChangedImages()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, reaches);
    QFETCH(QString, message);
    QFETCH(QString, again);
    QTemporaryDir dir;
    const QString lvls = dir.filePath(QStringLiteral("lvls"));
    QVERIFY(copyTo(QStringLiteral("ball.png"), lvls + QStringLiteral("/ball.png")));
    QVERIFY(copyTo(QStringLiteral("ball.png"), lvls + QStringLiteral("/tree.png")));
    // lvls/link/.. is deep/, not lvls/: read as text alone the name finds nothing.
    QVERIFY(copyTo(QStringLiteral("ball.png"), dir.filePath(QStringLiteral("deep/img/x.png"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("deep/inner"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("deep/inner")), lvls + QStringLiteral("/link")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("other"))));
    QByteArray items;
    for (const QString& name : names)
        items += "<item file=\"" + name.toUtf8() + "\" x=\"0\" y=\"0\" z=\"0\"/>";
    const QString level = lvls + QStringLiteral("/level.kfml");
    QVERIFY(writeFile(level, "<view>" + items + "</view>"));
    QVERIFY(writeFile(level + QStringLiteral(".phyxml"), QByteArray()));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("work"))));
    WorkingFolder working(dir.filePath(QStringLiteral("work")));

    KFLevelEditor window;
    window.openFile(level);
    QCOMPARE(shownProblem(window), QString());
    for (GraphicItem* sprite : itemsOf<GraphicItem>(window, GraphicItemType))
        QVERIFY2(!sprite->pixmap().isNull(), qPrintable(sprite->storedKey()));
    for (const QString& change : changes) {
        const QString how = change.section(QLatin1Char(':'), 0, 0);
        const QString file = lvls + QLatin1Char('/') + change.section(QLatin1Char(':'), 1);
        if (how == QLatin1String("same")) {
            const QByteArray bytes = readAll(file);
            QVERIFY(QFile::remove(file) && writeFile(file, bytes));
        } else if (how == QLatin1String("replace")) {
            QVERIFY(QFile::remove(file) && copyTo(QStringLiteral("sheet.png"), file));
        } else if (how == QLatin1String("move")) {
            QVERIFY(QDir().mkpath(lvls + QStringLiteral("/old")));
            QVERIFY(QFile::rename(file, lvls + QStringLiteral("/old/") + QFileInfo(file).fileName()));
        } else {
            QVERIFY(QFile::remove(file));
        }
    }

    const QString saved = dir.filePath(QStringLiteral("other/level.kfml"));
    chooseFile(saved);
    QTest::mouseClick(window.form().saveAsButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), saved);
    QCOMPARE(shownProblem(window), message);
    const QByteArray text = readAll(saved);
    QStringList written;
    QRegularExpression file(QStringLiteral("<item file=\"([^\"]*)\""));
    for (auto match = file.globalMatch(QString::fromUtf8(text)); match.hasNext();)
        written << match.next().captured(1);
    QCOMPARE(written.size(), reaches.size());
    for (int i = 0; i < written.size(); ++i) {
        // Found as a reader of the saved level finds it, by the file system.
        const QString found = QFileInfo(dir.filePath(QStringLiteral("other/")) + written[i]).canonicalFilePath();
        const QString wanted = reaches[i].isEmpty() ? QString() : QFileInfo(dir.filePath(reaches[i])).canonicalFilePath();
        QVERIFY2(found == wanted, qPrintable(written[i] + QStringLiteral(" reaches ") + found));
        if (reaches[i].isEmpty())
            QCOMPARE(written[i], names[i]);
    }

    QStringList held;
    for (GraphicItem* sprite : itemsOf<GraphicItem>(window, GraphicItemType))
        held << sprite->storedKey();
    held.sort();
    written.sort();
    QCOMPARE(held, written);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), again);
    QCOMPARE(readAll(saved), text);
}

// A sprite deleted before a Save As into another folder, and given back by
// Undo after it, is saved under a name that finds its image from there.
void TestKFLevelEditor::aSpriteDeletedAcrossSaveAsComesBackFound()
{
    QTemporaryDir dir;
    const QString lvls = dir.filePath(QStringLiteral("lvls"));
    QVERIFY(copyTo(QStringLiteral("ball.png"), lvls + QStringLiteral("/ball.png")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("other"))));
    const QString level = lvls + QStringLiteral("/level.kfml");
    QVERIFY(writeBallLevel(level));
    WorkingFolder working(dir.path());

    KFLevelEditor window;
    window.openFile(level);
    const QList<GraphicItem*> sprites = itemsOf<GraphicItem>(window, GraphicItemType);
    QCOMPARE(sprites.size(), 1);
    EditorView* canvas = window.form().editorView;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    canvas->editorScene()->sendEvent(sprites.first(), &del);
    QVERIFY(itemsOf<GraphicItem>(window, GraphicItemType).isEmpty());
    const QString saved = dir.filePath(QStringLiteral("other/level.kfml"));
    chooseFile(saved);
    QTest::mouseClick(window.form().saveAsButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), saved);

    window.form().actionUndo->trigger();
    QCOMPARE(itemsOf<GraphicItem>(window, GraphicItemType).size(), 1);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), QString());
    QVERIFY2(readAll(saved).contains("file=\"../lvls/ball.png\""), readAll(saved).constData());
    KFLevelEditor again;
    again.openFile(saved);
    QCOMPARE(shownProblem(again), QString());
}

// Save in place names the images changed on disk too, a sprite placed from
// an image file's path among them; Reload shows the level's images as their
// files now are, and the next Save has nothing to say of them.
void TestKFLevelEditor::saveTellsChangedImagesUntilReloaded()
{
    QTemporaryDir dir;
    QVERIFY(copyTo(QStringLiteral("ball.png"), dir.filePath(QStringLiteral("ball.png"))));
    const QString placed = dir.filePath(QStringLiteral("placed.png"));
    QVERIFY(copyTo(QStringLiteral("ball.png"), placed));
    const QString level = dir.filePath(QStringLiteral("level.kfml"));
    QVERIFY(writeBallLevel(level));

    KFLevelEditor window;
    window.openFile(level);
    EditorView* canvas = window.form().editorView;
    canvas->editorScene()->addItem(new GraphicItem(0, 0, placed, canvas->space(), nullptr));
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("ball.png"))));
    QVERIFY(copyTo(QStringLiteral("sheet.png"), dir.filePath(QStringLiteral("ball.png"))));
    QVERIFY(QFile::remove(placed));
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), QStringLiteral("2 images changed on disk since they were shown: %1, ball.png").arg(placed));

    QTest::mouseClick(window.form().reloadButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), QStringLiteral("1 image could not be found; the first: ") + placed);
    QStringList shown;
    for (GraphicItem* sprite : itemsOf<GraphicItem>(window, GraphicItemType))
        shown << sprite->storedKey() + QStringLiteral(" %1x%2").arg(sprite->pixmap().width()).arg(sprite->pixmap().height());
    shown.sort();
    const QSize now = QPixmap(dir.filePath(QStringLiteral("ball.png"))).size();
    QCOMPARE(shown, (QStringList{placed + QStringLiteral(" 0x0"),
                                 QStringLiteral("ball.png %1x%2").arg(now.width()).arg(now.height())}));
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), QString());
}

// A save reads an image only when its file's identity, size or times differ
// from those it had when shown (or were too recent to tell): a rewrite in
// place keeps the file and its size, and one that sets its times back keeps
// its modification time, yet each is told, by every Save; the same bytes
// written again, or new times alone, are not.
void TestKFLevelEditor::saveTellsAnImageRewrittenInPlace_data()
{
    QTest::addColumn<bool>("otherBytes");
    QTest::addColumn<bool>("timesSetBack");
    QTest::addColumn<QString>("message");
    const QString told = QStringLiteral("1 image changed on disk since it was shown: ball.png");
    QTest::newRow("other bytes of the same size") << true << false << told;
    QTest::newRow("other bytes of the same size, times set back") << true << true << told;
    QTest::newRow("the same bytes") << false << false << "";
    QTest::newRow("the same bytes, times set back") << false << true << "";
}

void TestKFLevelEditor::saveTellsAnImageRewrittenInPlace()
{
    QFETCH(bool, otherBytes);
    QFETCH(bool, timesSetBack);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("ball.png"));
    QVERIFY(copyTo(QStringLiteral("ball.png"), image));
    const QString level = dir.filePath(QStringLiteral("level.kfml"));
    QVERIFY(writeBallLevel(level));

    KFLevelEditor window;
    window.openFile(level);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(image).constData(), &before), 0);
    QByteArray bytes = readAll(image);
    if (otherBytes)
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5a);
    {
        // In place: the same file, opened without truncation.
        QFile file(image);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    if (timesSetBack) {
        const timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(image).constData(), times, 0), 0);
    }
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(image).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_size, before.st_size);

    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), message);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QCOMPARE(shownProblem(window), message);
}

// Images and sheets that cannot be shown are counted, each file once, in one
// message naming the first that the reader met (sheets are read before sprites);
// the level keeps its name.
void TestKFLevelEditor::unshownImagesAreCounted_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QString>("message");
    const QByteArray tree("<item file=\"images/tree.png\" x=\"0\" y=\"0\" z=\"0\"/>");
    const QByteArray ball("<item file=\"images/ball.png\" x=\"0\" y=\"0\" z=\"0\"/>");
    QTest::newRow("everything there") << ball + "<spritesheet file=\"sheet.plist\" z=\"1\"/>" << "";
    QTest::newRow("one image missing") << ball + tree << "1 image could not be found; the first: images/tree.png";
    QTest::newRow("each file once") << tree + ball + tree
            + "<item file=\"rock.png\" x=\"0\" y=\"0\" z=\"0\"><item file=\"bush.png\" x=\"0\" y=\"0\" z=\"0\"/></item>"
                                    << "3 images could not be found; the first: images/tree.png";
    QTest::newRow("not an image") << QByteArray("<item file=\"bad.png\" x=\"0\" y=\"0\" z=\"0\"/>")
                                  << "1 image could not be read; the first: bad.png (it is not an image)";
    QTest::newRow("sheet missing") << QByteArray("<spritesheet file=\"gone.plist\" z=\"1\"><item file=\"a.png\" x=\"0\" y=\"0\" z=\"0\"/></spritesheet>")
                                   << "1 sprite sheet could not be found; the first: gone.plist";
    QTest::newRow("sheet unreadable") << QByteArray("<spritesheet file=\"other.plist\" z=\"1\"/>")
                                      << "1 sprite sheet could not be read; the first: other.plist (it is not a property list)";
    QTest::newRow("texture missing") << QByteArray("<spritesheet file=\"lone/lone.plist\" z=\"1\"><item file=\"a.png\" x=\"0\" y=\"0\" z=\"0\"/></spritesheet>")
                                     << "1 image could not be found; the first: {dir}/lone/sheet.png";
    QTest::newRow("frame missing") << QByteArray("<spritesheet file=\"sheet.plist\" z=\"1\"><item file=\"z.png\" x=\"0\" y=\"0\" z=\"0\"/></spritesheet>")
                                   << "1 image could not be found; the first: z.png";
    QTest::newRow("images and a sheet, found or read") << QByteArray("<item file=\"bad.png\" x=\"0\" y=\"0\" z=\"0\"/><spritesheet file=\"gone.plist\" z=\"1\"/>") + tree
            << "2 images and 1 sprite sheet could not be found or read; the first: gone.plist";
}

void TestKFLevelEditor::unshownImagesAreCounted()
{
    QFETCH(QByteArray, items);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(copyTo(QStringLiteral("ball.png"), dir.filePath(QStringLiteral("images/ball.png"))));
    QVERIFY(copyTo(QStringLiteral("sheet.plist"), dir.filePath(QStringLiteral("sheet.plist"))));
    QVERIFY(copyTo(QStringLiteral("sheet.png"), dir.filePath(QStringLiteral("sheet.png"))));
    // Its texture, sheet.png, is not beside it, nor lone.png.
    QVERIFY(copyTo(QStringLiteral("sheet.plist"), dir.filePath(QStringLiteral("lone/lone.plist"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("bad.png")), "no image"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("other.plist")), "<view/>"));
    const QString level = dir.filePath(QStringLiteral("level.kfml"));
    QVERIFY(writeFile(level, "<view>" + items + "</view>"));
    QVERIFY(writeFile(level + QStringLiteral(".phyxml"), QByteArray()));
    WorkingFolder working(dir.filePath(QStringLiteral("work")));

    KFLevelEditor window;
    window.openFile(level);
    QCOMPARE(window.currentFileName(), level);
    QCOMPARE(shownProblem(window), QString(message).replace(QStringLiteral("{dir}"), dir.path()));
}

// A message stays, under the status tips that pass over it, until the next one
// replaces it: an open or save that works clears an earlier failure, and a
// failed save names its file once.
void TestKFLevelEditor::statusMessageStaysUntilReplaced()
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.kfml"));
    const QString good = dir.filePath(QStringLiteral("good.kfml"));
    QVERIFY(writeFile(broken, "<view><item"));
    QVERIFY(writeFile(good, "<view/>"));
    QVERIFY(writeFile(good + QStringLiteral(".phyxml"), QByteArray()));
    KFLevelEditor window;
    QToolBar* bar = window.findChild<QToolBar*>(QStringLiteral("toolBar"));

    window.openFile(broken);
    const QString failure = shownProblem(window);
    QVERIFY2(failure.contains(QStringLiteral("broken.kfml")), qPrintable(failure));
    hoverStatusTip(bar, QStringLiteral("Click to drop a gradient"));
    QCOMPARE(shownProblem(window), failure);

    window.openFile(good);
    QCOMPARE(window.currentFileName(), good);
    QCOMPARE(shownProblem(window), QString());

    // A folder in the level's place: the save fails and says so once.
    QVERIFY(QFile::remove(good));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("good.kfml")));
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    const QString saveFailure = shownProblem(window);
    QVERIFY2(saveFailure.startsWith(QStringLiteral("Could not save %1: ").arg(good))
                 && saveFailure.count(QStringLiteral("good.kfml")) == 1,
             qPrintable(saveFailure));
    hoverStatusTip(bar, QString());
    QCOMPARE(shownProblem(window), saveFailure);

    chooseFile(dir.filePath(QStringLiteral("other.kfml")));
    QTest::mouseClick(window.form().saveAsButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), dir.filePath(QStringLiteral("other.kfml")));
    QCOMPARE(shownProblem(window), QString());
}

void TestKFLevelEditor::farOffItemsPaint_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("physics");
    QTest::addColumn<QString>("edit");
    const QString line = QStringLiteral("<line x1=\"0\" y1=\"0\" x2=\"30\" y2=\"40\" width=\"3\"/>");
    QTest::newRow("line") << "<line x1=\"-9.9e8\" y1=\"-20\" x2=\"9.9e8\" y2=\"9.9e8\" width=\"3\"/>" << ""
                          << "";
    QTest::newRow("path") << "<path x=\"0\" y=\"0\"><pt x=\"0\" y=\"0\"/><pt x=\"9.9e8\" y=\"-9.9e8\"/>"
                             "<pt x=\"-9.9e8\" y=\"9.9e8\"/></path>"
                          << "" << "";
    QTest::newRow("fill") << "<fill fan=\"0\" r=\"10\" g=\"20\" b=\"30\" pts=\"0,0, 9.9e8,0, 9.9e8,9.9e8\"/>" << ""
                          << "";
    QTest::newRow("polygon shape") << "" << physicsAt(QStringLiteral("poly"), 9.9e8, 9.9e8) << "";
    // Through the view, a million units past it each way: antialiased whole,
    // each repaint would take a second or more.
    QTest::newRow("wide line through the view")
        << "<line x1=\"-1e6\" y1=\"-1e6\" x2=\"1e6\" y2=\"1e6\" width=\"8\"/>" << "" << "";
    QTest::newRow("fill through the view")
        << "<fill fan=\"1\" r=\"10\" g=\"20\" b=\"30\" pts=\"-1e6,-1e6, 1e6,-1e6, 1e6,1e6\"/>" << "" << "";
    QTest::newRow("physics segment through the view")
        << "" << physicsAt(QStringLiteral("segment"), 1e6, 1e6) << "";
    QTest::newRow("joint to a far body") << "" << physicsAt(QStringLiteral("pin"), 9.9e8, -9.9e8) << "";
    QTest::newRow("rescale by 1e9") << line << physicsAt(QStringLiteral("pin"), 3, 4) << "rescale";
    QTest::newRow("node moved far") << line << "" << "move node";
    QTest::newRow("sprites 40 deep") << nestedSprites(40, QStringLiteral("scale=\"10\" angle=\"7\"")) << "" << "";
    QTest::newRow("sprites 330 deep") << nestedSprites(330, QStringLiteral("scale=\"10\" angle=\"7\"")) << "" << "";
    QTest::newRow("sprites 330 deep, apart")
        << nestedSprites(330, QStringLiteral("x=\"3\" y=\"2\" scale=\"10\" angle=\"7\"")) << "" << "";
}

// Items far off, or drawn through a transform past any number, open through
// the window and paint without overflowing a device coordinate (the sanitizer
// build checks) or crashing the painter.
void TestKFLevelEditor::farOffItemsPaint()
{
    QFETCH(QString, level);
    QFETCH(QString, physics);
    QFETCH(QString, edit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.kfml"));
    QVERIFY(writeTextFile(path, QStringLiteral("<view>%1</view>").arg(level)));
    if (!physics.isEmpty())
        QVERIFY(writeTextFile(path + QStringLiteral(".phyxml"), QStringLiteral("<space>%1</space>").arg(physics)));

    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorView* canvas = window.form().editorView;
    chooseFile(path);
    QTest::mouseClick(window.form().openButton, Qt::LeftButton);
    QCOMPARE(window.currentFileName(), path);
    QVERIFY(!canvas->editorScene()->items().isEmpty());
    if (edit == QLatin1String("rescale")) {
        typeIntoInputDialog(QStringLiteral("1e9"));
        QTest::mouseClick(window.form().rescaleButton, Qt::LeftButton);
    } else if (edit == QLatin1String("move node")) {
        for (QGraphicsItem* item : canvas->editorScene()->items()) {
            if (item->type() == LineItemNodeType && item->pos() != QPointF(0, 0)) {
                item->setPos(9.9e8, 9.9e8);
                static_cast<LineItemNode*>(item)->updateEdges();
            }
        }
    }
    // As opened, at the origin and at the far end as close as the canvas zooms in.
    QImage image(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    canvas->viewport()->render(&image);
    for (const QPointF& at : {QPointF(0, 0), QPointF(9.9e8, 9.9e8)}) {
        canvas->resetTransform();
        canvas->scaleView(5);
        canvas->centerOn(at);
        canvas->viewport()->render(&image);
    }
}

void TestKFLevelEditor::nestOfScalesStaysWithinItsBound_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("Shift-drop under a large sprite") << "drop";
    QTest::newRow("Shift-drop under a small sprite") << "drop small";
    QTest::newRow("scale edit of the parent") << "edit parent";
    QTest::newRow("scale edit of the child") << "edit child";
    QTest::newRow("arrow key on the child") << "key";
    QTest::newRow("a file holding such a nest") << "open";
}

// Nested sprites multiply their scales: a drop or a scale edit that would take
// the product past the rule book's bound is refused with a message, and a file
// holding such a nest opens with the scale held at it, says so, and paints.
void TestKFLevelEditor::nestOfScalesStaysWithinItsBound()
{
    QFETCH(QString, road);
    const QString rule = GraphicItem::nestedScaleRule();
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorView* canvas = window.form().editorView;
    EditorScene* scene = canvas->editorScene();
    QUndoStack* stack = window.undoStack();
    if (road == QLatin1String("open")) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nest.kfml"));
        QVERIFY(writeTextFile(path, QStringLiteral("<view>%1</view>")
                                        .arg(nestedSprites(3, QStringLiteral("scale=\"1e6\" angle=\"7\"")))));
        chooseFile(path);
        QTest::mouseClick(window.form().openButton, Qt::LeftButton);
        QCOMPARE(window.currentFileName(), path);
        const QString said = shownProblem(window);
        // The second sprite is held at 1e3, the third at 1.
        QVERIFY2(said.startsWith(QStringLiteral("2 values past the editor's bounds were held at them (2 sprite scales); the first: "
                                                "the scale of the sprite ")),
                 qPrintable(said));
        double product = 1;
        for (QGraphicsItem* item : scene->items()) {
            if (item->type() == GraphicItemType && item->childItems().isEmpty()) {
                for (QGraphicsItem* at = item; at; at = at->parentItem())
                    product *= at->scale();
            }
        }
        QVERIFY2(isSaneNestedScale(product) && product > 1e8, qPrintable(QString::number(product)));
        QImage image(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        canvas->viewport()->render(&image);
        return;
    }
    GraphicItem* parent = addSprite(window, QPointF(-300, 0));
    GraphicItem* child = addSprite(window, QPointF(0, 0));
    const bool small = road == QLatin1String("drop small");
    parent->setScale(small ? 1e-5 : 1e5);
    child->setScale(small ? 1e-5 : 1e5);
    if (road.startsWith(QLatin1String("drop"))) {
        const QPointF from = child->scenePos();
        const QPointF to = parent->scenePos();
        sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from, Qt::ShiftModifier);
        sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, to, from, Qt::ShiftModifier);
        sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, to, from, Qt::ShiftModifier);
        QCOMPARE(child->parentItem(), nullptr);
        QCOMPARE(child->scenePos(), from);
    } else {
        child->setScale(1e4);
        child->setParentItem(parent);
        QGraphicsItem* edited = road == QLatin1String("edit parent") ? parent : child;
        const qreal before = edited->scale();
        if (road == QLatin1String("key")) {
            window.activateWindow();
            canvas->setFocus();
            scene->setFocusItem(child);
            QCOMPARE(scene->focusItem(), child);
            QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            QCoreApplication::sendEvent(scene, &up);
        } else {
            static_cast<GraphicItem*>(edited)->commandSetScale(1e6);
        }
        QCOMPARE(edited->scale(), before);
    }
    QCOMPARE(stack->count(), 0);
    QCOMPARE(shownProblem(window), rule);
}

void TestKFLevelEditor::panelFollowsEveryChangeOfItsItem_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("row");
    QTest::newRow("undo of a move") << "undo move" << "position";
    QTest::newRow("redo of a move") << "redo move" << "position";
    QTest::newRow("undo of a turn") << "undo rotation" << "rotation";
    QTest::newRow("undo of a scale") << "undo scale" << "scale";
    QTest::newRow("undo of a fade") << "undo opacity" << "opacity";
    QTest::newRow("drag of two sprites by the other one") << "drag" << "position";
    QTest::newRow("rescale") << "rescale" << "position";
    QTest::newRow("simulation tick") << "tick" << "Position";
}

// Whatever road changes the item the panel shows, the panel repaints its row,
// once for the turn of the event loop, when control is back there.
void TestKFLevelEditor::panelFollowsEveryChangeOfItsItem()
{
    QFETCH(QString, road);
    QFETCH(QString, row);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Ui_KFLevelEditor& ui = window.form();
    EditorView* canvas = ui.editorView;
    canvas->setGravity(QPointF(0, -100));
    GraphicItem* sprite = addSprite(window, QPointF(10, 20));
    GraphicItem* other = addSprite(window, QPointF(200, 20));
    CircleShapeItem* circle = addCircle(window, QPointF(-200, 0));
    window.sceneStructureChanged();
    if (road == QLatin1String("tick")) {
        circle->setSelected(true);
        QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
    } else {
        sprite->setSelected(true);
        other->setSelected(road == QLatin1String("drag"));
    }
    if (road.endsWith(QLatin1String("move")))
        sprite->commandSetPosition(QPointF(30, 40));
    if (road == QLatin1String("redo move"))
        ui.actionUndo->trigger();
    if (road == QLatin1String("undo rotation"))
        sprite->commandSetRotation(30);
    if (road == QLatin1String("undo scale"))
        sprite->commandSetScale(2);
    if (road == QLatin1String("undo opacity"))
        sprite->commandSetOpacity(0.5);
    settlePanels();
    QCOMPARE(ui.propertyEditor->objects().size(), 1);
    QObject* shown = ui.propertyEditor->objects().first();
    const QModelIndex value = panelValue(ui.propertyEditor, row);
    QVERIFY(value.isValid());
    const QVariant before = shown->property(qPrintable(row));
    QSignalSpy changed(ui.propertyEditor->model(), &QAbstractItemModel::dataChanged);

    if (road.startsWith(QLatin1String("undo")))
        ui.actionUndo->trigger();
    else if (road == QLatin1String("redo move"))
        ui.actionRedo->trigger();
    else if (road == QLatin1String("rescale")) {
        typeIntoInputDialog(QStringLiteral("2"));
        QTest::mouseClick(ui.rescaleButton, Qt::LeftButton);
    } else if (road == QLatin1String("tick")) {
        QVERIFY(fireTimers(canvas) > 0);
        QVERIFY(fireTimers(canvas) > 0);
    } else {
        // The sprite not shown is the one taken by the pointer.
        auto* grabbed = static_cast<QGraphicsItem*>(shown == sprite ? other : sprite);
        const QPoint from = canvas->mapFromScene(grabbed->pos());
        QTest::mousePress(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(canvas->viewport(), from + QPoint(15, 0));
        QTest::mouseMove(canvas->viewport(), from + QPoint(30, 0));
        QTest::mouseRelease(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 0));
    }
    QVERIFY2(shown->property(qPrintable(row)) != before, "the road changed nothing");
    QCOMPARE(announcementsOf(changed, value), 0);
    settlePanels();
    QCOMPARE(announcementsOf(changed, value), 1);
    QCOMPARE(ui.propertyEditor->objects(), QList<QObject*>({shown}));
}

void TestKFLevelEditor::physicsButtonFollowsTheSimulation_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("new") << "new";
    QTest::newRow("clear") << "clear";
    QTest::newRow("open") << "open";
    QTest::newRow("reload") << "reload";
}

// The level commands stop the simulation, and the button comes up with it:
// the next click starts it again.
void TestKFLevelEditor::physicsButtonFollowsTheSimulation()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("level.kfml"));
    QVERIFY(writeFile(path, "<view/>"));
    KFLevelEditor window;
    Ui_KFLevelEditor& ui = window.form();
    EditorView* canvas = ui.editorView;
    window.openFile(path);
    addCircle(window, QPointF(0, 0));
    QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
    QVERIFY(canvas->physicsRunning());
    QVERIFY(!showsPlayIcon(ui.physicsButton));

    if (command == QLatin1String("new"))
        QTest::mouseClick(ui.newButton, Qt::LeftButton);
    else if (command == QLatin1String("clear"))
        QTest::mouseClick(ui.clearButton, Qt::LeftButton);
    else if (command == QLatin1String("reload"))
        QTest::mouseClick(ui.reloadButton, Qt::LeftButton);
    else {
        chooseFile(path);
        QTest::mouseClick(ui.openButton, Qt::LeftButton);
    }
    QVERIFY(!canvas->physicsRunning());
    QVERIFY(!ui.physicsButton->isChecked());
    QVERIFY(showsPlayIcon(ui.physicsButton));

    QTest::mouseClick(ui.physicsButton, Qt::LeftButton);
    QVERIFY(canvas->physicsRunning());
    QVERIFY(ui.physicsButton->isChecked());
    QVERIFY(!showsPlayIcon(ui.physicsButton));
}

void TestKFLevelEditor::nestingRefusalShownOnlyForARefusedDrop_data()
{
    QTest::addColumn<bool>("failedOpenFirst");
    QTest::addColumn<bool>("refusedDropFirst");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("refusal");
    QTest::newRow("passing over, dropped on a sprite that takes it") << false << false << "taker" << false;
    QTest::newRow("passing over, dropped nowhere") << false << false << "nowhere" << false;
    QTest::newRow("dropped on a sprite of another sheet") << false << false << "refuser" << true;
    QTest::newRow("a refused drop, then one nowhere") << false << true << "nowhere" << false;
    QTest::newRow("a refused drop, then one on a taker") << false << true << "taker" << false;
    QTest::newRow("a failed open stays over a drop") << true << false << "nowhere" << false;
}

// The refusal of a Shift-drop onto a sprite of another kind is said for a
// refused drop only, and goes with the next drop that works; it never takes
// the place of a message that is still true.
void TestKFLevelEditor::nestingRefusalShownOnlyForARefusedDrop()
{
    QFETCH(bool, failedOpenFirst);
    QFETCH(bool, refusedDropFirst);
    QFETCH(QString, end);
    QFETCH(bool, refusal);
    const QString refusalText = QStringLiteral("A sprite can only be nested under a sprite of the same sprite sheet, "
                                               "and a loose image only under a loose image");
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.kfml"));
    QVERIFY(writeFile(broken, "<view><item"));
    KFLevelEditor window;
    EditorView* canvas = window.form().editorView;
    EditorScene* scene = canvas->editorScene();
    if (failedOpenFirst)
        window.openFile(broken);
    const QString earlier = shownProblem(window);
    QCOMPARE(earlier.isEmpty(), !failedOpenFirst);

    window.addSpriteSheet(spritePath(QStringLiteral("sheet.plist")));
    auto* sheet = itemsOf<SpriteSheetItem>(window, SpriteSheetItemType).value(0);
    QVERIFY(sheet);
    auto* refuser = new GraphicItem(0, 0, makeSpriteSheetPixmapKey(QStringLiteral("sheet.png"), QStringLiteral("a.png")),
                                    canvas->space(), sheet);
    refuser->setPos(sheet->mapFromScene(QPointF(300, 0)));
    GraphicItem* dragged = addSprite(window, QPointF(0, 0));
    GraphicItem* taker = addSprite(window, QPointF(-300, 0));
    const QMap<QString, QPointF> places{{"refuser", QPointF(300, 0)}, {"taker", QPointF(-300, 0)},
                                        {"nowhere", QPointF(0, 300)}};
    auto shiftDrag = [&](const QString& to) {
        const QPointF from = dragged->scenePos();
        sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from, Qt::ShiftModifier);
        sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, places.value("refuser"), from, Qt::ShiftModifier);
        sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, places.value(to), from, Qt::ShiftModifier);
        sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, places.value(to), from, Qt::ShiftModifier);
    };
    if (refusedDropFirst) {
        shiftDrag(QStringLiteral("refuser"));
        QCOMPARE(shownProblem(window), refusalText);
    }

    shiftDrag(end);
    QCOMPARE(shownProblem(window), refusal ? refusalText : earlier);
    QCOMPARE(dragged->parentItem(), end == QLatin1String("taker") ? static_cast<QGraphicsItem*>(taker) : nullptr);
    if (refusal)
        QCOMPARE(dragged->scenePos(), QPointF(0, 0));
}

// The window opens where it was closed, at the size it had.
void TestKFLevelEditor::sizeAndPlaceSurviveARestart()
{
    QRect closedAt;
    {
        KFLevelEditor window;
        QVERIFY(Settings().mainWindowGeometry().isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(QRect(40, 60, 900, 640));
        closedAt = window.geometry();
        window.close();
    }
    QVERIFY(!Settings().mainWindowGeometry().isEmpty());
    KFLevelEditor again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.geometry(), closedAt);
}

void TestKFLevelEditor::closesWithPanelsDockedOrFloating_data()
{
    QTest::addColumn<QStringList>("floating");
    QTest::newRow("all docked") << QStringList();
    QTest::newRow("groups floating") << QStringList{QStringLiteral("dockWidget_5")};
    QStringList every;
    const KFLevelEditor window;
    for (QDockWidget* dock : window.findChildren<QDockWidget*>())
        every << dock->objectName();
    QTest::newRow("every panel floating") << every;
}

// A window started with the layout of an earlier one, panels floating, is
// closed and destroyed as main() does; the panels' views read nothing freed on
// the way (the sanitizer build shows it). The row runs again in a program of
// its own, so that a crash fails the row and not the whole run.
void TestKFLevelEditor::closesWithPanelsDockedOrFloating()
{
    QFETCH(QStringList, floating);
    const QByteArray inChild("LEVELEDITOR_TEST_IN_CHILD");
    if (!qEnvironmentVariableIsSet(inChild.constData())) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(inChild), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("closesWithPanelsDockedOrFloating:") + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(120000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 "the window did not close and go cleanly (its output is above)");
        return;
    }

    {
        KFLevelEditor window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString& name : floating)
            window.findChild<QDockWidget*>(name)->setFloating(true);
        window.close();
    }
    auto window = std::make_unique<KFLevelEditor>();
    for (QDockWidget* dock : window->findChildren<QDockWidget*>())
        QCOMPARE(dock->isFloating(), floating.contains(dock->objectName()));
    // A grouped sprite gives the group panel rows to lay out.
    addSprite(*window, QPointF(0, 0))->setGroupId(QStringLiteral("walls"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->form().groupView->expandAll();
    window->close();
    window.reset();
    flushDeletes();
}

void TestKFLevelEditor::namesReadAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("image tag") << QStringLiteral("<img src=\"ball.png\" width=400 height=400>.png");
    QTest::newRow("escaped tag") << QStringLiteral("&lt;b&gt;x.png");
    QTest::newRow("font tag") << QStringLiteral("<font size=7>big & \"quoted\".png");
}

// A file's name reads as written wherever the window shows it: in the problem
// label and its tool tip, which keep the status bar one line high, in the
// sprite list's tool tip and in the property panel's.
void TestKFLevelEditor::namesReadAsWritten()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // Where an image tag in a message would find its image.
    QVERIFY(copyTo(QStringLiteral("ball.png"), dir.filePath(QStringLiteral("ball.png"))));
    WorkingFolder working(dir.path());
    const QString level = dir.filePath(QStringLiteral("level.kfml"));
    QVERIFY(writeFile(level, "<view><item file=\"" + name.toHtmlEscaped().toUtf8() + "\" x=\"0\" y=\"0\" z=\"0\"/></view>"));
    QVERIFY(writeFile(level + QStringLiteral(".phyxml"), QByteArray()));

    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int barHeight = window.statusBar()->sizeHint().height();
    window.openFile(level);
    // The bar lays itself out again as the label asks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const auto* label = window.statusBar()->findChild<QLabel*>(QStringLiteral("problem"));
    QCOMPARE(label->text(), QStringLiteral("1 image could not be found; the first: ") + name);
    QCOMPARE(window.statusBar()->sizeHint().height(), barHeight);
    QCOMPARE(readAs(label->toolTip()), label->text());
    QCOMPARE(label->textFormat(), Qt::PlainText);

    const QString image = dir.filePath(name);
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("ball.png")), image));
    SpriteListView* list = window.form().spriteListView;
    list->addFile(image);
    QCOMPARE(list->model()->rowCount(), 1);
    QCOMPARE(toolTipOf(list, list->model()->index(0, 0)), image);

    GraphicItem* sprite = addSprite(window, QPointF(0, 0));
    sprite->setSelected(true);
    settlePanels();
    QPropertyEditorWidget* panel = window.form().propertyEditor;
    sprite->setName(name);
    settlePanels();
    const QModelIndex shownName = panelValue(panel, QStringLiteral("name"));
    QCOMPARE(shownName.data().toString(), name);
    QCOMPARE(toolTipOf(panel, shownName), name);
    QToolTip::hideText();
}

void TestKFLevelEditor::refusalGoesWithATakenEditOfItsValue_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<bool>("stays");
    QTest::newRow("panel scale, then a panel scale") << "panel scale" << "panel scale" << false;
    QTest::newRow("arrow key, then a panel scale") << "arrow key" << "panel scale" << false;
    QTest::newRow("panel scale, then an arrow key") << "panel scale" << "arrow key" << false;
    QTest::newRow("panel scale, then a move") << "panel scale" << "panel position" << true;
    QTest::newRow("panel scale, then a drop") << "panel scale" << "drop" << true;
    QTest::newRow("drop, then a panel scale") << "drop" << "panel scale" << true;
}

// A refused edit is said until an edit of the same value is taken, whatever
// road each comes by; an edit of another value leaves it said.
void TestKFLevelEditor::refusalGoesWithATakenEditOfItsValue()
{
    QFETCH(QString, refused);
    QFETCH(QString, taken);
    QFETCH(bool, stays);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorView* canvas = window.form().editorView;
    EditorScene* scene = canvas->editorScene();
    QPropertyEditorWidget* panel = window.form().propertyEditor;
    // The nest's scales multiply to the bound: the child can only grow smaller.
    GraphicItem* parent = addSprite(window, QPointF(-300, 0));
    parent->setScale(1e5);
    GraphicItem* child = addSprite(window, QPointF(0, 0));
    child->setScale(1e4);
    child->setParentItem(parent);
    GraphicItem* big = addSprite(window, QPointF(300, 300));
    big->setScale(1e5);
    GraphicItem* loose = addSprite(window, QPointF(300, -300));
    GraphicItem* taker = addSprite(window, QPointF(-300, -300));
    child->setSelected(true);
    settlePanels();

    auto edit = [&](const QString& road, bool refuse) {
        if (road == QLatin1String("panel scale")) {
            QVERIFY(panel->model()->setData(panelValue(panel, QStringLiteral("scale")), refuse ? 1e6 : 0.5));
        } else if (road == QLatin1String("arrow key")) {
            // Up grows the child past the bound; down shrinks it.
            canvas->setFocus();
            scene->setFocusItem(child);
            QKeyEvent key(QEvent::KeyPress, refuse ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
            QCoreApplication::sendEvent(scene, &key);
        } else if (road == QLatin1String("panel position")) {
            QVERIFY(panel->model()->setData(panelValue(panel, QStringLiteral("position")), QPointF(5, 5)));
        } else {
            // Shift-drops: the large sprite under the nest's parent is refused,
            // a loose sprite onto another is taken.
            GraphicItem* dragged = refuse ? big : loose;
            const QPointF from = dragged->scenePos();
            const QPointF to = (refuse ? parent : taker)->scenePos();
            sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from, Qt::ShiftModifier);
            sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, to, from, Qt::ShiftModifier);
            sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, to, from, Qt::ShiftModifier);
            QCOMPARE(dragged->parentItem(), refuse ? nullptr : taker);
        }
        settlePanels();
    };
    const int steps = window.undoStack()->count();
    edit(refused, true);
    QCOMPARE(window.undoStack()->count(), steps);
    const QString refusal = shownProblem(window);
    QCOMPARE(refusal, GraphicItem::nestedScaleRule());
    edit(taken, false);
    QCOMPARE(shownProblem(window), stays ? refusal : QString());
}

void TestKFLevelEditor::levelComesInInView_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("open") << "open";
    QTest::newRow("new") << "new";
    QTest::newRow("reload") << "reload";
    QTest::newRow("dropped on the window") << "drop";
    QTest::newRow("clear") << "clear";
}

// After a run in which a body fell far and the view followed it there, a level
// that comes in is shown: the scroll range is the new level's alone, and its
// bounds are in the middle of the canvas.
void TestKFLevelEditor::levelComesInInView()
{
    QFETCH(QString, road);
    QTemporaryDir dir;
    const QString level = dir.filePath(QStringLiteral("far.kfml"));
    QVERIFY(writeFile(level, "<view left=\"-2000\" bottom=\"1000\" right=\"-1500\" top=\"1300\"/>"));
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorView* canvas = window.form().editorView;
    window.openFile(level);
    QCOMPARE(window.currentFileName(), level);

    canvas->setGravity(QPointF(0, -50000));
    CircleShapeItem* circle = addCircle(window, QPointF(100, 100));
    QTest::mouseClick(window.form().physicsButton, Qt::LeftButton);
    for (int i = 0; i < 30; ++i)
        QVERIFY(fireTimers(canvas) > 0);
    QTest::mouseClick(window.form().physicsButton, Qt::LeftButton);
    const QPointF fallen = circle->pos();
    QVERIFY2(fallen.y() < -10000, qPrintable(QString::number(fallen.y())));
    QVERIFY(canvas->sceneRect().contains(fallen));
    canvas->centerOn(circle);

    QVERIFY(replaceLevel(window, road, level));
    const bool empty = road == QLatin1String("new") || road == QLatin1String("clear");
    QCOMPARE(window.currentFileName(), road == QLatin1String("new") ? QString() : level);
    const QRectF bounds(QPointF(canvas->boundsLeft(), canvas->boundsBottom()),
                        QPointF(canvas->boundsRight(), canvas->boundsTop()));
    QCOMPARE(bounds, empty ? QRectF(0, 0, 540, 360) : QRectF(-2000, 1000, 500, 300));
    QCoreApplication::processEvents();
    QCOMPARE(canvas->sceneRect(), bounds);
    const QRectF shown = canvas->mapToScene(canvas->viewport()->rect()).boundingRect();
    QVERIFY2(QLineF(shown.center(), bounds.center()).length() < 1.0,
             qPrintable(QStringLiteral("the canvas shows %1, %2 to %3, %4")
                            .arg(shown.left()).arg(shown.top()).arg(shown.right()).arg(shown.bottom())));

    // The range grows again with the level's own items.
    circle = addCircle(window, fallen);
    QCoreApplication::processEvents();
    QVERIFY(canvas->sceneRect().contains(circle->sceneBoundingRect()));
}

void TestKFLevelEditor::newLevelStartsWithNothingSaid_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("road");
    for (const char* said : {"refusal", "save note"}) {
        for (const char* road : {"new", "clear", "open", "reload", "drop"})
            QTest::addRow("%s, then %s", said, road) << said << road;
    }
}

// What was said about a level goes with it, whichever road replaces it.
void TestKFLevelEditor::newLevelStartsWithNothingSaid()
{
    QFETCH(QString, said);
    QFETCH(QString, road);
    QTemporaryDir dir;
    const QString level = dir.filePath(QStringLiteral("said.kfml"));
    QVERIFY(writeFile(level, QByteArray()));
    KFLevelEditor window;
    window.openFile(level);
    QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(level + QStringLiteral(".phyxml")));
    QCOMPARE(shownProblem(window), QString());

    if (said == QLatin1String("refusal")) {
        // A nest's scales multiply to the bound: the child cannot grow.
        GraphicItem* parent = addSprite(window, QPointF(0, 0));
        parent->setScale(1e5);
        GraphicItem* child = addSprite(window, QPointF(0, 0));
        child->setScale(1e4);
        child->setParentItem(parent);
        child->setSelected(true);
        settlePanels();
        QPropertyEditorWidget* panel = window.form().propertyEditor;
        QVERIFY(panel->model()->setData(panelValue(panel, QStringLiteral("scale")), 1e6));
    } else {
        window.form().editorView->editorScene()->addItem(new TriGradientItem());
        QTest::mouseClick(window.form().saveButton, Qt::LeftButton);
    }
    QVERIFY(!shownProblem(window).isEmpty());

    QVERIFY(replaceLevel(window, road, level));
    settlePanels();
    QCOMPARE(shownProblem(window), QString());
}

void TestKFLevelEditor::deleteTakesOnlyTheItemInFocus_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("key");
    QTest::newRow("rubber band, Delete") << "rubber band" << int(Qt::Key_Delete);
    QTest::newRow("rubber band, Backspace") << "rubber band" << int(Qt::Key_Backspace);
    QTest::newRow("clicked last, Delete") << "click" << int(Qt::Key_Delete);
}

// Delete and Backspace go to the item in focus (the one clicked last), which
// goes as its own key takes it: a sprite by one step of the history, which
// Undo brings back. After a rubber band, which leaves none in focus, they do
// nothing, however many items are selected.
void TestKFLevelEditor::deleteTakesOnlyTheItemInFocus()
{
    QFETCH(QString, selection);
    QFETCH(int, key);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorView* canvas = window.form().editorView;
    EditorScene* scene = canvas->editorScene();
    GraphicItem* first = addSprite(window, QPointF(20, 20));
    GraphicItem* second = addSprite(window, QPointF(120, 20));
    GraphicItem* nested = addSprite(window, QPointF(140, 30));
    nested->setParentItem(second);
    CircleShapeItem* circle = addCircle(window, QPointF(220, 40));
    auto* text = new TextItem();
    text->setPlainText(QStringLiteral("kept?"));
    text->setPos(60, 120);
    scene->addItem(text);
    auto* marker = new ColorMarkerItem();
    marker->setPos(200, 140);
    scene->addItem(marker);
    GraphicItem* outside = addSprite(window, QPointF(480, 300));
    QList<QGraphicsItem*> inBand{first, second, nested, circle, text, marker};
    canvas->centerOn(QPointF(240, 160));
    QCoreApplication::processEvents();

    QWidget* viewport = canvas->viewport();
    const auto drag = [canvas, viewport](QPointF fromScene, QPointF toScene) {
        const QPoint from = canvas->mapFromScene(fromScene);
        const QPoint to = canvas->mapFromScene(toScene);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i) {
            const QPoint at = from + (to - from) * i / 4;
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    };
    // A line, a path and a segment shape, whose nodes the band takes with them.
    window.form().lineToolAction->trigger();
    drag(QPointF(10, 180), QPointF(90, 170));
    window.form().pathToolAction->trigger();
    drag(QPointF(110, 180), QPointF(180, 160));
    window.form().cpSegmentAction->trigger();
    drag(QPointF(200, 100), QPointF(260, 90));
    QCOMPARE(itemsOf<QGraphicsItem>(window, LineItemType).size(), 1);
    QCOMPARE(itemsOf<QGraphicsItem>(window, PathItemType).size(), 1);
    QCOMPARE(itemsOf<QGraphicsItem>(window, SegmentShapeItemType).size(), 1);
    window.form().pointerAction->trigger();

    if (selection == QLatin1String("rubber band")) {
        // From an empty place below left of the items to one above right of them.
        drag(QPointF(-30, -30), QPointF(300, 200));
        for (QGraphicsItem* item : inBand)
            QVERIFY(item->isSelected() || item == nested);
        QVERIFY(!outside->isSelected());
        QCOMPARE(scene->focusItem(), nullptr);
    } else {
        second->setSelected(true);
        clickOnCanvas(window, QPointF(20, 20));
        second->setSelected(true);
        QCOMPARE(scene->focusItem(), first);
        inBand = {first};
    }
    const QList<QGraphicsItem*> before = scene->items();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key(key));
    flushDeletes();
    settlePanels();

    const bool band = selection == QLatin1String("rubber band");
    const QList<QGraphicsItem*> left = scene->items();
    for (QGraphicsItem* item : std::as_const(inBand))
        QCOMPARE(left.contains(item), band);
    QVERIFY(left.contains(second) && left.contains(nested) && left.contains(outside));
    if (band) {
        QCOMPARE(left.size(), before.size());
        for (QGraphicsItem* item : before)
            QVERIFY(left.contains(item));
        QCOMPARE(window.undoStack()->count(), 0);
        for (QGraphicsItem* item : std::as_const(inBand))
            QVERIFY(item->isSelected() || item == nested);
        return;
    }

    // The deleted sprite is one step back, with what it held.
    QCOMPARE(window.undoStack()->count(), 1);
    while (window.undoStack()->canUndo())
        window.form().actionUndo->trigger();
    for (GraphicItem* sprite : {first, second, nested, outside})
        QCOMPARE(sprite->scene(), scene);
    QCOMPARE(nested->parentItem(), second);
}

void TestKFLevelEditor::numberTypedIntoThePanelIsTaken_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::newRow("opacity") << "opacity" << "0.5" << 0.5;
    QTest::newRow("opacity, a value no float holds") << "opacity" << "0.3" << double(0.3f);
    QTest::newRow("rotation") << "rotation" << "12.25" << 12.25;
    QTest::newRow("scale") << "scale" << "0.75" << 0.75;
}

// A number typed into a row of the property panel, a key at a time as a user
// types, is the value the sprite takes; each key that changes the number
// writes the sprite at once, and the panel's refresh in between keeps what is
// being typed.
void TestKFLevelEditor::numberTypedIntoThePanelIsTaken()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(double, value);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPropertyEditorWidget* panel = window.form().propertyEditor;
    GraphicItem* sprite = addSprite(window, QPointF(0, 0));
    sprite->setSelected(true);
    settlePanels();
    const QModelIndex cell = panelValue(panel, row);
    QVERIFY(cell.isValid());
    QDoubleSpinBox* editor = openNumberEditor(panel, cell);
    QVERIFY(editor);
    // It opens on the value's own decimals ("1", never thirty zeros).
    QCOMPARE(editor->text(), QString::number(sprite->property(row.toLatin1().constData()).toDouble()));
    QVERIFY(typeOver(panel, cell, editor, typed));
    QCOMPARE(sprite->property(row.toLatin1().constData()).toDouble(), value);
    // Undo and Redo while the value is open reach its text: the value the
    // typing left is not kept past a value that came another way.
    const double before = editor->value();
    window.form().actionUndo->trigger();
    settlePanels();
    QVERIFY(editor->value() != before);
    window.form().actionRedo->trigger();
    settlePanels();
    QCOMPARE(editor->value(), value);
    QTest::keyClick(editor, Qt::Key_Return);
    settlePanels();
    QCOMPARE(sprite->property(row.toLatin1().constData()).toDouble(), value);
}

void TestKFLevelEditor::numberTypedIntoThePanelOnAnXServer_data()
{
    QTest::addColumn<QString>("mode"); // the helper's
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // by the editor as it is committed
    QTest::addColumn<QString>("value");
    QTest::newRow("opacity") << "" << "opacity" << "0.5" << "0.5" << "0.5";
    QTest::newRow("x of a sprite tied to a static circle") << "tied" << "x" << "50" << "100" << "100";
}

// The same typing by a hand on a real X server, where the panel's refresh runs
// between the keys: a double-click on the value, Control+A, the number and
// Return. The opacity takes 0.5; a tied sprite refuses every x, and the editor
// shows the x it keeps.
void TestKFLevelEditor::numberTypedIntoThePanelOnAnXServer()
{
    QFETCH(QString, mode);
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, value);
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || xdotool.isEmpty())
        QSKIP("needs Xvfb and xdotool");
    Children children;
    QProcessEnvironment env;
    if (!startXServer(children, &env))
        QSKIP("Xvfb did not start");
    QStringList helperArgs{QStringLiteral("panel")};
    if (!mode.isEmpty())
        helperArgs << mode;
    QProcess& window = children.start(QStringLiteral(LEVELEDITOR_XDROP_HELPER), helperArgs, env);
    const QPoint cell = pointOf(lineFrom(window, row + QStringLiteral("-cell"), 30000));
    QVERIFY2(cell.x() >= 0, "the window did not show");

    const QStringList steps{QStringLiteral("sleep"), QStringLiteral("1"), QStringLiteral("mousemove"),
                            QString::number(cell.x()), QString::number(cell.y()),
                            QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("click"),
                            QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                            QStringLiteral("80"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.5"),
                            QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("sleep"),
                            QStringLiteral("0.2"), QStringLiteral("type"), QStringLiteral("--delay"),
                            QStringLiteral("150"), typed};
    // "type" takes every word after it as text: Return is a command of its own.
    for (const QStringList& command : {steps, QStringList{QStringLiteral("key"), QStringLiteral("Return")}}) {
        QProcess& keys = children.start(xdotool, command, env);
        QVERIFY(keys.waitForFinished(30000));
        QCOMPARE(keys.exitCode(), 0);
    }
    QCOMPARE(lineFrom(window, QStringLiteral("editor "), 15000), shown);
    QCOMPARE(lineFrom(window, row + QLatin1Char(' '), 15000), value);
    QVERIFY(window.waitForFinished(15000));
    QCOMPARE(window.exitCode(), 0);
}

void TestKFLevelEditor::refusedPanelEditShowsWhatTheSpriteHolds_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("rule");
    const QString tied = ShapeTie::placeRule();
    QTest::newRow("x of a sprite tied to a static circle") << "tied" << "x" << "50" << "100" << tied;
    QTest::newRow("rotation of a sprite tied to a static circle") << "tied" << "rotation" << "45" << "0" << tied;
    QTest::newRow("y of a sprite Shift-dropped on a static circle") << "Shift-drop" << "y" << "7" << "40" << tied;
    // 2000 is taken, 20000 takes the nest past its bound.
    QTest::newRow("scale past the nest's bound") << "nested" << "scale" << "20000" << "2000"
                                                 << GraphicItem::nestedScaleRule();
}

// A number typed into the panel for a sprite that refuses it: the open editor
// shows what the sprite holds, the sprite stays, the window says why, and once
// the editor closes every row shows the sprite as it is.
void TestKFLevelEditor::refusedPanelEditShowsWhatTheSpriteHolds()
{
    QFETCH(QString, setup);
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, rule);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorScene* scene = window.form().editorView->editorScene();
    QPropertyEditorWidget* panel = window.form().propertyEditor;
    GraphicItem* sprite = addSprite(window, QPointF(-100, 0));
    if (setup == QLatin1String("nested")) {
        GraphicItem* parent = addSprite(window, QPointF(-300, 0));
        parent->setScale(1e5);
        sprite->setParentItem(parent);
    } else {
        CircleShapeItem* circle = addStaticCircle(window, QPointF(100, 40));
        if (setup == QLatin1String("tied")) {
            circle->syncWithSyncee(sprite);
        } else {
            const QPointF from = grabPoint(sprite);
            sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from, Qt::ShiftModifier);
            sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(100, 40), from, Qt::ShiftModifier);
            sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(100, 40), from, Qt::ShiftModifier);
        }
        QVERIFY(sprite->syncPair());
        QCOMPARE(sprite->pos(), QPointF(100, 40));
    }
    scene->clearSelection();
    sprite->setSelected(true);
    settlePanels();
    const QPointF place = sprite->pos();
    const qreal rotation = sprite->rotation();
    const qreal scale = sprite->scale();

    const QModelIndex cell = panelValue(panel, row);
    QVERIFY(cell.isValid());
    QDoubleSpinBox* editor = openNumberEditor(panel, cell);
    QVERIFY(editor);
    QVERIFY(typeOver(panel, cell, editor, typed));
    QCOMPARE(editor->text(), shown);
    const QHash<QString, qreal> holds{{QStringLiteral("x"), sprite->pos().x()},
                                      {QStringLiteral("y"), sprite->pos().y()},
                                      {QStringLiteral("rotation"), sprite->rotation()},
                                      {QStringLiteral("scale"), sprite->scale()}};
    QCOMPARE(QString::number(holds.value(row)), shown);
    QCOMPARE(sprite->pos(), place);
    QCOMPARE(sprite->rotation(), rotation);
    if (row != QLatin1String("scale"))
        QCOMPARE(sprite->scale(), scale);
    QCOMPARE(shownProblem(window), rule);

    QTest::keyClick(editor, Qt::Key_Return);
    settlePanels();
    QVERIFY(!panel->indexWidget(cell));
    QCOMPARE(cell.data().toString(), shown);
    QCOMPARE(panelValue(panel, QStringLiteral("position")).data().toString(), shownPoint(sprite->pos()));
}

void TestKFLevelEditor::refusedDragLeavesThePanelOnTheSprite_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("drag of a sprite tied to a static circle") << "tied drag";
    QTest::newRow("Shift-drop that takes the nest past its bound") << "Shift-drop";
}

// The panel follows a drag as it goes; a drag that ends refused puts the
// sprite back, and the panel shows it back too: its rows are painted again.
void TestKFLevelEditor::refusedDragLeavesThePanelOnTheSprite()
{
    QFETCH(QString, road);
    KFLevelEditor window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EditorScene* scene = window.form().editorView->editorScene();
    QPropertyEditorWidget* panel = window.form().propertyEditor;
    window.form().pointerAction->trigger();
    // The sprite is added last, to stand above the other item.
    QPointF to(160, 100);
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    GraphicItem* sprite = nullptr;
    if (road == QLatin1String("tied drag")) {
        CircleShapeItem* circle = addStaticCircle(window, QPointF(100, 40));
        sprite = addSprite(window, QPointF(0, 0));
        circle->syncWithSyncee(sprite);
    } else {
        GraphicItem* large = addSprite(window, QPointF(-300, 0));
        large->setScale(1e5);
        sprite = addSprite(window, QPointF(0, 0));
        sprite->setScale(1e5);
        to = large->scenePos();
        modifiers = Qt::ShiftModifier;
    }
    const QPointF place = sprite->pos();
    const QPointF from = road == QLatin1String("tied drag") ? grabPoint(sprite) : sprite->scenePos();
    sprite->setSelected(true);
    sendSceneMouse(scene, QEvent::GraphicsSceneMousePress, from, from, modifiers);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseMove, to, from, modifiers);
    settlePanels();
    QCOMPARE(panel->objects(), QList<QObject*>({sprite}));
    const QModelIndex position = panelValue(panel, QStringLiteral("position"));
    QVERIFY(position.data().toString() != shownPoint(place));

    // The view paints a row again only where the model says it changed.
    QSignalSpy changed(panel->model(), &QAbstractItemModel::dataChanged);
    sendSceneMouse(scene, QEvent::GraphicsSceneMouseRelease, to, from, modifiers);
    settlePanels();
    QCOMPARE(sprite->pos(), place);
    QVERIFY(!shownProblem(window).isEmpty());
    QVERIFY(announcementsOf(changed, position) > 0);
    QCOMPARE(position.data().toString(), shownPoint(place));
}

LEVELEDITOR_GUI_TEST_MAIN(TestKFLevelEditor)
#include "tst_kfleveleditor.moc"

// A level file dragged from another program and dropped on the canvas opens:
// the pointer is driven on an X server of the test's own, so the drop goes
// through the canvas as a user's does.
void TestKFLevelEditor::levelFileDroppedOnTheCanvasOpens()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || xdotool.isEmpty())
        QSKIP("needs Xvfb and xdotool");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString level = dir.filePath(QStringLiteral("Dropped.KFML"));
    {
        QFile file(level);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<view/>\n");
    }

    Children children;
    QProcessEnvironment env;
    if (!startXServer(children, &env))
        QSKIP("Xvfb did not start");
    QProcess& window = children.start(QStringLiteral(LEVELEDITOR_XDROP_HELPER), {QStringLiteral("window")}, env);
    const QPoint canvas = pointOf(lineFrom(window, QStringLiteral("canvas"), 30000));
    QVERIFY2(canvas.x() >= 0, "the window did not show");
    QProcess& source = children.start(QStringLiteral(LEVELEDITOR_XDROP_HELPER), {QStringLiteral("source"), level}, env);
    const QPoint start = pointOf(lineFrom(source, QStringLiteral("source"), 30000));
    QVERIFY2(start.x() >= 0, "the drag source did not show");

    // Press on the source, move over in steps as a hand does, let go over the canvas.
    QStringList steps{QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
                      QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
                      QStringLiteral("sleep"), QStringLiteral("0.3")};
    const int count = 12;
    for (int i = 1; i <= count; ++i) {
        const QPoint at = start + (canvas - start) * i / count;
        steps << QStringLiteral("mousemove") << QString::number(at.x()) << QString::number(at.y())
              << QStringLiteral("sleep") << QStringLiteral("0.1");
    }
    // A last small move over the canvas gives it time to answer before the release.
    steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mousemove")
          << QString::number(canvas.x() + 3) << QString::number(canvas.y() + 3) << QStringLiteral("sleep")
          << QStringLiteral("0.5") << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess& pointer = children.start(xdotool, steps, env);
    QVERIFY(pointer.waitForFinished(30000));
    QCOMPARE(pointer.exitCode(), 0);

    QCOMPARE(lineFrom(window, QStringLiteral("opened"), 15000), level);
    // The window goes on after the drop and ends by itself, without a crash.
    QVERIFY(window.waitForFinished(15000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
}
