/*
 * Exercises the shared item base. It covers the type predicates over ItemType values, the leader
 * and follower SyncedItemPair and how destroying either member unlinks the other, ItemNode handles
 * reporting drags to their AbstractNodeParent, and the group and name ids that GroupableItem
 * keeps. It also checks the selection outline, the level-file element names of stored kinds, and
 * TriGradientItem's three-colour fill. The later tests compare painting helpers with plain
 * QPainter output: banded painting, a disc stamp and the cases it refuses, large ellipses, and
 * shapes reaching far past the view, each judged by pixel differences or ink totals.
 */
#include "Items/ShapePaint.h"
#include "Items/GradientItem.h"
#include "Items/LineItem.h"
#include "Items/PolyItem.h"
#include "Items/PolyShapeItem.h"
#include "Items/SegmentShapeItem.h"
#include "Items/Item.h"
#include "cpSpaceSerializer/cpCompat.h"

#include <QApplication>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <functional>
#include <string>

#include "LevelFileText.h"

namespace {

using KeyOf = std::function<std::string()>;

// A space holding one free 20 by 10 box, freed with it; the item that wraps
// the box must go first.
struct BoxSpace
{
    // The body has mass 1 and the moment of a 20 by 10 box; the shape is that box with corner
    // radius 0.
    BoxSpace()
        : space(cpSpaceNew())
    {
        cpBody* body = cpSpaceAddBody(space, cpBodyNew(1, cpMomentForBox(1, 20, 10)));
        shape = cpSpaceAddShape(space, cpBoxShapeNew(body, 20, 10, 0));
    }
    ~BoxSpace() { cpSpaceFree(space); }
    cpSpace* space;
    cpShape* shape;
};

// Counts each sync call and records the item it was synced from, so a test can tell which side of
// a pair was updated.
class SyncProbe : public AbstractSyncItem
{
public:
    void sync(AbstractSyncItem* other) override
    {
        ++syncCount;
        lastOther = other;
    }
    int syncCount = 0;
    AbstractSyncItem* lastOther = nullptr;
};

// A 100 by 100 graphics parent centred on its origin that logs every handle reporting a move;
// deleteNode does nothing.
class NodeOwner : public QGraphicsRectItem, public AbstractNodeParent
{
public:
    NodeOwner() : QGraphicsRectItem(-50, -50, 100, 100) {}
    void updatePosition(ItemNode* node) override { updated.append(node); }
    void deleteNode(ItemNode*) override {}
    QList<ItemNode*> updated;
};

// Passes itself to GroupableItem as the graphics item, and keeps its active state in a plain flag.
class Groupable : public QGraphicsRectItem, public GroupableItem
{
public:
    Groupable() : GroupableItem(this) {}
    bool active() override { return shown; }
    void setActive(bool a) override { shown = a; }
    bool shown = true;
};

// A grouped item with no graphics item, that keeps its own visibility and
// takes a step of its own before the group is stored.
class PlainGroupable : public GroupableItem
{
public:
    bool active() override { return shown; }
    void setActive(bool on) override { shown = on; }
    // Records each id as it arrives, before the base stores it, so a test can compare the raw id
    // with the stored one.
    void setGroupId(QString groupId) override
    {
        moves.append(groupId);
        GroupableItem::setGroupId(groupId);
    }
    bool shown = true;
    QStringList moves;
};

// Has only a bounding rect and paints nothing of its own, so any pixel rendered comes from the
// base's selection outline.
class Outlined : public SelectableQGraphicsItem
{
public:
    explicit Outlined(QRectF r) : rect(r) {}
    QRectF boundingRect() const override { return rect; }
    QRectF rect;
};

// Paints the item into a transparent image with the given option state.
QImage render(QGraphicsItem* item, QSize size, bool selected, QColor windowText = Qt::black)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    // Only the selected state and the WindowText colour are set; the outline colours come from
    // these two.
    option.state = selected ? QStyle::State_Selected : QStyle::State_None;
    option.palette.setColor(QPalette::WindowText, windowText);
    item->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}

