// Live physics in the main window, shown offscreen (1600x1000) with every
// signal connection in place, started with the window's physics button:
//   ticks/s   ticks the window manages in two seconds of its own event loop
//             (its timer asks for 60), at 500 / 2,000 / 4,000 / 8,000 bodies
//             with a pin joint per ten bodies, piled in a static box;
//   frame     one tick as the window's timer delivers it, plus everything the
//             window then does until the next frame (posted updates, panels,
//             the paint), and the same up to the paint, against the canvas's
//             bare tick of the same space in the same run;
//   plain Qt  the same pile as a plain Qt program would show it, in the same
//             run: Qt's own ellipse, polygon and line items in a graphics view
//             of the canvas's viewport size and transform, with Qt's default
//             settings but a fixed scene rectangle, placed from the bare space
//             that a timer at the same interval steps; what the window cannot
//             beat without leaving Qt; then the same with a second view of that
//             scene as the window's magnifier shows it (its viewport size,
//             transform, centre and update mode), what the window's two views
//             cost in plain Qt;
//   paint     one repaint of the canvas showing 4,000 bodies and 10,000 sprites
//             whole, against the scene rendered into an image of the same size.
// Run a Release build: bench_window_live [frames [bodies]]
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTimerEvent>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "BenchPile.h"
#include "BenchTiming.h"
#include "WindowBench.h"
#include "cpSpaceSerializer/cpCompat.h"
#include "Items/CircleShapeItem.h"
#include "Items/GraphicItem.h"
#include "Items/JointItems.h"
#include "Items/PolyShapeItem.h"
#include "Items/SpriteSheetItem.h"
#include "Items/Item.h"
#include "KFLevelEditor.h"
#include "ui_KFLevelEditor.h"
#include "Tools/ShapeTools.h"
#include "Scene/EditorScene.h"
#include "Views/EditorView.h"

using namespace windowbench;

namespace {

const QString kSheet = QStringLiteral(LEVELEDITOR_BENCH_DATA_DIR "/sprites/sheet.plist");

// Counts the deliveries of one timer to one object.
class TimerCounter : public QObject
{
public:
    TimerCounter(QObject* watched, int timerId)
        : m_timerId(timerId)
    {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == m_timerId)
            ++count;
        return false;
    }

private:
    int m_timerId;
};

// The canvas's physics timer: the one the physics button started.
int physicsTimer(EditorView* canvas, const QList<QAbstractEventDispatcher::TimerInfo>& before)
{
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(canvas)) {
        bool old = false;
        for (const auto& b : before)
            old = old || b.timerId == timer.timerId;
        if (!old)
            return timer.timerId;
    }
    return 0;
}

// Starts the canvas's physics by the given click and answers its timer.
int startedTimer(EditorView* canvas, const std::function<void()>& start)
{
    const auto before = QAbstractEventDispatcher::instance()->registeredTimers(canvas);
    start();
    return canvas->physicsRunning() ? physicsTimer(canvas, before) : 0;
}

// Frames driven by hand, so that the real timer's own ticks do not mix in:
// the timer event as the event loop delivers it, then everything until idle.
// Also the bare tick of the same canvas, interleaved.
void frameCosts(EditorView* canvas, int timerId, int frames, double* frame, double* bare)
{
    std::vector<double> framed, ticked;
    for (int i = 0; i < 20; ++i) {
        QTimerEvent tick(timerId);
        QCoreApplication::sendEvent(canvas, &tick);
        settleFrame();
    }
    for (int i = 0; i < frames; ++i) {
        framed.push_back(milliseconds([&] {
            QTimerEvent tick(timerId);
            QCoreApplication::sendEvent(canvas, &tick);
            settleFrame();
        }));
        ticked.push_back(milliseconds([&] { canvas->tick(); }));
        settleFrame();
    }
    *frame = median(framed);
    *bare = median(ticked);
}

// The pile without the editor: each body's shape as a Qt item that its body
// places after every step, each joint a line between its bodies.
// How a view shows the scene: its viewport's size, transform and update mode,
// and the scene point at its centre.
struct ViewSetup
{
    QSize viewportSize;
    QTransform transform;
    QGraphicsView::ViewportUpdateMode updateMode = QGraphicsView::MinimalViewportUpdate;
    QPointF centre;

    static ViewSetup of(QGraphicsView* view)
    {
        return {view->viewport()->size(), view->transform(), view->viewportUpdateMode(),
                view->mapToScene(view->viewport()->rect().center())};
    }
    void apply(QGraphicsView* view) const
    {
        view->setTransform(transform);
        view->setViewportUpdateMode(updateMode);
        view->resize(viewportSize + (view->size() - view->viewport()->size()));
    }
};

