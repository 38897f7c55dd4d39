#include "Items/GraphicItem.h"

#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Actions/ActionModel.h"
#include "IO/TextCodec.h"
#include "Commands/UndoCommands.h"
#include "Items/ShapeItem.h"
#include "Items/ItemRegistry.h"
#include "Items/ShapePaint.h"
#include "Items/ShapeTie.h"
#include "Items/SpriteSheetItem.h"
#include "Toolkit/PixmapCache.h"
#include "Scene/EditorScene.h"
#include "cpSpaceSerializer/PhysicsRules.h"
#include "cpSpaceSerializer/cpSpaceSerializer.h"

namespace {

// The dot that marks a sprite's anchor, in its own units.
const QRectF kAnchorDot(-2, -2, 4, 4);

// The values whose refused edits stay said until an edit of them is taken.
const QString kScaleValue = QStringLiteral("sprite scale");
const QString kNestValue = QStringLiteral("sprite nest");

// "false" (any case) is false, a decimal integer is its truth value, and any
// other text, the empty one included, is true.
bool flagFromText(const QString& text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("false"))
        return false;
    bool isNumber = false;
    const qlonglong number = lower.toLongLong(&isNumber);
    if (isNumber)
        return number != 0;
    return true;
}

GraphicItem* parentSprite(const QGraphicsItem* item)
{
    QGraphicsItem* parent = item->parentItem();
    if (parent && parent->type() == GraphicItemType)
        return static_cast<GraphicItem*>(parent);
    return nullptr;
}

QPixmap mirrored(const QPixmap& pixmap, bool horizontal, bool vertical)
{
    QPixmap result = QPixmap::fromImage(pixmap.toImage().mirrored(horizontal, vertical));
    Q_ASSERT(!result.isNull());
    return result;
}

// The range of sizes of the products of scales from the top of the nest down
// to item and to each item beneath it, were item scaled by scale under parent.
struct ScaleRange {
    double low = 1;
    double high = 1;
};
ScaleRange nestedScales(const QGraphicsItem* parent, const QGraphicsItem* item, double scale)
{
    double above = 1;
    for (const QGraphicsItem* p = parent; p; p = p->parentItem())
        above *= p->scale();
    ScaleRange range{std::fabs(above * scale), std::fabs(above * scale)};
    std::vector<std::pair<const QGraphicsItem*, double>> pending;
    for (QGraphicsItem* child : item->childItems())
        pending.emplace_back(child, range.low * child->scale());
    while (!pending.empty()) {
        const auto [at, product] = pending.back();
        pending.pop_back();
        range.low = std::min(range.low, std::fabs(product));
        range.high = std::max(range.high, std::fabs(product));
        for (QGraphicsItem* child : at->childItems())
            pending.emplace_back(child, product * child->scale());
    }
    return range;
}

bool nestWithinBound(const QGraphicsItem* parent, const QGraphicsItem* item, double scale)
{
    const ScaleRange range = nestedScales(parent, item, scale);
    return isSaneNestedScale(range.low) && isSaneNestedScale(range.high);
}

} // namespace

GraphicItem::GraphicItem(SpriteSheetItem* sheet, cpSpace* space)
    : QObject(nullptr)
    , QGraphicsPixmapItem(sheet)
    , GroupableItem(this)
    , m_spriteSheet(sheet)
    , m_space(space)
{
    init();
}

GraphicItem::GraphicItem(int x, int y, QString key, cpSpace* space, SpriteSheetItem* sheet)
    : QObject(nullptr)
    , QGraphicsPixmapItem(sheet)
    , GroupableItem(this)
    , m_spriteSheet(sheet)
    , m_space(space)
{
    setPixmapKey(key);
    setPos(x, y);
    init();
}

GraphicItem::~GraphicItem()
{
    delete m_dragDropBehavior;
    m_dragDropBehavior = nullptr;
}

void GraphicItem::init()
{
    pair = nullptr;
    m_flippedX = false;
    m_flippedY = false;
    // A child object, so the tree goes with the sprite.
    m_actionModel = new ActionModel(m_space, this);
    m_dragDropBehavior = new BasicDragDropBehavior();
    m_color = QColor(Qt::white);
    // Geometry changes are sent so that every scale set passes itemChange.
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable
             | QGraphicsItem::ItemIsFocusable | QGraphicsItem::ItemSendsGeometryChanges);
    setTransformationMode(Qt::SmoothTransformation);
    setZValue(SpriteZ);
    setProperty("uid", -1);
}