// Looks for an exact match, alpha included, in any pixel.
bool hasColour(const QImage& image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// True when every pixel is fully transparent.
bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

// Allows a difference of up to the tolerance in each channel, alpha included, to absorb gradient
// rounding.
bool near(QColor a, QColor b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace

// Lets a KeyOf function travel through a QTest data column.
Q_DECLARE_METATYPE(KeyOf)

class TestItemBase : public QObject
{
    Q_OBJECT
private slots:
    void typeTests_data();
    void typeTests();

    void pairingSyncsAndLinksBoth();
    void pairingRefusesNullAndFullPairs();
    void destroyingEitherPartnerUnpairsTheOther_data();
    void destroyingEitherPartnerUnpairsTheOther();
    void deleteSyncPairUnpairsBoth();

    void nodeIsChildOfGraphicsParent();
    void draggedNodeReportsToParent();
    void draggedNodeWithoutParentMoves();

    void groupableDefaults();
    void groupableWithoutGraphicsItem();

    void selectionOutline_data();
    void selectionOutline();

    void gradientDefaults();
    void elementKeys_data();
    void elementKeys();
    void polygonShapeWrittenThroughItsNode();
    void gradientPaintsThreeColourRows();
    void gradientMidColourChangesBothHalves();

    void bandsGiveTheSamePixels_data();
    void bandsGiveTheSamePixels();
    void stampLooksLikeTheDisc_data();
    void stampLooksLikeTheDisc();
    void stampRefusesWhatItCannotCopy_data();
    void stampRefusesWhatItCannotCopy();
    void largeDiscsPaintWhereTheyCrossTheView_data();
    void largeDiscsPaintWhereTheyCrossTheView();
    void farShapesLookAsDrawnWhole_data();
    void farShapesLookAsDrawnWhole();
};

void TestItemBase::typeTests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("properties");
    QTest::addColumn<bool>("shape");
    QTest::addColumn<bool>("joint");
    QTest::addColumn<bool>("writeable");
    QTest::addColumn<bool>("parentable");

    // Types are offsets from QGraphicsItem::UserType. Every row from u+1 on has properties, u+24
    // included. Only the segment, circle and poly shape rows are shapes, only the rows u+13 to
    // u+22 are joints, and only sprite, circle and poly shape are parentable.
    const int u = QGraphicsItem::UserType;
    QTest::newRow("ellipse item") << int(QGraphicsEllipseItem::Type) << false << false << false << false << false;
    QTest::newRow("negative") << -5 << false << false << false << false << false;
    QTest::newRow("UserType") << u << false << false << false << false << false;
    QTest::newRow("gradient") << u + 1 << true << false << false << false << false;
    QTest::newRow("poly") << u + 2 << true << false << false << true << false;
    QTest::newRow("line") << u + 3 << true << false << false << true << false;
    QTest::newRow("path segment") << u + 4 << true << false << false << false << false;
    QTest::newRow("text") << u + 5 << true << false << false << true << false;
    QTest::newRow("path") << u + 6 << true << false << false << true << false;
    QTest::newRow("sheet") << u + 7 << true << false << false << true << false;
    QTest::newRow("sprite") << u + 8 << true << false << false << true << true;
    QTest::newRow("marker") << u + 9 << true << false << false << true << false;
    QTest::newRow("segment") << u + 10 << true << true << false << false << false;
    QTest::newRow("circle") << u + 11 << true << true << false << false << true;
    QTest::newRow("poly shape") << u + 12 << true << true << false << false << true;
    QTest::newRow("pin") << u + 13 << true << false << true << false << false;
    QTest::newRow("slide/groove") << u + 16 << true << false << true << false << false;
    QTest::newRow("unnamed 19") << u + 19 << true << false << true << false << false;
    QTest::newRow("rotary limit") << u + 21 << true << false << true << false << false;
    QTest::newRow("unnamed 22") << u + 22 << true << false << true << false << false;
    QTest::newRow("line node") << u + 23 << true << false << false << false << false;
    QTest::newRow("past the table") << u + 24 << true << false << false << false << false;
}

void TestItemBase::typeTests()
{
    QFETCH(int, type);
    // Any int is cast to ItemType, including values with no named kind, so the predicates must
    // answer for those too.
    const ItemType t = static_cast<ItemType>(type);
    // QTEST compares each result with the row's column of the same name.
    QTEST(propertiesType(t), "properties");
    QTEST(shapeType(t), "shape");
    QTEST(jointType(t), "joint");
    QTEST(writeableType(t), "writeable");
    QTEST(parentableType(t), "parentable");
}

void TestItemBase::pairingSyncsAndLinksBoth()
{
    SyncProbe syncer, syncee;
    auto* pair = new SyncedItemPair;
    // syncItems links both items to the pair and syncs once, from syncer to syncee.
    pair->syncItems(&syncer, &syncee);

    QCOMPARE(syncer.syncPair(), pair);
    QCOMPARE(syncee.syncPair(), pair);
    QCOMPARE(pair->syncer(), &syncer);
    QCOMPARE(pair->syncee(), &syncee);
    // Linking syncs at once: the follower takes the leader's state.
    QCOMPARE(syncee.syncCount, 1);
    QCOMPARE(syncee.lastOther, &syncer);
    // The leader itself is not synced.
    QCOMPARE(syncer.syncCount, 0);

    // A later sync on the pair runs the same direction again, so the follower's count reaches 2.
    pair->sync();
    QCOMPARE(syncee.syncCount, 2);
    // The destructors of the two probes free the pair.
}

void TestItemBase::pairingRefusesNullAndFullPairs()
{
    SyncProbe a, b, c;
    auto* pair = new SyncedItemPair;
    // A null on either side is refused outright: neither slot is set and a stays unlinked.
    pair->syncItems(&a, nullptr);
    pair->syncItems(nullptr, &a);
    QCOMPARE(pair->syncer(), nullptr);
    QCOMPARE(pair->syncee(), nullptr);
    QCOMPARE(a.syncPair(), nullptr);
    pair->sync(); // empty pair: nothing to do
    QCOMPARE(a.syncCount, 0);

    // Once full, the pair refuses a second link, even one that reuses a; c stays unpaired and b is
    // not synced again.
    pair->syncItems(&a, &b);
    pair->syncItems(&c, &a);
    QCOMPARE(pair->syncer(), &a);
    QCOMPARE(pair->syncee(), &b);
    QCOMPARE(c.syncPair(), nullptr);
    QCOMPARE(b.syncCount, 1);
    QCOMPARE(a.syncCount, 0);
    // b's destructor frees the pair and clears a's link.
}

void TestItemBase::destroyingEitherPartnerUnpairsTheOther_data()
{
    QTest::addColumn<bool>("destroySyncer");
    QTest::newRow("syncer destroyed") << true;
    QTest::newRow("syncee destroyed") << false;
}

void TestItemBase::destroyingEitherPartnerUnpairsTheOther()
{
    QFETCH(bool, destroySyncer);
    auto* syncer = new SyncProbe;
    auto* syncee = new SyncProbe;
    (new SyncedItemPair)->syncItems(syncer, syncee);

    SyncProbe* survivor = destroySyncer ? syncee : syncer;
    // Deleting either member must clear the survivor's link, so the survivor's later
    // deleteSyncPair and destructor touch no freed pair.
    delete (destroySyncer ? syncer : syncee);
    QCOMPARE(survivor->syncPair(), nullptr);
    survivor->deleteSyncPair(); // unpaired: a no-op
    delete survivor;
}

void TestItemBase::deleteSyncPairUnpairsBoth()
{
    SyncProbe syncer, syncee;
    (new SyncedItemPair)->syncItems(&syncer, &syncee);
    // Dissolving the pair from the follower clears the links on both sides.
    syncee.deleteSyncPair();
    QCOMPARE(syncer.syncPair(), nullptr);
    QCOMPARE(syncee.syncPair(), nullptr);

    // Re-linking after a dissolve works with a fresh pair.
    (new SyncedItemPair)->syncItems(&syncer, &syncee);
    QVERIFY(syncer.syncPair());
    QCOMPARE(syncer.syncPair(), syncee.syncPair());
}

void TestItemBase::nodeIsChildOfGraphicsParent()
{
    NodeOwner owner;
    // The constructor makes the node parent its graphics parent too; the node is a 6 by 6 yellow
    // handle centred on its position.
    auto* node = new ItemNode(&owner);
    QCOMPARE(node->parentItem(), static_cast<QGraphicsItem*>(&owner));
    QCOMPARE(node->nodeParent(), static_cast<AbstractNodeParent*>(&owner));
    QCOMPARE(node->rect(), QRectF(-3, -3, 6, 6));
    QCOMPARE(node->brush().color(), QColor(Qt::yellow));
    QVERIFY(node->flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(node->flags() & QGraphicsItem::ItemIsSelectable);
    QVERIFY(node->flags() & QGraphicsItem::ItemIsFocusable);
    QVERIFY(owner.updated.isEmpty());
    // notifyParentOfUpdate calls the parent's updatePosition with the node itself.
    node->notifyParentOfUpdate();
    QCOMPARE(owner.updated, QList<ItemNode*>{node});
}

// Drags a handle on a real view; returns the handle's scene position afterwards.
static QPointF dragInView(QGraphicsScene& scene, QGraphicsItem* node, QPointF by)
{
    QGraphicsView view(&scene);
    view.setSceneRect(-100, -100, 200, 200);
    view.resize(300, 300);
    view.show();
    // Returns NaN when the window never shows, so the caller's distance check fails.
    if (!QTest::qWaitForWindowExposed(&view))
        return QPointF(qQNaN(), qQNaN());

    const QPoint start = view.mapFromScene(node->scenePos());
    const QPoint end = view.mapFromScene(node->scenePos() + by);
    QWidget* viewport = view.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // Two MouseMove events with the left button held, at the midpoint and then at the end, sent
    // straight to the viewport.
    for (int step = 1; step <= 2; ++step) {
        const QPoint p = start + (end - start) * step / 2;
        QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
    return node->scenePos();
}

void TestItemBase::draggedNodeReportsToParent()
{
    QGraphicsScene scene;
    auto* owner = new NodeOwner;
    scene.addItem(owner);
    auto* node = new ItemNode(owner);
    // The handle starts at (10, 10) inside the owner and is dragged 20 to the right; the check
    // allows 1.5 for view rounding.
    node->setPos(10, 10);

    const QPointF after = dragInView(scene, node, QPointF(20, 0));
    QVERIFY(qAbs(after.x() - 30) < 1.5);
    QCOMPARE(owner->pos(), QPointF(0, 0)); // only the handle moved
    // One report per move step, each naming the handle.
    QCOMPARE(owner->updated.size(), 2);
    QCOMPARE(owner->updated.first(), node);
    QCOMPARE(owner->updated.last(), node);
}

void TestItemBase::draggedNodeWithoutParentMoves()
{
    QGraphicsScene scene;
    auto* node = new ItemNode(nullptr);
    // With no parent the node is a top-level scene item and still moves when dragged.
    QCOMPARE(node->parentItem(), nullptr);
    scene.addItem(node);
    const QPointF after = dragInView(scene, node, QPointF(0, 20));
    QVERIFY(qAbs(after.y() - 20) < 1.5);
}

void TestItemBase::groupableDefaults()
{
    Groupable item;
    QVERIFY(item.groupId().isEmpty());
    QVERIFY(item.name().isEmpty());
    item.setGroupId("trees");
    item.setName("oak");
    QCOMPARE(item.groupId(), QStringLiteral("trees"));
    QCOMPARE(item.name(), QStringLiteral("oak"));
    // A name is held as a save writes it: what XML cannot hold is left out.
    item.setName(QStringLiteral("o\u0001a\u0000k\uffff"));
    QCOMPARE(item.name(), QStringLiteral("oak"));
    // An id made only of a character that XML cannot hold ends up empty.
    item.setGroupId(QStringLiteral("\u0000"));
    QVERIFY(item.groupId().isEmpty());
}

// Every call through the base reaches the item's own steps; without a graphics
// item the ids are still kept, as a save would write them.
void TestItemBase::groupableWithoutGraphicsItem()
{
    PlainGroupable plain;
    GroupableItem& item = plain;
    QVERIFY(item.groupId().isEmpty());
    QVERIFY(item.name().isEmpty());
    item.setGroupId(QStringLiteral("tr\u0001ees"));
    item.setName("oak");
    QCOMPARE(plain.moves, QStringList{QStringLiteral("tr\u0001ees")});
    QCOMPARE(item.groupId(), QStringLiteral("trees"));
    QCOMPARE(item.name(), QStringLiteral("oak"));
    item.setActive(false);
    QVERIFY(!item.active());
    QVERIFY(!plain.shown);
}

// Each stored kind's element name, asked through the face its callers hold.
void TestItemBase::elementKeys_data()
{
    QTest::addColumn<KeyOf>("keyOf");
    QTest::addColumn<QString>("key");
    // Each row builds its item inside the lambda and returns only the key, so the item, and any
    // BoxSpace, lives only while the key is read.
    QTest::newRow("fill as a node") << KeyOf([] {
        PolyItem fill(false);
        IONode& node = fill;
        return node.key();
    }) << "fill";
    QTest::newRow("fill as a polygon") << KeyOf([] {
        PolyItem fill(true);
        AbstractPolyItem& polygon = fill;
        return polygon.key();
    }) << "fill";
    QTest::newRow("polygon shape as a node") << KeyOf([] {
        BoxSpace box;
        // shape is declared after box and so is destroyed before the space, as BoxSpace requires.
        PolyShapeItem shape(box.space, box.shape);
        IONode& node = shape;
        return node.key();
    }) << "invalid-polyshapeitem";
    QTest::newRow("gradient") << KeyOf([] { return TriGradientItem().key(); }) << "gradient";
}

void TestItemBase::elementKeys()
{
    QFETCH(KeyOf, keyOf);
    QFETCH(QString, key);
    // key() returns a std::string, converted here for the comparison.
    QCOMPARE(QString::fromStdString(keyOf()), key);
}

// The polygon shape is a level-file node whose element is the polygon base's.
void TestItemBase::polygonShapeWrittenThroughItsNode()
{
    BoxSpace box;
    PolyShapeItem shape(box.space, box.shape);
    IONode& node = shape;
    // The element as printedElement gives it; it is shown in the failure message.
    const QString element = printedElement(node);
    QVERIFY2(element.startsWith(QStringLiteral("<invalid-polyshapeitem fan=\"1\" r=\"0\" g=\"100\" b=\"255\" pts=\"")),
             qPrintable(element));
    // Four vertices, "x,y" each, joined by ", ".
    QCOMPARE(element.count(QLatin1Char(',')), 7);
}

void TestItemBase::selectionOutline_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("windowText");
    // The outline is drawn in the contrast colour with WindowText dashes on top: white for dark
    // text, black for white text, and (0, 255, 0) for the mixed colour.
    QTest::addColumn<QColor>("contrast"); // invalid: no outline at all

    const QRectF r(2, 2, 20, 20);
    QTest::newRow("not selected") << r << false << QColor(Qt::black) << QColor();
    QTest::newRow("dark text: white outline") << r << true << QColor(127, 20, 127) << QColor(Qt::white);
    QTest::newRow("white text: black outline") << r << true << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("mixed text") << r << true << QColor(200, 50, 200) << QColor(0, 255, 0);
    // A rect less than 1 high gets no outline at all; exactly 1 high gets one.
    QTest::newRow("0.8 high") << QRectF(2, 2, 20, 0.8) << true << QColor(Qt::black) << QColor();
    QTest::newRow("1.0 high") << QRectF(2, 2, 20, 1.0) << true << QColor(Qt::black) << QColor(Qt::white);
}

void TestItemBase::selectionOutline()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, selected);
    QFETCH(QColor, windowText);
    QFETCH(QColor, contrast);

    Outlined item(rect);
    const QImage image = render(&item, QSize(30, 30), selected, windowText);
    if (!contrast.isValid()) {
        QVERIFY(isBlank(image));
    } else {
        QVERIFY(hasColour(image, contrast));
        QVERIFY(hasColour(image, windowText)); // the dashes on top
        // Outline only: the inside stays empty.
        QCOMPARE(image.pixelColor(int(rect.center().x()), 2 + int(rect.height()) + 3).alpha(), 0);
    }
}

