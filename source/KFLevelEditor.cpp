#include "KFLevelEditor.h"

#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QCursor>
#include <QDockWidget>
#include <QGuiApplication>
#include <QGraphicsItem>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QUndoStack>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "Actions/ActionModel.h"
#include "Views/ActionView.h"
#include "actions/CCActionManager.h"
#include "Items/ColorMarkerItem.h"
#include "Items/JointItems.h"
#include "Items/GradientItem.h"
#include "Items/GraphicItem.h"
#include "Items/LineItem.h"
#include "Items/PathItem.h"
#include "Items/PolyItem.h"
#include "Items/TextItem.h"
#include "Items/Item.h"
#include "LevelFileController.h"
#include "Models/GroupModel.h"
#include "Toolkit/PlainToolTip.h"
#include "Toolkit/SpriteListModel.h"
#include "propertyeditor/QPropertyEditorWidget.h"
#include "Settings.h"
#include "Tools/ItemTools.h"
#include "Tools/JointTools.h"
#include "Tools/ShapeTools.h"
#include "Tools/cpMouseTool.h"
#include "Views/AnimationEditor.h"
#include "Views/EditorView.h"
#include "Views/SpriteListView.h"
#include "ui_KFLevelEditor.h"

KFLevelEditor::KFLevelEditor(QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui_KFLevelEditor>())
{
    Settings settings;
    m_ui->setupUi(this);
    m_ui->toolBox->layout()->setSpacing(6);
    // Qt delivers no drag events to a window that does not ask for them.
    setAcceptDrops(true);
    // The size and place first: the layout is laid out within them.
    restoreGeometry(settings.mainWindowGeometry());
    restoreState(settings.mainWindowState(), 0);
    // The restore shows floating panels at once, before the main window: a
    // window mapped after them stacks over them. They wait for it.
    for (QDockWidget* panel : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (panel->isFloating() && panel->isVisible()) {
            panel->hide();
            m_heldPanels.append(panel);
        }
    }

    EditorView* canvas = m_ui->editorView;
    canvas->scale(1, -1);
    m_context.view = canvas;

    m_animationEditor = new AnimationEditor(this);
    m_animationEditor->setWindowOpacity(1.0);
    m_animationEditor->hide();

    m_ui->magnifierView->setScene(canvas->editorScene());
    m_ui->magnifierView->scale(4, -4);
    m_ui->magnifierView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ui->magnifierView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // While the simulation runs every body moves each tick. Gathering each
    // moved item's rectangle into one region costs more the more items move,
    // and painting then tests every item against that region; one rectangle
    // around them (the whole of the small magnifier) costs the same for any count.
    m_ui->magnifierView->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    canvas->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);

    connect(canvas, &EditorView::hoverPointChanged, this, &KFLevelEditor::hoverPointChanged);

    canvas->setLevelEditor(this);
    canvas->setContext(&m_context);
    // The latest problem has a permanent label of its own: a status tip shows
    // in the bar's message area beside it and never covers it.
    auto* problem = new QLabel(statusBar());
    problem->setObjectName(QStringLiteral("problem"));
    // A long message is cut, not made the window's minimum width.
    problem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A message names files and quotes a level's text: it reads as written,
    // never as markup, and keeps the bar one line high.
    problem->setTextFormat(Qt::PlainText);
    statusBar()->addPermanentWidget(problem, 1);
    connect(&m_context.problems, &ProblemSink::latestChanged, problem, [problem](const QString& text) {
        problem->setText(text);
        problem->setToolTip(plainToolTip(text));
    });
    canvas->setStatusBar(statusBar());

    auto* groupModel = new GroupModel(canvas->groups(), m_ui->groupView);
    m_ui->groupView->setModel(groupModel);
    connect(canvas, &EditorView::groupUpdated, groupModel, &GroupModel::groupUpdated);
    connect(canvas, &EditorView::groupsReset, groupModel, &GroupModel::groupsReset);

    m_ui->historyList->setStack(m_context.undoStack);
    m_ui->historyList->setEmptyLabel(tr("<Start>"));
    m_ui->propertyEditor->setObject(canvas);
    m_ui->spriteListView->setEditorView(canvas);
    m_ui->actionList->setModel(makeActionList(m_ui->actionList));
    m_ui->sceneTreeView->setModel(&m_sceneModel);
    // Every row is one line of icon and name. Without this, finding a row
    // lays out the text of every row above it, on each selection change.
    m_ui->sceneTreeView->setUniformRowHeights(true);

    connect(canvas->editorScene(), &QGraphicsScene::selectionChanged, this, &KFLevelEditor::sceneSelectionChanged);
    connect(canvas, &EditorView::toolCompleted, this, &KFLevelEditor::toolCompleted);
    connect(canvas, &EditorView::objectUpdated, this, &KFLevelEditor::objectUpdated);
    connect(canvas, &EditorView::stepped, this, &KFLevelEditor::propertiesChanged);
    // A refused drag or drop puts its items back without an edit to follow.
    connect(canvas->editorScene(), &EditorScene::editRefused, this, &KFLevelEditor::propertiesChanged);
    connect(canvas, &EditorView::physicsRunningChanged, this, &KFLevelEditor::showPhysicsRunning);
    connect(m_context.undoStack, &QUndoStack::indexChanged, this, &KFLevelEditor::propertiesChanged);
    // The scene tree follows the edits that can change it, never the scene's
    // change signal: a connection to that signal makes Qt repaint item by item,
    // and would rebuild the tree on every physics tick.
    connect(m_context.undoStack, &QUndoStack::indexChanged, this, &KFLevelEditor::sceneStructureChanged);
    connect(m_context.undoStack, &QUndoStack::indexChanged, this, &KFLevelEditor::historyChanged);
    connect(m_context.undoStack, &QUndoStack::cleanChanged, this, &KFLevelEditor::historyChanged);
    connect(canvas, &EditorView::toolCompleted, this, &KFLevelEditor::sceneStructureChanged);
    connect(canvas, &EditorView::groupsReset, this, &KFLevelEditor::sceneStructureChanged);
    connect(&m_sceneModel, &SceneModel::listedItemDestroyed, this, &KFLevelEditor::sceneStructureChanged);
    // An edit in the property panel may rename or restack its item.
    connect(m_ui->propertyEditor->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            &KFLevelEditor::sceneStructureChanged);
    canvas->installEventFilter(this);
    canvas->viewport()->installEventFilter(this);
    connect(m_ui->spriteListView, &SpriteListView::toolSelected, this, &KFLevelEditor::setCurrentTool);
    connect(m_ui->sceneTreeView->selectionModel(), &QItemSelectionModel::currentChanged, &m_sceneModel, &SceneModel::select);

    CCActionManager::get()->start();

    m_ui->pointerAction->setStatusTip(QString());
    // Every tool of the tool bar, one row each: its action, its status tip and
    // how it is made; the joint kinds bring their own rows.
    struct ToolRow {
        QAction* action;
        QString statusTip;
        std::function<AbstractItemTool*()> make;
    };
    const QString polyTip = tr("Click anywhere on screen to drop a polygon and then use it's nodes to shape it");
    std::vector<ToolRow> tools = {
        { m_ui->TextItemAction, tr("Drop a text item"), [canvas] { return new TextItemTool(canvas); } },
        { m_ui->physicsPointerAction, QString(), [canvas] { return new cpMouseTool(canvas); } },
        { m_ui->cpCircleAction, QString(), [canvas] { return new CircleTool(canvas); } },
        { m_ui->cpSegmentAction, QString(), [canvas] { return new SegmentTool(canvas); } },
        { m_ui->cpPolygonAction, QString(), [canvas] { return new PolyTool(canvas); } },
        { m_ui->polyToolAction, polyTip, [canvas] { return new PolyItemTool(canvas, false); } },
        { m_ui->polyFanToolAction, polyTip, [canvas] { return new PolyItemTool(canvas, true); } },
        { m_ui->lineToolAction, tr("Click and drag to create a straight line"),
          [canvas] { return new LineItemTool(canvas); } },
        { m_ui->pathToolAction, tr("Click and drag to create a straight line"),
          [canvas] { return new PathItemTool(canvas); } },
        { m_ui->gradientToolAction, tr("Click to drop a gradient"), [canvas] { return new GradientItemTool(canvas); } },
        { m_ui->colorMarkerActionTool, tr("Click to drop a color marker"),
          [canvas] { return new ColorMarkerTool(canvas); } },
    };
    int jointKindCount = 0;
    const JointItemKind* jointKinds = jointItemKinds(&jointKindCount);
    for (int i = 0; i < jointKindCount; ++i) {
        const JointItemKind& kind = jointKinds[i];
        tools.push_back({ findChild<QAction*>(QLatin1String(kind.action)),
                          kind.statusTip ? tr(kind.statusTip) : QString(),
                          [canvas, &kind] { return newJointTool(canvas, kind); } });
    }
    for (const ToolRow& tool : tools) {
        Q_ASSERT(tool.action);
        setUpToolAction(tool.action, tool.statusTip, tool.make());
    }

    m_files = new LevelFileController(canvas, &m_context, this);
    connectCommands();
}

