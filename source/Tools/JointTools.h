#ifndef JOINTTOOLS_H
#define JOINTTOOLS_H

#include <QPointer>

#include "Items/ConstraintItem.h"
#include "Tools/ShapeTools.h"

// Base of the rubber-band joint tools: a press starts a joint at the pointer,
// the drag pulls out its second end, the release binds it to the bodies under
// its two ends.
class AbstractConstraintItemTool : public AbstractPhysicItemTool
{
public:
    explicit AbstractConstraintItemTool(EditorView* view);

    // True when a shape lies under the pointer.
    bool priorityClick(QMouseEvent* event) override;
};

// The joint tool of one kind (a row of jointItemKinds(), static and not owned).
class JointTool : public AbstractConstraintItemTool
{
public:
    JointTool(EditorView* view, const JointItemKind& kind);

    bool mousePressEvent(QMouseEvent* event) override;
    bool mouseMoveEvent(QMouseEvent* event) override;
    bool mouseReleaseEvent(QMouseEvent* event) override;

private:
    const JointItemKind& m_kind;
    // Guarded: the scene owns the item, and clearing the level deletes it.
    QPointer<AbstractLineJointItem> m_item;
};

// The joint kinds with a tool class of their own, by class and stored name;
// each draws its kind's row as JointTool does.
#define LEVELEDITOR_JOINT_TOOLS(X)                                                                              \
    X(PinJointTool, "pin")                                                                                      \
    X(SlideJointTool, "slide")                                                                                  \
    X(PivotJointTool, "pivot")                                                                                  \
    X(GrooveJointTool, "groove")                                                                                \
    X(MotorJointTool, "motor")                                                                                  \
    X(GearJointTool, "gear")                                                                                    \
    X(SpringJointTool, "spring")                                                                                \
    X(RotarySpringJointTool, "rotarySpring")                                                                    \
    X(RotaryLimitJointTool, "rotaryLimit")

#define LEVELEDITOR_DECLARE_JOINT_TOOL(Class, type)                                                             \
    class Class : public JointTool                                                                              \
    {                                                                                                           \
    public:                                                                                                     \
        explicit Class(EditorView* view);                                                                       \
    };
LEVELEDITOR_JOINT_TOOLS(LEVELEDITOR_DECLARE_JOINT_TOOL)
#undef LEVELEDITOR_DECLARE_JOINT_TOOL

// A new tool of the kind's own class (a plain JointTool for a kind without one).
AbstractConstraintItemTool* newJointTool(EditorView* view, const JointItemKind& kind);

#endif // JOINTTOOLS_H
