/*
 * Records a sprite-to-shape tie as one undoable step. tie() builds the command, and the
 * constructor captures what the tie will replace: the sprite's earlier shape, the shape's earlier
 * sprite (unless it is this same sprite) and where the sprite stood. redo() ties through ShapeTie;
 * undo() puts the sprite back, then ties the earlier sprite to the shape again. say() posts a note
 * on redo naming the untied sprite and withdraws those same words on undo.
 */
#include "Items/TieCommand.h"

#include <QGraphicsItem>
#include <QUndoStack>

#include "Items/GraphicItem.h"
#include "Items/Item.h"
#include "Items/ShapeItem.h"
#include "Items/ShapeTie.h"
#include "Scene/EditorScene.h"

namespace {

AbstractSyncItem* follower(QGraphicsItem* item)
{
    return dynamic_cast<AbstractSyncItem*>(item);
}

} // namespace

TieCommand::TieCommand(ShapeItem* shape, QGraphicsItem* sprite)
    : m_shape(shape)
    , m_sprite(sprite)
    , m_spriteEarlierShape(ShapeTie::shapeOf(follower(sprite)))
    , m_shapeEarlierSprite(ShapeTie::spriteOf(shape) == sprite ? nullptr : ShapeTie::spriteOf(shape))
    , m_before(ShapeTie::standingOf(sprite))
{
    // Any shape that is not a polygon is worded as a circle.
    const bool polygon = dynamic_cast<QGraphicsItem*>(shape)
        && dynamic_cast<QGraphicsItem*>(shape)->type() == PolyShapeItemType;
    setText(polygon ? tr("Tie a sprite to the polygon")
                    : tr("Tie a sprite to the circle"));
    if (m_shapeEarlierSprite.get()) {
        m_untied = polygon
            ? tr("A shape carries one sprite: the polygon's earlier sprite %1 was untied")
            : tr("A shape carries one sprite: the circle's earlier sprite %1 was untied");
    }
}

void TieCommand::tie(ShapeItem* shape, QGraphicsItem* sprite)
{
    if (!shape || !follower(sprite))
        return;
    auto* command = new TieCommand(shape, sprite);
    // A push runs redo() at once, so the tie is made on both paths.
    auto* scene = qobject_cast<EditorScene*>(sprite->scene());
    if (scene && scene->context() && scene->context()->undoStack) {
        scene->context()->undoStack->push(command);
        return;
    }
    // Without an undo stack the tie is done once and leaves no history.
    command->redo();
    delete command;
}

void TieCommand::redo()
{
    QGraphicsItem* sprite = m_sprite.get();
    if (!m_shape || !sprite)
        return;
    ShapeTie::tie(m_shape, follower(sprite));
    say(true);
}

// Each sprite tied again stands on its shape as the shape stands now; the
// sprite that was tied to nothing goes back where it stood before the tie.
void TieCommand::undo()
{
    QGraphicsItem* sprite = m_sprite.get();
    if (!sprite)
        return;
    ShapeTie::tieBack(sprite, m_spriteEarlierShape, m_before);
    // The earlier sprite is tied again only after the sprite has been put back.
    if (QGraphicsItem* earlier = m_shapeEarlierSprite.get())
        ShapeTie::tie(m_shape, follower(earlier));
    say(false);
}

void TieCommand::say(bool shown)
{
    QGraphicsItem* sprite = m_sprite.get();
    auto* scene = sprite ? qobject_cast<EditorScene*>(sprite->scene()) : nullptr;
    ProblemSink* sink = scene ? scene->problems() : nullptr;
    // Nothing is said without a problem sink or when no sprite was untied.
    if (!sink || m_untied.isEmpty())
        return;
    if (shown) {
        // Named where it stands now: a Redo may find it moved with its shape.
        m_said = m_untied.arg(spriteNameInMessages(m_shapeEarlierSprite.get()));
        sink->report(ProblemSink::Note, m_said);
    } else {
        // Withdraws the exact words the last redo reported, since the name is filled in when
        // reported.
        sink->withdraw(m_said);
    }
}
