/*
 * Draws a polygon as a strip or fan of triangles over movable vertex handles that are child items
 * of the polygon, and keeps its bounding rectangle and the scene's index in step as handles are
 * added, moved or deleted. Each handle reports its moves back to its owner through updatePosition,
 * except while the owner places handles itself (placingHandles) or while the handle is the mouse
 * grabber. The polygon saves its fan flag, colour and vertex list as attributes and rebuilds its
 * handles in one batch when read. PolyItem is the concrete fill: its colour always keeps alpha
 * 100, and it deletes itself once fewer than three vertices remain.
 */
#include "Items/PolyItem.h"

#include "IO/IOTransformer.h"
#include "IO/TextCodec.h"
#include "Items/ShapePaint.h"

#include <QBrush>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QStringList>
#include <QVariant>

#include <algorithm>

// A vertex handle that also reports moves it did not drive itself: when several
// selected handles are dragged together, only the grabbed one gets the mouse
// move, yet every polygon whose handles moved must recompute its rectangle.
class PolyVertexHandle : public ItemNode
{
public:
    // The owner becomes the parent item, so the handle's position is in the polygon's coordinates.
    explicit PolyVertexHandle(AbstractPolyItem* owner)
        : ItemNode(owner)
        , owner(owner)
    {
        // Without this flag Qt never sends ItemPositionHasChanged, and moves of handles dragged
        // along with the grabbed one would go unreported.
        setFlag(QGraphicsItem::ItemSendsGeometryChanges);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        // Only a handle still in the vertex list announces the press, before the base class starts
        // the drag.
        if (owner->nodes.contains(this))
            owner->handlePressed();
        ItemNode::mousePressEvent(event);
    }

    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override
    {
        // The base class handles the change first; its result is passed back to Qt unchanged.
        const QVariant result = ItemNode::itemChange(change, value);
        // The grabbed handle reports through its own mouse move; a handle not yet
        // placed, or not in the vertex list, is still being placed by its owner
        // (checked last: the list is long in a large polygon).
        if (change == QGraphicsItem::ItemPositionHasChanged && placed && !owner->placingHandles
            && !(scene() && scene()->mouseGrabberItem() == this) && owner->nodes.contains(this))
            owner->updatePosition(this);
        return result;
    }

public:
    // From now on moves of the handle are the owner's business.
    void setPlaced() { placed = true; }
    // Before the handle goes: Qt keeps the owner's bounds of its children until a
    // child's geometry changes, and a deleted child does not count as one.
    void aboutToGo() { prepareGeometryChange(); }

private:
    AbstractPolyItem* owner;
    // Stays false until createHandle has set the first position, so that initial setPos is never
    // reported as a move.
    bool placed = false;
};

AbstractPolyItem::AbstractPolyItem(bool fan, QGraphicsItem* parent)
    : SelectableQGraphicsItem(parent)
    , rect(0, 0, 0, 0)
    , fan(fan)
    , color(0, 0, 0, 100)
{
}

AbstractPolyItem::~AbstractPolyItem()
{
    // The handles are child items and go with the polygon.
    nodes.clear();
}

void AbstractPolyItem::childGeometryChanging(QGraphicsItem* child)
{
    // A null child, or one whose parent is not a polygon, is ignored.
    if (auto* host = child ? dynamic_cast<AbstractPolyItem*>(child->parentItem()) : nullptr)
        host->prepareGeometryChange();
}

QRectF AbstractPolyItem::boundingRect() const
{
    // Handles stick out past the vertex rectangle by their own size, so children must be included.
    return rect.united(childrenBoundingRect());
}

// Each triangle is a closed subpath of its own under the odd-even rule, so
// where triangles overlap an even number of times the point lies outside.
QPainterPath AbstractPolyItem::shape() const
{
    QPainterPath path;
    const int n = int(nodes.size());
    // With n = 5 a strip gives (0,1,2), (1,2,3), (2,3,4) and a fan gives (0,1,2), (0,2,3),
    // (0,3,4); fewer than three handles give an empty path.
    for (int i = 0; i + 2 < n; ++i) {
        QPolygonF triangle;
        if (fan)
            triangle << nodes[0]->pos() << nodes[i + 1]->pos() << nodes[i + 2]->pos();
        else
            triangle << nodes[i]->pos() << nodes[i + 1]->pos() << nodes[i + 2]->pos();
        path.addPolygon(triangle);
        path.closeSubpath();
    }
    return path;
}

