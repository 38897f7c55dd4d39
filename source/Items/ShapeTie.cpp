#include "Items/ShapeTie.h"

#include <QGraphicsItem>
#include <QList>
#include <QTransform>

#include <cmath>
#include <vector>

#include "Items/ConstraintItem.h"
#include "Items/GraphicItem.h"
#include "Items/Item.h"
#include "Items/ItemRegistry.h"
#include "Items/ShapeItem.h"
#include "Scene/EditorScene.h"
#include "Toolkit/cpSupport.h"
#include "cpSpaceSerializer/cpCompat.h"

namespace {

// The value whose refused edits stay said until an edit of it is taken.
const QString kTiedPlaceValue = QStringLiteral("tied sprite place");

QGraphicsItem* drawingOf(const ShapeItem* shape)
{
    return shape ? shape->drawing() : nullptr;
}

// The sprites at and under item, the item first.
template <class F>
void eachSprite(QGraphicsItem* item, F&& visit)
{
    if (!item || item->type() != GraphicItemType)
        return;
    visit(static_cast<GraphicItem*>(item));
    const QList<QGraphicsItem*> children = item->childItems();
    for (QGraphicsItem* child : children)
        eachSprite(child, visit);
}

// Rotation in the scene, summed up the parent chain (shapes are never scaled).
qreal sceneRotation(const QGraphicsItem* item)
{
    qreal angle = 0;
    for (; item; item = item->parentItem())
        angle += item->rotation();
    return angle;
}

// The centre of the shape in its body's frame: a circle's centre, a polygon's
// centroid, as the engine keeps them (and so as the file does).
QPointF centreInBody(cpShape* shape)
{
    switch (shapeTypeOf(shape)) {
    case ShapeKind::Circle: {
        const cpVect offset = cpCircleShapeGetOffset(shape);
        return QPointF(offset.x, offset.y);
    }
    case ShapeKind::Poly: {
        const int count = cpPolyShapeGetCount(shape);
        if (count < 3)
            return QPointF();
        std::vector<cpVect> verts;
        verts.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            verts.push_back(cpPolyShapeGetVert(shape, i));
        const cpVect c = cpCentroidForPoly(count, verts.data());
        return isSanePoint(c) ? QPointF(c.x, c.y) : QPointF();
    }
    default:
        return QPointF();
    }
}

// The item whose place and turn are the body's: the top of the glue chain.
// Null for a shape of the static body, whose frame is the scene.
const QGraphicsItem* bodyFrame(const ShapeItem* shape)
{
    const QGraphicsItem* drawing = drawingOf(shape);
    if (!drawing || !shape->cpshape() || isSharedStaticBody(shape->space(), cpShapeGetBody(shape->cpshape())))
        return nullptr;
    return drawing->topLevelItem();
}

// Where the body must stand, turned by degrees, for the shape's centre to be at.
QPointF bodyPlaceFor(const ShapeItem* shape, const QPointF& at, qreal degrees)
{
    const QPointF centre = centreInBody(shape->cpshape());
    if (centre.isNull())
        return at;
    return at - QTransform().rotate(degrees).map(centre);
}

} // namespace

// ---------------------------------------------------------------- who
ShapeItem* ShapeTie::shapeOf(const AbstractSyncItem* sprite)
{
    const SyncedItemPair* pair = sprite ? sprite->syncPair() : nullptr;
    return pair && pair->syncee() == sprite ? dynamic_cast<ShapeItem*>(pair->syncer()) : nullptr;
}

QGraphicsItem* ShapeTie::spriteOf(const ShapeItem* shape)
{
    const SyncedItemPair* pair = shape ? shape->syncPair() : nullptr;
    return pair && pair->syncer() == shape ? dynamic_cast<QGraphicsItem*>(pair->syncee()) : nullptr;
}

// ---------------------------------------------------------------- making and breaking

bool ShapeTie::carriesSprite(const ShapeItem* shape)
{
    if (!shape || !shape->cpshape())
        return false;
    const ShapeKind kind = shapeTypeOf(shape->cpshape());
    return kind == ShapeKind::Circle || kind == ShapeKind::Poly;
}

AbstractSyncItem* ShapeTie::tie(ShapeItem* shape, AbstractSyncItem* sprite)
{
    if (!shape || !sprite || sprite == shape)
        return nullptr;
    const SyncedItemPair* carried = shape->syncPair();
    AbstractSyncItem* earlier = carried && carried->syncer() == shape && carried->syncee() != sprite
        ? carried->syncee()
        : nullptr;
    shape->deleteSyncPair();
    sprite->deleteSyncPair();
    // Linking lays the sprite on the shape at once.
    (new SyncedItemPair)->syncItems(shape, sprite);
    return earlier;
}