// The menu commands and the panels' own signals are connected here; the form
// binds the buttons to their on_<button>_clicked slots, and the tools of the
// tool bar are wired from their table in the constructor.
void KFLevelEditor::connectCommands()
{
    connect(m_ui->actionUndo, &QAction::triggered, m_context.undoStack, &QUndoStack::undo);
    connect(m_ui->actionRedo, &QAction::triggered, m_context.undoStack, &QUndoStack::redo);
    connect(m_ui->pointerAction, &QAction::triggered, this, &KFLevelEditor::pointerClicked);
    connect(m_ui->showPhysicsCheckBox, &QCheckBox::toggled, this, &KFLevelEditor::showPhysicsToggled);
    connect(m_ui->exportColorMappingAction, &QAction::triggered, this, &KFLevelEditor::exportColorMapping);
    connect(m_files, &LevelFileController::aboutToClear, this, &KFLevelEditor::releaseLevel);
    connect(m_files, &LevelFileController::cleared, this, &KFLevelEditor::showClearedLevel);
    connect(m_files, &LevelFileController::openFinished, this, &KFLevelEditor::sceneSelectionChanged);
}

void KFLevelEditor::on_saveButton_clicked()
{
    m_files->save();
}

void KFLevelEditor::on_saveAsButton_clicked()
{
    m_files->saveAs();
}