int GraphicItem::type() const
{
    return GraphicItemType;
}

std::string GraphicItem::key()
{
    return key_str();
}

SpriteSheetItem* GraphicItem::spriteSheet() const
{
    return m_spriteSheet.data();
}

QString GraphicItem::pixmapKeyDisplay() const
{
    return QFileInfo(m_pixmapKey).fileName();
}

QString GraphicItem::storedKey() const
{
    return m_pixmapKey.isEmpty() ? m_unresolvedKey : m_pixmapKey;
}

QString spriteNameInMessages(const QGraphicsItem* item)
{
    if (!item || item->type() != GraphicItemType)
        return QString();
    const auto* sprite = static_cast<const GraphicItem*>(item);
    const QString image = sprite->spriteSheet()
        ? getSpriteFileNameFromPixmapKey(sprite->storedKey(), sprite->spriteSheet()->imageFileName())
        : QFileInfo(sprite->storedKey()).fileName();
    const QPointF at = sprite->scenePos();
    return GraphicItem::tr("%1 at (%2, %3)").arg(image, textFromNumber(at.x()), textFromNumber(at.y()));
}

void GraphicItem::takeImageName(const QString& name)
{
    if (m_spriteSheet)
        return;
    (m_pixmapKey.isEmpty() ? m_unresolvedKey : m_pixmapKey) = name;
}

void GraphicItem::setPixmapKey(QString key)
{
    PixmapCache* cache = PixmapCache::get();
    const QPixmap pixmap = m_spriteSheet
        ? cache->resolveFrame(key, m_spriteSheet->imageFileName(), m_spriteSheet->plistLocation())
        : cache->resolve(key);
    if (pixmap.isNull()) {
        if (m_pixmapKey.isEmpty())
            m_unresolvedKey = key;
        return;
    }
    // A sprite that showed nothing yet takes the anchor it kept for its image.
    const bool first = this->pixmap().isNull();
    // Flips set before (while the image was missing, or on another image) hold for this one.
    setPixmap(mirrored(pixmap, m_flippedX, !m_flippedY));
    setAnchor(first ? m_anchor : QPointF(0.5, 0.5));
    m_pixmapKey = key;
    m_unresolvedKey.clear();
}

QPointF GraphicItem::anchor() const
{
    const QPixmap& p = pixmap();
    // Without a pixmap there is no offset to derive it from.
    if (p.isNull() || p.width() == 0 || p.height() == 0)
        return m_anchor;
    const QPointF o = offset();
    return QPointF(o.x() / -p.width(), o.y() / -p.height());
}

void GraphicItem::setAnchor(QPointF anchor)
{
    if (!isHeldPoint(cpv(anchor.x(), anchor.y())))
        return;
    anchor = QPointF(boundedCoordinate(anchor.x()), boundedCoordinate(anchor.y()));
    m_anchor = anchor;
    const QPixmap& p = pixmap();
    if (p.isNull()) {
        setOffset(0, 0);
        return;
    }
    setOffset(-p.width() * anchor.x(), -p.height() * anchor.y());
}

void GraphicItem::setLevelZ(qreal z)
{
    if (isHeldValue(z))
        setZValue(boundedCoordinate(z));
}

namespace {

// Sets one of a sprite's flip flags; a change mirrors its image along that axis.
void setFlipped(QGraphicsPixmapItem* sprite, bool& flipped, bool flip, Qt::Orientation axis)
{
    if (flip == flipped)
        return;
    flipped = flip;
    if (!sprite->pixmap().isNull())
        sprite->setPixmap(mirrored(sprite->pixmap(), axis == Qt::Horizontal, axis == Qt::Vertical));
}

} // namespace

void GraphicItem::setFlipX(bool flip)
{
    setFlipped(this, m_flippedX, flip, Qt::Horizontal);
}

void GraphicItem::setFlipY(bool flip)
{
    setFlipped(this, m_flippedY, flip, Qt::Vertical);
}

// ---------------------------------------------------------------- undo

QUndoStack* GraphicItem::undoStack() const
{
    EditorScene* s = qobject_cast<EditorScene*>(scene());
    if (!s || !s->context())
        return nullptr;
    return s->context()->undoStack;
}

QString GraphicItem::commandName() const
{
    return storedKey().section(QLatin1Char('/'), -1);
}