QPainterPath AbstractPolyItem::opaqueArea() const
{
    return shape();
}

void AbstractPolyItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    SelectableQGraphicsItem::paint(painter, option, widget);
    painter->setPen(QPen(QBrush(Qt::yellow), 0));
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    if (fan)
        paintFan(painter, option);
    else
        paintStrip(painter, option);
}

void AbstractPolyItem::paintFan(QPainter* painter, const QStyleOptionGraphicsItem*)
{
    const int n = int(nodes.size());
    // Same triangles as shape() builds for a fan, so hit testing matches what is drawn.
    for (int i = 1; i + 1 < n; ++i) {
        const QPointF triangle[3] = {nodes[0]->pos(), nodes[i]->pos(), nodes[i + 1]->pos()};
        // When drawFarPolygon does not draw the triangle, it is drawn directly with the same fill
        // rule.
        if (!drawFarPolygon(painter, triangle, 3, Qt::OddEvenFill))
            painter->drawPolygon(triangle, 3, Qt::OddEvenFill);
    }
}

void AbstractPolyItem::paintStrip(QPainter* painter, const QStyleOptionGraphicsItem*)
{
    const int n = int(nodes.size());
    for (int i = 0; i + 2 < n; ++i) {
        const QPointF triangle[3] = {nodes[i]->pos(), nodes[i + 1]->pos(), nodes[i + 2]->pos()};
        if (!drawFarPolygon(painter, triangle, 3, Qt::OddEvenFill))
            painter->drawPolygon(triangle, 3, Qt::OddEvenFill);
    }
}

int AbstractPolyItem::type() const
{
    return PolyItemType;
}

ItemNode* AbstractPolyItem::createHandle(QPointF point)
{
    auto* node = new PolyVertexHandle(this);
    node->setFocusProxy(this);
    // Position is set before setPlaced, so this first placement reaches no owner.
    node->setPos(point);
    node->setPlaced();
    return node;
}

void AbstractPolyItem::addPoint(QPointF point)
{
    // Rectangle and colours are recomputed over every handle on each single add.
    nodes.append(createHandle(point));
    calcRect();
    colorNodes();
}

void AbstractPolyItem::addPoints(const QList<QPointF>& points)
{
    nodes.reserve(nodes.size() + points.size());
    for (const QPointF& point : points)
        nodes.append(createHandle(point));
    calcRect();
    colorNodes();
}

void AbstractPolyItem::addNodeAtNode(ItemNode* node)
{
    // A node that is not one of this polygon's handles is ignored.
    const qsizetype index = nodes.indexOf(node);
    if (index < 0)
        return;
    ItemNode* added = createHandle(node->pos());
    added->stackBefore(node);
    // Inserting at the old index puts the new handle just before the given one in the list.
    nodes.insert(index, added);
    colorNodes();
    // Virtual call, so a physics polygon also rebuilds its shape from the new list.
    updatePosition(added);
}

void AbstractPolyItem::updatePosition(ItemNode*)
{
    calcRect();
}

QList<QPointF> AbstractPolyItem::handlePositions() const
{
    QList<QPointF> out;
    out.reserve(nodes.size());
    for (ItemNode* node : nodes)
        out.append(node->pos());
    return out;
}

void AbstractPolyItem::setHandlePositions(const QList<QPointF>& points)
{
    // A list of another length, or an empty polygon, changes nothing.
    if (points.size() != nodes.size() || nodes.isEmpty())
        return;
    // Suppresses each handle's own report; the single updatePosition below stands for the whole
    // move.
    placingHandles = true;
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i]->setPos(points[i]);
    placingHandles = false;
    updatePosition(nodes.first());
}

