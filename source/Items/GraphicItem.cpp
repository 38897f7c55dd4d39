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
#include "IO/imagefile.h"
#include "IO/textcodec.h"
#include "Commands/UndoCommands.h"
#include "Items/ShapeItem.h"
#include "Items/SmallShapePaint.h"
#include "Items/SpriteSheetItem.h"
#include "Toolkit/PixmapCache.h"
#include "Scene/EditorScene.h"
#include "cpSpaceSerializer/cpSpaceSerializer.h"

namespace {

// The dot that marks a sprite's anchor, in its own units.
const QRectF kAnchorDot(-2, -2, 4, 4);

double numberAttribute(IOTransformer& io, const char* name)
{
    return decodeNumber(io.readAttribute(name));
}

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

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Qt 6 compares points relative to their size; positions and anchors are
// compared with a fixed tolerance per coordinate instead.
bool samePoint(QPointF a, QPointF b)
{
    return std::fabs(a.x() - b.x()) <= 1e-12 && std::fabs(a.y() - b.y()) <= 1e-12;
}

// Rotation in the scene, summed up the parent chain (shapes are never scaled).
qreal sceneRotation(const QGraphicsItem* item)
{
    qreal angle = 0;
    for (; item; item = item->parentItem())
        angle += item->rotation();
    return angle;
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

// The shape item that wraps shape: the body's user data names the first item
// made for the body, and shapes glued onto it are that item's descendants.
ShapeItem* findShapeItem(cpShape* shape)
{
    cpBody* body = cpShapeGetBody(shape);
    if (!body)
        return nullptr;
    ShapeItem* first = qobject_cast<ShapeItem*>(static_cast<QObject*>(cpBodyGetUserData(body)));
    if (!first || first->cpshape() == shape)
        return first;
    if (QGraphicsItem* host = dynamic_cast<QGraphicsItem*>(first)) {
        QList<QGraphicsItem*> pending = host->childItems();
        while (!pending.isEmpty()) {
            QGraphicsItem* child = pending.takeFirst();
            if (shapeType(ItemType(child->type()))) {
                ShapeItem* candidate = dynamic_cast<ShapeItem*>(child);
                if (candidate && candidate->cpshape() == shape)
                    return candidate;
            }
            pending.append(child->childItems());
        }
    }
    return first;
}

} // namespace

QString makeSpriteSheetPixmapKey(const QString& image, const QString& frame)
{
    return QLatin1Char('[') + image + QStringLiteral("] - ") + frame;
}

QString getSpriteFileNameFromPixmapKey(const QString& key, const QString& image)
{
    QString name = key;
    name.remove(QLatin1Char('[') + image + QStringLiteral("] - "), Qt::CaseSensitive);
    return name;
}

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
    setFlags(QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable
             | QGraphicsItem::ItemIsFocusable);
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

void GraphicItem::setPixmapKey(QString key)
{
    QPixmap pixmap;
    if (!PixmapCache::get()->find(key, &pixmap)) {
        if (m_spriteSheet) {
            // The frame's own file beside the plist stands in for a sheet whose
            // texture is missing. absolutePath: canonicalPath is "." for a
            // plist that is gone.
            const QString frame = getSpriteFileNameFromPixmapKey(key, m_spriteSheet->imageFileName());
            const QString path = QFileInfo(m_spriteSheet->plistLocation()).absolutePath()
                + QLatin1Char('/') + frame;
            pixmap = readImageFile(path);
        } else {
            pixmap = readImageFile(key);
        }
    }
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
    if (!finite(anchor))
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
    if (std::isfinite(z))
        setZValue(boundedCoordinate(z));
}

void GraphicItem::setFlipX(bool flip)
{
    if (flip == m_flippedX)
        return;
    m_flippedX = flip;
    if (!pixmap().isNull())
        setPixmap(mirrored(pixmap(), true, false));
}

void GraphicItem::setFlipY(bool flip)
{
    if (flip == m_flippedY)
        return;
    m_flippedY = flip;
    if (!pixmap().isNull())
        setPixmap(mirrored(pixmap(), false, true));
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
    if (!finite(to))
        return;
    to = boundedCoordinates(to);
    pushCommand(new MoveCommand(this, from, to),
                tr("Move \"%1\" to (%2, %3)").arg(commandName()).arg(to.x(), 0, 'g', 6).arg(to.y(), 0, 'g', 6));
}

void GraphicItem::commitRotateAction(float from, float to)
{
    if (std::isfinite(to))
        pushCommand(new RotateCommand(this, from, to),
                    tr("Rotate \"%1\" to %2 degrees").arg(commandName()).arg(double(to), 0, 'g', 6));
}

void GraphicItem::commitScaleAction(float from, float to)
{
    if (!std::isfinite(to))
        return;
    to = float(boundedScale(to));
    pushCommand(new ScaleCommand(this, from, to),
                tr("Scale \"%1\" to %2").arg(commandName()).arg(double(to), 0, 'g', 6));
}

void GraphicItem::commitOpacityAction(float from, float to)
{
    if (std::isfinite(to))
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
    QUndoCommand* command = new DeleteCommand(this);
    command->setText(tr("Deleted \"%1\"").arg(commandName()));
    stack->push(command);
}

// ---------------------------------------------------------------- groups

void GraphicItem::setActive(bool active)
{
    setVisible(active);
    if (pair && pair->syncee() == this) {
        if (QGraphicsItem* driver = dynamic_cast<QGraphicsItem*>(pair->syncer()))
            driver->setVisible(active);
    }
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
    m_pressPosition = pos();
    m_movedAlong.clear();
    if (QGraphicsScene* s = scene()) {
        for (QGraphicsItem* item : s->selectedItems()) {
            if (item != this && item->flags().testFlag(QGraphicsItem::ItemIsMovable))
                m_movedAlong.emplace_back(item, item->pos());
        }
    }
    m_dragDropBehavior->handleMouseMove(this, event);
}

void GraphicItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mouseMoveEvent(event);
    m_dragDropBehavior->handleMouseMove(this, event);
    notifyUpdated();
}

void GraphicItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsPixmapItem::mouseReleaseEvent(event);
    const bool refused = m_dragDropBehavior->dropRefused(event);
    m_dragDropBehavior->handleMouseRelease(this, spriteSheet(), event);
    // Said for the drop that was refused, not for each sprite passed over, and
    // gone with the next drag that ends well.
    if (auto* s = qobject_cast<EditorScene*>(scene())) {
        if (refused)
            s->showMessage(nestingRule());
        else
            s->withdrawMessage(nestingRule());
    }
    if (refused) {
        // The drag moved the sprite and the other selected items along; a
        // refused drop is no move. An item that left the selection (or the
        // scene) meanwhile is not touched.
        setPos(m_pressPosition);
        if (QGraphicsScene* s = scene()) {
            const QList<QGraphicsItem*> selected = s->selectedItems();
            for (const auto& [item, position] : m_movedAlong) {
                if (selected.contains(item))
                    item->setPos(position);
            }
        }
        m_movedAlong.clear();
        return;
    }
    // The other selected sprites the drag carried move with this one in one
    // step of the history, so that one Undo takes them all back.
    std::vector<std::pair<GraphicItem*, QPointF>> carried;
    if (QGraphicsScene* s = scene()) {
        const QList<QGraphicsItem*> selected = s->selectedItems();
        for (const auto& [item, position] : m_movedAlong) {
            // Looked at only once found in the selection: one freed meanwhile is not there.
            if (selected.contains(item) && item->type() == GraphicItemType && !samePoint(item->pos(), position))
                carried.emplace_back(static_cast<GraphicItem*>(item), position);
        }
    }
    m_movedAlong.clear();
    QGraphicsItem* parent = parentItem();
    if (parent && shapeType(ItemType(parent->type())))
        setPos(0, 0);
    const bool moved = !samePoint(pos(), m_pressPosition);
    const int movedSprites = int(carried.size()) + (moved ? 1 : 0);
    QUndoStack* stack = undoStack();
    const bool together = stack && movedSprites > 1;
    if (together)
        stack->beginMacro(tr("Move %1 sprites").arg(movedSprites));
    if (moved)
        commitMoveAction(m_pressPosition, pos());
    for (const auto& [sprite, position] : carried)
        sprite->commitMoveAction(position, sprite->pos());
    if (together)
        stack->endMacro();
}

// ---------------------------------------------------------------- drop target

bool GraphicItem::dragEntering(QGraphicsItem* item)
{
    // A nested sprite is stored by its frame name or file path alone and read
    // back with its parent's sheet, so it would lose its image under a sprite
    // of another sheet or kind: only sprites of one sheet, or loose images
    // under loose images, nest.
    if (!acceptsNested(item))
        return false;
    return m_dragDropBehavior->handleDragEntering(item, this);
}

void GraphicItem::dragLeaving(QGraphicsItem* item)
{
    m_dragDropBehavior->handleDragLeaving(item, this);
}

void GraphicItem::dropped(QGraphicsItem* item)
{
    if (acceptsNested(item))
        m_dragDropBehavior->handleDrop(item, this);
}

QString GraphicItem::nestingRule()
{
    return tr("A sprite can only be nested under a sprite of the same sprite sheet, "
              "and a loose image only under a loose image");
}