void GraphicItem::pushCommand(QUndoCommand* command, const QString& text)
{
    command->setText(text);
    if (QUndoStack* stack = undoStack()) {
        stack->push(command);
        return;
    }
    command->redo();
    delete command;
}

namespace {

// Undo and redo of a tied sprite's place or turn take its shape along again,
// wherever the shape stands by then.
void placeCarryingShape(QGraphicsItem* target, const QPointF& position)
{
    target->setPos(position);
    ShapeTie::carryShape(target);
}

void turnCarryingShape(QGraphicsItem* target, const float& degrees)
{
    target->setRotation(degrees);
    ShapeTie::carryShape(target);
}

void scaleCarryingShape(QGraphicsItem* target, const float& factor)
{
    target->setScale(factor);
    ShapeTie::carryShape(target);
}

// A deleted sprite, and the sprites under it, are tied to nothing while the
// delete holds them; its undo ties them again.
class DeleteSpriteCommand : public DeleteCommand
{
public:
    explicit DeleteSpriteCommand(GraphicItem* sprite)
        : DeleteCommand(sprite)
    {
    }
    void redo() override
    {
        if (QGraphicsItem* sprite = item())
            m_ties = ShapeTie::untieLeaving(sprite);
        DeleteCommand::redo();
    }
    void undo() override
    {
        DeleteCommand::undo();
        ShapeTie::tieReturning(m_ties);
        m_ties.clear();
    }

private:
    ShapeTie::Ties m_ties;
};

} // namespace

void GraphicItem::commandSetPosition(QPointF position)
{
    commitMoveAction(pos(), position);
}

void GraphicItem::commandSetRotation(float rotation)
{
    commitRotateAction(float(this->rotation()), rotation);
}

void GraphicItem::commandSetScale(float scale)
{
    commitScaleAction(float(this->scale()), scale);
}

void GraphicItem::commandSetOpacity(float opacity)
{
    commitOpacityAction(float(this->opacity()), opacity);
}

// Values that are no number are refused: the scene cannot index an item there.
void GraphicItem::commitMoveAction(QPointF from, QPointF to)
{
    if (!isHeldPoint(cpv(to.x(), to.y())))
        return;
    to = boundedCoordinates(to);
    const ShapeTie::HandPlace tied = ShapeTie::handPlace(this);
    if (tied == ShapeTie::HandPlace::Refused) {
        // A drag has moved it already: it goes back.
        setPos(from);
        return;
    }
    const QString x = QString::number(to.x(), 'g', 6);
    const QString y = QString::number(to.y(), 'g', 6);
    if (tied == ShapeTie::HandPlace::Carrying)
        pushCommand(new ValueCommand<QPointF>(MoveCommandId, this, from, to, placeCarryingShape, false),
                    tiedShape() ? tr("Move \"%1\" and its shape to (%2, %3)").arg(commandName(), x, y)
                                : tr("Move \"%1\" to (%2, %3)").arg(commandName(), x, y));
    else
        pushCommand(new MoveCommand(this, from, to), tr("Move \"%1\" to (%2, %3)").arg(commandName(), x, y));
}

void GraphicItem::commitRotateAction(float from, float to)
{
    if (!isHeldValue(to))
        return;
    const ShapeTie::HandPlace tied = ShapeTie::handPlace(this);
    if (tied == ShapeTie::HandPlace::Refused) {
        setRotation(from);
        return;
    }
    const QString degrees = QString::number(double(to), 'g', 6);
    // A run of turns is one step; one that carries the shape folds only into
    // another that does (ValueCommand merges steps of one setter).
    if (tied == ShapeTie::HandPlace::Carrying)
        pushCommand(new ValueCommand<float>(RotateCommandId, this, from, to, turnCarryingShape, true),
                    tiedShape() ? tr("Rotate \"%1\" and its shape to %2 degrees").arg(commandName(), degrees)
                                : tr("Rotate \"%1\" to %2 degrees").arg(commandName(), degrees));
    else
        pushCommand(new RotateCommand(this, from, to), tr("Rotate \"%1\" to %2 degrees").arg(commandName(), degrees));
}

