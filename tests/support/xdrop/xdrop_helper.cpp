// The two sides of a drag between programs on a real X server, each run as a
// process of its own by the test that drives the pointer:
//   xdrop_helper window         shows the main window and prints where its
//                               canvas is, then what a drop opened;
//   xdrop_helper source FILE    shows a small square that starts a drag of
//                               FILE's URL when pressed, as a file manager does;
//   xdrop_helper panel [tied]   shows the main window with a sprite selected,
//                               prints where the property panel's opacity value
//                               is (with "tied": the sprite stands tied to a
//                               static circle, and the value is its x), what the
//                               editor shows when it is committed, then the
//                               sprite's value once the editor closes;
//   xdrop_helper float DIR      with its settings in DIR, shows the main window,
//                               floats two panels (one where no screen is),
//                               closes the window and ends;
//   xdrop_helper restore DIR    with its settings in DIR, makes the main window,
//                               prints the X windows of the floating panels and
//                               waits for a line on its input; then shows the
//                               main window and prints its X window, then that
//                               of each floating panel once they are up.
// Each line goes to stdout at once; both sides end by themselves after a while,
// so that nothing waits for a person.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

#include "Items/CircleShapeItem.h"
#include "Items/GraphicItem.h"
#include "KFLevelEditor.h"
#include "LevelFileController.h"
#include "TestSupport.h"
#include "Views/EditorView.h"
#include "propertyeditor/QPropertyEditorWidget.h"
#include "ui_KFLevelEditor.h"

namespace {

const int kLifetimeMs = 60000;

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString place(const QWidget* widget, const QPoint& local)
{
    const QPoint at = widget->mapToGlobal(local);
    return QStringLiteral("%1 %2").arg(at.x()).arg(at.y());
}

class DragSource : public QWidget
{
public:
    explicit DragSource(const QString& file)
        : m_file(file)
    {
    }

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(m_file)});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction);
        say(QStringLiteral("finished %1").arg(int(action)));
    }

private:
    QString m_file;
};