class PlainLiveView : public QGraphicsView
{
public:
    PlainLiveView(int bodies, const QTransform& shown, const QSize& viewportSize)
        : m_space(buildRawPile(bodies))
    {
        setScene(&m_scene);
        setTransform(shown);
        resize(viewportSize + (size() - viewport()->size()));
        cpSpaceEachShape(m_space, &PlainLiveView::addShapeItem, this);
        cpSpaceEachConstraint(m_space, &PlainLiveView::addJointItem, this);
        place();
        m_scene.setSceneRect(m_scene.itemsBoundingRect());
    }
    // A second view of the same scene, set up as the given one.
    void addSecondView(const ViewSetup& setup)
    {
        m_second = std::make_unique<QGraphicsView>(&m_scene);
        m_second->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_second->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setup.apply(m_second.get());
        m_second->show();
        m_second->centerOn(setup.centre);
    }
    QGraphicsView* secondView() const { return m_second.get(); }
    ~PlainLiveView() override
    {
        m_scene.clear();
        freeSpaceWithContents(m_space);
    }
    int start() { return startTimer(EditorView::physicsInterval); }

protected:
    void timerEvent(QTimerEvent*) override
    {
        cpSpaceStep(m_space, EditorView::physicsStep);
        place();
    }

private:
    static void addShapeItem(cpShape* shape, void* data)
    {
        auto* view = static_cast<PlainLiveView*>(data);
        cpBody* body = cpShapeGetBody(shape);
        QAbstractGraphicsShapeItem* item = nullptr;
        if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC) {
            const cpVect a = cpSegmentShapeGetA(shape), b = cpSegmentShapeGetB(shape);
            view->m_scene.addLine(a.x, a.y, b.x, b.y, QPen(Qt::black, 0));
            return;
        }
        if (shapeTypeOf(shape) == ShapeKind::Circle) {
            const double r = cpCircleShapeGetRadius(shape);
            item = new QGraphicsEllipseItem(-r, -r, 2 * r, 2 * r);
        } else {
            QPolygonF polygon;
            for (int i = 0; i < cpPolyShapeGetCount(shape); ++i)
                polygon << QPointF(cpPolyShapeGetVert(shape, i).x, cpPolyShapeGetVert(shape, i).y);
            item = new QGraphicsPolygonItem(polygon);
        }
        item->setPen(QPen(Qt::black, 0));
        item->setBrush(Qt::darkCyan);
        view->m_scene.addItem(item);
        view->m_bodies.push_back({body, item});
    }
    static void addJointItem(cpConstraint* constraint, void* data)
    {
        auto* view = static_cast<PlainLiveView*>(data);
        QGraphicsLineItem* line = view->m_scene.addLine(QLineF(), QPen(Qt::blue, 0));
        view->m_joints.push_back({constraint, line});
    }
    void place()
    {
        for (const auto& [body, item] : m_bodies) {
            const cpVect p = cpBodyGetPosition(body);
            item->setPos(p.x, p.y);
            item->setRotation(degreesFromRadians(cpBodyGetAngle(body)));
        }
        for (const auto& [joint, line] : m_joints) {
            const cpVect a = cpBodyLocalToWorld(cpConstraintGetBodyA(joint), cpPinJointGetAnchorA(joint));
            const cpVect b = cpBodyLocalToWorld(cpConstraintGetBodyB(joint), cpPinJointGetAnchorB(joint));
            line->setLine(a.x, a.y, b.x, b.y);
        }
    }

    QGraphicsScene m_scene;
    std::unique_ptr<QGraphicsView> m_second;
    cpSpace* m_space;
    std::vector<std::pair<cpBody*, QAbstractGraphicsShapeItem*>> m_bodies;
    std::vector<std::pair<cpConstraint*, QGraphicsLineItem*>> m_joints;
};

// Ticks a second of the given timer in two seconds of the event loop.
double ticksPerSecond(QObject* target, int timerId)
{
    TimerCounter counter(target, timerId);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    return counter.count * 1000.0 / double(clock.elapsed());
}

// One whole repaint of a view, as its viewport's paint event costs.
double repaintCost(QGraphicsView* view, int rounds)
{
    std::vector<double> painted;
    for (int i = 0; i < rounds; ++i)
        painted.push_back(milliseconds([&] { view->viewport()->repaint(); }));
    return median(painted);
}

// The plain Qt program's ticks a second and frame, as the window's are measured.
void plainLive(int bodies, int frames, const QTransform& shown, const QSize& viewportSize,
               const ViewSetup* second, double* perSecond, double* frame, double* secondPaint = nullptr)
{
    PlainLiveView plain(bodies, shown, viewportSize);
    plain.show();
    if (second)
        plain.addSecondView(*second);
    settleFrame();
    const int timerId = plain.start();
    std::vector<double> framed;
    for (int i = 0; i < 20 + frames; ++i) {
        const double ms = milliseconds([&] {
            QTimerEvent tick(timerId);
            QCoreApplication::sendEvent(&plain, &tick);
            settleFrame();
        });
        if (i >= 20)
            framed.push_back(ms);
    }
    *frame = median(framed);
    if (secondPaint)
        *secondPaint = repaintCost(plain.secondView(), frames);
    *perSecond = ticksPerSecond(&plain, timerId);
}

