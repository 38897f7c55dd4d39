#ifndef SHAPETIE_H
#define SHAPETIE_H

#include <QCoreApplication>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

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
// on the static body), and wherever the sprite sits (at the top level, or
// nested under other sprites). Every road that moves one of the two ends here:
//
// - the body moved (a tick, the physics pointer, the reader, gluing): the
//   drawing follows the body, then the sprite the drawing (followBody, the
//   one road of ShapeItem::adjust);
// - the drawing moved by hand (a drag, a selection drag, keys, the panel, a
//   polygon's vertex edits, Rescale): the body follows the drawing, then what
//   hangs on the body, the sprite and the drawn ends of its joints
//   (drawingPlaced, bodyPlacedByHand);
// - the drawing put under another parent (glued onto a shape, or freed of
//   one): its body is placed by hand after (changingBody);
// - a sprite moved by hand, or a sprite above it (a drag, keys, the panel,
//   their undo and redo, a preview put back): each tied sprite it moves takes
//   its shape and body along; where a shape cannot move on its own (glued or
//   static), a tied sprite moved itself is refused and stays on it, and one
//   moved by a sprite above it goes back onto it (handPlace, carryShape);
// - a tie made or undone (a Shift-drop, the reader, Undo, Redo): the sprite
//   stands on its shape as the shape stands now (tie, tieBack);
// - a sprite deleted, with the sprites under it: none of them is tied while
//   deleted; its undo ties each again (untieLeaving, tieReturning); a shape
//   deleted ends its tie, and its sprite stays where it stands;
// - a sprite shown or hidden (its group): the shapes of the tied sprites it
//   shows or hides follow (showShapes);
// - many items placed at once (Rescale): placeEach.
//
// While a FromBody guard lives, a move of the drawing comes from the body and
// does not place the body again; only this unit builds it.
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

    // ----- a tie undone
    // Where a sprite stands, as seen from its parent.
    struct Standing {
        QPointF pos;
        qreal rotation;
    };
    static Standing standingOf(const QGraphicsItem* sprite);
    // The sprite is tied again to the shape it followed before (standing on
    // it as it stands now), or, tied to nothing before, is untied and goes
    // back to where it stood then.
    static void tieBack(QGraphicsItem* sprite, ShapeItem* earlier, const Standing& before);
    // A drag that ends in a tie is no move of the sprite: it goes back to its
    // press, where the tie's undo finds it, and the tie lays it on the shape.
    static void dragEndsInTie(QGraphicsItem* sprite, const QPointF& pressed);

    // ----- a sprite deleted, and its undo
    // The ties of a sprite and of the sprites under it.
    using Ties = std::vector<std::pair<QPointer<ShapeItem>, QPointer<GraphicItem>>>;
    // The sprite leaves the level: it and the sprites under it are untied.
    static Ties untieLeaving(QGraphicsItem* sprite);
    // They are back: each is tied again to its shape, while the shape is
    // there and carries no other sprite, and stands on it as it stands now.
    static void tieReturning(const Ties& ties);

    // ----- shown or hidden
    // The shapes of the tied sprites at and under the sprite are shown as
    // their sprites are.
    static void showShapes(QGraphicsItem* sprite);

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
    // The one road of ShapeItem::adjust: the shape's own placement puts the
    // drawing where the body is, under the guard; the sprites tied to the
    // shape and to the shapes glued onto it follow.
    static void followBody(ShapeItem* shape);
    // The drawing goes under another parent (glued onto a shape, or freed of
    // one) keeping its place: move does it, and the move does not place the
    // body the shape is leaving or taking; the caller places it after.
    template <class F>
    static void changingBody(ShapeItem* shape, F&& move)
    {
        const FromBody placing(shape);
        move();
    }

    // ----- the drawing moved by hand: the body, then what hangs on it, follow
    // The drawing was moved or turned: unless the move came from the body,
    // the body follows in the same step (the item's adjustShape()).
    static void drawingPlaced(ShapeItem* shape);
    // After the shape's body was placed by hand, what hangs on it is laid at
    // once, as a tick does after a step: the sprites tied to the shape and to
    // the shapes glued onto it, and the drawn ends of the body's joints.
    static void bodyPlacedByHand(ShapeItem* shape);

    // ----- a sprite moved by hand: the shapes follow
    // How a place or turn of the sprite by hand treats the shapes of the tied
    // sprites it moves: none, or only one the drop that ends this drag leaves
    // (Alone); taken along (Carrying); or, after the refusal was said, the
    // sprite's own shape cannot move on its own (Refused).
    enum class HandPlace { Alone, Carrying, Refused };
    static HandPlace handPlace(GraphicItem* sprite);
    // Whether a sprite under this one is tied: a scale of it moves them.
    static bool tiedBelow(const QGraphicsItem* sprite);
    // After the sprite was placed, turned or scaled by hand (and on undo and
    // redo of that), each tied sprite at and under it: its shape and body go
    // where it now stands, or, where the shape cannot follow, it goes back
    // onto the shape.
    static void carryShape(QGraphicsItem* sprite);
    // Whether the shape and its body can go where its sprite is put: a shape
    // on a body of its own, not glued onto another, not on the static body.
    static bool shapeFollows(const ShapeItem* shape);
    // Why a tied sprite's place or turn by hand is refused.
    static QString placeRule();

    // ----- many items placed at once
    // place moves one item (Rescale): the sprites and other items first, then
    // the shapes, whose bodies follow their drawings; last, each tied sprite
    // stands on its shape, which may not have moved (a polygon of the static
    // body keeps its place in its vertices).
    static void placeEach(const QList<QGraphicsItem*>& items, const std::function<void(QGraphicsItem*)>& place);

private:
    // While it lives, a move of the shape's drawing does not place the body.
    class FromBody
    {
    public:
        explicit FromBody(ShapeItem* shape);
        // The shape's own flag: inline on a tick's road.
        explicit FromBody(bool& fromBody)
            : m_fromBody(fromBody)
            , m_was(fromBody)
        {
            fromBody = true;
        }
        ~FromBody() { m_fromBody = m_was; }
        FromBody(const FromBody&) = delete;
        FromBody& operator=(const FromBody&) = delete;

    private:
        bool& m_fromBody;
        bool m_was;
    };
    // The sprite tied to the shape stands on it.
    static void layOwnSprite(const ShapeItem* shape);
    // The sprites tied to the shape and to the shapes glued onto it stand on them.
    static void laySprites(const ShapeItem* shape);
};

#endif // SHAPETIE_H
