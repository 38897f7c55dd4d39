#ifndef TIECOMMAND_H
#define TIECOMMAND_H

#include <QCoreApplication>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

#include "Commands/UndoCommands.h"
#include "Items/ShapeTie.h"

class QGraphicsItem;
class ShapeItem;

// The tie of a sprite to a shape that a Shift-drop makes, as a step of the
// history. A shape carries one sprite and a sprite follows one shape, so the
// tie unties the sprite's earlier shape and the shape's earlier sprite, and
// says so of the latter (ShapeTie makes and breaks the ties). Redo ties the
// sprite onto the shape as it stands then; Undo ties the earlier ones again,
// each standing on its shape as it stands then, or puts the sprite that was
// tied to nothing back where it stood when the tie was made (ShapeTie::tieBack;
// the drag that drops it puts it back at its press first: ShapeTie::dragEndsInTie).
//
// Holds the items through watched references: one gone is left alone.
class TieCommand : public QUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(TieCommand)

public:
    // Ties the sprite (a graphics item that can follow a shape) to the shape:
    // pushed on the undo stack of the sprite's scene, or done once without one.
    static void tie(ShapeItem* shape, QGraphicsItem* sprite);

    void undo() override;
    void redo() override;

private:
    TieCommand(ShapeItem* shape, QGraphicsItem* sprite);

    // What the sprite's scene shows of the shape's earlier sprite.
    void say(bool shown);

    QPointer<ShapeItem> m_shape;
    UndoItemRef m_sprite;
    QPointer<ShapeItem> m_spriteEarlierShape;
    UndoItemRef m_shapeEarlierSprite;
    ShapeTie::Standing m_before;
    // What is said of the shape's earlier sprite (%1 names it), and the
    // words last said.
    QString m_untied;
    QString m_said;
};

#endif // TIECOMMAND_H
