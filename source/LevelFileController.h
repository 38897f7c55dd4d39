#ifndef LEVELFILECONTROLLER_H
#define LEVELFILECONTROLLER_H

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class EditorContext;
class EditorView;
class QWidget;

// The commands on whole level files: new, clear, open, reload, save, save as,
// dropped level files and the colour-mapping export. It keeps the name of the
// level file (empty while the level is untitled), asks for names through the
// file dialogs and reports what went wrong to the context's problem sink, one
// summary per command (an open or save clears the last message first, and every
// road that replaces the level clears what was said about the old one). Owned by the main
// window (its QObject parent, over which its dialogs open); the canvas and the
// context are the window's.
class LevelFileController : public QObject
{
    Q_OBJECT

public:
    LevelFileController(EditorView* canvas, EditorContext* context, QWidget* window);

    QString fileName() const { return m_fileName; }

public slots:
    void newLevel();
    // Empties the level and its history, as New does; the file name stays.
    void clearLevel();
    void open();
    // The open road for one level file (also taken by Reload and by dropped
    // files). The path is a copy: the open changes the file name it may be.
    void openFile(QString path);
    void reload();
    // Writes the level and its physics file under the file name, asking for one
    // while the level is untitled; false when nothing was written.
    bool save();
    bool saveAs();
    void exportColorMapping();

signals:
    // The level's items are about to go: whatever shows or holds them lets go.
    void aboutToClear();
    // The canvas holds a fresh, empty level.
    void cleared();
    // An open is done, read or not: the panels follow what the canvas holds now.
    void openFinished();

private:
    void replaceLevel(const std::function<void()>& fill);
    // The canvas holds a fresh, empty level; the panels have let go of the old one.
    void emptyCanvas();
    bool writeLevel();

    QPointer<EditorView> m_canvas;
    EditorContext* m_context;
    QPointer<QWidget> m_window;
    QString m_fileName;
    // The level file the level's relative names were read beside (empty for a
    // new level): a save into another folder writes them to be found from there.
    QString m_namesReadBeside;
};

#endif // LEVELFILECONTROLLER_H
