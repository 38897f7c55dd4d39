#ifndef PHYSICSREADERHELPER_H
#define PHYSICSREADERHELPER_H

#include <QCoreApplication>
#include <QString>

#include "cpSpaceSerializer/cpSpaceSerializer.h"

class EditorContext;
class EditorView;

// The physics reader's callback of the open command: every loaded shape and
// joint gets its scene item on the canvas. A circle or polygon on a body that
// already has a shape item is glued under that item, with a spare body of its
// own to return to. Lives for one open; the canvas is not owned.
class PhysicsReaderHelper : public cpSpaceSerializerDelegate
{
    Q_DECLARE_TR_FUNCTIONS(PhysicsReaderHelper)

public:
    explicit PhysicsReaderHelper(EditorView* view);

    using cpSpaceSerializerDelegate::reading;
    bool reading(cpShape* shape, long long id) override;
    bool reading(cpBody* body, long long id) override;
    // False only for the ratchet, which has no item to edit it; counted.
    bool reading(cpConstraint* constraint, long long id) override;
    // Every joint kept has its item, which owns the constraint in or out of the space.
    bool holdsOutside(cpConstraint* constraint, long long id) override;

    // Joints of the file that the canvas has no item for.
    int refusedJoints() const { return m_refusedJoints; }

private:
    EditorView* m_view;
    int m_refusedJoints = 0;
};

enum class LevelRead { Failed, Untitled, Read };

// The open road into a cleared canvas: the physics file beside the level (items
// built by the callback above), then the level's "view" element; every joint is
// coloured by its state and the static shapes are reindexed. What it meets goes
// to the context's problem sink, each in one sentence naming the file.
// Failed when the level file cannot be read (a folder, not a regular file, too
// large), is not well-formed, or is not a level (its root is not "view"; an
// empty file is a new level): nothing is then read into the canvas, the
// physics file beside it neither. Untitled when the level opens but the
// physics file beside it could not be read or was not saved with it, or shapes
// or joints of that file could not be read: the level must then stay untitled,
// so that a Save cannot replace that file. A level file that does not exist (nor its
// folder) is read as an empty level, with a note that Save creates it. The
// images and sprite sheets the level names that could not be shown are
// reported in one sentence.
LevelRead readLevel(EditorView* view, EditorContext* context, const QString& path);

#endif // PHYSICSREADERHELPER_H
