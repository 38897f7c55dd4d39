/*
 * Implements the free line and the path segment. Two constructors lay a line between two end nodes
 * in a scene. The writeable flag picks the item type, and so whether the line saves itself. read()
 * and write() add the group and name attributes to the base line's.
 */
#include "Items/LineItem.h"

#include <QGraphicsScene>
#include <QKeyEvent>

#include "IO/TextCodec.h"

LineItem::LineItem()
    : QObject(nullptr)
    , AbstractLineItem(nullptr)
    , GroupableItem(this)
    , m_writeable(true)
{
}

LineItem::LineItem(QGraphicsScene* scene, QPointF p1, QPointF p2, bool mergeEnds)
    : LineItem()
{
    if (scene)
        scene->addItem(this);
    m_writeable = true;
    LineItemNode* a = new LineItemNode(this, nullptr);
    LineItemNode* b = new LineItemNode(this, nullptr);
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    if (scene) {
        scene->addItem(a);
        scene->addItem(b);
    }
    // The line is set before adjustNodes() and the merges, so the nodes are placed at p1 and p2
    // before they look for nodes they touch.
    setLine(QLineF(p1, p2));
    adjustNodes();
    if (mergeEnds) {
        a->mergeWithTouchingNode();
        b->mergeWithTouchingNode();
    }
}

LineItem::LineItem(QGraphicsScene* scene, LineItemNode* start, QPointF p1, QPointF p2)
    : LineItem()
{
    if (scene)
        scene->addItem(this);
    m_writeable = true;
    // start serves as end A in place of a new node; only end B is made here.
    setEndA(start);
    LineItemNode* b = new LineItemNode(this, nullptr);
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable);
    if (scene)
        scene->addItem(b);
    setLine(QLineF(p1, p2));
    adjustNodes();
    start->addEdge(this);
    // The start's other edges follow it to p1, as after a merge.
    start->updateEdges();
}

int LineItem::type() const
{
    return m_writeable ? LineItemType : PathSegmentItemType;
}

void LineItem::setWriteable(bool writeable)
{
    m_writeable = writeable;
}

AbstractEdge* LineItem::clone()
{
    LineItem* c = new LineItem();
    c->setPos(pos());
    c->setLine(line());
    c->setPen(pen());
    c->setWriteable(m_writeable);
    c->setPath(m_path);
    if (QGraphicsItem* parent = parentItem())
        c->setParentItem(parent);
    else if (QGraphicsScene* s = scene())
        s->addItem(c);
    return c;
}

void LineItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // deleteLater() defers deletion until control returns to the event loop, so the item is
        // not destroyed inside its own key handler; the key is not passed on.
        deleteLater();
        return;
    }
    AbstractLineItem::keyPressEvent(event);
}

std::string LineItem::key()
{
    return key_str();
}

void LineItem::write(IOTransformer& transformer)
{
    AbstractLineItem::write(transformer);
    // Group and name are written only when non-empty, so a line without them saves just the base
    // attributes.
    if (!groupId().isEmpty())
        transformer.writeAttribute("group", encodeText(groupId()));
    if (!name().isEmpty())
        transformer.writeAttribute("name", encodeText(name()));
}

void LineItem::read(IOTransformer& transformer)
{
    AbstractLineItem::read(transformer);
    const QString group = decodeText(transformer.readAttribute("group"));
    const QString lineName = decodeText(transformer.readAttribute("name"));
    // The name is set even when empty, replacing any name held; the group is set only when
    // present, so a missing attribute keeps the current group.
    GroupableItem::setName(lineName);
    if (!group.isEmpty())
        setGroupId(group);
}
