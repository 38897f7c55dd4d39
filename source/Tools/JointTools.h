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

#endif // JOINTTOOLS_H
