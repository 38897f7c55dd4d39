/*
 * Builds the level's vector items and the tools that place them. The polygon, text, gradient and
 * marker tools pass a Rule row to DropItemTool, whose make function creates the item at the press
 * point, whose follow function moves it with the pointer and whose finish function selects it. The
 * line and path tools create a segment with a node at each end on press and keep the segment and
 * its free end node in guarded pointers. Moves drag that node, Control extends the drawing, and
 * release selects the segment and forgets both pointers. Move, key and release events do nothing
 * until a press has set those pointers.
 */
#include "Tools/ItemTools.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>

#include "Items/AbstractLineItem.h"
#include "Items/ColorMarkerItem.h"
#include "Items/GradientItem.h"
#include "Items/LineItem.h"
#include "Items/PathItem.h"
#include "Items/PolyItem.h"
#include "Items/TextItem.h"
#include "Tools/ToolSupport.h"

namespace {

// A new end node of the edges, placed at p in the scene.
LineItemNode* addNode(QGraphicsScene* scene, AbstractEdge* first, AbstractEdge* second, const QPointF& p)
{
    // The node is built already linked to its edges; a null edge leaves that side open. Its
    // position is set only after it is in the scene.
    LineItemNode* n = new LineItemNode(first, second);
    scene->addItem(n);
    n->setPos(p);
    return n;
}

// A line from p1 to p2, in the scene.
LineItem* addLine(QGraphicsScene* scene, const QPointF& p1, const QPointF& p2, bool writeable)
{
    // The line starts with its final geometry and writeable flag before it is added to the scene.
    LineItem* l = new LineItem();
    l->setLine(QLineF(p1, p2));
    l->setWriteable(writeable);
    scene->addItem(l);
    return l;
}

// The polygon's six preset points around p, in their order.
DropItemTool::Placed makePolygon(QGraphicsScene* scene, const QPointF& p, bool fan)
{
    // Both layouts give four triangles from six points. The strip is a 50 by 26 zigzag: left,
    // centre and right pairs at y-13 and y+13. The fan starts at the centre p, followed by five
    // points on a radius of about 25.
    const double x = p.x();
    const double y = p.y();
    PolyItem* poly = new PolyItem(fan);
    scene->addItem(poly);
    if (fan) {
        for (const QPointF& q : {QPointF(x, y), QPointF(x + 25, y), QPointF(x + 20, y + 20),
                                 QPointF(x, y + 25), QPointF(x - 20, y + 20), QPointF(x - 25, y)})
            poly->addPoint(q);
    } else {
        for (const QPointF& q : {QPointF(x - 25, y - 13), QPointF(x - 25, y + 13), QPointF(x, y - 13),
                                 QPointF(x, y + 13), QPointF(x + 25, y - 13), QPointF(x + 25, y + 13)})
            poly->addPoint(q);
    }
    return poly;
}

// The view is not needed here; the signature is the one the Rule's make slot takes.
DropItemTool::Placed makeStrip(EditorView*, QGraphicsScene* scene, const QPointF& p)
{
    return makePolygon(scene, p, false);
}

DropItemTool::Placed makeFan(EditorView*, QGraphicsScene* scene, const QPointF& p)
{
    return makePolygon(scene, p, true);
}

DropItemTool::Placed makeText(EditorView*, QGraphicsScene* scene, const QPointF& p)
{
    TextItem* text = new TextItem(nullptr);
    text->setPos(p);
    scene->addItem(text);
    return text;
}

DropItemTool::Placed makeGradient(EditorView*, QGraphicsScene* scene, const QPointF& p)
{
    TriGradientItem* gradient = new TriGradientItem();
    // With the rect at the item's origin, the 40 by 40 gradient extends from the pointer: a drop
    // at (100, 60) covers up to (140, 100) before any transform.
    gradient->setRect(QRectF(0, 0, 40, 40));
    gradient->setPos(p);
    scene->addItem(gradient);
    return gradient;
}

DropItemTool::Placed makeMarker(EditorView*, QGraphicsScene* scene, const QPointF& p)
{
    ColorMarkerItem* marker = new ColorMarkerItem();
    marker->setPos(p);
    scene->addItem(marker);
    return marker;
}

void selectAndSample(const DropItemTool::Placed& held)
{
    // The marker is selected first and then samples colours. The cast gives null for any other
    // item, which is then only selected.
    DropItemTool::takeSelection(held);
    if (auto* marker = qobject_cast<ColorMarkerItem*>(held.object))
        marker->mapColors();
}

using Tool = DropItemTool;
// A polygon stays where it was dropped and stays held until the next press; a
// gradient copy joins the selection and leaves the focus where it is.
//                                  make           follow               finish               move   release keeps  click  Control
const Tool::Rule kStripRule      = {&makeStrip,    nullptr,             &Tool::takeSelection, false, false,  true,  false, false};
const Tool::Rule kFanRule        = {&makeFan,      nullptr,             &Tool::takeSelection, false, false,  true,  false, false};
const Tool::Rule kTextRule       = {&makeText,     &Tool::followPointer, &Tool::takeSelection, false, false,  false, false, false};
// The only rule here that joins the selection instead of replacing it. It is also the only one
// with the move, release and click columns set.
const Tool::Rule kGradientRule   = {&makeGradient, &Tool::followPointer, &Tool::joinSelection, true,  true,   false, true,  false};
// The only rule in this table with the Control column set.
const Tool::Rule kMarkerRule     = {&makeMarker,   &Tool::followPointer, &selectAndSample,    false, false,  false, false, true};

} // namespace

