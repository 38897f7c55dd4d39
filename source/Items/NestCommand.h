#ifndef NESTCOMMAND_H
#define NESTCOMMAND_H

#include <QCoreApplication>
#include <QPointF>
#include <QUndoCommand>

#include "Commands/UndoCommands.h"

class GraphicItem;
class QGraphicsItem;

// The drop that nests a sprite under another sprite, or lets it go of the one
// it was nested under, as a step of the history: the step owns the sprite's
// move. Undo puts the sprite back under the parent it had (a sprite, its sheet
// or the top level), where it stood and as it was turned before the drag;
// Redo puts it under the parent the drop gave it, where the drop left it. A
// sprite tied to a shape takes the shape along, as every move of it does.
//
// Holds the items through watched references: with the sprite gone, the step
// does nothing; with a parent gone, the sprite is left where it is.
class NestCommand : public QUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(NestCommand)

public:
    // The sprite stands now where the drop left it; before the drag it stood
    // at place under parent (null: the top level), turned by degrees.
    NestCommand(GraphicItem* sprite, QGraphicsItem* parent, QPointF place, qreal degrees);

    void undo() override;
    void redo() override;

private:
    struct Stand {
        UndoItemRef parent;
        bool nested;
        QPointF place;
        qreal degrees;
    };
    static Stand standOf(QGraphicsItem* sprite);
    void standAt(const Stand& stand) const;

    UndoItemRef m_sprite;
    Stand m_from;
    Stand m_to;
};

#endif // NESTCOMMAND_H