void KFLevelEditor::on_openButton_clicked()
{
    m_files->open();
}

void KFLevelEditor::on_newButton_clicked()
{
    m_files->newLevel();
}

void KFLevelEditor::on_reloadButton_clicked()
{
    m_files->reload();
}

void KFLevelEditor::on_clearButton_clicked()
{
    m_files->clearLevel();
}

void KFLevelEditor::exportColorMapping()
{
    m_files->exportColorMapping();
}

void KFLevelEditor::on_plusProperty_clicked()
{
}

void KFLevelEditor::on_minusProperty_clicked()
{
}

void KFLevelEditor::openFile(QString path)
{
    m_files->openFile(path);
}

QString KFLevelEditor::currentFileName() const
{
    return m_files->fileName();
}

void KFLevelEditor::releaseLevel()
{
    // A sheet's placing tool would keep a deleted sheet.
    pointerClicked();
    m_ui->propertyEditor->setObject(nullptr);
    m_ui->actionEditor->setModel(nullptr);
    m_ui->actionEditor->setEnabled(false);
}

void KFLevelEditor::showClearedLevel()
{
    m_ui->propertyEditor->setObject(m_ui->editorView);
    // The tab widget forgets its pages without deleting them.
    while (m_ui->spriteSheetTabs->count() > 0) {
        QWidget* page = m_ui->spriteSheetTabs->widget(0);
        m_ui->spriteSheetTabs->removeTab(0);
        delete page;
    }
    m_ui->spriteListView->clear();
}

KFLevelEditor::~KFLevelEditor()
{
    // Running previews hold sprites of this level; the scheduler outlives the window.
    CCActionManager::get()->removeAllActions();
    EditorView* canvas = m_ui->editorView;
    canvas->setCurrentTool(nullptr);
    // A tool may still hold engine objects (the physics pointer's drag joint),
    // which it gives back while the space exists.
    m_tools.clear();
    m_ui->propertyEditor->setObject(nullptr);
    // Nothing is freed while something still reads it. First the canvas is
    // emptied: its items, as they go, still reach the context (undo stack,
    // groups, problems) and the models the panels show. Then the panels are
    // deleted, here rather than with the other child widgets: they read the
    // scene model and the context, and a floating panel is laid out again as
    // it closes. When this body ends, the members go (the context, then the
    // scene model), and after them the child widgets, the canvas and its
    // scene among them.
    canvas->clearAll();
    canvas->setLevelEditor(nullptr);
    for (QDockWidget* panel : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete panel;
}

void KFLevelEditor::setUpToolAction(QAction* action, const QString& statusTip, AbstractItemTool* tool)
{
    m_tools.emplace_back(tool);
    action->setStatusTip(statusTip);
    action->setData(QVariant::fromValue<AbstractItemTool*>(tool));
    connect(action, &QAction::triggered, this, &KFLevelEditor::toolButtonClicked);
}

void KFLevelEditor::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Queued: the main window is mapped after its show event.
    if (!m_heldPanels.isEmpty())
        QMetaObject::invokeMethod(this, &KFLevelEditor::showHeldPanels, Qt::QueuedConnection);
}

