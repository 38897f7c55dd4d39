#ifndef SELECTIONDRAG_H
#define SELECTIONDRAG_H

#include <QObject>
#include <QPointer>

#include "Commands/UndoCommands.h"

class EditorScene;
class GraphicItem;

// The mouse drag of a selection that began on a sprite. Qt moves every selected
// movable item along with the pressed one; a drop the target refuses puts them
// all back, and the sprites a drop moved are one step of the history, so that
// one Undo takes them all back (a tied sprite's move takes its shape along, as
// every move of a sprite does); a drop that ties the sprite to a shape is in
// that step too, and places the sprite it ties (ShapeTie), as is a drop that
// nests it under another sprite or lets it go of its parent, which owns its
// move (NestCommand).
//
// Watches its scene's mouse events (owned by the canvas, beside its scene).
// Between press and release it keeps the pressed sprite through a QPointer and
// each item's press position on the item itself, so an item freed meanwhile is
// never touched.
class SelectionDrag : public QObject
{
    Q_OBJECT
public:
    explicit SelectionDrag(EditorScene* scene);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pressed();
    // tying: the drop ties the pressed sprite to a shape, in a step already
    // open; the tie places that sprite.
    void released(bool refused, bool tying);

    EditorScene* m_scene;
    QPointer<GraphicItem> m_sprite;
    // The pressed sprite's parent and turn at the press.
    UndoItemRef m_pressParent{nullptr};
    qreal m_pressDegrees = 0;
    // Tells this press's positions from those an earlier one left on items.
    qulonglong m_press = 0;
};

#endif // SELECTIONDRAG_H
