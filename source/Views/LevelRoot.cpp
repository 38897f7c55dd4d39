#include "Views/LevelRoot.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QList>
#include <QMetaObject>

#include <algorithm>
#include <utility>
#include <vector>

#include "IO/ExtraAttributes.h"
#include "IO/IOTransformer.h"
#include "IO/TextCodec.h"
#include "Items/ColorMarkerItem.h"
#include "Items/GraphicItem.h"
#include "Items/Item.h"
#include "Items/LineItem.h"
#include "Items/PathItem.h"
#include "Items/PolyItem.h"
#include "Items/SpriteSheetItem.h"
#include "Items/TextItem.h"
#include "Views/EditorView.h"
#include "cpSpaceSerializer/PhysicsRules.h"
#include "propertyeditor/NumberRange.h"

namespace {

// The attributes the root element always writes; a dynamic property of one of
// these names is not written a second time.
const char* const rootAttributes[] = {"bottom", "left", "top", "right", "editScale",
                                      "topColor", "midColor", "bottomColor"};

bool isRootAttribute(const QByteArray& name)
{
    for (const char* fixed : rootAttributes) {
        if (name == fixed)
            return true;
    }
    return false;
}

std::string numberAttribute(float value)
{
    return encodeNumber(double(value));
}

} // namespace

LevelRoot::LevelRoot(EditorView* view, ExtraAttributes* extraAttributes)
    : m_view(view)
    , m_extraAttributes(extraAttributes)
{
}

void LevelRoot::setRegistrars(std::function<void(SpriteSheetItem*)> addSpriteSheet,
                              std::function<void(const QString&)> addSprite)
{
    m_addSpriteSheet = std::move(addSpriteSheet);
    m_addSprite = std::move(addSprite);
}

void LevelRoot::write(IOTransformer& transformer)
{
    transformer.writeAttribute("bottom", numberAttribute(m_view->boundsBottom()));
    transformer.writeAttribute("left", numberAttribute(m_view->boundsLeft()));
    transformer.writeAttribute("top", numberAttribute(m_view->boundsTop()));
    transformer.writeAttribute("right", numberAttribute(m_view->boundsRight()));
    transformer.writeAttribute("editScale", numberAttribute(m_view->editScale()));
    transformer.writeAttribute("topColor", encodeText(m_view->topColor().name()));
    transformer.writeAttribute("midColor", encodeText(m_view->midColor().name()));
    transformer.writeAttribute("bottomColor", encodeText(m_view->bottomColor().name()));

    // The reader keeps no fixed name among them, and the panel adds none.
    IOTransformer::Attributes rest = m_extraAttributes->toAttributes([](const QString&) { return false; });
    const QList<QByteArray> names = m_view->dynamicPropertyNames();
    for (const QByteArray& name : names) {
        // Qt keeps its own bookkeeping on widgets under "_q_" names: no level data.
        if (isRootAttribute(name) || name.startsWith("_q_") || m_extraAttributes->contains(decodeText(name.constData(), name.size())))
            continue;
        rest.emplace_back(name.toStdString(), encodeText(m_view->property(name.constData()).toString()));
    }
    transformer.writeAttributes(rest);

    // Lowest first: the reader stacks later elements of a kind above earlier
    // ones, so a saved and reopened level keeps its stacking. Children are
    // written by their parents, and the physics items go to the physics file.
    // The reader takes one kind after the other, so at equal z it stacks by
    // kind: items of equal z are written in that order too, and a level saved
    // again after reopening writes the same bytes. Equal is as written: z
    // values that differ past the digits a file keeps reopen equal.
    const QList<QGraphicsItem*> all = m_view->editorScene()->items(Qt::AscendingOrder);
    std::vector<QGraphicsItem*> written;
    written.reserve(size_t(all.size()));
    for (QGraphicsItem* item : all) {
        if (writeableType(ItemType(item->type())) && !item->parentItem())
            written.push_back(item);
    }
    const auto byKind = [](const QGraphicsItem* a, const QGraphicsItem* b) {
        return levelReadingRank(a->type()) < levelReadingRank(b->type());
    };
    for (auto run = written.begin(); run != written.end();) {
        // Runs of equal written z in the ascending list.
        const QString z = textFromNumber((*run)->zValue());
        auto end = run + 1;
        while (end != written.end() && textFromNumber((*end)->zValue()) == z)
            ++end;
        std::stable_sort(run, end, byKind);
        run = end;
    }
    for (QGraphicsItem* item : written) {
        if (IONode* node = dynamic_cast<IONode*>(item))
            transformer.write(*node);
    }
}

template <typename Item, typename Make, typename Registered>
void LevelRoot::readItems(IOTransformer& transformer, Make make, Registered registered)
{
    while (transformer.nodeExists(Item::key_str())) {
        Item* item = make();
        m_view->editorScene()->addItem(item);
        if (!transformer.read(*item)) {
            delete item;
            return;
        }
        registered(item);
    }
}