void TestItemBase::gradientDefaults()
{
    TriGradientItem item;
    QCOMPARE(item.type(), int(TriGradientItemType));
    QCOMPARE(item.boundingRect(), QRectF());
    QCOMPARE(item.zValue(), 0.0);
    QCOMPARE(item.flags(), QGraphicsItem::GraphicsItemFlags());
    QCOMPARE(item.parentItem(), nullptr);
    // The default colours run lighter towards the bottom: green 246, 216 and 196 for bottom, mid
    // and top.
    QCOMPARE(item.bottomColor(), QColor(100, 246, 100, 255));
    QCOMPARE(item.midColor(), QColor(100, 216, 100, 255));
    QCOMPARE(item.topColor(), QColor(100, 196, 100, 255));
    QVERIFY(!writeableType(static_cast<ItemType>(item.type())));
    // With an empty rect nothing is painted.
    QVERIFY(isBlank(render(&item, QSize(10, 10), false)));

    QGraphicsScene scene;
    scene.addItem(&item);
    item.setRect(QRectF(0, 0, 540, 360));
    QCOMPARE(item.boundingRect(), QRectF(0, 0, 540, 360));
    QCOMPARE(scene.itemsBoundingRect(), QRectF(0, 0, 540, 360));
    // Removed before the scene is destroyed, since the scene deletes the items it holds and this
    // item lives on the stack.
    scene.removeItem(&item);
}

