#ifndef GRAPHICITEM_H
#define GRAPHICITEM_H

#include <QColor>
#include <QGraphicsPixmapItem>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <utility>
#include <vector>

#include <chipmunk/chipmunk.h>

#include "actions/CCActionTarget.h"
#include "IO/ExtraAttributes.h"
#include "IO/IOTransformer.h"
#include "Items/DragDropGraphicsItem.h"
#include "Items/Item.h"
#include "Toolkit/PixmapCache.h"

class ActionModel;
class QUndoCommand;
class QUndoStack;
class SpriteSheetItem;

// A sprite: one pixmap named by its key (a loose image's path or a sheet frame's
// key), drawn about its anchor, mirrored vertically for the y-up canvas. It may
// hold child sprites, follow a physics shape, join a group and carry actions.
// Position, rotation, scale and opacity edits and deletion go through the undo
// stack of its scene's editor context. Stored as "item".
//
// Owns its drag behaviour and, as a child object, its action model. A drag of
// several selected items is the canvas's (SelectionDrag), which puts them back
// after a refused drop and records the moved sprites as one step. A sprite
// made under a sheet is the sheet's graphics child.
class GraphicItem : public QObject,
                    public QGraphicsPixmapItem,
                    public DragDropGraphicsItem,
                    public AbstractSyncItem,
                    public GroupableItem,
                    public IONode,
                    public CCActionTarget
{
    Q_OBJECT
    Q_PROPERTY(QString key READ pixmapKeyDisplay DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(QPointF position READ pos WRITE commandSetPosition DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(QPointF anchor READ anchor WRITE setAnchor DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(float rotation READ rotation WRITE commandSetRotation DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(float scale READ scale WRITE commandSetScale DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(QColor color READ color WRITE setColor DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(float opacity READ opacity WRITE commandSetOpacity DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(bool flipX READ flipX WRITE setFlipX DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(bool flipY READ flipY WRITE setFlipY DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(qreal zValue READ zValue WRITE setLevelZ DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(QString group READ groupId WRITE setGroupId DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(QString name READ name WRITE setName DESIGNABLE true SCRIPTABLE true STORED true USER true)

public:
    // An empty sprite under sheet (may be null), as made before reading.
    GraphicItem(SpriteSheetItem* sheet, cpSpace* space);
    // A sprite showing key at (x, y) under sheet (may be null), as placed by the tool.
    GraphicItem(int x, int y, QString key, cpSpace* space, SpriteSheetItem* sheet);
    ~GraphicItem() override;

    static std::string key_str() { return "item"; }

    int type() const override;

    // The key shown; empty until a pixmap has been set.
    QString pixmapKey() const { return m_pixmapKey; }
    // The file-name part of the key.
    QString pixmapKeyDisplay() const;
    // Shows the pixmap of the key, from the cache or from its file; a key that
    // gives no pixmap leaves the sprite as it was.
    void setPixmapKey(QString key);
    // The key written to the level file: the shown key, or for a sprite whose
    // image was never found the key it was asked to show, so saving keeps it.
    QString storedKey() const;
    // The level now names the sprite's loose image so (a save into another
    // folder wrote the name to be found from there); it shows what it showed.
    void takeImageName(const QString& name);

    SpriteSheetItem* spriteSheet() const;
    cpSpace* space() const { return m_space; }
    // The sprite's action tree; never null.
    ActionModel* actionModel() const { return m_actionModel; }

    // The anchor as a fraction of the pixmap; without a pixmap, the one last set.
    QPointF anchor() const;
    // Values that are no number are refused; others are held within the
    // bound of coordinates, so the pixel offset stays finite.
    void setAnchor(QPointF anchor);
    // The panel's z: a value that is no number is refused, one past the bound
    // of coordinates held at it.
    void setLevelZ(qreal z);
    bool flipX() const { return m_flippedX; }
    bool flipY() const { return m_flippedY; }
    void setFlipX(bool flip);
    void setFlipY(bool flip);
    QColor color() const { return m_color; }
    void setColor(QColor color) { m_color = color; }

    // Property setters that push an undo command, changed or not.
    void commandSetPosition(QPointF position);
    void commandSetRotation(float rotation);
    void commandSetScale(float scale);
    void commandSetOpacity(float opacity);

    // Push the matching command with its text; without an undo stack (outside
    // any scene) the value is applied directly instead. Every road that places,
    // turns or scales a sprite by hand (a drag, the arrow keys, the panel) ends
    // here, and ShapeTie says what becomes of the shapes of the tied sprites it
    // moves, its own and those under it: taken along (undo and redo too), or,
    // where its own cannot move on its own, the sprite put back at from with
    // the reason. A delete unties them while it holds them.
    void commitMoveAction(QPointF from, QPointF to);
    void commitRotateAction(float from, float to);
    void commitScaleAction(float from, float to);
    void commitOpacityAction(float from, float to);
    void commitDeleteAction();

    // Shows or hides the sprite, and the shapes of the tied sprites it shows
    // or hides (ShapeTie::showShapes).
    bool active() override { return isVisible(); }
    void setActive(bool active) override;

    // The element's attributes that the reader does not know, in file order,
    // written back after the sprite's own.
    EXTRA_ATTRIBUTES_ACCESSORS(m_extraAttributes)

    // IONode
    void read(IOTransformer& transformer) override;
    void write(IOTransformer& transformer) override;
    std::string key() override;

    // DragDropGraphicsItem
    bool dragEntering(QGraphicsItem* item) override;
    void dragLeaving(QGraphicsItem* item) override;
    void dropped(QGraphicsItem* item) override;
    // A sprite of another sheet or kind, or one whose nest of scales would
    // multiply past the rule book's bound under this one, is refused.
    QString refusalOf(QGraphicsItem* item) const override;
    // Whether the release ends a Shift-drag of this sprite that a target refused;
    // asked before the release reaches the sprite.
    bool dropRefusedBy(QGraphicsSceneMouseEvent* release) const;
    // Whether the release of this sprite's drag ties it to the shape it is
    // over; asked before the release reaches the sprite.
    bool tiesOnRelease() const;
    // Why a scale edit or a drop that would take a nest past the bound is refused.
    static QString nestedScaleRule();
    // The name used in undo texts: the key after its last "/".
    QString commandName() const;

    // Stands on the shape it follows (ShapeTie::placeOn), as seen from its parent.
    void sync(AbstractSyncItem* other) override;
    // The shape this sprite follows, or null.
    ShapeItem* tiedShape() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    // Every road that sets a scale (the reader, undo, a running action) holds
    // it so that the products of the scales down its nest stay within the
    // rule book's bound.
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    // CCActionTarget: what a running action changes, applied directly (never
    // through the undo stack: the scheduler puts the sprite back afterwards).
    QPointF targetPos() const override { return pos(); }
    void setTargetPos(const QPointF& position) override { setPos(position); }
    qreal targetRotation() const override { return rotation(); }
    void setTargetRotation(qreal degrees) override { setRotation(degrees); }
    qreal targetScale() const override { return scale(); }
    void setTargetScale(qreal factor) override { setScale(factor); }
    qreal targetOpacity() const override { return opacity(); }
    void setTargetOpacity(qreal value) override { setOpacity(value); }
    bool targetVisible() const override { return isVisible(); }
    void setTargetVisible(bool visible) override { setVisible(visible); }
    void setTargetFlipX(bool flip) override { setFlipX(flip); }
    void setTargetFlipY(bool flip) override { setFlipY(flip); }
    // Also puts back the body of the shape the sprite follows, so that sprite
    // and body agree where the preview left them apart.
    void restoreTarget(const QPointF& position, qreal degrees, qreal value, qreal factor) override;

    void init();
    // Why a sprite refused to take a dropped one.
    static QString nestingRule();
    QUndoStack* undoStack() const;
    // The one road of the four undoable values: pushes the command with its
    // text, or without a stack runs it once and drops it.
    void pushCommand(QUndoCommand* command, const QString& text);
    void notifyUpdated();
    void readShapeId(IOTransformer& transformer);
    void readActions(IOTransformer& transformer);
    void writeActions(IOTransformer& transformer);

    BasicDragDropBehavior* m_dragDropBehavior = nullptr;
    QString m_pixmapKey;
    QString m_unresolvedKey;
    // The anchor last set: what anchor() gives while there is no pixmap, and
    // what the first pixmap takes, so a sprite whose image is missing keeps it.
    QPointF m_anchor = QPointF(0.5, 0.5);
    ActionModel* m_actionModel = nullptr;
    // Watched: a deleted sprite kept by its undo command may outlive its sheet.
    QPointer<SpriteSheetItem> m_spriteSheet;
    bool m_flippedX = false;
    bool m_flippedY = false;
    cpSpace* m_space;
    QColor m_color;
    ExtraAttributes m_extraAttributes;
};

// How a message names a sprite: its image and where it stands on the canvas
// ("ball.png at (10, 20)"), which tells apart sprites that show one image.
// Empty for an item that is no sprite.
QString spriteNameInMessages(const QGraphicsItem* sprite);

#endif // GRAPHICITEM_H