bool GraphicItem::acceptsNested(QGraphicsItem* item) const
{
    return !item || item->type() != GraphicItemType
        || static_cast<GraphicItem*>(item)->spriteSheet() == spriteSheet();
}

void GraphicItem::sync(AbstractSyncItem* other)
{
    const QGraphicsItem* driver = dynamic_cast<QGraphicsItem*>(other);
    if (!driver)
        return;
    const QPointF scenePoint = driver->scenePos();
    const qreal angle = sceneRotation(driver);
    if (QGraphicsItem* parent = parentItem()) {
        setPos(parent->mapFromScene(scenePoint));
        setRotation(angle - sceneRotation(parent));
    } else {
        setPos(scenePoint);
        setRotation(angle);
    }
}

void GraphicItem::restoreTarget(const QPointF& position, qreal degrees, qreal value, qreal factor)
{
    CCActionTarget::restoreTarget(position, degrees, value, factor);
    if (pair && pair->syncee() == this) {
        if (ShapeItem* shape = dynamic_cast<ShapeItem*>(pair->syncer()))
            shape->followSyncee(this);
    }
}

void GraphicItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // Nested sprites multiply their scales, past what a double places and then
    // past any number. Short of that the image costs the painter about the
    // same at any size: one that crosses the view is painted.
    const QRectF bounds = boundingRect();
    if (!paintableTransform(painter) || !crossesTheView(painter, bounds) || !placedToThePixel(painter, bounds))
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
    if (pair && pair->syncee() == this) {
        ShapeItem* shape = dynamic_cast<ShapeItem*>(pair->syncer());
        if (shape && shape->cpshape()) {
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
    double x = numberAttribute(io, "x");
    double y = numberAttribute(io, "y");
    const double z = numberAttribute(io, "z");
    double readOpacity = 1.0;
    if (io.attributeExists("opacity"))
        readOpacity = numberAttribute(io, "opacity") / 255.0;
    if (io.attributeExists("r")) {
        auto channel = [&io](const char* name) {
            return qBound(0, decodeText(io.readAttribute(name)).toInt(), 255);
        };
        const int r = channel("r");
        const int g = channel("g");
        const int b = channel("b");
        m_color.setRgb(r, g, b, m_color.alpha());
    }

    const QString file = decodeText(io.readAttribute("file"));
    const QString group = decodeText(io.readAttribute("group"));
    m_name = decodeText(io.readAttribute("name"));

    if (GraphicItem* parent = parentSprite(this)) {
        x += parent->offset().x();
        y += parent->offset().y();
    }

    using Kind = IOTransformer::FileKind;
    if (m_spriteSheet) {
        setPixmapKey(makeSpriteSheetPixmapKey(m_spriteSheet->imageFileName(), file));
        // A sheet that could not be read is counted once, not by its frames.
        if (m_pixmapKey.isEmpty() && !file.isEmpty() && m_spriteSheet->readError().isEmpty()
            && m_spriteSheet->texturePath().isEmpty() && QFileInfo::exists(m_spriteSheet->plistLocation()))
            io.noteUnshownFile(Kind::Image, file, true, QString());
    } else {
        // Kept under its name as stored, found where the level is.
        const QString path = io.findFile(file);
        QString why;
        PixmapCache::get()->loadFile(file, path, &why);
        setPixmapKey(file);
        if (m_pixmapKey.isEmpty() && !file.isEmpty())
            io.noteUnshownFile(Kind::Image, file, !QFileInfo::exists(path), why);
    }

    setPos(x, y);
    setZValue(z);
    setOpacity(readOpacity);

    if (io.attributeExists("angle"))
        setRotation(numberAttribute(io, "angle"));
    if (io.attributeExists("scale")) {
        const double s = numberAttribute(io, "scale");
        setScale(s == 0.0 ? 1.0 : boundedScale(s));
    }
    if (io.attributeExists("uid"))
        setProperty("uid", decodeText(io.readAttribute("uid")));

    if (io.attributeExists("flipX"))
        setFlipX(flagFromText(decodeText(io.readAttribute("flipX"))));
    if (io.attributeExists("flipY"))
        setFlipY(flagFromText(decodeText(io.readAttribute("flipY"))));

    if (io.attributeExists("anchorX") || io.attributeExists("anchorY")) {
        QPointF a = anchor();
        if (io.attributeExists("anchorX"))
            a.setX(numberAttribute(io, "anchorX"));
        if (io.attributeExists("anchorY"))
            a.setY(numberAttribute(io, "anchorY"));
        setAnchor(a);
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
    if (ShapeItem* shape = findShapeItem(found->second))
        shape->syncWithSyncee(this);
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