void KFLevelEditor::showHeldPanels()
{
    const QList<QPointer<QDockWidget>> panels = std::exchange(m_heldPanels, {});
    for (QDockWidget* panel : panels) {
        if (!panel || !panel->isFloating())
            continue;
        // A screen of the last run may be gone: the panel comes onto the one
        // under its middle, or the main window's, whole.
        const QScreen* screen = QGuiApplication::screenAt(panel->frameGeometry().center());
        const QRect room = (screen ? screen : this->screen())->availableGeometry();
        const QSize frame = panel->frameGeometry().size() - panel->size();
        panel->resize(panel->size().boundedTo(room.size() - frame));
        // One larger than the screen still (its least size) shows its top left.
        const QRect placed = panel->frameGeometry();
        panel->move(std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())),
                    std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
        // A tool window of the main window stands over it.
        if (QWindow* window = panel->windowHandle())
            window->setTransientParent(windowHandle());
        panel->show();
        panel->raise();
    }
}

void KFLevelEditor::closeEvent(QCloseEvent* event)
{
    Settings settings;
    settings.setMainWindowGeometry(saveGeometry());
    settings.setMainWindowState(saveState(0));
    QWidget::closeEvent(event);
}

bool KFLevelEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Releasing the mouse ends drags that re-parent or glue items, and these
    // keys delete items or add vertex handles.
    if (watched == m_ui->editorView->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::Drop)
            sceneStructureChanged();
    } else if (watched == m_ui->editorView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Control)
            sceneStructureChanged();
    }
    return QMainWindow::eventFilter(watched, event);
}

void KFLevelEditor::sceneStructureChanged()
{
    m_treeOutdated = true;
    postPanelUpdate();
}

// A select-all or a deletion of many selected items changes the selection once
// per item; the panels follow once, when the batch is done.
void KFLevelEditor::sceneSelectionChanged()
{
    m_selectionOutdated = true;
    postPanelUpdate();
}

void KFLevelEditor::propertiesChanged()
{
    m_propertiesOutdated = true;
    postPanelUpdate();
}

// The panel re-reads every object it shows, once per batch.
void KFLevelEditor::objectUpdated(QObject* object)
{
    Q_UNUSED(object);
    propertiesChanged();
}

void KFLevelEditor::sceneChanged(QList<QRectF> region)
{
    Q_UNUSED(region);
    sceneStructureChanged();
}

void KFLevelEditor::historyChanged()
{
    if (m_ui->historyList->stack())
        m_ui->historyList->setStack(nullptr);
    m_historyOutdated = true;
    postPanelUpdate();
}

void KFLevelEditor::postPanelUpdate()
{
    if (m_panelUpdatePosted)
        return;
    m_panelUpdatePosted = true;
    QMetaObject::invokeMethod(this, &KFLevelEditor::updatePanels, Qt::QueuedConnection);
}

void KFLevelEditor::updatePanels()
{
    m_panelUpdatePosted = false;
    if (m_treeOutdated) {
        m_treeOutdated = false;
        updateSceneTree();
    }
    if (m_selectionOutdated) {
        m_selectionOutdated = false;
        m_propertiesOutdated = false;
        // Rebuilt, the panel reads every value afresh.
        updateSelectionPanels();
    }
    if (m_propertiesOutdated) {
        m_propertiesOutdated = false;
        const QList<QObject*> shown = m_ui->propertyEditor->objects();
        for (QObject* object : shown)
            m_ui->propertyEditor->updateObject(object);
    }
    if (m_historyOutdated) {
        m_historyOutdated = false;
        m_ui->historyList->setStack(m_context.undoStack);
    }
}

void KFLevelEditor::updateSceneTree()
{
    EditorScene* scene = m_ui->editorView->editorScene();
    m_sceneModel.updateModelWithScene(scene, scene->sceneRect());
    m_ui->sceneTreeView->expandAll();
    // The rebuilt tree has no current row; the selection's first item gets it back.
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    if (!selected.isEmpty() && propertiesType(ItemType(selected.first()->type())))
        m_ui->sceneTreeView->setCurrentIndex(m_sceneModel.indexForItem(selected.first()));
}

