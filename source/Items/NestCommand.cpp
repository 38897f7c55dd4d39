/*
 * Implements the nesting step of the undo history. It records the sprite's parent, position and
 * rotation from before the drag and from right after the drop. Undo and redo each restore one of
 * these records through standAt().
 */
#include "Items/NestCommand.h"

#include <QGraphicsItem>

#include "Items/GraphicItem.h"
#include "Items/Item.h"
#include "Items/ShapeTie.h"

NestCommand::NestCommand(GraphicItem* sprite, QGraphicsItem* parent, QPointF place, qreal degrees)
    : m_sprite(sprite)
    , m_from{UndoItemRef(parent), parent != nullptr, place, degrees}
    , m_to(standOf(sprite))
{
    // The title checks the new parent first, then the old one: a sprite dropped out of one sprite
    // onto another reads as nesting.
    QGraphicsItem* host = sprite->parentItem();
    if (host && host->type() == GraphicItemType)
        setText(tr("Nest \"%1\" under \"%2\"")
                    .arg(sprite->commandName(), static_cast<GraphicItem*>(host)->commandName()));
    else if (parent && parent->type() == GraphicItemType)
        setText(tr("Take \"%1\" out of \"%2\"")
                    .arg(sprite->commandName(), static_cast<GraphicItem*>(parent)->commandName()));
    else
        setText(tr("Move \"%1\"").arg(sprite->commandName()));
}

NestCommand::Stand NestCommand::standOf(QGraphicsItem* sprite)
{
    QGraphicsItem* parent = sprite->parentItem();
    return {UndoItemRef(parent), parent != nullptr, sprite->pos(), sprite->rotation()};
}

void NestCommand::standAt(const Stand& stand) const
{
    QGraphicsItem* sprite = m_sprite.get();
    QGraphicsItem* parent = stand.parent.get();
    // nested tells a top-level stand from one whose parent has since been deleted, since both give
    // a null parent; only the latter is skipped.
    if (!sprite || (stand.nested && !parent))
        return;
    // A sprite let go of its parent stays in the scene, at the top level.
    if (sprite->parentItem() != parent)
        sprite->setParentItem(parent);
    sprite->setPos(stand.place);
    sprite->setRotation(stand.degrees);
    ShapeTie::carryShape(sprite);
}

void NestCommand::undo()
{
    standAt(m_from);
}

void NestCommand::redo()
{
    standAt(m_to);
}
