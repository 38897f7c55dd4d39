#ifndef EDITORVIEW_H
#define EDITORVIEW_H

#include <QColor>
#include <QGraphicsView>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <functional>

#include <chipmunk/chipmunk.h>

#include "IO/ExtraAttributes.h"
#include "IO/IOTransformer.h"
#include "Items/GroupRegistry.h"
#include "Items/ItemRegistry.h"
#include "Scene/EditorScene.h"
#include "Views/LevelRoot.h"
#include "Views/PhysicsStepper.h"
#include "Views/SelectionDrag.h"

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QGraphicsRectItem;
class QLabel;
class QMimeData;
class QStatusBar;
class QTimerEvent;

class AbstractItemTool;
class ColorMarkerItem;
class GroupableItem;
class KFLevelEditor;
class SpriteSheetItem;
class TriGradientItem;

// The y-up level canvas. It shows the level's scene, owns the physics space and
// its fixed-step simulation (a PhysicsStepper), keeps the group registry and is
// the root node ("view") of the level file, which its LevelRoot reads and
// writes. While a tool is current, mouse and key input go to the tool instead
// of the graphics view.
class EditorView : public QGraphicsView, public IONode
{
    Q_OBJECT
    Q_PROPERTY(float boundsLeft READ boundsLeft WRITE setBoundsLeft STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(float boundsBottom READ boundsBottom WRITE setBoundsBottom STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(float boundsRight READ boundsRight WRITE setBoundsRight STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(float boundsTop READ boundsTop WRITE setBoundsTop STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(float damping READ damping WRITE setDamping STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(QPointF gravity READ gravity WRITE setGravity STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(float editScale READ editScale WRITE setEditScale STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(QColor topColor READ topColor WRITE setTopColor STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(QColor midColor READ midColor WRITE setMidColor STORED true DESIGNABLE true SCRIPTABLE true USER true)
    Q_PROPERTY(QColor bottomColor READ bottomColor WRITE setBottomColor STORED true DESIGNABLE true SCRIPTABLE true USER true)

public:
    static constexpr double physicsStep = PhysicsStepper::step;
    static constexpr int physicsInterval = PhysicsStepper::interval;

    explicit EditorView(QWidget* parent = nullptr);
    ~EditorView() override;

    // The main window, whose sprite libraries learn of the sheets and sprites
    // a level brings when it is read; without one the reader skips them. A
    // level file dropped on the canvas opens through the window's open road;
    // without a window the canvas takes no level file. A template over the
    // window so that the canvas needs no window header: the window's own call
    // binds its functions.
    template <typename Window>
    void setLevelEditor(Window* editor);
    void setLevelEditor(std::nullptr_t);
    KFLevelEditor* levelEditor() const { return m_levelEditor; }
    // Shows the pointer's scene coordinates in a permanent label of the status
    // bar (object name "coordinates"), which its messages never cover.
    void setStatusBar(QStatusBar* statusBar);
    void setContext(EditorContext* context);

    void setCurrentTool(AbstractItemTool* tool);
    AbstractItemTool* currentTool() const { return m_currentTool; }

    EditorScene* editorScene() { return &m_scene; }

    // Level lifetime: init() makes a fresh level, clearAll() empties it; a
    // clearAll() must be followed by init() before the canvas is used again.
    void init();
    void clearAll();
    // Shows the level that came in (new, cleared, opened, reloaded, dropped):
    // the scroll range is set from its items alone, whatever earlier levels
    // reached, and the view is centred on its bounds, wherever it was before.
    void showLevel();

    void scaleView(double factor);

    QList<ColorMarkerItem*> colorMarkers() const;

    // Physics.
    cpSpace* space() const { return m_space; }
    void startPhysics();
    void stopPhysics();
    bool physicsRunning() const { return m_stepper.running(); }
    // One physics step and the items placed after it; the physics timer calls
    // it. A body whose step took it past the shared bound of the engine's values
    // is stopped and leaves the simulation instead of being shown.
    void tick();
    // The live physics items of the space, by body.
    ItemRegistry* registry() { return &m_registry; }

    // Group registry: group name -> items of that group, in joining order.
    GroupRegistry* groups() { return &m_groups; }
    QMap<QString, QList<GroupableItem*> >* groupMap() { return m_groups.map(); }
    void updateItemInGroup(GroupableItem* item, QString newGroup, QString oldGroup);
    void removeItemFromGroup(GroupableItem* item, QString group);

    // Level-wide properties.
    float boundsLeft() const;
    float boundsBottom() const;
    float boundsRight() const;
    float boundsTop() const;
    void setBoundsLeft(float value);
    void setBoundsBottom(float value);
    void setBoundsRight(float value);
    void setBoundsTop(float value);

    float damping() const;
    void setDamping(float value);
    QPointF gravity() const;
    void setGravity(QPointF value);
    float editScale() const { return m_editScale; }
    void setEditScale(float value);

    QColor topColor() const;
    QColor midColor() const;
    QColor bottomColor() const;
    void setTopColor(QColor color);
    void setMidColor(QColor color);
    void setBottomColor(QColor color);

    // The items kept by the canvas itself (null between clearAll() and init()).
    QGraphicsRectItem* boundsItem() const { return m_boundsItem; }
    TriGradientItem* background() const { return m_background; }
    QPointF lastScenePoint() const { return m_lastScenePt; }

    // The root attributes that no reader knows, in file order: written back on
    // the next save, and gone with the level on New, Clear and Open.
    EXTRA_ATTRIBUTES_ACCESSORS(m_extraAttributes)

    // IONode
    void read(IOTransformer& transformer) override;
    void write(IOTransformer& transformer) override;
    std::string key() override;

signals:
    void toolCompleted();
    void objectUpdated(QObject* object);
    // A tick moved the bodies and placed their items.
    void stepped();
    // The simulation started or stopped, by whatever road (a level that goes
    // stops it).
    void physicsRunningChanged(bool running);
    void groupUpdated(QString oldGroup, QString newGroup);
    void groupsReset();
    void hoverPointChanged(QPointF scenePt);

protected:
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A level file is taken by the window's rule, as a drop on the window is;
    // every other drag goes to the canvas's items.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The level file the drag brings, when there is a window to open it.
    QString droppedLevelFile(const QMimeData* data) const;
    void setBoundsRect(const QRectF& rect);
    void releaseSpace();

    ItemRegistry m_registry;
    // Before the scene: the items the scene deletes leave their groups.
    GroupRegistry m_groups;
    EditorScene m_scene;
    PhysicsStepper m_stepper;
    SelectionDrag m_selectionDrag{&m_scene};
    QGraphicsRectItem* m_boundsItem = nullptr;
    TriGradientItem* m_background = nullptr;
    // Owned by the status bar.
    QPointer<QLabel> m_coordinates;
    KFLevelEditor* m_levelEditor = nullptr;
    std::function<void(const QString&)> m_openLevel;
    // The drag over the canvas is a level file's, which its items never see.
    bool m_levelDrag = false;
    AbstractItemTool* m_currentTool = nullptr;
    QPointF m_lastScenePt;
    cpSpace* m_space = nullptr;
    float m_editScale = 1.0f;
    ExtraAttributes m_extraAttributes;
    LevelRoot m_root;
};

template <typename Window>
void EditorView::setLevelEditor(Window* editor)
{
    if (!editor) {
        setLevelEditor(nullptr);
        return;
    }
    m_levelEditor = editor;
    m_root.setRegistrars([editor](SpriteSheetItem* sheet) { editor->addSpriteSheet(sheet); },
                         [editor](const QString& pixmapKey) { editor->addSprite(pixmapKey); });
    m_openLevel = [editor](const QString& path) { editor->openFile(path); };
}

#endif // EDITORVIEW_H