void LevelRoot::read(IOTransformer& transformer)
{
    // Each is a number row of the property panel: a value past what the row
    // holds is held there, so that the row shows it and writes it back as it
    // is; the open tells it.
    auto number = [&transformer](const char* name, const QString& kind, const QString& kinds, const QString& what) {
        const double read = transformer.readNumber(name, kind, kinds, what);
        const double kept = withinNumberRow(read);
        if (kept != read)
            transformer.noteHeldValue(kind, kinds, what);
        return float(kept);
    };
    const auto tr = [](const char* text) { return QCoreApplication::translate("LevelRoot", text); };
    const auto bound = [&](const char* name, const char* what) {
        return number(name, tr("level bound"), tr("level bounds"), tr(what));
    };
    if (transformer.attributeExists("bottom"))
        m_view->setBoundsBottom(bound("bottom", QT_TRANSLATE_NOOP("LevelRoot", "the level's bottom bound")));
    if (transformer.attributeExists("left"))
        m_view->setBoundsLeft(bound("left", QT_TRANSLATE_NOOP("LevelRoot", "the level's left bound")));
    if (transformer.attributeExists("top"))
        m_view->setBoundsTop(bound("top", QT_TRANSLATE_NOOP("LevelRoot", "the level's top bound")));
    if (transformer.attributeExists("right"))
        m_view->setBoundsRight(bound("right", QT_TRANSLATE_NOOP("LevelRoot", "the level's right bound")));
    if (transformer.attributeExists("editScale"))
        m_view->setEditScale(number("editScale", tr("edit scale"), tr("edit scales"), tr("the level's edit scale")));
    // A colour that is missing or no colour keeps the level's default: an
    // invalid one would be painted and saved as black.
    auto color = [&transformer](const char* name) {
        return transformer.attributeExists(name) ? QColor(decodeText(transformer.readAttribute(name))) : QColor();
    };
    const QColor top = color("topColor");
    const QColor mid = color("midColor");
    const QColor bottom = color("bottomColor");
    if (top.isValid())
        m_view->setTopColor(top);
    if (mid.isValid())
        m_view->setMidColor(mid);
    if (bottom.isValid())
        m_view->setBottomColor(bottom);

    IOTransformer::Attributes rest;
    transformer.readAttributes(rest);
    const QMetaObject* meta = m_view->metaObject();
    for (const auto& attribute : rest) {
        const char* name = attribute.first.c_str();
        const QString value = decodeText(attribute.second);
        // The canvas's own level properties are applied through their setters.
        // Every other name, one the widget itself declares included, is kept
        // as it came; a second copy of a fixed attribute would be written twice.
        if (meta->indexOfProperty(name) >= meta->propertyOffset() && m_view->setProperty(name, value))
            continue;
        if (!isRootAttribute(QByteArray(name)))
            m_extraAttributes->set(decodeText(attribute.first), value);
    }

    auto nothing = [](QGraphicsItem*) {};
    // One kind after the other, in the order of levelElementTypes().
    for (ItemType type : levelElementTypes()) {
        switch (type) {
        case PolyItemType:
            readItems<PolyItem>(transformer, [] { return new PolyItem(false); }, nothing);
            break;
        case SpriteSheetItemType:
            readItems<SpriteSheetItem>(transformer, [] { return new SpriteSheetItem(); },
                                       [this](SpriteSheetItem* sheet) { registerSpriteSheet(sheet); });
            break;
        case GraphicItemType:
            readItems<GraphicItem>(transformer, [this] { return new GraphicItem(nullptr, m_view->space()); },
                                   [this](GraphicItem* sprite) { registerSprite(sprite->pixmapKey()); });
            break;
        case LineItemType:
            readItems<LineItem>(transformer, [] { return new LineItem(); }, nothing);
            break;
        case PathItemType:
            readItems<PathItem>(transformer, [] { return new PathItem(QPointF(0, 0)); }, nothing);
            break;
        case TextItemType:
            readItems<TextItem>(transformer, [] { return new TextItem(nullptr); }, nothing);
            break;
        case ColorMarkerItemType:
            readItems<ColorMarkerItem>(transformer, [] { return new ColorMarkerItem(); }, nothing);
            break;
        default:
            qWarning("No level reader for item type %d", int(type));
            break;
        }
    }
}

// The one place where the level reader reaches the main window, through the
// calls that EditorView::setLevelEditor binds.
void LevelRoot::registerSpriteSheet(SpriteSheetItem* sheet)
{
    if (!m_addSpriteSheet || !sheet)
        return;
    m_addSpriteSheet(sheet);
}

void LevelRoot::registerSprite(const QString& pixmapKey)
{
    if (!m_addSprite || pixmapKey.isEmpty())
        return;
    m_addSprite(pixmapKey);
}