void TestItemBase::gradientPaintsThreeColourRows()
{
    TriGradientItem item;
    item.setRect(QRectF(0, 0, 540, 360));
    // 361 rows, so that row 360, one past the rect, can be checked as unpainted.
    const QImage image = render(&item, QSize(540, 361), false);
    // Item y is the image row: row 0 is the level's bottom.
    QVERIFY(near(image.pixelColor(270, 0), QColor(100, 246, 100)));
    QVERIFY(near(image.pixelColor(270, 180), QColor(100, 216, 100)));
    QVERIFY(near(image.pixelColor(270, 359), QColor(100, 196, 100)));
    // Colour depends on y only, and the edges carry no outline.
    QCOMPARE(image.pixelColor(0, 90), image.pixelColor(539, 90));
    QCOMPARE(image.pixelColor(0, 90), image.pixelColor(270, 90));
    QCOMPARE(image.pixelColor(270, 360).alpha(), 0);

    // A rectangle away from the origin: gradients still run along its own y span.
    item.setRect(QRectF(100, 50, 40, 100));
    const QImage moved = render(&item, QSize(200, 200), false);
    QVERIFY(near(moved.pixelColor(120, 50), QColor(100, 246, 100)));
    QVERIFY(near(moved.pixelColor(120, 149), QColor(100, 196, 100)));
    QCOMPARE(moved.pixelColor(99, 100).alpha(), 0);
}