AbstractSyncItem* ShapeTie::tieAsRead(ShapeItem* shape, QGraphicsItem* sprite)
{
    auto* follower = dynamic_cast<AbstractSyncItem*>(sprite);
    if (!shape || !follower)
        return nullptr;
    const QPointF read = sprite->pos();
    const qreal readDegrees = sprite->rotation();
    AbstractSyncItem* earlier = tie(shape, follower);
    // The file keeps six significant digits of the sprite and of the body
    // (place and angle), and of the shape on it: the shape read back is the
    // one saved within what those digits leave.
    const QPointF laid = sprite->pos();
    const qreal slack = 2e-5 * (1 + std::fabs(laid.x()) + std::fabs(laid.y()));
    if (std::fabs(read.x() - laid.x()) <= slack && std::fabs(read.y() - laid.y()) <= slack
        && std::fabs(readDegrees - sprite->rotation()) <= 2e-5 * (1 + std::fabs(readDegrees))) {
        sprite->setPos(read);
        sprite->setRotation(readDegrees);
    }
    return earlier;
}

void ShapeTie::untie(AbstractSyncItem* item)
{
    if (item)
        item->deleteSyncPair();
}

// ---------------------------------------------------------------- a tie undone

ShapeTie::Standing ShapeTie::standingOf(const QGraphicsItem* sprite)
{
    return Standing{sprite->pos(), sprite->rotation()};
}

void ShapeTie::tieBack(QGraphicsItem* sprite, ShapeItem* earlier, const Standing& before)
{
    auto* follower = dynamic_cast<AbstractSyncItem*>(sprite);
    if (!follower)
        return;
    untie(follower);
    if (earlier) {
        tie(earlier, follower);
        return;
    }
    sprite->setPos(before.pos);
    sprite->setRotation(before.rotation);
}

void ShapeTie::dragEndsInTie(QGraphicsItem* sprite, const QPointF& pressed)
{
    sprite->setPos(pressed);
}

// ---------------------------------------------------------------- a sprite deleted

ShapeTie::Ties ShapeTie::untieLeaving(QGraphicsItem* sprite)
{
    Ties ties;
    eachSprite(sprite, [&ties](GraphicItem* leaving) {
        if (ShapeItem* shape = shapeOf(leaving)) {
            ties.emplace_back(shape, leaving);
            untie(leaving);
        }
    });
    return ties;
}

void ShapeTie::tieReturning(const Ties& ties)
{
    for (const auto& [shape, sprite] : ties) {
        if (shape && sprite && !spriteOf(shape))
            tie(shape, sprite);
    }
}

// ---------------------------------------------------------------- shown or hidden

void ShapeTie::showShapes(QGraphicsItem* sprite)
{
    eachSprite(sprite, [](GraphicItem* shown) {
        if (QGraphicsItem* drawing = drawingOf(shapeOf(shown)))
            drawing->setVisible(shown->isVisible());
    });
}

// ---------------------------------------------------------------- where

std::optional<ShapeTie::Place> ShapeTie::placeOn(const ShapeItem* shape)
{
    const QGraphicsItem* drawing = drawingOf(shape);
    if (!drawing || !shape->cpshape())
        return std::nullopt;
    const QPointF centre = centreInBody(shape->cpshape());
    const QGraphicsItem* frame = bodyFrame(shape);
    if (!frame)
        return Place{centre, 0};
    // A shape centred on its body: the body's own place, to the bit.
    if (centre.isNull())
        return Place{frame->pos(), frame->rotation()};
    return Place{frame->mapToScene(centre), frame->rotation()};
}

void ShapeTie::putSprite(QGraphicsItem* sprite, const Place& place)
{
    if (QGraphicsItem* parent = sprite->parentItem()) {
        sprite->setPos(parent->mapFromScene(place.at));
        sprite->setRotation(place.degrees - sceneRotation(parent));
    } else {
        sprite->setPos(place.at);
        sprite->setRotation(place.degrees);
    }
}

// ---------------------------------------------------------------- the body moved

ShapeTie::FromBody::FromBody(ShapeItem* shape)
    : FromBody(shape->m_fromBody)
{
}

void ShapeTie::followBody(ShapeItem* shape)
{
    if (!shape->m_shape)
        return;
    {
        const FromBody placing(shape->m_fromBody);
        shape->placeFromBody();
    }
    // The shapes glued onto this one ride on its body: with no other shape on
    // the body there is none, and a tick walks no drawing's children.
    if (bodyCarriesOtherShapes(shape->body(), shape->m_shape))
        laySprites(shape);
    else
        layOwnSprite(shape);
}

void ShapeTie::layOwnSprite(const ShapeItem* shape)
{
    if (SyncedItemPair* pair = shape->syncPair(); pair && pair->syncer() == shape)
        pair->sync();
}

