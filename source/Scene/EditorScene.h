#ifndef EDITORSCENE_H
#define EDITORSCENE_H

#include <QGraphicsScene>
#include <QList>
#include <QPointer>

#include "Scene/ProblemSink.h"

class EditorScene;
class EditorView;
class GroupRegistry;
class QGraphicsItem;
class QUndoStack;
typedef struct cpSpace cpSpace;

// Ties the canvas to the level's undo stack and problem sink. Held by the main
// window; items reach it through EditorScene::context(). Owns both.
class EditorContext
{
public:
    EditorContext();
    ~EditorContext();
    EditorContext(const EditorContext&) = delete;
    EditorContext& operator=(const EditorContext&) = delete;

    EditorView* view = nullptr;   // the canvas, not owned; set by the main window
    QUndoStack* undoStack = nullptr;
    ProblemSink problems;

    // The canvas's space, or null without a canvas or before its level is set
    // up. Kept here so that readers below the canvas need not include it.
    cpSpace* space() const;
    // The canvas's group registry, found the same way.
    GroupRegistry* groups() const;

private:
    friend class EditorScene;
    // The scene of the canvas, where the canvas's space and groups are kept.
    const EditorScene* canvasScene() const;
    // Scenes that hand this context out. The main window frees the context
    // before its canvas, whose scene then still deletes items that look up
    // the context: a dying context leaves those scenes without one.
    QList<QPointer<EditorScene> > m_scenes;
};

// The level's scene. It carries the editor context for the items in it, and
// forwards item updates to the property panel through objectUpdated. Its
// rectangle, the views' scroll range, is its own: Qt's grows over every level
// the scene ever held and never starts afresh, so this one is set from the
// level that comes in and grows with its items from there.
class EditorScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit EditorScene(QObject* parent = nullptr);

    // A level came in: the rectangle reaches its items (bounds and background
    // included) and nothing that earlier levels reached.
    void resetSceneRect();
    // While held (the simulation runs) the rectangle stays as it is; released,
    // it takes in every item where it is.
    void holdSceneRect(bool held);

    void setContext(EditorContext* context);
    EditorContext* context() const { return m_context; }

    // The group registry of the canvas of the scene the item is in, or null
    // (no scene, no context, no canvas).
    static GroupRegistry* groupsOf(const QGraphicsItem* item);

    // Called by the canvas that shows this scene whenever its space changes;
    // the canvas owns the space.
    void setCanvasSpace(EditorView* canvas, cpSpace* space);
    // Called once by that canvas, which owns the registry.
    void setCanvasGroups(GroupRegistry* groups);

    // Called by items after their properties changed by dragging or by keys.
    void updatedObject(QObject* object);
    // The context's problem sink, or null without a context.
    ProblemSink* problems() const;
    // An item's edit of the named value was refused, or taken; see
    // ProblemSink::refuse and ProblemSink::taken.
    void refuseEdit(const QString& value, const QString& text);
    void editTaken(const QString& value);

signals:
    void objectUpdated(QObject* object);
    // An item's edit was refused and the item keeps what it held: whatever
    // showed the edit on its way (a drag's place in the property panel) reads
    // the items again.
    void editRefused();

protected:
    bool event(QEvent* event) override;

private:
    friend class EditorContext;
    // Grows the rectangle to every item's reach; it never shrinks.
    void takeInItems();

    bool m_rectHeld = false;
    EditorContext* m_context = nullptr; // not owned
    EditorView* m_canvas = nullptr;     // not owned
    cpSpace* m_space = nullptr;         // the canvas's, not owned
    GroupRegistry* m_groups = nullptr;  // the canvas's, not owned
};

#endif // EDITORSCENE_H