// ---------------------------------------------------------------------------

PolyItemTool::PolyItemTool(EditorView* view, bool fan)
    : DropItemTool(view, fan ? kFanRule : kStripRule)
    , m_fan(fan)
{
}

// Null when nothing is held or the held object is not a PolyItem.
PolyItem* PolyItemTool::polygon() const
{
    return qobject_cast<PolyItem*>(held().object);
}

// ---------------------------------------------------------------------------

AbstractLineDrawTool::AbstractLineDrawTool(EditorView* view)
    : AbstractItemTool(view)
{
}

bool AbstractLineDrawTool::mouseMoveEvent(QMouseEvent* event)
{
    // Without a press, or after the level was cleared and the guarded pointers went null, moves
    // are ignored.
    if (!m_line || !m_node)
        return false;
    const QPointF p = scenePoint(view, event);
    // Shift keeps the length from the first point.
    if (event->modifiers() & Qt::ShiftModifier) {
        // Setting P2 and then the angle keeps P1 and the pointer distance but turns the line. A
        // pointer at 47.9 degrees gives a 45 degree line. adjustNodes then moves both nodes onto
        // the new ends.
        QLineF l = m_line->line();
        l.setP2(p);
        l.setAngle(LineItemTool::snappedAngle(l.angle()));
        m_line->setLine(l);
        m_line->adjustNodes();
    } else {
        // Without Shift, only the free node moves; updateEdges drags the line's end after it.
        m_node->setPos(p);
        m_node->updateEdges();
    }
    return false;
}

bool AbstractLineDrawTool::mouseReleaseEvent(QMouseEvent*)
{
    // Its end nodes sit on its end points.
    if (LineItem* line = m_line) {
        if (QGraphicsScene* scene = line->scene())
            scene->clearSelection();
        line->adjustNodes();
        line->setSelected(true);
        line->setFocus(Qt::OtherFocusReason);
    }
    // Clearing both pointers makes later moves and key presses no-ops until the next press.
    m_line = nullptr;
    m_node = nullptr;
    return false;
}

// ---------------------------------------------------------------------------

LineItemTool::LineItemTool(EditorView* view)
    : AbstractLineDrawTool(view)
{
}

int LineItemTool::snappedAngle(double angle)
{
    // The angle is truncated to whole degrees, then rounded to the nearest multiple of 5 with
    // halves going up. For example, 47.9 becomes 47, and (47+2)/5*5 gives 45; 48 gives 50/5*5,
    // which is 50. QLineF angles lie in 0..360, so 358 becomes 360.
    return (static_cast<int>(angle) + 2) / 5 * 5;
}

bool LineItemTool::mousePressEvent(QMouseEvent* event)
{
    QGraphicsScene* scene = sceneOf(view);
    if (!scene)
        return true;
    const QPointF p = scenePoint(view, event);
    // The line starts at zero length on the press point. The decorated start node stays put, and
    // the other node is the one moves drag.
    LineItem* l = addLine(scene, p, p, true);
    addNode(scene, nullptr, l, p)->setDecorate(true);
    m_line = l;
    m_node = addNode(scene, l, nullptr, p);
    return true;
}

bool LineItemTool::keyPressEvent(QKeyEvent* event)
{
    // Other keys, or Control with no drag under way, return false and are not handled here.
    if (event->key() != Qt::Key_Control || !m_node)
        return false;
    m_node->insertNode();
    return true;
}

// ---------------------------------------------------------------------------

PathItemTool::PathItemTool(EditorView* view)
    : AbstractLineDrawTool(view)
{
}

bool PathItemTool::mousePressEvent(QMouseEvent* event)
{
    QGraphicsScene* scene = sceneOf(view);
    if (!scene)
        return true;
    const QPointF p = scenePoint(view, event);
    // The handle marks where the path starts, and every segment drawn in this gesture is tied to
    // it through setPath.
    PathItem* handle = new PathItem(p);
    scene->addItem(handle);
    // The path saves its segments itself, so they are not written as lines.
    LineItem* segment = addLine(scene, p, p, false);
    segment->setPath(handle);
    m_line = segment;
    handle->setStartingNode(addNode(scene, nullptr, segment, p));
    m_node = addNode(scene, segment, nullptr, p);
    return true;
}

bool PathItemTool::keyPressEvent(QKeyEvent* event)
{
    // Needs a segment in progress; returns false otherwise.
    if (event->key() != Qt::Key_Control || !m_line || !m_node)
        return false;
    QGraphicsScene* scene = m_node->scene();
    if (!scene)
        return true;
    const QPointF p = m_node->pos();
    // The new segment starts at the held node and ends 5 units right and down: from (100, 100) it
    // runs to (105, 105).
    LineItem* segment = addLine(scene, p, p + QPointF(5, 5), false);
    segment->setPath(m_line->path());
    // The held end joins the two segments: it becomes the new segment's end A.
    m_node->addEdge(segment);
    segment->replaceNode(nullptr, m_node);
    // From here on, moves and release act on the new segment and this new node.
    m_node = addNode(scene, nullptr, segment, p);
    m_line = segment;
    return true;
}

// ---------------------------------------------------------------------------

TextItemTool::TextItemTool(EditorView* view)
    : DropItemTool(view, kTextRule)
{
}

GradientItemTool::GradientItemTool(EditorView* view)
    : DropItemTool(view, kGradientRule)
{
}

ColorMarkerTool::ColorMarkerTool(EditorView* view)
    : DropItemTool(view, kMarkerRule)
{
}
