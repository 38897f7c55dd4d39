#ifndef POLYSHAPEITEM_H
#define POLYSHAPEITEM_H

#include <QList>
#include <QPointF>

#include "Items/PolyItem.h"
#include "Items/ShapeGraphicsItem.h"
#include "Items/ShapeItem.h"

// A Chipmunk polygon drawn as a triangle fan over one handle per vertex. The
// handles hold the vertices in clockwise order; Chipmunk gets them reversed.
class PolyShapeItem : public ShapeItem, public ShapeGraphicsItem<AbstractPolyItem>
{
    Q_OBJECT
    Q_PROPERTY(QPointF Position READ position WRITE setPosition DESIGNABLE true SCRIPTABLE true STORED true USER true)
    Q_PROPERTY(float Rotation READ itemRotation WRITE setItemRotation DESIGNABLE true SCRIPTABLE true STORED true USER true)

public:
    PolyShapeItem(cpSpace* space, cpShape* shape, QGraphicsItem* parent = nullptr);
    ~PolyShapeItem() override;

    void adjustShape() override;
    // Vertices from the handles, and the moment from them and the body's mass.
    void adjustVerts();
    void setOldBody(cpBody* body) override;
    void setMoment(float moment) override;

    const QList<ItemNode*>& handles() const;
    // Why an outline is refused, for the user: the edit is refused, or a
    // handle's drag stops at the last outline taken on its way.
    static QString outlineRule();
    static QString outlineStop();

    void addPoint(QPointF point) override;
    void updatePosition(ItemNode* node) override;
    void deleteNode(ItemNode* node) override;

    int type() const override;
    // Never written to the level file (its type is not a written kind): the
    // shape travels in the physics file.
    std::string key() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

protected:
    void placeFromBody() override;
    void keyPressEvent(QKeyEvent* event) override;
    void handlePressed() override;

private:
    // The one check of every new outline, whatever edit made it, given the
    // handles in the shape's frame. Handles in a row on one point are one
    // corner of the shape. An outline the file could not keep is refused with
    // the reason, the shape left as it was and the handles put back on it, so
    // the window never shows another.
    bool setShapeVerts(const QList<QPointF>& clockwise);
    // The shape's vertices as handle positions (item coordinates).
    QList<QPointF> shapeOutline();
    // The handles of the outline the shape keeps, each on its corner.
    QList<QPointF> keptHandles();

    // For each handle of the outline last taken, the index of its corner.
    QList<int> m_cornerOf;
    // The handles when one of them was last pressed: a drag that has moved
    // them since stops, one that has not is refused.
    QList<QPointF> m_handlesAtPress;
};

#endif // POLYSHAPEITEM_H