void TestItemBase::gradientMidColourChangesBothHalves()
{
    TriGradientItem item;
    item.setRect(QRectF(0, 0, 100, 200));
    const QImage before = render(&item, QSize(100, 200), false);
    item.setMidColor(QColor(0, 0, 255));
    QCOMPARE(item.midColor(), QColor(0, 0, 255));
    const QImage after = render(&item, QSize(100, 200), false);
    // Rows 60 and 140 lie in the two halves, so the mid colour takes part in both gradients.
    QVERIFY(before.pixelColor(50, 60) != after.pixelColor(50, 60));
    QVERIFY(before.pixelColor(50, 140) != after.pixelColor(50, 140));
    // Row 100 is the middle of the 200-high rect, where the mid colour is reached.
    QVERIFY(near(after.pixelColor(50, 100), QColor(0, 0, 255), 3));

    item.setTopColor(Qt::red);
    item.setBottomColor(Qt::white);
    QCOMPARE(item.topColor(), QColor(Qt::red));
    QCOMPARE(item.bottomColor(), QColor(Qt::white));
    const QImage ends = render(&item, QSize(100, 200), false);
    QVERIFY(near(ends.pixelColor(50, 199), QColor(Qt::red), 4));
    QVERIFY(near(ends.pixelColor(50, 0), QColor(Qt::white), 4));
}

// A shape painted band by band, under a clip the view already set or not,
// gives exactly the pixels of one pass.
void TestItemBase::bandsGiveTheSamePixels_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("turn");
    QTest::addColumn<bool>("clipped");
    QTest::newRow("one band") << 0.5 << 0.0 << false;
    QTest::newRow("several bands") << 2.0 << 0.0 << false;
    QTest::newRow("turned, fractional zoom") << 2.7 << 33.0 << false;
    QTest::newRow("under the view's clip") << 2.0 << 10.0 << true;
    QTest::newRow("taller than the bands") << 8.0 << 0.0 << false;
}

void TestItemBase::bandsGiveTheSamePixels()
{
    QFETCH(double, zoom);
    QFETCH(double, turn);
    QFETCH(bool, clipped);
    // Flips y, and uses fractional offsets so edges fall between pixels.
    QTransform world;
    world.translate(100.3, 99.6);
    world.rotate(turn);
    world.scale(zoom, -zoom);
    QPen wide(QColor(200, 0, 255, 200), 4);
    wide.setCapStyle(Qt::RoundCap);
    // The bounds cover the radius-10 ellipse and the 4-wide round-capped line, whose ends reach x
    // 13 and y 10.
    const QRectF bounds(-13, -13, 26, 26);
    auto paint = [&](QImage& image, bool banded) {
        image.fill(Qt::white);
        QPainter painter(&image);
        if (clipped)
            painter.setClipRect(QRect(90, 70, 35, 60));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setTransform(world);
        auto draw = [&] {
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(QColor(0, 100, 255, 110));
            painter.drawEllipse(QRectF(-10, -10, 20, 20));
            painter.setPen(wide);
            painter.drawLine(QLineF(-9, -8, 11, 6));
        };
        // The banded pass gets the bounds, the widest pen and the brush, and calls draw itself.
        if (banded)
            paintInBands(&painter, bounds, wide, QBrush(QColor(0, 100, 255, 110)), draw);
        else
            draw();
    };
    QImage once(200, 200, QImage::Format_ARGB32_Premultiplied);
    QImage inBands(once.size(), once.format());
    paint(once, false);
    paint(inBands, true);
    // Guards against both passes drawing nothing, which would let the next comparison pass
    // trivially.
    QVERIFY(once != QImage(once.size(), once.format()));
    // Pixel-exact equality with no tolerance.
    QCOMPARE(inBands, once);
}

