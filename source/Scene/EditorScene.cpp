/*
 * Joins the editor context to the scenes that hand it out, and keeps each scene's own scroll
 * rectangle. The context registers scenes through setContext and finds the canvas's scene among
 * them by its canvas. Its space() and groups() then read the pointers the canvas stored with
 * setCanvasSpace and setCanvasGroups. The scene rectangle is set from the items of a new level,
 * and after that it only grows after queued item changes, unless it is held.
 */
#include "Scene/EditorScene.h"

#include <QEvent>
#include <QGraphicsItem>
#include <QUndoStack>

// The stack has no Qt parent; the destructor deletes it.
EditorContext::EditorContext()
    : undoStack(new QUndoStack(nullptr))
{
}

EditorContext::~EditorContext()
{
    // Only scenes still pointing at this context are cleared; a scene moved to another context
    // keeps that one, and deleted scenes read as null through QPointer.
    for (const QPointer<EditorScene>& scene : m_scenes) {
        if (scene && scene->context() == this)
            scene->setContext(nullptr);
    }
    delete undoStack;
}

const EditorScene* EditorContext::canvasScene() const
{
    if (!view)
        return nullptr;
    for (const QPointer<EditorScene>& scene : m_scenes) {
        if (scene && scene->m_canvas == view)
            return scene;
    }
    return nullptr;
}

cpSpace* EditorContext::space() const
{
    const EditorScene* scene = canvasScene();
    return scene ? scene->m_space : nullptr;
}

GroupRegistry* EditorContext::groups() const
{
    const EditorScene* scene = canvasScene();
    return scene ? scene->m_groups : nullptr;
}

EditorScene::EditorScene(QObject* parent)
    : QGraphicsScene(parent)
{
}

void EditorScene::resetSceneRect()
{
    setSceneRect(itemsBoundingRect());
}

void EditorScene::holdSceneRect(bool held)
{
    m_rectHeld = held;
    if (held)
        setSceneRect(sceneRect());
    else
        takeInItems();
}

void EditorScene::takeInItems()
{
    const QRectF reach = sceneRect() | itemsBoundingRect();
    if (reach != sceneRect())
        setSceneRect(reach);
}

bool EditorScene::event(QEvent* event)
{
    const bool done = QGraphicsScene::event(event);
    // The scene takes its items' changes (added, moved, grown) in queued calls
    // to itself; after each, the rectangle reaches where they went, as Qt's own
    // would.
    if (event->type() == QEvent::MetaCall && !m_rectHeld)
        takeInItems();
    return done;
}

void EditorScene::setContext(EditorContext* context)
{
    m_context = context;
    // Setting null does not unregister the scene; the check keeps one entry per scene however
    // often the same context is set.
    if (context && !context->m_scenes.contains(this))
        context->m_scenes.append(this);
}

GroupRegistry* EditorScene::groupsOf(const QGraphicsItem* item)
{
    // qobject_cast yields null for a scene that is not an EditorScene, so such items get no
    // registry.
    EditorScene* s = item ? qobject_cast<EditorScene*>(item->scene()) : nullptr;
    if (!s || !s->context())
        return nullptr;
    return s->context()->groups();
}

void EditorScene::setCanvasSpace(EditorView* canvas, cpSpace* space)
{
    m_canvas = canvas;
    m_space = space;
}

void EditorScene::setCanvasGroups(GroupRegistry* groups)
{
    m_groups = groups;
}

void EditorScene::updatedObject(QObject* object)
{
    emit objectUpdated(object);
}

ProblemSink* EditorScene::problems() const
{
    return m_context ? &m_context->problems : nullptr;
}

void EditorScene::refuseEdit(const QString& value, const QString& text)
{
    if (ProblemSink* sink = problems())
        sink->refuse(value, text);
    emit editRefused();
}

void EditorScene::editTaken(const QString& value)
{
    if (ProblemSink* sink = problems())
        sink->taken(value);
}
