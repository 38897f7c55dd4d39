#include "Views/EditorView.h"

#include <QBrush>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QStatusBar>
#include <QTimerEvent>
#include <QUndoStack>
#include <QWheelEvent>

#include <cmath>

#include "IO/DroppedLevel.h"
#include "Items/ColorMarkerItem.h"
#include "Items/GradientItem.h"
#include "Items/Item.h"
#include "Tools/AbstractItemTool.h"
#include "cpSpaceSerializer/cpCompat.h"


namespace {

const QRectF initialBounds(0, 0, 540, 360);

void collectPointerJoint(cpConstraint* constraint, void* data)
{
    if (isPointerJoint(constraint))
        static_cast<QList<cpConstraint*>*>(data)->append(constraint);
}

} // namespace

EditorView::EditorView(QWidget* parent)
    : QGraphicsView(parent)
    , m_stepper(this, &m_scene)
    , m_root(this, &m_extraAttributes)
{
    setScene(&m_scene);
    connect(&m_scene, &EditorScene::objectUpdated, this, &EditorView::objectUpdated);
    connect(&m_groups, &GroupRegistry::groupUpdated, this, &EditorView::groupUpdated);
    m_scene.setCanvasGroups(&m_groups);

    // No background cache: Qt scrolls a cached background in place on every
    // centerOn of the wheel zoom, a copy between overlapping memory on X
    // servers. Tiling the small texture afresh costs about a millisecond per
    // full repaint.
    setBackgroundBrush(QBrush(QPixmap(QStringLiteral(":/images/grayLinen.png"))));
    setDragMode(QGraphicsView::RubberBandDrag);
    setMouseTracking(true);

    init();
}

EditorView::~EditorView()
{
    releaseSpace();
}

void EditorView::setLevelEditor(std::nullptr_t)
{
    m_levelEditor = nullptr;
    m_root.setRegistrars(nullptr, nullptr);
    m_openLevel = nullptr;
}

void EditorView::setStatusBar(QStatusBar* statusBar)
{
    delete m_coordinates;
    if (!statusBar)
        return;
    m_coordinates = new QLabel(statusBar);
    m_coordinates->setObjectName(QStringLiteral("coordinates"));
    statusBar->addPermanentWidget(m_coordinates);
}

void EditorView::setContext(EditorContext* context)
{
    m_scene.setContext(context);
}

void EditorView::setCurrentTool(AbstractItemTool* tool)
{
    m_currentTool = tool;
}