namespace {

// Ink of an image on white: how much, and where its middle lies.
struct Ink {
    double amount = 0;
    QPointF middle;
};

Ink inkOf(const QImage& image)
{
    Ink ink;
    double x = 0, y = 0;
    for (int row = 0; row < image.height(); ++row) {
        for (int col = 0; col < image.width(); ++col) {
            const QColor c = image.pixelColor(col, row);
            // Darkness on white runs from 0 for white to 765 for black; the middle is the
            // darkness-weighted mean of the pixel centres.
            const double dark = 3 * 255 - c.red() - c.green() - c.blue();
            ink.amount += dark;
            x += dark * (col + 0.5);
            y += dark * (row + 0.5);
        }
    }
    if (ink.amount > 0)
        ink.middle = QPointF(x / ink.amount, y / ink.amount);
    return ink;
}

} // namespace

// A stamped disc has the ink of the disc painted directly, in its place,
// whatever the turn, zoom and pen.
void TestItemBase::stampLooksLikeTheDisc_data()
{
    QTest::addColumn<double>("diameter");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("turn");
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<bool>("antialiased");
    QPen wide(QColor(200, 0, 255, 200), 4);
    wide.setCapStyle(Qt::RoundCap);
    QTest::newRow("handle, turned") << 6.0 << 1.0 << 33.0 << QPen(Qt::black, 0) << false;
    QTest::newRow("handle, antialiased") << 6.0 << 1.0 << 10.0 << QPen(Qt::black, 0) << true;
    QPen hairline(Qt::black, 0.5);
    hairline.setCosmetic(true);
    // Drawn after the handle above: its stamp must not be taken for this one.
    QTest::newRow("thinner cosmetic pen") << 6.0 << 1.0 << 10.0 << hairline << true;
    QTest::newRow("joint end, wide translucent pen") << 6.0 << 1.6 << 0.0 << wide << true;
    QTest::newRow("body, fractional zoom") << 20.0 << 1.37 << 71.0 << QPen(Qt::black, 0) << true;
    QTest::newRow("small mark, no pen") << 2.0 << 0.6 << 0.0 << QPen(Qt::NoPen) << true;
}

void TestItemBase::stampLooksLikeTheDisc()
{
    QFETCH(double, diameter);
    QFETCH(double, zoom);
    QFETCH(double, turn);
    QFETCH(QPen, pen);
    QFETCH(bool, antialiased);
    const QBrush brush(QColor(0, 100, 255, 200));
    // The disc is set off the origin by (1.5, -0.7), so a stamp placed at the transform's origin
    // and not at the disc's centre would miss.
    const QRectF disc(-diameter / 2 + 1.5, -diameter / 2 - 0.7, diameter, diameter);
    // Three origins, two of them fractional, to check sub-pixel placement.
    for (const QPointF at : {QPointF(40.3, 39.6), QPointF(40.0, 40.0), QPointF(40.62, 40.13)}) {
        QTransform world;
        world.translate(at.x(), at.y());
        world.rotate(turn);
        world.scale(zoom, -zoom);
        auto paint = [&](QImage& image, bool stamped) {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, antialiased);
            painter.setTransform(world);
            painter.setPen(pen);
            painter.setBrush(brush);
            if (stamped)
                QVERIFY(drawDiscStamp(&painter, disc, pen, brush));
            else
                painter.drawEllipse(disc);
            // The painter is left as it was found.
            QCOMPARE(painter.worldTransform(), world);
        };
        QImage direct(80, 80, QImage::Format_ARGB32_Premultiplied);
        QImage stamp(direct.size(), direct.format());
        paint(direct, false);
        paint(stamp, true);
        const Ink want = inkOf(direct), got = inkOf(stamp);
        QVERIFY(want.amount > 0);
        // The stamp's total ink must lie within 6% of the directly painted disc's.
        QVERIFY2(std::abs(got.amount - want.amount) <= 0.06 * want.amount,
                 qPrintable(QString("ink %1 against %2").arg(got.amount).arg(want.amount)));
        const QPointF off = got.middle - want.middle;
        // An aliased disc lands on whole pixels either way.
        QVERIFY2(std::hypot(off.x(), off.y()) <= (antialiased ? 0.2 : 0.5),
                 qPrintable(QString("middle off by %1, %2").arg(off.x()).arg(off.y())));
    }
}

// Where a stamp could differ from the disc, nothing is drawn and the caller
// paints the disc itself.
void TestItemBase::stampRefusesWhatItCannotCopy_data()
{
    QTest::addColumn<QString>("what");
    for (const char* what : {"ellipse", "dashed pen", "gradient brush", "too wide", "sheared", "uneven scale",
                             "composition", "picture", "device pixel ratio", "far away", "selected item"})
        QTest::newRow(what) << QString(what);
}