void GraphicItem::commitScaleAction(float from, float to)
{
    if (!isHeldValue(to))
        return;
    to = float(boundedScale(to));
    auto* s = qobject_cast<EditorScene*>(scene());
    if (!nestWithinBound(parentItem(), this, to)) {
        if (s)
            s->refuseEdit(kScaleValue, nestedScaleRule());
        return;
    }
    const QString text = tr("Scale \"%1\" to %2").arg(commandName()).arg(double(to), 0, 'g', 6);
    // The sprites under it move with its scale: tied ones take their shapes along.
    if (ShapeTie::tiedBelow(this))
        pushCommand(new ValueCommand<float>(ScaleCommandId, this, from, to, scaleCarryingShape, true), text);
    else
        pushCommand(new ScaleCommand(this, from, to), text);
    if (s)
        s->editTaken(kScaleValue);
}

void GraphicItem::commitOpacityAction(float from, float to)
{
    if (isHeldValue(to))
        pushCommand(new OpacityCommand(this, from, to),
                    tr("Opacity of \"%1\" to %2").arg(commandName()).arg(double(to), 0, 'g', 6));
}

void GraphicItem::commitDeleteAction()
{
    // Without a stack nothing could own the sprite afterwards, and the caller
    // still holds it: there is nothing to delete it from.
    QUndoStack* stack = undoStack();
    if (!stack)
        return;
    QUndoCommand* command = new DeleteSpriteCommand(this);
    command->setText(tr("Deleted \"%1\"").arg(commandName()));
    stack->push(command);
}

// ---------------------------------------------------------------- groups

void GraphicItem::setActive(bool active)
{
    setVisible(active);
    ShapeTie::showShapes(this);
}

// ---------------------------------------------------------------- input

void GraphicItem::notifyUpdated()
{
    if (EditorScene* s = qobject_cast<EditorScene*>(scene()))
        s->updatedObject(this);
}

void GraphicItem::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const double step = shift ? 45.0 : 5.0;
    switch (event->key()) {
    case Qt::Key_Right:
        commitRotateAction(float(rotation()), float(rotation() - step));
        break;
    case Qt::Key_Left:
        commitRotateAction(float(rotation()), float(rotation() + step));
        break;
    case Qt::Key_Up:
        commitScaleAction(float(scale()), float(scale() + 0.1));
        break;
    case Qt::Key_Down:
        commitScaleAction(float(scale()), float(scale() - 0.1));
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        commitDeleteAction();
        break;
    default:
        QGraphicsPixmapItem::keyPressEvent(event);
        break;
    }
    notifyUpdated();
}

void GraphicItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mousePressEvent(event);
    m_dragDropBehavior->handleMouseMove(this, event);
}

void GraphicItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mouseMoveEvent(event);
    m_dragDropBehavior->handleMouseMove(this, event);
    notifyUpdated();
}

bool GraphicItem::dropRefusedBy(QGraphicsSceneMouseEvent* release) const
{
    return m_dragDropBehavior->dropRefused(release);
}

bool GraphicItem::tiesOnRelease() const
{
    const auto* target = dynamic_cast<const QGraphicsItem*>(m_dragDropBehavior->currentTarget());
    return target && shapeType(ItemType(target->type()));
}

void GraphicItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mouseReleaseEvent(event);
    const bool refused = m_dragDropBehavior->dropRefused(event);
    const QString refusal = m_dragDropBehavior->refusal();
    m_dragDropBehavior->handleMouseRelease(this, spriteSheet(), event);
    // Said for the drop that was refused, not for each sprite passed over, and
    // gone with the next drag that ends well.
    if (auto* s = qobject_cast<EditorScene*>(scene())) {
        if (refused)
            s->refuseEdit(kNestValue, refusal.isEmpty() ? nestingRule() : refusal);
        else
            s->editTaken(kNestValue);
    }
    QGraphicsItem* parent = parentItem();
    if (!refused && parent && shapeType(ItemType(parent->type())))
        setPos(0, 0);
}

QVariant GraphicItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change != ItemScaleChange)
        return QGraphicsPixmapItem::itemChange(change, value);
    const double scale = value.toDouble();
    if (nestWithinBound(parentItem(), this, scale))
        return value;
    // Held at the nearer end of the sizes the nest leaves it.
    const ScaleRange at = nestedScales(parentItem(), this, 1);
    const double smallest = 1 / (spriteMaxNestedScale * at.low);
    const double largest = spriteMaxNestedScale / at.high;
    if (!(smallest <= largest))
        return this->scale();
    return std::copysign(std::clamp(std::fabs(scale), smallest, largest), scale);
}