void KFLevelEditor::updateSelectionPanels()
{
    EditorView* canvas = m_ui->editorView;
    const QList<QGraphicsItem*> selected = canvas->editorScene()->selectedItems();
    QObject* shown = canvas;
    ActionModel* actions = nullptr;
    if (!selected.isEmpty()) {
        QGraphicsItem* first = selected.first();
        if (propertiesType(ItemType(first->type()))) {
            shown = dynamic_cast<QObject*>(first);
            m_ui->sceneTreeView->setCurrentIndex(m_sceneModel.indexForItem(first));
        }
        if (first->type() == GraphicItemType)
            actions = static_cast<GraphicItem*>(first)->actionModel();
    }
    m_ui->propertyEditor->setObject(shown);
    m_ui->actionEditor->setModel(actions);
    m_ui->actionEditor->setEnabled(actions != nullptr);
    m_ui->actionEditor->expandAll();
    // The tree marks selected rows.
    m_ui->sceneTreeView->viewport()->update();
}

void KFLevelEditor::hoverPointChanged(QPointF scenePt)
{
    m_ui->magnifierView->centerOn(scenePt);
}

void KFLevelEditor::toolButtonClicked()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    auto* tool = action->data().value<AbstractItemTool*>();
    if (!tool)
        return;
    m_ui->editorView->setCurrentTool(tool);
    m_ui->editorView->setCursor(QCursor(action->icon().pixmap(16, 16, QIcon::Normal, QIcon::Off), -1, -1));
}

void KFLevelEditor::pointerClicked()
{
    m_ui->editorView->setCurrentTool(nullptr);
    m_ui->editorView->setCursor(Qt::ArrowCursor);
}

void KFLevelEditor::toolCompleted()
{
    auto* physicsPointer = m_ui->physicsPointerAction->data().value<AbstractItemTool*>();
    if (m_ui->editorView->currentTool() != physicsPointer)
        pointerClicked();
}

void KFLevelEditor::setCurrentTool(AbstractItemTool* tool)
{
    m_ui->editorView->setCurrentTool(tool);
}

void KFLevelEditor::on_physicsButton_clicked(bool checked)
{
    if (checked)
        m_ui->editorView->startPhysics();
    else
        m_ui->editorView->stopPhysics();
}

void KFLevelEditor::showPhysicsRunning(bool running)
{
    m_ui->physicsButton->setChecked(running);
    m_ui->physicsButton->setIcon(QIcon(running ? QStringLiteral(":/images/pause.png")
                                               : QStringLiteral(":/images/play.png")));
}

void KFLevelEditor::showPhysicsToggled(bool checked)
{
    for (QGraphicsItem* item : m_ui->editorView->editorScene()->items()) {
        const ItemType type = ItemType(item->type());
        if (shapeType(type) || jointType(type))
            item->setVisible(checked);
    }
}

namespace {

// The sprite whose actions the action editor shows, when the guard of Play and
// Stop holds: the editor shows an action model that has an owner, and the
// first selected item is a sprite.
GraphicItem* previewTarget(QAbstractItemView* actionEditor, QGraphicsScene* scene)
{
    auto* model = dynamic_cast<ActionModel*>(actionEditor->model());
    if (!model || !model->QObject::parent())
        return nullptr;
    const QList<QGraphicsItem*> selected = scene->selectedItems();
    if (selected.isEmpty() || selected.first()->type() != GraphicItemType)
        return nullptr;
    return static_cast<GraphicItem*>(selected.first());
}

} // namespace

void KFLevelEditor::on_actionPlayButton_clicked(bool checked)
{
    Q_UNUSED(checked);
    // The action editor shows what is selected now.
    updatePanels();
    GraphicItem* sprite = previewTarget(m_ui->actionEditor, m_ui->editorView->editorScene());
    if (!sprite)
        return;
    auto* model = dynamic_cast<ActionModel*>(m_ui->actionEditor->model());
    CCActionManager::get()->removeAllActionsFromTarget(sprite);
    for (CCAction* action : model->actions())
        CCActionManager::get()->addAction(action, sprite, false);
}

void KFLevelEditor::on_actionStopButton_clicked(bool checked)
{
    Q_UNUSED(checked);
    updatePanels();
    if (GraphicItem* sprite = previewTarget(m_ui->actionEditor, m_ui->editorView->editorScene()))
        CCActionManager::get()->removeAllActionsFromTarget(sprite);
}
