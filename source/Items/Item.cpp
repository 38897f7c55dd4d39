/*
 * Holds values read from a level file within what the editor and its property panel can show, and
 * classifies item type ids through offsets from UserType and a table of written and parentable
 * kinds. It also paints the selection outline, and implements drag handles that report each step
 * to their node parent. Sync pairs link a follower to the item it follows, and either side's
 * destruction clears both links. Groupable items clean their group id and name as a save writes
 * them, then move themselves in the canvas's group registry, which they leave again when
 * destroyed.
 */
#include "Items/Item.h"

#include "IO/IOTransformer.h"
#include "IO/TextCodec.h"
#include "Items/ShapePaint.h"
#include "Scene/EditorScene.h"

#include <QBrush>
#include <QCoreApplication>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "cpSpaceSerializer/PhysicsRules.h"
#include "propertyeditor/NumberRange.h"

namespace {
int offsetOf(ItemType type)
{
    // For example, PinJointItemType gives 13 and PolyShapeItemType gives 12.
    return int(type) - QGraphicsItem::UserType;
}
} // namespace

double boundedCoordinate(double value)
{
    // Subnormal values, such as 1e-310, become exactly 0; everything else is left to
    // boundedMagnitude.
    if (std::fabs(value) < std::numeric_limits<double>::min())
        return 0;
    return boundedMagnitude(value);
}

QPointF boundedCoordinates(const QPointF& point)
{
    return QPointF(boundedCoordinate(point.x()), boundedCoordinate(point.y()));
}

// A value read is held where the panel's rows can show it and write it back
// unchanged, so that opening a row's editor and leaving it changes nothing.
static_assert(saneMaxMagnitude <= numberRowLargestValue, "coordinates within the panel's number rows");

double heldCoordinate(IOTransformer& io, double read, const QString& kind, const QString& kinds, const QString& what)
{
    const double kept = boundedCoordinate(read);
    // A value below the normal range is kept as 0 without a word: a file
    // says it as 0.
    if (std::fabs(read) > saneMaxMagnitude)
        io.noteHeldValue(kind, kinds, what);
    return kept;
}

double heldAngle(IOTransformer& io, double read, const QString& what)
{
    const double kept = withinNumberRow(read);
    // Reported only when withinNumberRow changed the value.
    if (kept != read)
        io.noteHeldValue(QCoreApplication::translate("Item", "angle"), QCoreApplication::translate("Item", "angles"),
                         what);
    return kept;
}

int readColorChannel(IOTransformer& io, const char* name)
{
    const QString kind = QCoreApplication::translate("Item", "colour channel");
    const QString kinds = QCoreApplication::translate("Item", "colour channels");
    const QString what = QCoreApplication::translate("Item", "a colour channel");
    const long long read = io.readInteger(name, kind, kinds, what);
    // A read of 300 is kept as 255 and -5 as 0, and both are reported.
    const int kept = int(std::clamp(read, 0LL, 255LL));
    if (kept != read)
        io.noteHeldValue(kind, kinds, what);
    return kept;
}

double boundedScale(double scale)
{
    // The NaN check must come first, because clamp and copysign would carry NaN through.
    if (std::isnan(scale))
        return 1;
    // The size is clamped and the original sign put back, so -0.0 gives -physicsMinRatio and -1e9
    // gives -physicsMaxRatio.
    return std::copysign(std::clamp(std::fabs(scale), physicsMinRatio, physicsMaxRatio), scale);
}

bool propertiesType(ItemType type)
{
    // UserType itself is excluded, because the compare is strict.
    return int(type) > QGraphicsItem::UserType;
}

bool shapeType(ItemType type)
{
    const int offset = offsetOf(type);
    // Offsets 10 to 12 are the segment, circle and polygon shapes.
    return offset >= 10 && offset <= 12;
}

bool jointType(ItemType type)
{
    const int offset = offsetOf(type);
    // The range is inclusive, so offsets 19 and 22, which have no enumerator, also count as
    // joints.
    return offset >= 13 && offset <= 22;
}