// ---------------------------------------------------------------- drop target

bool GraphicItem::dragEntering(QGraphicsItem* item)
{
    // A nested sprite is stored by its frame name or file path alone and read
    // back with its parent's sheet, so it would lose its image under a sprite
    // of another sheet or kind: only sprites of one sheet, or loose images
    // under loose images, nest.
    if (!refusalOf(item).isEmpty())
        return false;
    return m_dragDropBehavior->handleDragEntering(item, this);
}

void GraphicItem::dragLeaving(QGraphicsItem* item)
{
    m_dragDropBehavior->handleDragLeaving(item, this);
}

void GraphicItem::dropped(QGraphicsItem* item)
{
    if (refusalOf(item).isEmpty())
        m_dragDropBehavior->handleDrop(item, this);
}

QString GraphicItem::nestingRule()
{
    return tr("A sprite can only be nested under a sprite of the same sprite sheet, "
              "and a loose image only under a loose image");
}

QString GraphicItem::nestedScaleRule()
{
    return tr("Nested sprites multiply their scales: a nest whose scales multiply past %1, or below %2, is refused")
        .arg(spriteMaxNestedScale, 0, 'g', 6)
        .arg(1 / spriteMaxNestedScale, 0, 'g', 6);
}

QString GraphicItem::refusalOf(QGraphicsItem* item) const
{
    if (!item)
        return QString();
    if (item->type() == GraphicItemType && static_cast<GraphicItem*>(item)->spriteSheet() != spriteSheet())
        return nestingRule();
    if (!nestWithinBound(this, item, item->scale()))
        return nestedScaleRule();
    return QString();
}

void GraphicItem::sync(AbstractSyncItem* other)
{
    // Only a shape leads a sprite: the sprite stands on it.
    if (const auto place = ShapeTie::placeOn(dynamic_cast<ShapeItem*>(other)))
        ShapeTie::putSprite(this, *place);
}

ShapeItem* GraphicItem::tiedShape() const
{
    return ShapeTie::shapeOf(this);
}

void GraphicItem::restoreTarget(const QPointF& position, qreal degrees, qreal value, qreal factor)
{
    CCActionTarget::restoreTarget(position, degrees, value, factor);
    ShapeTie::carryShape(this);
}

void GraphicItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The image costs the painter about the same at any size: one that crosses
    // the view is painted.
    const QRectF bounds = boundingRect();
    if (!crossesTheView(painter, bounds) || !placedToThePixel(painter, bounds))
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    QGraphicsPixmapItem::paint(painter, option, widget);
    // The translucent dot costs by its size on the device: one many times the
    // view's size would take seconds to show a tint.
    if (!nearTheView(painter, kAnchorDot))
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(QColor(0, 0, 255, 110), Qt::SolidPattern));
    painter->drawEllipse(kAnchorDot);
}

// ---------------------------------------------------------------- level file