bool AbstractPolyItem::isVertexHandle(const QGraphicsItem* item)
{
    return dynamic_cast<const PolyVertexHandle*>(item) != nullptr;
}

void AbstractPolyItem::placeHandles(const QList<QPointF>& points)
{
    placingHandles = true;
    qsizetype parting = 0;
    // Example: handles at A,B,C,D and points A,C,D stop here with parting 1, so the handle at B is
    // the one deleted; handles A,B and points A,X,B also give 1, and a new handle is inserted
    // there at X.
    while (parting < nodes.size() && parting < points.size() && nodes[parting]->pos() == points[parting])
        ++parting;
    while (nodes.size() > points.size())
        deleteHandle(nodes[std::min(parting, nodes.size() - 1)]);
    while (nodes.size() < points.size()) {
        const qsizetype at = std::min(parting, nodes.size());
        nodes.insert(at, createHandle(points[at]));
    }
    // Every handle is then set on its point, whether or not it was added or kept.
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i]->setPos(points[i]);
    placingHandles = false;
    calcRect();
    colorNodes();
}

ItemNode* AbstractPolyItem::getSelectedNode() const
{
    // Outside a scene no handle counts as selected; otherwise the first selected one in list order
    // is returned.
    if (!scene())
        return nullptr;
    for (ItemNode* node : nodes) {
        if (node->isSelected())
            return node;
    }
    return nullptr;
}

QRectF AbstractPolyItem::nodeBounds() const
{
    if (nodes.isEmpty())
        return rect;
    QRectF bounds;
    bool first = true;
    for (ItemNode* node : nodes) {
        const QPointF p = node->pos();
        if (first) {
            // Starts as a zero-size rectangle on the first vertex and grows to take in each
            // following one.
            bounds = QRectF(p, p);
            first = false;
            continue;
        }
        if (p.x() < bounds.left())
            bounds.setLeft(p.x());
        if (p.y() > bounds.bottom())
            bounds.setBottom(p.y());
        if (p.x() > bounds.right())
            bounds.setRight(p.x());
        if (p.y() < bounds.top())
            bounds.setTop(p.y());
    }
    return bounds;
}

void AbstractPolyItem::calcRect()
{
    // Must come before rect changes, so the scene drops the item under its old bounds.
    prepareGeometryChange();
    rect = nodeBounds();
    update();
}

void AbstractPolyItem::deleteHandle(ItemNode* node)
{
    // Bounds are taken before removal, to test whether the handle lies strictly inside them.
    const QRectF bounds = nodeBounds();
    const QPointF p = node->pos();
    // All handles are alike, so one strictly inside the others leaves both the
    // rectangle and the children's bounds as they are. Only then may the scene's
    // index go untold, which for a large polygon costs a walk over every handle.
    const bool inner = bounds == rect && p.x() > bounds.left() && p.x() < bounds.right()
        && p.y() > bounds.top() && p.y() < bounds.bottom();
    if (!inner)
        prepareGeometryChange();
    nodes.removeOne(node);
    // Deleting a child alone does not refresh the cached children's bounds, so the handle
    // announces a geometry change first.
    if (auto* handle = dynamic_cast<PolyVertexHandle*>(node))
        handle->aboutToGo();
    delete node;
    if (!inner)
        rect = nodeBounds();
    update();
}

void AbstractPolyItem::colorNodes()
{
    // The last handle is red and all others yellow, marking where the list ends.
    const QBrush last(Qt::red, Qt::SolidPattern);
    const QBrush other(Qt::yellow, Qt::SolidPattern);
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes[i]->setBrush(i == nodes.size() - 1 ? last : other);
}

void AbstractPolyItem::focusInEvent(QFocusEvent* event)
{
    SelectableQGraphicsItem::focusInEvent(event);
    // Handles are shown only while the polygon has focus.
    for (ItemNode* node : nodes)
        node->setVisible(true);
}

void AbstractPolyItem::focusOutEvent(QFocusEvent* event)
{
    SelectableQGraphicsItem::focusOutEvent(event);
    for (ItemNode* node : nodes)
        node->setVisible(false);
}

