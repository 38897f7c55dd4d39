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
    // Why an outline is refused, for the user.
    static QString outlineRule();

    void addPoint(QPointF point) override;
    void updatePosition(ItemNode* node) override;
    void deleteNode(ItemNode* node) override;

    int type() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

protected:
    void placeFromBody() override;
    void keyPressEvent(QKeyEvent* event) override;
    // Halfway along the edge that ends at the handle: a node the outline can
    // take at once, where one on top of another could not be.
    QPointF addedNodePlace(qsizetype index) const override;

private:
    // The one check of every new outline, whatever edit made it: an outline
    // the file could not keep is refused with the reason, the shape left as it
    // was and the handles put back on it, so the window never shows another.
    bool setShapeVerts(const QList<QPointF>& clockwise);
    // The shape's vertices as handle positions (item coordinates).
    QList<QPointF> shapeOutline();
};

#endif // POLYSHAPEITEM_H