void TestItemBase::stampRefusesWhatItCannotCopy()
{
    QFETCH(QString, what);
    QRectF disc(-3, -3, 6, 6);
    QPen pen(Qt::black, 0);
    QBrush brush(Qt::yellow);
    QTransform world = QTransform::fromTranslate(20, 20);
    // Each row changes one thing from a 6-wide yellow disc at (20, 20) that would otherwise be
    // stamped.
    if (what == "ellipse")
        disc = QRectF(-3, -3, 6, 4);
    else if (what == "dashed pen")
        pen.setStyle(Qt::DashLine);
    else if (what == "gradient brush")
        brush = QBrush(QLinearGradient(0, 0, 1, 1));
    else if (what == "too wide")
        world.scale(20, 20);
    else if (what == "sheared")
        world.shear(0.3, 0);
    else if (what == "uneven scale")
        world.scale(2, 1);
    else if (what == "far away")
        world.translate(1e12, 0);
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    if (what == "device pixel ratio")
        image.setDevicePixelRatio(2);
    QPicture picture;
    QPainter painter;
    if (what == "picture")
        painter.begin(&picture);
    else
        painter.begin(&image);
    if (what == "composition")
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setTransform(world);
    // The item form reads the disc, pen and brush from the ellipse item and the selection from
    // option.
    if (what == "selected item") {
        QGraphicsEllipseItem item(disc);
        item.setPen(pen);
        item.setBrush(brush);
        QStyleOptionGraphicsItem option;
        option.state |= QStyle::State_Selected;
        QVERIFY(!drawDiscStamp(&painter, &option, item));
        option.state &= ~QStyle::State_Selected;
        // The same disc unselected is stamped, so the refusal is the selection's.
        QImage other(image.size(), image.format());
        other.fill(Qt::white);
        QPainter elsewhere(&other);
        elsewhere.setTransform(world);
        QVERIFY(drawDiscStamp(&elsewhere, &option, item));
    } else {
        QVERIFY(!drawDiscStamp(&painter, disc, pen, brush));
    }
    painter.end();
    if (what == "picture") {
        QPainter replay(&image);
        picture.play(&replay);
    }
    // No ink at all; the picture is replayed onto the image first, so its recorded commands count
    // too.
    QCOMPARE(inkOf(image).amount, 0.0);
}

void TestItemBase::largeDiscsPaintWhereTheyCrossTheView_data()
{
    QTest::addColumn<double>("radius");
    // How far the disc's centre lies below the middle of the view, in radii.
    QTest::addColumn<double>("below");
    QTest::addColumn<bool>("painted");
    QTest::newRow("rim through the view, 1e5 across") << 1e5 << 1.0 << true;
    QTest::newRow("rim through the view, 1e9 across") << 1e9 << 1.0 << true;
    QTest::newRow("view inside the disc") << 1e6 << 0.0 << true;
    QTest::newRow("wholly outside the view") << 1e5 << 3.0 << false;
}

// A disc far larger than the view is still drawn where it crosses it (a round
// ground seen close up), and one wholly outside it costs nothing.
void TestItemBase::largeDiscsPaintWhereTheyCrossTheView()
{
    QFETCH(double, radius);
    QFETCH(double, below);
    QFETCH(bool, painted);
    QGraphicsEllipseItem disc(-radius, -radius, 2 * radius, 2 * radius);
    disc.setPen(QPen(Qt::black, 0));
    disc.setBrush(QColor(255, 0, 0, 120));
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The centre lies below the view's middle by the given number of radii: at 1 the top of the
    // rim crosses the middle, at 0 the view is inside the disc, and at 3 the disc ends two radii
    // below.
    painter.translate(50, 50 + below * radius);
    QStyleOptionGraphicsItem option;
    // The returned flag must agree with whether the image shows any paint.
    QCOMPARE(paintSmallEllipse(&painter, &option, nullptr, disc), painted);
    painter.end();
    QCOMPARE(!isBlank(image), painted);
}

namespace {

// The largest difference of a channel between two images of a size, and how
// many pixels differ at all.
QPair<int, int> difference(const QImage& a, const QImage& b)
{
    int most = 0, count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q)),
                                    qAbs(qAlpha(p) - qAlpha(q))});
            most = std::max(most, d);
            // Counts each pixel that differs in any channel.
            count += d > 0;
        }
    }
    return {most, count};
}

// The part of a line within reach of a point, cut by length along it.
QLineF lineAround(const QLineF& line, QPointF around, qreal reach)
{
    // along is the unit direction; nearest is the foot of the perpendicular from around. For the
    // line (-10, 0) to (10, 0), around (3, 5) and reach 2, the result runs from (1, 0) to (5, 0).
    const QPointF along = (line.p2() - line.p1()) / line.length();
    const QPointF nearest = line.p1() + along * QPointF::dotProduct(around - line.p1(), along);
    return QLineF(nearest - along * reach, nearest + along * reach);
}

} // namespace

void TestItemBase::farShapesLookAsDrawnWhole_data()
{
    QTest::addColumn<QString>("kind");
    // How far the shape reaches past the view, in device pixels.
    QTest::addColumn<double>("far");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("turn");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("selected");
    // Past 2e5 pixels Qt takes seconds on the whole shape: it is drawn for
    // reference cut by hand in the item's own units, a few hundred pixels
    // past the view.
    for (double far : {2e5, 1e7}) {
        // Labels each row with its reach; the two loop passes give six rows each.
        const QString at = far < 1e6 ? QStringLiteral(", 2e5 px") : QStringLiteral(", 1e7 px");
        QTest::newRow(qPrintable("polygon, corner in the view" + at)) << "polygon" << far << 1.0 << 0.0 << false << false;
        QTest::newRow(qPrintable("polygon, edge across, turned" + at)) << "crossing polygon" << far << 2.7 << 33.0 << false << false;
        QTest::newRow(qPrintable("fill, mirrored" + at)) << "fill" << far << 0.8 << 0.0 << true << false;
        QTest::newRow(qPrintable("fill, aliased" + at)) << "aliased fill" << far << 1.3 << 10.0 << false << false;
        QTest::newRow(qPrintable("line, turned" + at)) << "line" << far << 1.6 << 20.0 << false << false;
        QTest::newRow(qPrintable("physics segment, mirrored" + at)) << "segment" << far << 0.5 << 71.0 << true << false;
    }
    QTest::newRow("selected line, 2e5 px") << "line" << 2e5 << 1.0 << 0.0 << true << true;
    // A wide pen through a shear is no even pen on the device: drawn as it stands.
    QTest::newRow("sheared line, 2e5 px") << "sheared line" << 2e5 << 1.0 << 0.0 << false << false;
}