void EditorView::init()
{
    // A level still in place would otherwise leave its items on a space that
    // nobody frees or steps any more.
    if (m_space)
        clearAll();

    m_space = cpSpaceNew();
    m_scene.setCanvasSpace(this, m_space);
    m_stepper.attach(m_space);
    m_registry.attach(m_space);

    m_background = new TriGradientItem();
    m_background->setPos(0, 0);
    m_background->setRect(initialBounds);
    m_scene.addItem(m_background);

    m_editScale = 1.0f;
    m_extraAttributes.clear();

    m_groups.clear();

    m_boundsItem = new QGraphicsRectItem(initialBounds);
    m_boundsItem->setZValue(BoundsZ);
    m_boundsItem->setPen(QPen(QBrush(Qt::white, Qt::SolidPattern), 0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    m_scene.addItem(m_boundsItem);

    emit groupsReset();
}

void EditorView::showLevel()
{
    m_scene.resetSceneRect();
    if (m_boundsItem)
        centerOn(m_boundsItem->sceneBoundingRect().center());
}

void EditorView::clearAll()
{
    m_boundsItem = nullptr;
    m_background = nullptr;
    releaseSpace();
}

// Shared by clearAll() and the destructor. The scene is cleared while the space
// and the group registry still exist: item destructors take their objects out of
// both. Only then is the space freed.
void EditorView::releaseSpace()
{
    // No tick may run on a space that is being torn down.
    stopPhysics();

    if (m_space) {
        // The physics pointer's drag joint would still point at the bodies that
        // the shape items free below; it leaves the space first. Its tool frees it.
        QList<cpConstraint*> pointerJoints;
        cpSpaceEachConstraint(m_space, collectPointerJoint, &pointerJoints);
        for (cpConstraint* constraint : pointerJoints)
            takeOutConstraint(m_space, constraint);
    }

    // Deleted items held by the undo stack belong to this space: they go with
    // it, and no undo may bring them into the next level.
    if (EditorContext* context = m_scene.context()) {
        if (context->undoStack)
            context->undoStack->clear();
    }

    // The items then free bodies that are out of the space already.
    if (m_space)
        takeOutAllBodies(m_space);
    m_scene.clear();

    if (m_space) {
        m_registry.detach();
        m_stepper.detach();
        cpSpaceFree(m_space);
        m_space = nullptr;
        m_scene.setCanvasSpace(this, nullptr);
    }
}

void EditorView::scaleView(double factor)
{
    const qreal width = transform().scale(factor, factor).mapRect(QRectF(0, 0, 1, 1)).width();
    // Written so that a factor that is no number is refused as well.
    if (!(width >= 0.2 && width <= 5))
        return;
    scale(factor, factor);
}

QList<ColorMarkerItem*> EditorView::colorMarkers() const
{
    QList<ColorMarkerItem*> markers;
    const QList<QGraphicsItem*> all = m_scene.items();
    for (QGraphicsItem* item : all) {
        if (item->type() == ColorMarkerItemType)
            markers.append(static_cast<ColorMarkerItem*>(item));
    }
    return markers;
}

// ---------------------------------------------------------------- physics

void EditorView::startPhysics()
{
    if (m_stepper.start())
        emit physicsRunningChanged(true);
}

void EditorView::stopPhysics()
{
    if (!m_stepper.stop())
        return;
    emit physicsRunningChanged(false);
}

void EditorView::timerEvent(QTimerEvent* event)
{
    if (m_stepper.isTimer(event->timerId()))
        tick();
    QGraphicsView::timerEvent(event);
}

void EditorView::tick()
{
    if (m_stepper.tick())
        emit stepped();
}

// ---------------------------------------------------------------- groups

void EditorView::updateItemInGroup(GroupableItem* item, QString newGroup, QString oldGroup)
{
    m_groups.update(item, newGroup, oldGroup);
}

void EditorView::removeItemFromGroup(GroupableItem* item, QString group)
{
    m_groups.remove(item, group);
}

// ---------------------------------------------------------------- properties

float EditorView::boundsLeft() const
{
    return m_boundsItem ? float(m_boundsItem->rect().topLeft().x()) : 0.0f;
}

float EditorView::boundsBottom() const
{
    return m_boundsItem ? float(m_boundsItem->rect().topLeft().y()) : 0.0f;
}

float EditorView::boundsRight() const
{
    return m_boundsItem ? float(m_boundsItem->rect().bottomRight().x()) : 0.0f;
}

float EditorView::boundsTop() const
{
    return m_boundsItem ? float(m_boundsItem->rect().bottomRight().y()) : 0.0f;
}

void EditorView::setBoundsLeft(float value)
{
    if (!m_boundsItem || !isHeldValue(value))
        return;
    QRectF rect = m_boundsItem->rect();
    rect.setTopLeft(QPointF(value, boundsBottom()));
    setBoundsRect(rect);
}

void EditorView::setBoundsBottom(float value)
{
    if (!m_boundsItem || !isHeldValue(value))
        return;
    QRectF rect = m_boundsItem->rect();
    rect.setTopLeft(QPointF(boundsLeft(), value));
    setBoundsRect(rect);
}

void EditorView::setBoundsRight(float value)
{
    if (!m_boundsItem || !isHeldValue(value))
        return;
    QRectF rect = m_boundsItem->rect();
    rect.setBottomRight(QPointF(value, boundsTop()));
    setBoundsRect(rect);
}

void EditorView::setBoundsTop(float value)
{
    if (!m_boundsItem || !isHeldValue(value))
        return;
    QRectF rect = m_boundsItem->rect();
    rect.setBottomRight(QPointF(boundsRight(), value));
    setBoundsRect(rect);
}

void EditorView::setBoundsRect(const QRectF& rect)
{
    // Every coordinate is held at float precision; a corner set past the other
    // one leaves the rectangle unnormalised on purpose.
    const QRectF stored(QPointF(float(rect.left()), float(rect.top())),
                        QPointF(float(rect.right()), float(rect.bottom())));
    m_boundsItem->setRect(stored);
    if (m_background)
        m_background->setRect(stored);
}

float EditorView::damping() const
{
    return m_space ? float(cpSpaceGetDamping(m_space)) : 0.0f;
}

void EditorView::setDamping(float value)
{
    if (!m_space || !isSaneDamping(value))
        return;
    cpSpaceSetDamping(m_space, double(value));
}

QPointF EditorView::gravity() const
{
    if (!m_space)
        return QPointF();
    const cpVect g = cpSpaceGetGravity(m_space);
    return QPointF(g.x, g.y);
}

void EditorView::setGravity(QPointF value)
{
    if (!m_space || !isSaneGravity(cpv(value.x(), value.y())))
        return;
    cpSpaceSetGravity(m_space, cpv(value.x(), value.y()));
}

void EditorView::setEditScale(float value)
{
    if (!isHeldValue(value))
        return;
    m_editScale = value;
}

QColor EditorView::topColor() const
{
    return m_background ? m_background->topColor() : QColor();
}

QColor EditorView::midColor() const
{
    return m_background ? m_background->midColor() : QColor();
}

QColor EditorView::bottomColor() const
{
    return m_background ? m_background->bottomColor() : QColor();
}

void EditorView::setTopColor(QColor color)
{
    if (m_background)
        m_background->setTopColor(color);
}

void EditorView::setMidColor(QColor color)
{
    if (m_background)
        m_background->setMidColor(color);
}

void EditorView::setBottomColor(QColor color)
{
    if (m_background)
        m_background->setBottomColor(color);
}

// ---------------------------------------------------------------- input

void EditorView::mousePressEvent(QMouseEvent* event)
{
    if (m_currentTool)
        m_currentTool->mousePressEvent(event);
    else
        QGraphicsView::mousePressEvent(event);
}

void EditorView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_currentTool)
        m_currentTool->mouseMoveEvent(event);
    else
        QGraphicsView::mouseMoveEvent(event);

    const QPointF scenePt = mapToScene(event->position().toPoint());
    if (m_coordinates) {
        m_coordinates->setText(QStringLiteral("%1, %2")
                                   .arg(scenePt.x(), 0, 'g', -1, QLatin1Char(' '))
                                   .arg(scenePt.y(), 0, 'g', -1, QLatin1Char(' ')));
    }
    emit hoverPointChanged(scenePt);
}