void GraphicItem::write(IOTransformer& io)
{
    // Names written here; a dynamic property of the same name (a leftover of a
    // colour written without "r") is not written a second time.
    std::vector<std::string> written;
    auto attribute = [&io, &written](const char* name, const std::string& value) {
        io.writeAttribute(name, value);
        written.emplace_back(name);
    };
    QPointF position = pos();
    if (GraphicItem* parent = parentSprite(this))
        position -= parent->offset();

    const QString file = m_spriteSheet
        ? getSpriteFileNameFromPixmapKey(storedKey(), m_spriteSheet->imageFileName())
        : io.writtenFileName(storedKey());
    attribute("file", encodeText(file));
    if (!groupId().isEmpty())
        attribute("group", encodeText(groupId()));
    if (!name().isEmpty())
        attribute("name", encodeText(name()));
    attribute("x", encodeNumber(position.x()));
    attribute("y", encodeNumber(position.y()));
    attribute("z", encodeNumber(zValue()));
    // A value is left out when its text is the default's: one a hair off the
    // default would be written as the default's text, and the level saved
    // again after reopening would leave it out.
    const QString scaleText = textFromNumber(scale());
    if (scaleText != textFromNumber(1.0))
        attribute("scale", encodeText(scaleText));
    const QString angleText = textFromNumber(rotation());
    if (angleText != textFromNumber(0.0))
        attribute("angle", encodeText(angleText));
    if (m_flippedX)
        attribute("flipX", "true");
    if (m_flippedY)
        attribute("flipY", "true");
    const QPointF a = anchor();
    const QString anchorXText = textFromNumber(a.x());
    const QString anchorYText = textFromNumber(a.y());
    const QString middle = textFromNumber(0.5);
    if (anchorXText != middle || anchorYText != middle) {
        attribute("anchorX", encodeText(anchorXText));
        attribute("anchorY", encodeText(anchorYText));
    }
    if (m_color.isValid() && (m_color.red() != 255 || m_color.green() != 255 || m_color.blue() != 255)) {
        attribute("r", encodeNumber(m_color.red()));
        attribute("g", encodeNumber(m_color.green()));
        attribute("b", encodeNumber(m_color.blue()));
    }
    const QString opacityText = textFromNumber(opacity() * 255);
    if (opacityText != textFromNumber(255))
        attribute("opacity", encodeText(opacityText));
    if (ShapeItem* shape = tiedShape()) {
        if (shape->cpshape()) {
            // The id the physics writer gives the shape without a delegate.
            const long long id = static_cast<long long>(reinterpret_cast<std::intptr_t>(shape->cpshape()));
            attribute("shape_id", std::to_string(id));
        }
    }

    const QList<QGraphicsItem*> children = childItems();
    for (QGraphicsItem* child : children) {
        if (!writeableType(ItemType(child->type())))
            continue;
        if (IONode* node = dynamic_cast<IONode*>(child))
            io.write(*node);
    }
    writeActions(io);

    IOTransformer::Attributes rest;
    const QList<QByteArray> names = dynamicPropertyNames();
    for (const QByteArray& propertyName : names) {
        const std::string attributeName = propertyName.toStdString();
        if (std::find(written.begin(), written.end(), attributeName) != written.end())
            continue;
        rest.emplace_back(attributeName, encodeText(property(propertyName.constData()).toString()));
        written.push_back(attributeName);
    }
    const IOTransformer::Attributes extra = m_extraAttributes.toAttributes([&written](const QString& name) {
        return std::find(written.begin(), written.end(), encodeText(name)) != written.end();
    });
    rest.insert(rest.end(), extra.begin(), extra.end());
    io.writeAttributes(rest);
}

