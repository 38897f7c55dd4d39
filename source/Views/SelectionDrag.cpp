#include "Views/SelectionDrag.h"

#include <QGraphicsSceneMouseEvent>
#include <QUndoStack>

#include <cmath>
#include <memory>
#include <vector>

#include "Items/GraphicItem.h"
#include "Items/Item.h"
#include "Items/NestCommand.h"
#include "Items/ShapeTie.h"
#include "Scene/EditorScene.h"

namespace {

// Keys of the item data that hold the press.
const int kPressKey = 0x5e1ec7;
const int kPressPositionKey = kPressKey + 1;

// Qt 6 compares points relative to their size; positions are compared with a
// fixed tolerance per coordinate instead.
bool samePoint(QPointF a, QPointF b)
{
    return std::fabs(a.x() - b.x()) <= 1e-12 && std::fabs(a.y() - b.y()) <= 1e-12;
}

} // namespace

SelectionDrag::SelectionDrag(EditorScene* scene)
    : m_scene(scene)
{
    scene->installEventFilter(this);
}

bool SelectionDrag::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != m_scene || (type != QEvent::GraphicsSceneMousePress && type != QEvent::GraphicsSceneMouseRelease))
        return false;
    // What the selection and the drop are is known once the scene has handled
    // the event: it is handed on here, and looked at after.
    const bool release = type == QEvent::GraphicsSceneMouseRelease;
    const bool refused = release && m_sprite
        && m_sprite->dropRefusedBy(static_cast<QGraphicsSceneMouseEvent*>(event));
    // A tie the drop makes is one step with the moves of the other sprites
    // the drag carried; the tied sprite's own move is the tie's.
    QUndoStack* stack = m_scene->context() ? m_scene->context()->undoStack : nullptr;
    if (release && m_sprite && stack && m_sprite->tiesOnRelease()) {
        stack->beginMacro(tr("Tie \"%1\" to a shape").arg(m_sprite->pixmapKeyDisplay()));
        released(refused, true);
        static_cast<QObject*>(m_scene)->event(event);
        stack->endMacro();
        return true;
    }
    static_cast<QObject*>(m_scene)->event(event);
    if (release)
        released(refused, false);
    else
        pressed();
    return true;
}

void SelectionDrag::pressed()
{
    m_sprite = nullptr;
    QGraphicsItem* grabber = m_scene->mouseGrabberItem();
    if (!grabber || grabber->type() != GraphicItemType)
        return;
    auto* sprite = static_cast<GraphicItem*>(grabber);
    m_sprite = sprite;
    m_pressParent = UndoItemRef(sprite->parentItem());
    m_pressDegrees = sprite->rotation();
    ++m_press;
    const QList<QGraphicsItem*> selected = m_scene->selectedItems();
    for (QGraphicsItem* item : selected + QList<QGraphicsItem*>{sprite}) {
        if (item->flags().testFlag(QGraphicsItem::ItemIsMovable)) {
            item->setData(kPressKey, m_press);
            item->setData(kPressPositionKey, item->pos());
        }
    }
}

void SelectionDrag::released(bool refused, bool tying)
{
    GraphicItem* sprite = m_sprite;
    m_sprite = nullptr;
    if (!sprite)
        return;
    // The pressed sprite first, then the others the drag carried that are
    // still selected; only an item this press stamped has a place to go back to.
    const auto stamped = [this](QGraphicsItem* item) { return item->data(kPressKey).toULongLong() == m_press; };
    QList<QGraphicsItem*> items;
    if (stamped(sprite))
        items.append(sprite);
    for (QGraphicsItem* item : m_scene->selectedItems()) {
        if (item != sprite && stamped(item))
            items.append(item);
    }
    std::vector<std::pair<GraphicItem*, QPointF>> moved;
    // The drop that nested the pressed sprite, or let it go of its parent;
    // one onto the parent it has nests it anew, unturned.
    std::unique_ptr<NestCommand> nest;
    for (QGraphicsItem* item : items) {
        const QPointF from = item->data(kPressPositionKey).toPointF();
        item->setData(kPressKey, QVariant());
        item->setData(kPressPositionKey, QVariant());
        // A refused drop is no move, and the sprite a drop ties moves by the tie.
        if (refused)
            item->setPos(from);
        else if (tying && item == sprite)
            ShapeTie::dragEndsInTie(item, from);
        else if (item == sprite
                 && (sprite->parentItem() != m_pressParent.get() || sprite->rotation() != m_pressDegrees))
            nest = std::make_unique<NestCommand>(sprite, m_pressParent.get(), from, m_pressDegrees);
        else if (item->type() == GraphicItemType && !samePoint(item->pos(), from))
            moved.emplace_back(static_cast<GraphicItem*>(item), from);
    }
    QUndoStack* stack = m_scene->context() ? m_scene->context()->undoStack : nullptr;
    // Without a history the drop stands as it is.
    if (!stack)
        nest.reset();
    const bool together = stack && moved.size() + (nest ? 1 : 0) > 1 && !tying;
    if (together)
        stack->beginMacro(nest ? nest->text() : tr("Move %1 sprites").arg(moved.size()));
    if (nest)
        stack->push(nest.release());
    for (const auto& [item, from] : moved)
        item->commitMoveAction(from, item->pos());
    if (together)
        stack->endMacro();
}