namespace {

// The kinds the level file holds as elements of their own or that take dropped
// items, one row each; the written ones in the order the reader takes them,
// which at equal z is their stacking, lowest first.
struct ItemKindRow
{
    ItemType type;
    bool written; // an element of its own in the level file
    bool parentable; // takes dropped items as its children
};

// The order of the written rows is the reading order returned by levelElementTypes, so reordering
// them changes how equal-z items stack after a load.
const ItemKindRow itemKinds[] = {
    { PolyItemType, true, false },
    { SpriteSheetItemType, true, false },
    { GraphicItemType, true, true },
    { LineItemType, true, false },
    { PathItemType, true, false },
    { TextItemType, true, false },
    { ColorMarkerItemType, true, false },
    { CircleShapeItemType, false, true },
    { PolyShapeItemType, false, true },
};

const ItemKindRow* itemKindRow(int type)
{
    // This is a linear search; a type missing from the table yields null, making both
    // writeableType and parentableType false.
    for (const ItemKindRow& row : itemKinds) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

} // namespace

bool writeableType(ItemType type)
{
    const ItemKindRow* row = itemKindRow(type);
    return row && row->written;
}

bool parentableType(ItemType type)
{
    const ItemKindRow* row = itemKindRow(type);
    return row && row->parentable;
}

const std::vector<ItemType>& levelElementTypes()
{
    // The list is filtered from the table once, on the first call.
    static const std::vector<ItemType> types = [] {
        std::vector<ItemType> written;
        for (const ItemKindRow& row : itemKinds) {
            if (row.written)
                written.push_back(row.type);
        }
        return written;
    }();
    return types;
}

int levelReadingRank(int type)
{
    const std::vector<ItemType>& types = levelElementTypes();
    // For a kind that is not written, find returns end, so the rank equals the list size.
    // PolyItemType ranks 0, ColorMarkerItemType ranks 6, and CircleShapeItemType ranks 7.
    return int(std::find(types.begin(), types.end(), type) - types.begin());
}

// ---------------------------------------------------------------------------

SelectableQGraphicsItem::SelectableQGraphicsItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

void SelectableQGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                                    QWidget*)
{
    if (!(option->state & QStyle::State_Selected))
        return;
    paintSelection(painter, option, boundingRect());
}

