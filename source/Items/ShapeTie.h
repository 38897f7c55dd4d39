#ifndef SHAPETIE_H
#define SHAPETIE_H

#include <QCoreApplication>
#include <QPointF>
#include <QString>

#include <optional>

class AbstractSyncItem;
class GraphicItem;
class QGraphicsItem;
class ShapeItem;

// The tie of a sprite to a circle or polygon shape, and the placing of a
// shape's body by hand: the one place that says who follows whom.
//
// A shape carries one sprite and a sprite follows one shape. A tied sprite
// stands on its shape: on the centre of the shape (a circle's centre, a
// polygon's centroid), turned as the shape's body, wherever the shape sits on
// it (on a body of its own, off the centre of its body, glued onto another,
// on the static body). Every road that moves one of the two ends here:
//
// - the body moved (a tick, the physics pointer, the reader, gluing): the
//   drawing follows the body, then the sprite the drawing (followBody);
// - the drawing moved by hand (a drag, a selection drag, keys, the panel,
//   Rescale): the body follows the drawing, then what hangs on the body, the
//   sprite and the drawn ends of its joints (drawingPlaced, bodyPlacedByHand);
// - the sprite moved by hand (a drag, keys, the panel, its undo and redo, a
//   preview put back): the shape and its body follow the sprite, or, where
//   the shape cannot move on its own (glued or static), the move is refused
//   and the sprite stays on it (handPlace, carryShape);
// - a tie made or undone (a Shift-drop, the reader, Undo, Redo): the sprite
//   stands on its shape as the shape stands now (tie).
//
// While a FromBody guard lives, a move of the drawing comes from the body and
// does not place the body again: without it, a tick would write back into the
// engine what it just read out of it, rounded.
class ShapeTie
{
    Q_DECLARE_TR_FUNCTIONS(ShapeTie)

public:
    // ----- who is tied to whom
    // The shape the sprite follows, or null.
    static ShapeItem* shapeOf(const AbstractSyncItem* sprite);
    // The sprite that follows the shape, or null.
    static QGraphicsItem* spriteOf(const ShapeItem* shape);

    // ----- making and breaking
    // Whether the shape can carry a sprite: a circle or a polygon does; a
    // segment (the ground) has no place for one to stand on.
    static bool carriesSprite(const ShapeItem* shape);
    // Ties the sprite to the shape:
    // the sprite's earlier shape and the shape's earlier sprite are untied,
    // and the sprite stands on the shape as it stands now. Returns the
    // shape's earlier sprite, or null.
    static AbstractSyncItem* tie(ShapeItem* shape, AbstractSyncItem* sprite);
    // Ties a sprite read from a level file to its shape. A sprite whose place
    // and turn as read stand on the shape to the file's six digits keeps
    // them, so that the next save writes what the file holds; any other
    // stands on the shape.
    static AbstractSyncItem* tieAsRead(ShapeItem* shape, QGraphicsItem* sprite);
    // Unties the item (a sprite or a shape) from its partner.
    static void untie(AbstractSyncItem* item);

    // ----- where a tied sprite stands
    struct Place {
        QPointF at;     // in the scene
        qreal degrees;  // the turn of the shape's body, in the scene
    };
    // Where a sprite tied to the shape stands; none for a shape not shown.
    static std::optional<Place> placeOn(const ShapeItem* shape);
    // The sprite takes the place, as seen from its parent.
    static void putSprite(QGraphicsItem* sprite, const Place& place);

    // ----- the body moved: the drawing, then the sprite, follow
    class FromBody
    {
    public:
        explicit FromBody(ShapeItem* shape);
        ~FromBody();
        FromBody(const FromBody&) = delete;
        FromBody& operator=(const FromBody&) = delete;

    private:
        ShapeItem* m_shape;
        bool m_was;
    };
    // placeDrawing puts the drawing where the body is, under the guard; the
    // sprites tied to the shape and to the shapes glued onto it follow.
    template <class F>
    static void followBody(ShapeItem* shape, F&& placeDrawing)
    {
        {
            const FromBody placing(shape);
            placeDrawing();
        }
        laySprites(shape);
    }
    // The sprites tied to the shape and to the shapes glued onto it stand on them.
    static void laySprites(const ShapeItem* shape);

    // ----- the drawing moved by hand: the body, then what hangs on it, follow
    // The drawing was moved or turned: unless the move came from the body,
    // the body follows in the same step (the item's adjustShape()).
    static void drawingPlaced(ShapeItem* shape);
    // After the shape's body was placed by hand, what hangs on it is laid at
    // once, as a tick does after a step: the sprites tied to the shape and to
    // the shapes glued onto it, and the drawn ends of the body's joints.
    static void bodyPlacedByHand(ShapeItem* shape);

    // ----- the sprite moved by hand: the shape follows
    // How a place or turn of the sprite by hand treats its shape: no shape,
    // or one the drop that ends this drag leaves (Alone); taken along
    // (Carrying); or, after the refusal was said, a shape that cannot move on
    // its own (Refused).
    enum class HandPlace { Alone, Carrying, Refused };
    static HandPlace handPlace(GraphicItem* sprite);
    // After the sprite was placed or turned by hand (and on undo and redo of
    // that): its shape and body go where it now stands, or, where the shape
    // cannot follow, the sprite goes back onto it.
    static void carryShape(QGraphicsItem* sprite);
    // Whether the shape and its body can go where its sprite is put: a shape
    // on a body of its own, not glued onto another, not on the static body.
    static bool shapeFollows(const ShapeItem* shape);
    // Why a tied sprite's place or turn by hand is refused.
    static QString placeRule();
};

#endif // SHAPETIE_H