void AbstractPolyItem::keyPressEvent(QKeyEvent* event)
{
    // Keys act only on a selected handle: Control duplicates it, Delete or Backspace removes it.
    ItemNode* selected = getSelectedNode();
    if (!selected)
        return;
    if (event->key() == Qt::Key_Control)
        addNodeAtNode(selected);
    else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        deleteNode(selected);
}

void AbstractPolyItem::write(IOTransformer& io)
{
    io.writeAttribute("fan", fan ? "1" : "0");
    io.writeAttribute("r", encodeNumber(color.red()));
    io.writeAttribute("g", encodeNumber(color.green()));
    io.writeAttribute("b", encodeNumber(color.blue()));
    // Each vertex is written with one decimal, so (12.34, 5) becomes "12.3,5.0"; vertices are
    // joined by ", ".
    QStringList points;
    for (ItemNode* node : nodes) {
        const QPointF p = node->pos();
        points << QString::number(p.x(), 'f', 1) + QLatin1Char(',') + QString::number(p.y(), 'f', 1);
    }
    io.writeAttribute("pts", encodeText(points.join(QStringLiteral(", "))));
}

void AbstractPolyItem::read(IOTransformer& io)
{
    fan = io.readAttribute("fan") == "1";
    color.setRed(readColorChannel(io, "r"));
    color.setGreen(readColorChannel(io, "g"));
    color.setBlue(readColorChannel(io, "b"));
    // Both separators split on the comma, so the pieces alternate x and y.
    const QStringList pieces = decodeText(io.readAttribute("pts")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<QPointF> points;
    points.reserve(pieces.size() / 2);
    auto coordinate = [&io](const QString& text) {
        bool isNumber = false;
        const double value = numberFromText(text, &isNumber);
        // A piece that is no number is noted as replaced, and the value numberFromText gave is
        // still used.
        if (!isNumber)
            io.values().note(IOTransformer::Values::Replaced,
                             {QCoreApplication::translate("AbstractPolyItem", "point"),
                              QCoreApplication::translate("AbstractPolyItem", "points"),
                              QCoreApplication::translate("AbstractPolyItem", "a point of a fill")});
        return value;
    };
    // A trailing odd piece with no partner is dropped.
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        const IOTransformer::Values::Point point(io.values());
        const double x = coordinate(pieces[i]);
        points.append(QPointF(x, coordinate(pieces[i + 1])));
    }
    // All handles are created in one batch, with a single rectangle and colour update.
    addPoints(points);
    update();
}

PolyItem::PolyItem(bool fan)
    : QObject(nullptr)
    , AbstractPolyItem(fan, nullptr)
{
    setFlag(QGraphicsItem::ItemIsSelectable);
    setFlag(QGraphicsItem::ItemIsFocusable);
}

QColor PolyItem::color() const
{
    return AbstractPolyItem::color;
}

void PolyItem::setColor(QColor c)
{
    AbstractPolyItem::color = c;
    // Whatever alpha the caller gives, the fill stays translucent.
    AbstractPolyItem::color.setAlpha(100);
}

void PolyItem::deleteNode(ItemNode* node)
{
    // A handle not in the list is ignored.
    if (!nodes.contains(node))
        return;
    deleteHandle(node);
    // Below three vertices no triangle can be drawn, so the remaining handles are deleted and the
    // polygon is scheduled for deletion.
    if (nodes.size() < 3) {
        const QList<ItemNode*> rest = nodes;
        nodes.clear();
        qDeleteAll(rest);
        calcRect();
        deleteLater();
        return;
    }
    colorNodes();
}

std::string PolyItem::key()
{
    return key_str();
}

std::string PolyItem::key_str()
{
    return "fill";
}

void PolyItem::keyPressEvent(QKeyEvent* event)
{
    // Delete or Backspace with no handle selected removes the whole polygon; other keys go to the
    // base handling.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !getSelectedNode()) {
        deleteLater();
        return;
    }
    AbstractPolyItem::keyPressEvent(event);
}