int showWindow()
{
    KFLevelEditor window;
    window.setGeometry(0, 0, 1000, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return 3;
    QApplication::processEvents();
    QObject::connect(&window.levelFiles(), &LevelFileController::openFinished, [&window] {
        say(QStringLiteral("opened ") + window.currentFileName());
        // Not from inside the drop: the X drag still answers the source after it.
        QTimer::singleShot(500, qApp, &QApplication::quit);
    });
    const QWidget* canvas = window.form().editorView->viewport();
    // Nothing may cover the point: the drop must reach the canvas itself.
    if (QApplication::widgetAt(canvas->mapToGlobal(canvas->rect().center())) != canvas)
        return 4;
    say(QStringLiteral("canvas ") + place(canvas, canvas->rect().center()));
    return QApplication::exec();
}

// The name cell of the panel's row of that name, at any depth, or an invalid index.
QModelIndex panelRow(const QAbstractItemModel* model, const QString& name, const QModelIndex& parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex label = model->index(row, 0, parent);
        if (label.data().toString() == name)
            return label;
        const QModelIndex below = panelRow(model, name, label);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

int showPanel(bool tied)
{
    KFLevelEditor window;
    window.setGeometry(0, 0, 1000, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return 3;
    EditorView* canvas = window.form().editorView;
    auto* sprite = new GraphicItem(0, 0, spritePath(QStringLiteral("ball.png")), canvas->space(), nullptr);
    canvas->editorScene()->addItem(sprite);
    if (tied) {
        cpSpace* space = canvas->space();
        auto* circle = new CircleShapeItem(
            space, cpSpaceAddShape(space, cpCircleShapeNew(cpSpaceGetStaticBody(space), 3, cpv(100, 40))));
        canvas->editorScene()->addItem(circle);
        circle->syncWithSyncee(sprite);
    }
    sprite->setSelected(true);
    QApplication::processEvents();
    QPropertyEditorWidget* panel = window.form().propertyEditor;
    const QString name = tied ? QStringLiteral("x") : QStringLiteral("opacity");
    const QModelIndex label = panelRow(panel->model(), name);
    if (!label.isValid())
        return 5;
    const QModelIndex cell = label.siblingAtColumn(1);
    panel->expand(label.parent());
    panel->scrollTo(cell);
    QApplication::processEvents();
    QObject::connect(panel->itemDelegate(), &QAbstractItemDelegate::commitData, [](QWidget* editor) {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
            say(QStringLiteral("editor ") + spin->text());
    });
    QObject::connect(panel->itemDelegate(), &QAbstractItemDelegate::closeEditor, [sprite, name, tied] {
        // After the commit that comes with the close has reached the sprite.
        QTimer::singleShot(300, qApp, [sprite, name, tied] {
            say(QStringLiteral("%1 %2").arg(name).arg(tied ? sprite->x() : sprite->opacity()));
            QApplication::quit();
        });
    });
    const QWidget* viewport = panel->viewport();
    say(name + QStringLiteral("-cell ") + place(viewport, panel->visualRect(cell).center()));
    return QApplication::exec();
}

const char* const kFloated[] = {"dockWidget_3", "dockWidget_5"};

int floatPanels()
{
    KFLevelEditor window;
    window.setGeometry(0, 0, 1000, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return 3;
    for (const char* name : kFloated) {
        auto* panel = window.findChild<QDockWidget*>(QLatin1String(name));
        if (!panel)
            return 5;
        panel->setFloating(true);
    }
    // One over the main window, one where a screen of an earlier run stood.
    window.findChild<QDockWidget*>(QLatin1String(kFloated[0]))->move(200, 150);
    window.findChild<QDockWidget*>(QLatin1String(kFloated[1]))->move(6000, 4000);
    QApplication::processEvents();
    window.close();
    say(QStringLiteral("closed"));
    return 0;
}

int restorePanels()
{
    KFLevelEditor window;
    // Whatever the start asked of the server has reached it; the test looks at
    // the panels before the main window shows, and says when to go on.
    QTest::qWait(300);
    QStringList held;
    for (const char* name : kFloated)
        held << QString::number(window.findChild<QDockWidget*>(QLatin1String(name))->winId());
    say(QStringLiteral("held ") + held.join(QLatin1Char(' ')));
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 6;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 20000))
        return 3;
    say(QStringLiteral("main %1").arg(window.winId()));
    for (const char* name : kFloated) {
        auto* panel = window.findChild<QDockWidget*>(QLatin1String(name));
        if (!panel || !QTest::qWaitFor([panel] { return panel->isVisible(); }, 20000)
            || !QTest::qWaitForWindowExposed(panel, 20000))
            return 5;
        say(QStringLiteral("panel %1").arg(panel->winId()));
    }
    return QApplication::exec();
}

int showSource(const QString& file)
{
    DragSource source(file);
    source.setGeometry(1100, 100, 120, 120);
    source.show();
    if (!QTest::qWaitForWindowExposed(&source, 20000))
        return 3;
    QApplication::processEvents();
    say(QStringLiteral("source ") + place(&source, source.rect().center()));
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Settings go to a folder of this process alone, never the user's, or to
    // the one named for a run that the next reads.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    const bool named = argc == 3 && (qstrcmp(argv[1], "float") == 0 || qstrcmp(argv[1], "restore") == 0);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       named ? QString::fromLocal8Bit(argv[2]) : settings.path());
    Q_INIT_RESOURCE(images);
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QTimer::singleShot(kLifetimeMs, [] { QApplication::exit(2); });
    if (named && args.at(1) == QLatin1String("float"))
        return floatPanels();
    if (named)
        return restorePanels();
    if (args.size() == 2 && args.at(1) == QLatin1String("window"))
        return showWindow();
    if (args.size() == 3 && args.at(1) == QLatin1String("source"))
        return showSource(args.at(2));
    if (args.size() >= 2 && args.size() <= 3 && args.at(1) == QLatin1String("panel")
        && (args.size() == 2 || args.at(2) == QLatin1String("tied")))
        return showPanel(args.size() == 3);
    std::fputs("usage: xdrop_helper window | source FILE | panel [tied] | float DIR | restore DIR\n", stderr);
    return 1;
}
