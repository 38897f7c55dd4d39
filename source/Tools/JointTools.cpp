/*
 * Draws joints as rubber-band lines. On press, the tool creates a joint item of its kind at the
 * pointer, using that kind's default constraint, and holds it. Moves pull out the second end, and
 * release calls setupNodes on the joint and makes it the only selection. One subclass per listed
 * kind is generated from LEVELEDITOR_JOINT_TOOLS; it just looks up its kind's row by stored name.
 * newJointTool matches a kind to its subclass the same way and falls back to a plain JointTool.
 */
#include "Tools/JointTools.h"

#include <QGraphicsScene>
#include <QLineF>
#include <QMouseEvent>

#include <cstring>

#include "Items/JointItems.h"
#include "Tools/ToolSupport.h"
#include "Views/EditorView.h"
#include "cpSpaceSerializer/cpCompat.h"

namespace {

// The row of a stored name the editor's joint table holds.
const JointItemKind& kindNamed(const char* type)
{
    const JointItemKind* kind = jointItemKindNamed(type);
    // The assert checks, in debug builds, that each name in LEVELEDITOR_JOINT_TOOLS has a row in
    // the joint table.
    Q_ASSERT(kind);
    return *kind;
}

// Gives each tool class a plain function pointer for the table in newJointTool.
template <typename Tool>
AbstractConstraintItemTool* makeTool(EditorView* view)
{
    return new Tool(view);
}

} // namespace

AbstractConstraintItemTool::AbstractConstraintItemTool(EditorView* view)
    : AbstractPhysicItemTool(view)
{
}

bool AbstractConstraintItemTool::priorityClick(QMouseEvent* event)
{
    cpSpace* s = space();
    if (!s)
        return false;
    const QPointF p = scenePoint(event);
    // True when any shape lies under the pointer; false when the view has no space.
    return cpSpacePointQueryFirst(s, cpv(p.x(), p.y())) != nullptr;
}

JointTool::JointTool(EditorView* view, const JointItemKind& kind)
    : AbstractConstraintItemTool(view)
    , m_kind(kind)
{
}

bool JointTool::mousePressEvent(QMouseEvent* event)
{
    // A joint still held stays as it is; the tool just lets go of it.
    m_item = nullptr;
    cpSpace* s = space();
    QGraphicsScene* scene = sceneOf(view);
    // Without a space or scene, the press is taken but no joint is made.
    if (!s || !scene)
        return true;
    const QPointF p = scenePoint(event);
    AbstractLineJointItem* joint = m_kind.make(s, m_kind.defaultConstraint());
    joint->setLine(QLineF(p, p));
    scene->addItem(joint);
    m_item = joint;
    return true;
}

// Only P2 follows the pointer; P1 stays at the press point.
bool JointTool::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_item)
        return false;
    QLineF l = m_item->line();
    l.setP2(scenePoint(event));
    m_item->setLine(l);
    return true;
}

bool JointTool::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_item)
        return true;
    AbstractLineJointItem* joint = m_item;
    m_item = nullptr;
    // Binds the finished joint's ends to the bodies under them, as the header describes.
    joint->setupNodes();
    if (QGraphicsScene* scene = joint->scene())
        scene->clearSelection();
    joint->setSelected(true);
    joint->setFocus(Qt::OtherFocusReason);
    return true;
}

// ---------------------------------------------------------------------------

#define LEVELEDITOR_DEFINE_JOINT_TOOL(Class, type)                                                              \
    Class::Class(EditorView* view)                                                                              \
        : JointTool(view, kindNamed(type))                                                                      \
    {                                                                                                           \
    }
// Expands to one constructor per listed kind, each fixing its kind's table row.
LEVELEDITOR_JOINT_TOOLS(LEVELEDITOR_DEFINE_JOINT_TOOL)
#undef LEVELEDITOR_DEFINE_JOINT_TOOL

AbstractConstraintItemTool* newJointTool(EditorView* view, const JointItemKind& kind)
{
    // Built once, with one row for each class listed in LEVELEDITOR_JOINT_TOOLS.
    static const struct {
        const char* type;
        AbstractConstraintItemTool* (*make)(EditorView* view);
    } tools[] = {
#define LEVELEDITOR_JOINT_TOOL_ROW(Class, type) { type, makeTool<Class> },
        LEVELEDITOR_JOINT_TOOLS(LEVELEDITOR_JOINT_TOOL_ROW)
#undef LEVELEDITOR_JOINT_TOOL_ROW
    };
    // Kinds are matched by their stored names; a kind not listed gets a plain JointTool, which
    // draws the same way.
    for (const auto& tool : tools) {
        if (std::strcmp(tool.type, kind.type) == 0)
            return tool.make(view);
    }
    return new JointTool(view, kind);
}
