#include "Items/TieCommand.h"

#include <QGraphicsItem>
#include <QUndoStack>

#include "Items/Item.h"
#include "Items/ShapeItem.h"
#include "Scene/EditorScene.h"

namespace {

AbstractSyncItem* follower(QGraphicsItem* item)
{
    return dynamic_cast<AbstractSyncItem*>(item);
}

// The shape the sprite follows, or null.
ShapeItem* shapeOf(AbstractSyncItem* sprite)
{
    const SyncedItemPair* pair = sprite ? sprite->syncPair() : nullptr;
    return pair && pair->syncee() == sprite ? dynamic_cast<ShapeItem*>(pair->syncer()) : nullptr;
}

// The sprite that follows the shape, or null.
QGraphicsItem* spriteOf(ShapeItem* shape)
{
    const SyncedItemPair* pair = shape ? shape->syncPair() : nullptr;
    return pair && pair->syncer() == shape ? dynamic_cast<QGraphicsItem*>(pair->syncee()) : nullptr;
}

// Ties the two again where the sprite stands now: undo puts places back
// through the steps that changed them, not by snapping onto the shape.
void retie(ShapeItem* shape, QGraphicsItem* sprite)
{
    AbstractSyncItem* syncee = follower(sprite);
    if (!shape || !syncee)
        return;
    const QPointF place = sprite->pos();
    const qreal degrees = sprite->rotation();
    shape->syncWithSyncee(syncee);
    sprite->setPos(place);
    sprite->setRotation(degrees);
}

} // namespace

TieCommand::TieCommand(ShapeItem* shape, QGraphicsItem* sprite)
    : m_shape(shape)
    , m_sprite(sprite)
    , m_spriteEarlierShape(shapeOf(follower(sprite)))
    , m_shapeEarlierSprite(spriteOf(shape) == sprite ? nullptr : spriteOf(shape))
    , m_rotation(sprite->rotation())
{
    const bool polygon = dynamic_cast<QGraphicsItem*>(shape)
        && dynamic_cast<QGraphicsItem*>(shape)->type() == PolyShapeItemType;
    setText(polygon ? tr("Tie a sprite to the polygon")
                    : tr("Tie a sprite to the circle"));
    if (m_shapeEarlierSprite.get()) {
        m_untied = polygon
            ? tr("A shape carries one sprite: the polygon's earlier sprite was untied")
            : tr("A shape carries one sprite: the circle's earlier sprite was untied");
    }
}

void TieCommand::tie(ShapeItem* shape, QGraphicsItem* sprite)
{
    if (!shape || !follower(sprite))
        return;
    auto* command = new TieCommand(shape, sprite);
    auto* scene = qobject_cast<EditorScene*>(sprite->scene());
    if (scene && scene->context() && scene->context()->undoStack) {
        scene->context()->undoStack->push(command);
        return;
    }
    command->redo();
    delete command;
}

void TieCommand::redo()
{
    QGraphicsItem* sprite = m_sprite.get();
    if (!m_shape || !sprite)
        return;
    m_shape->syncWithSyncee(follower(sprite));
    say(true);
}

void TieCommand::undo()
{
    QGraphicsItem* sprite = m_sprite.get();
    if (!sprite)
        return;
    if (AbstractSyncItem* syncee = follower(sprite))
        syncee->deleteSyncPair();
    retie(m_spriteEarlierShape, sprite);
    retie(m_shape, m_shapeEarlierSprite.get());
    sprite->setRotation(m_rotation);
    say(false);
}

void TieCommand::say(bool shown) const
{
    QGraphicsItem* sprite = m_sprite.get();
    auto* scene = sprite ? qobject_cast<EditorScene*>(sprite->scene()) : nullptr;
    ProblemSink* sink = scene ? scene->problems() : nullptr;
    if (!sink || m_untied.isEmpty())
        return;
    if (shown)
        sink->report(ProblemSink::Note, m_untied);
    else
        sink->withdraw(m_untied);
}