// A shape reaching far past the view is drawn clipped to it, and what shows is
// what Qt draws of the whole shape: the same pixels but for antialiasing noise.
// Qt places edges in 64ths of a pixel; an edge that lands one step over moves
// the coverage of the pixels along it by 255 / 64, so at most 4 levels.
void TestItemBase::farShapesLookAsDrawnWhole()
{
    QFETCH(QString, kind);
    QFETCH(double, far);
    QFETCH(double, zoom);
    QFETCH(double, turn);
    QFETCH(bool, mirrored);
    QFETCH(bool, selected);
    const QSize size(160, 120);
    QTransform world;
    world.translate(80.3, 59.6);
    world.rotate(turn);
    world.scale(zoom, mirrored ? -zoom : zoom);
    if (kind == QLatin1String("sheared line"))
        world.shear(0.4, 0);
    // In the item's units, so that the shape reaches about far pixels away.
    const double f = far / zoom;
    // Polygon and fill kinds paint a triangle; the other kinds paint a line.
    const bool polygon = kind.contains(QLatin1String("polygon")) || kind.contains(QLatin1String("fill"));
    // The crossing triangle has an edge across the view from (-f, 10) to (f, -7); the other has
    // its corner (5, 3) inside the view.
    const QPolygonF triangle = kind == QLatin1String("crossing polygon")
        ? QPolygonF({QPointF(-f, 10), QPointF(f, -7), QPointF(0.1 * f, f)})
        : QPolygonF({QPointF(5, 3), QPointF(f, 0.4 * f), QPointF(-0.3 * f, f)});
    // The line passes through (0, 1.5), its midpoint, near the view's centre.
    const QLineF line(-f, 3 - 0.35 * f, f, 0.35 * f);
    // Cut by hand: a little past the view's corners, in the item's units.
    const double reach = 300 / zoom;
    const QRectF around(-reach, -reach, 2 * reach, 2 * reach);
    // Below 1e6 pixels the reference draws the whole shape; beyond that it draws the hand cut
    // around the view.
    const bool whole = far < 1e6;

    const QColor fillColour(40, 90, 200);
    QPen wide(QColor(200, 0, 255, 200), 12);
    wide.setCapStyle(Qt::RoundCap);
    cpSpace* space = cpSpaceNew();
    // The item owns its shape, and releases it from the space when it goes.
    std::unique_ptr<QGraphicsLineItem> item;
    if (kind == QLatin1String("segment")) {
        // A segment of radius 6 on the space's static body, along the same line.
        item = std::make_unique<SegmentShapeItem>(
            space, cpSpaceAddShape(space, cpSegmentShapeNew(cpSpaceGetStaticBody(space), cpv(line.x1(), line.y1()),
                                                            cpv(line.x2(), line.y2()), 6)));
    } else {
        auto* free = new LineItem();
        free->setLine(line);
        free->setPen(wide);
        item.reset(free);
    }
    PolyItem fill(false);
    fill.addPoints(triangle);
    fill.setColor(fillColour);
    QStyleOptionGraphicsItem option;
    option.state = selected ? QStyle::State_Selected : QStyle::State_None;
    auto paint = [&](QImage& image, bool reference) {
        image.fill(Qt::white);
        QPainter painter(&image);
        // Only the "aliased fill" kind turns antialiasing off.
        painter.setRenderHint(QPainter::Antialiasing, kind != QLatin1String("aliased fill"));
        painter.setTransform(world);
        if (polygon) {
            painter.setPen(QPen(Qt::yellow, 0));
            // A hairline yellow pen and the fill colour at alpha 100, to stand in for what
            // PolyItem paints.
            painter.setBrush(QColor(fillColour.red(), fillColour.green(), fillColour.blue(), 100));
            if (reference)
                painter.drawPolygon(whole ? triangle : triangle.intersected(QPolygonF(around)), Qt::OddEvenFill);
            else if (kind.contains(QLatin1String("fill")))
                fill.paint(&painter, &option, nullptr);
            else
                QVERIFY(drawFarPolygon(&painter, triangle.constData(), int(triangle.size()), Qt::OddEvenFill));
        } else if (reference && whole) {
            // Qt's own line paint of the item, bypassing the item's override.
            item->QGraphicsLineItem::paint(&painter, &option, nullptr);
        } else if (reference) {
            painter.setPen(item->pen());
            // Too far for Qt: only the stretch of the line within reach of the origin, drawn with
            // the item's pen.
            painter.drawLine(lineAround(line, QPointF(), reach));
        } else {
            item->paint(&painter, &option, nullptr);
        }
    };
    QImage want(size, QImage::Format_ARGB32_Premultiplied);
    QImage got(size, want.format());
    paint(want, true);
    paint(got, false);
    // The item goes first, since its destructor takes its shape out of the space, and only then is
    // the space freed.
    item.reset();
    cpSpaceFree(space);
    // The shape shows, and not only as a flat colour over the view.
    QVERIFY(difference(want, QImage(size, want.format())).first > 0);
    QVERIFY(hasColour(want, Qt::white));
    const QPair<int, int> off = difference(got, want);
    QVERIFY2(off.first <= 4, qPrintable(QString("%1 pixels differ, by up to %2").arg(off.second).arg(off.first)));
}

QTEST_MAIN(TestItemBase)
#include "tst_itembase.moc"