void SelectableQGraphicsItem::paintSelection(QPainter* painter, const QStyleOptionGraphicsItem* option,
                                             const QRectF& bounds)
{
    const QTransform& m = painter->transform();
    const QRectF unit = m.mapRect(QRectF(0, 0, 1, 1));
    // A transform that shrinks a unit square to nothing would make the outline meaningless, so
    // nothing is drawn.
    if (qFuzzyIsNull(qMax(unit.width(), unit.height())))
        return;

    const QRectF mapped = m.mapRect(bounds);
    // Items less than one device pixel wide or high get no outline.
    if (qMin(mapped.width(), mapped.height()) < 1.0)
        return;

    // Half of an assumed item pen width of 1.
    const qreal pad = 0.5;

    const QColor fg = option->palette.windowText().color();
    // Each channel of the text colour is pushed to the opposite extreme; dark text such as (30,
    // 30, 30) gives white.
    const QColor contrast(fg.red() > 127 ? 0 : 255,
                          fg.green() > 127 ? 0 : 255,
                          fg.blue() > 127 ? 0 : 255,
                          255);
    const QRectF outline = bounds.adjusted(pad, pad, -pad, -pad);

    // The width-0 pen is cosmetic, one pixel at any zoom. The solid contrast line is drawn first,
    // so the gaps of the dashed line drawn over it stay visible on any background.
    painter->setPen(QPen(contrast, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(outline);

    painter->setPen(QPen(option->palette.windowText(), 0, Qt::DashLine, Qt::SquareCap,
                         Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(outline);
}

// ---------------------------------------------------------------------------

ItemNode::ItemNode(AbstractNodeParent* parent)
    : QObject(nullptr)
    , QGraphicsEllipseItem(-3, -3, 6, 6, dynamic_cast<QGraphicsItem*>(parent))
    , m_nodeParent(parent)
{
    // Focusable, so a handle can take keys, which GrooveBLine forwards to its joint through a
    // focus proxy.
    setFlags(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable
             | QGraphicsItem::ItemIsFocusable);
    // Qt 4's default pen: cosmetic, width 0 (Qt 6's QPen() is width 1 and grows the bounds).
    setPen(QPen(Qt::black, 0));
    setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
}

void ItemNode::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    paintSmallEllipse(painter, option, widget, *this);
}

void ItemNode::notifyParentOfUpdate()
{
    if (m_nodeParent)
        m_nodeParent->updatePosition(this);
}

void ItemNode::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mousePressEvent(event);
}

void ItemNode::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mouseMoveEvent(event);
    // The parent is told after the base class has moved the node, so it reads the new position.
    notifyParentOfUpdate();
}

void ItemNode::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsItem::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------

AbstractSyncItem::~AbstractSyncItem()
{
    // A null pair makes this a no-op.
    delete pair; // clears the partner's link too
}

void AbstractSyncItem::deleteSyncPair()
{
    if (!pair)
        return;
    delete pair;
    // Reset so the destructor does not delete the pair a second time.
    pair = nullptr;
}

SyncedItemPair::~SyncedItemPair()
{
    // Only a link that still names this pair is cleared, so an item already re-paired keeps its
    // new pair.
    if (m_syncer && m_syncer->pair == this)
        m_syncer->pair = nullptr;
    if (m_syncee && m_syncee->pair == this)
        m_syncee->pair = nullptr;
}

void SyncedItemPair::syncItems(AbstractSyncItem* syncer, AbstractSyncItem* syncee)
{
    // Refuses null items and a pair that already links two items, so each pair is linked at most
    // once.
    if (!syncer || !syncee || m_syncer || m_syncee)
        return;
    m_syncer = syncer;
    m_syncee = syncee;
    syncer->pair = this;
    syncee->pair = this;
    // The syncee follows the syncer at once, not only on the next sync().
    sync();
}

void SyncedItemPair::sync()
{
    if (m_syncer && m_syncee)
        m_syncee->sync(m_syncer);
}

// ---------------------------------------------------------------------------

void tellLeftOutOnSave(const QGraphicsItem* item, qsizetype count, const QString& what)
{
    // Reports nothing for a count of zero or less, for a null item, or for an item outside an
    // EditorScene or an editor without a problem sink.
    auto* editor = item && count > 0 ? qobject_cast<EditorScene*>(item->scene()) : nullptr;
    ProblemSink* problems = editor ? editor->problems() : nullptr;
    if (!problems)
        return;
    problems->report(ProblemSink::Warning,
                     count == 1 ? QCoreApplication::translate("tellLeftOutOnSave",
                                                              "1 character a level file cannot hold (a control "
                                                              "character, U+FFFE, U+FFFF or half of a surrogate "
                                                              "pair) was left out of %1")
                                      .arg(what)
                                : QCoreApplication::translate("tellLeftOutOnSave",
                                                              "%1 characters a level file cannot hold (control "
                                                              "characters, U+FFFE, U+FFFF or halves of surrogate "
                                                              "pairs) were left out of %2")
                                      .arg(count)
                                      .arg(what));
}

// ---------------------------------------------------------------------------

GroupableItem::GroupableItem() = default;

GroupableItem::GroupableItem(QGraphicsItem* item)
    : m_item(item)
{
}

GroupableItem::~GroupableItem()
{
    // Without a scene, GroupMembership falls back to the registry it last joined, so a discarded
    // item still leaves its list.
    m_groupMembership.leave(m_item, this, m_groupId);
}

QString GroupableItem::groupId() const
{
    return m_groupId;
}

QString GroupableItem::writable(const QString& value, const QString& what) const
{
    const QString kept = writableText(value);
    // The difference in length is the number of characters writableText dropped.
    tellLeftOutOnSave(m_item, value.size() - kept.size(), what);
    return kept;
}

void GroupableItem::setGroupId(QString groupId)
{
    // The id is cleaned before the move, so the registry lists the same id that a save writes.
    groupId = writable(groupId, QCoreApplication::translate("GroupableItem", "the group"));
    // The move runs before m_groupId is overwritten, because the registry needs the old id to take
    // the item out of its previous list.
    m_groupMembership.move(m_item, this, groupId, m_groupId);
    m_groupId = groupId;
}

QString GroupableItem::name() const
{
    return m_name;
}

void GroupableItem::setName(QString name)
{
    m_name = writable(name, QCoreApplication::translate("GroupableItem", "the name"));
}