void GraphicItem::read(IOTransformer& io)
{
    const QString file = decodeText(io.readAttribute("file"));
    // A number is named by its attribute, as the file spells it.
    auto named = [&file](const char* name) { return tr("the %1 of the sprite %2").arg(QLatin1String(name), file); };
    auto number = [&io, &named](const char* name, const QString& kind, const QString& kinds) {
        return io.readNumber(name, kind, kinds, named(name));
    };
    QPointF place;
    {
        const IOTransformer::Values::Point point(io.values());
        // One after the other: the first noted names the point.
        place.setX(number("x", tr("position"), tr("positions")));
        place.setY(number("y", tr("position"), tr("positions")));
        if (GraphicItem* parent = parentSprite(this))
            place += parent->offset();
        place.setX(heldCoordinate(io, place.x(), tr("position"), tr("positions"), named("x")));
        place.setY(heldCoordinate(io, place.y(), tr("position"), tr("positions"), named("y")));
    }
    const double z = heldCoordinate(io, number("z", tr("depth"), tr("depths")), tr("depth"), tr("depths"), named("z"));
    double readOpacity = 1.0;
    if (io.attributeExists("opacity"))
        readOpacity = number("opacity", tr("sprite opacity"), tr("sprite opacities")) / 255.0;
    if (io.attributeExists("r")) {
        const int r = readColorChannel(io, "r");
        const int g = readColorChannel(io, "g");
        const int b = readColorChannel(io, "b");
        m_color.setRgb(r, g, b, m_color.alpha());
    }

    const QString group = decodeText(io.readAttribute("group"));
    m_name = decodeText(io.readAttribute("name"));

    using Kind = IOTransformer::FileKind;
    if (m_spriteSheet) {
        setPixmapKey(makeSpriteSheetPixmapKey(m_spriteSheet->imageFileName(), file));
        // A sheet that could not be read is counted once, not by its frames.
        if (m_pixmapKey.isEmpty() && !file.isEmpty() && m_spriteSheet->readError().isEmpty()
            && m_spriteSheet->texturePath().isEmpty() && QFileInfo::exists(m_spriteSheet->plistLocation()))
            io.noteUnshownFile(Kind::Image, file, true, QString());
    } else {
        QString path;
        QString why;
        PixmapCache::get()->loadLevelImage(file, io, &path, &why);
        setPixmapKey(file);
        if (m_pixmapKey.isEmpty() && !file.isEmpty())
            io.noteUnshownFile(Kind::Image, file, !QFileInfo::exists(path), why);
    }

    setPos(place);
    setZValue(z);
    setOpacity(readOpacity);
    // Qt holds an opacity to 0..1.
    if (opacity() != readOpacity)
        io.noteHeldValue(tr("sprite opacity"), tr("sprite opacities"), tr("the opacity of the sprite %1").arg(file));

    if (io.attributeExists("angle"))
        setRotation(heldAngle(io, number("angle", tr("angle"), tr("angles")), named("angle")));
    if (io.attributeExists("scale")) {
        const double s = number("scale", tr("sprite scale"), tr("sprite scales"));
        // 0 is how the file says 1; anything else kept other than it came was
        // held, at the editor's bound or at its nest's.
        const double wanted = s == 0.0 ? 1.0 : s;
        setScale(boundedScale(wanted));
        if (scale() != wanted)
            io.noteHeldValue(tr("sprite scale"), tr("sprite scales"), tr("the scale of the sprite %1").arg(file));
    }
    if (io.attributeExists("uid"))
        setProperty("uid", decodeText(io.readAttribute("uid")));

    if (io.attributeExists("flipX"))
        setFlipX(flagFromText(decodeText(io.readAttribute("flipX"))));
    if (io.attributeExists("flipY"))
        setFlipY(flagFromText(decodeText(io.readAttribute("flipY"))));

    if (io.attributeExists("anchorX") || io.attributeExists("anchorY")) {
        const IOTransformer::Values::Point point(io.values());
        QPointF a = anchor();
        if (io.attributeExists("anchorX"))
            a.setX(number("anchorX", tr("sprite anchor"), tr("sprite anchors")));
        if (io.attributeExists("anchorY"))
            a.setY(number("anchorY", tr("sprite anchor"), tr("sprite anchors")));
        setAnchor(a);
        if (m_anchor != a)
            io.noteHeldValue(tr("sprite anchor"), tr("sprite anchors"), tr("the anchor of the sprite %1").arg(file));
    }

    readShapeId(io);

    while (io.nodeExists(key_str())) {
        GraphicItem* child = new GraphicItem(spriteSheet(), m_space);
        child->setParentItem(this);
        if (!io.read(*child)) {
            delete child;
            break;
        }
    }

    readActions(io);

    // Kept apart from the Qt properties: a name the sprite declares would go
    // through its setter (some push undo commands), and is kept as it came.
    IOTransformer::Attributes rest;
    io.readAttributes(rest);
    for (const auto& attribute : rest)
        m_extraAttributes.set(decodeText(attribute.first), decodeText(attribute.second));

    if (!group.isEmpty())
        setGroupId(group);
}

void GraphicItem::readShapeId(IOTransformer& io)
{
    if (!io.attributeExists("shape_id"))
        return;
    bool ok = false;
    const long long id = decodeText(io.readAttribute("shape_id")).toLongLong(&ok);
    cpSpaceSerializer* physics = io.physics_io();
    if (!ok || !physics)
        return;
    const auto found = physics->shapeMap().find(id);
    if (found == physics->shapeMap().end() || !found->second)
        return;
    // The shape's own item: the body's user data names only the first item
    // made for the body, and every static shape shares the static body.
    ItemRegistry* registry = ItemRegistry::of(m_space);
    ShapeItem* shape = registry ? registry->itemOf(found->second) : nullptr;
    if (shape && !ShapeTie::carriesSprite(shape)) {
        io.noteSpriteOnSegment(tr("sprite %1").arg(spriteNameInMessages(this)));
        return;
    }
    // A shape carries one sprite: the last to name it keeps it.
    if (AbstractSyncItem* earlier = ShapeTie::tieAsRead(shape, this)) {
        io.noteUntiedSprite(id, spriteNameInMessages(dynamic_cast<QGraphicsItem*>(earlier)));
    }
}

void GraphicItem::readActions(IOTransformer& io)
{
    io.read(*m_actionModel);
}

// A sprite without actions stores no "actions" element.
void GraphicItem::writeActions(IOTransformer& io)
{
    if (m_actionModel->rowCount() > 0)
        io.write(*m_actionModel);
}