void ShapeTie::laySprites(const ShapeItem* shape)
{
    if (!shape)
        return;
    layOwnSprite(shape);
    const QGraphicsItem* drawing = drawingOf(shape);
    if (!drawing)
        return;
    const QList<QGraphicsItem*> children = drawing->childItems();
    for (QGraphicsItem* child : children) {
        if (shapeType(ItemType(child->type())))
            laySprites(dynamic_cast<const ShapeItem*>(child));
    }
}

// ---------------------------------------------------------------- the drawing moved by hand

void ShapeTie::drawingPlaced(ShapeItem* shape)
{
    if (shape && !shape->m_fromBody)
        shape->adjustShape();
}

void ShapeTie::bodyPlacedByHand(ShapeItem* shape)
{
    laySprites(shape);
    cpSpace* space = shape->m_space;
    cpBody* body = shape->body();
    // The static body carries every static joint, whose ends are fixed in the
    // world: a static shape moved leaves them where they are.
    if (!body || !space || !shape->m_registry || isSharedStaticBody(space, body))
        return;
    // Only the joints the space holds, as a tick lays them: one out of it may
    // be in the middle of a drag of its own ends.
    const QList<ConstraintItem*> joints = shape->m_registry->constraintItemsNaming(body);
    for (ConstraintItem* joint : joints) {
        if (cpSpaceContainsConstraint(space, joint->constraint()))
            joint->adjust();
    }
}

// ---------------------------------------------------------------- the sprite moved by hand

bool ShapeTie::tiedBelow(const QGraphicsItem* sprite)
{
    const QList<QGraphicsItem*> children = sprite->childItems();
    for (QGraphicsItem* child : children) {
        if (child->type() == GraphicItemType
            && (shapeOf(static_cast<GraphicItem*>(child)) || tiedBelow(child)))
            return true;
    }
    return false;
}

ShapeTie::HandPlace ShapeTie::handPlace(GraphicItem* sprite)
{
    ShapeItem* shape = shapeOf(sprite);
    // The drop that ends this drag ties the sprite to the shape under it and
    // places it there: the shape it leaves stays where it is.
    if (!shape || sprite->tiesOnRelease())
        return tiedBelow(sprite) ? HandPlace::Carrying : HandPlace::Alone;
    auto* scene = qobject_cast<EditorScene*>(sprite->scene());
    if (shapeFollows(shape)) {
        if (scene)
            scene->editTaken(kTiedPlaceValue);
        return HandPlace::Carrying;
    }
    if (scene)
        scene->refuseEdit(kTiedPlaceValue, placeRule());
    return HandPlace::Refused;
}

void ShapeTie::carryShape(QGraphicsItem* sprite)
{
    // The sprite first: those under it stand where it puts them.
    eachSprite(sprite, [](GraphicItem* moved) {
        ShapeItem* shape = shapeOf(moved);
        if (!shape)
            return;
        if (!shapeFollows(shape)) {
            laySprites(shape);
            return;
        }
        QGraphicsItem* drawing = drawingOf(shape);
        const qreal degrees = sceneRotation(moved);
        const QPointF place = bodyPlaceFor(shape, moved->scenePos(), degrees);
        if (!isSanePoint(cpv(place.x(), place.y())) || !isSaneMagnitude(radiansFromDegrees(degrees)))
            return;
        // The shape and its body go where the sprite stands, in one step.
        {
            const FromBody placing(shape);
            drawing->setPos(place);
            drawing->setRotation(degrees);
        }
        shape->adjustShape();
    });
}

bool ShapeTie::shapeFollows(const ShapeItem* shape)
{
    const QGraphicsItem* self = drawingOf(shape);
    cpSpace* space = shape ? shape->space() : nullptr;
    cpBody* body = shape ? shape->body() : nullptr;
    // Reindexing a body while the space steps aborts the engine.
    if (!self || !body || !space || cpSpaceIsLocked(space))
        return false;
    return !self->parentItem() && !shape->oldBody() && !isSharedStaticBody(space, body);
}

QString ShapeTie::placeRule()
{
    return tr("A sprite tied to a shape glued onto another, or to a static shape, stands where that shape is: "
              "move or turn the shape instead");
}

// ---------------------------------------------------------------- many at once

void ShapeTie::placeEach(const QList<QGraphicsItem*>& items, const std::function<void(QGraphicsItem*)>& place)
{
    for (QGraphicsItem* item : items) {
        if (!shapeType(ItemType(item->type())))
            place(item);
    }
    for (QGraphicsItem* item : items) {
        if (shapeType(ItemType(item->type())))
            place(item);
    }
    for (QGraphicsItem* item : items) {
        if (shapeType(ItemType(item->type())) && !item->parentItem())
            laySprites(dynamic_cast<ShapeItem*>(item));
    }
}
