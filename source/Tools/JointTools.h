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

// The tool of each kind by its own class; each draws its kind's row as JointTool does.
class PinJointTool : public JointTool
{
public:
    explicit PinJointTool(EditorView* view);
};

class SlideJointTool : public JointTool
{
public:
    explicit SlideJointTool(EditorView* view);
};

class PivotJointTool : public JointTool
{
public:
    explicit PivotJointTool(EditorView* view);
};

class GrooveJointTool : public JointTool
{
public:
    explicit GrooveJointTool(EditorView* view);
};

class MotorJointTool : public JointTool
{
public:
    explicit MotorJointTool(EditorView* view);
};

class GearJointTool : public JointTool
{
public:
    explicit GearJointTool(EditorView* view);
};

class SpringJointTool : public JointTool
{
public:
    explicit SpringJointTool(EditorView* view);
};

class RotarySpringJointTool : public JointTool
{
public:
    explicit RotarySpringJointTool(EditorView* view);
};

class RotaryLimitJointTool : public JointTool
{
public:
    explicit RotaryLimitJointTool(EditorView* view);
};

// A new tool of the kind's own class (a plain JointTool for a kind without one).
AbstractConstraintItemTool* newJointTool(EditorView* view, const JointItemKind& kind);

#endif // JOINTTOOLS_H