void benchLive(int bodies, int frames)
{
    auto window = std::make_unique<KFLevelEditor>();
    showWindow(*window);
    EditorView* canvas = window->form().editorView;
    buildCanvasPile(*canvas, bodies);
    settleFrame();
    const int timerId = startedTimer(canvas, [&] { window->form().physicsButton->click(); });
    if (timerId == 0) {
        std::printf("live %5d bodies: the physics button did not start the simulation\n", bodies);
        return;
    }
    double frame = 0, bare = 0;
    frameCosts(canvas, timerId, frames, &frame, &bare);

    // The window left to its own event loop for two seconds.
    const double perSecond = ticksPerSecond(canvas, timerId);
    const QSize viewportSize = canvas->viewport()->size();
    const QTransform shown = canvas->transform();
    const QGraphicsView::ViewportUpdateMode updateMode = canvas->viewportUpdateMode();
    QGraphicsView* magnifier = window->form().magnifierView;
    const bool magnifierShown = magnifier->isVisible();
    const ViewSetup magnified = ViewSetup::of(magnifier);
    const double magnifierPaint = repaintCost(magnifier, frames);
    window->form().physicsButton->click();
    window.reset();
    settleFrame();

    // The canvas alone, its viewport as large as the window's and updated the
    // window's way, the same pile.
    double aloneFrame = 0, aloneBare = 0;
    {
        EditorContext context;
        EditorView alone;
        context.view = &alone;
        alone.setContext(&context);
        alone.setTransform(shown);
        alone.setViewportUpdateMode(updateMode);
        alone.resize(viewportSize + (alone.size() - alone.viewport()->size()));
        alone.show();
        buildCanvasPile(alone, bodies);
        settleFrame();
        const int aloneTimer = startedTimer(&alone, [&] { alone.startPhysics(); });
        frameCosts(&alone, aloneTimer, frames, &aloneFrame, &aloneBare);
        alone.stopPhysics();
        alone.clearAll();
    }
    settleFrame();
    double plainPerSecond = 0, plainFrame = 0;
    plainLive(bodies, frames, shown, viewportSize, nullptr, &plainPerSecond, &plainFrame);
    settleFrame();
    double twoPerSecond = 0, twoFrame = 0, plainMagnifierPaint = 0;
    plainLive(bodies, frames, shown, viewportSize, &magnified, &twoPerSecond, &twoFrame, &plainMagnifierPaint);
    settleFrame();

    std::printf("live %5d bodies %4d joints: %6.1f ticks/s (timer asks for %.0f)  frame %7.2f ms"
                "  canvas alone %7.2f ms  bare tick %6.2f ms  window/alone %5.2f\n"
                "      plain Qt, same run: %6.1f ticks/s  frame %7.2f ms  window/plain %5.2f\n"
                "      plain Qt with the magnifier's view too%s: %6.1f ticks/s  frame %7.2f ms  window/plain %5.2f\n"
                "      magnifier repaint: window %6.2f ms  plain Qt %6.2f ms\n",
                bodies, bodies / 10, perSecond, 1000.0 / EditorView::physicsInterval, frame, aloneFrame, bare,
                frame / aloneFrame, plainPerSecond, plainFrame, frame / plainFrame,
                magnifierShown ? "" : " (the window's magnifier was hidden)", twoPerSecond, twoFrame,
                frame / twoFrame, magnifierPaint, plainMagnifierPaint);
    std::fflush(stdout);
}

void benchPaint(int rounds)
{
    auto window = std::make_unique<KFLevelEditor>();
    showWindow(*window);
    EditorView* canvas = window->form().editorView;
    buildCanvasPile(*canvas, 4000);
    window->addSpriteSheet(kSheet);
    SpriteSheetItem* sheet = nullptr;
    for (QGraphicsItem* item : canvas->editorScene()->items()) {
        if (item->type() == SpriteSheetItemType)
            sheet = static_cast<SpriteSheetItem*>(item);
    }
    const QString key = makeSpriteSheetPixmapKey(sheet->imageFileName(), QStringLiteral("a.png"));
    for (int i = 0; i < 10000; ++i)
        new GraphicItem(-900 + (i % 100) * 18, 20 + (i / 100) * 18, key, canvas->space(), sheet);
    settleFrame();
    const QRectF whole = canvas->editorScene()->itemsBoundingRect();
    canvas->fitInView(whole, Qt::KeepAspectRatio);
    settleFrame();

    QWidget* viewport = canvas->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> shown, rendered;
    for (int i = 0; i < rounds; ++i) {
        shown.push_back(milliseconds([&] { viewport->repaint(); }));
        rendered.push_back(milliseconds([&] {
            QPainter painter(&image);
            canvas->editorScene()->render(&painter, QRectF(image.rect()), canvas->mapToScene(viewport->rect()).boundingRect());
        }));
    }
    std::printf("paint 4000 bodies + 10000 sprites (%dx%d viewport): %7.2f ms  scene rendered to an image %7.2f ms\n",
                viewport->width(), viewport->height(), median(shown), median(rendered));
    window.reset();
    settleFrame();
}

} // namespace

int main(int argc, char** argv)
{
    Process process(argc, argv);
    const int frames = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    if (argc > 2) {
        benchLive(std::max(1, std::atoi(argv[2])), frames);
        return 0;
    }
    for (int bodies : {500, 2000, 4000, 8000})
        benchLive(bodies, frames);
    benchPaint(7);
    return 0;
}