void EditorView::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastScenePt = mapToScene(event->position().toPoint());
    if (AbstractItemTool* tool = m_currentTool) {
        tool->mouseReleaseEvent(event);
        emit toolCompleted();
    } else {
        QGraphicsView::mouseReleaseEvent(event);
    }
}

void EditorView::wheelEvent(QWheelEvent* event)
{
    // A horizontal wheel (or Alt-turned wheel) reports its turn in x.
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    scaleView(std::pow(2.0, delta / 240.0));

    const QList<QGraphicsItem*> selected = m_scene.selectedItems();
    if (!selected.isEmpty())
        centerOn(selected.first());
    else
        centerOn(m_lastScenePt);
    event->accept();
}

void EditorView::keyPressEvent(QKeyEvent* event)
{
    if (m_currentTool)
        m_currentTool->keyPressEvent(event);
    else
        QGraphicsView::keyPressEvent(event);
}

// ---------------------------------------------------------------- drops

QString EditorView::droppedLevelFile(const QMimeData* data) const
{
    return m_openLevel ? droppedLevel(data) : QString();
}

// The scene takes every drag that enters and hands it to the items under the
// pointer, none of which takes a file, and the window never sees a drag the
// canvas took: so the canvas takes level files itself.
void EditorView::dragEnterEvent(QDragEnterEvent* event)
{
    m_levelDrag = !droppedLevelFile(event->mimeData()).isEmpty();
    if (m_levelDrag)
        acceptLevelDrop(event);
    else
        QGraphicsView::dragEnterEvent(event);
}

void EditorView::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_levelDrag)
        acceptLevelDrop(event);
    else
        QGraphicsView::dragMoveEvent(event);
}

void EditorView::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_levelDrag) {
        m_levelDrag = false;
        event->accept();
    } else {
        QGraphicsView::dragLeaveEvent(event);
    }
}

void EditorView::dropEvent(QDropEvent* event)
{
    if (!m_levelDrag) {
        QGraphicsView::dropEvent(event);
        return;
    }
    m_levelDrag = false;
    const QString path = droppedLevelFile(event->mimeData());
    if (path.isEmpty())
        return;
    acceptLevelDrop(event);
    m_openLevel(path);
}

// ---------------------------------------------------------------- level file

std::string EditorView::key()
{
    return "view";
}

void EditorView::read(IOTransformer& transformer)
{
    m_root.read(transformer);
}

void EditorView::write(IOTransformer& transformer)
{
    m_root.write(transformer);
}
