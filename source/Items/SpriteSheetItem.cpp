#include "Items/SpriteSheetItem.h"

#include <QFileInfo>
#include <QMetaType>
#include <QPixmap>
#include <QRect>

#include "IO/ImageFile.h"
#include "IO/PlistReader.h"
#include "IO/TextCodec.h"
#include "Items/GraphicItem.h"
#include "Items/Item.h"
#include "Toolkit/SpriteListModel.h"
#include "Toolkit/PixmapCache.h"
#include "Scene/EditorScene.h"

namespace {

bool isDictionary(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

cpSpace* spaceOf(IOTransformer& transformer)
{
    EditorContext* context = transformer.context();
    return context ? context->space() : nullptr;
}

} // namespace

SpriteSheetItem::SpriteSheetItem(const QString& plistPath)
    : QObject(nullptr)
    , QGraphicsEllipseItem(-3, -3, 6, 6)
    , m_plistPath(plistPath)
    , m_plistLocation(plistPath)
    , m_model(nullptr)
{
    setUp();
    parsePlist();
}

SpriteSheetItem::SpriteSheetItem()
    : QObject(nullptr)
    , QGraphicsEllipseItem(-3, -3, 6, 6)
    , m_model(nullptr)
{
    setUp();
}

void SpriteSheetItem::setUp()
{
    m_model = new SpriteListModel(this);
    setZValue(SpriteSheetZ);
    setFlags(QGraphicsItem::GraphicsItemFlags());
}

int SpriteSheetItem::type() const
{
    return SpriteSheetItemType;
}

std::string SpriteSheetItem::key()
{
    return key_str();
}

void SpriteSheetItem::parsePlist()
{
    plistReader plist;
    // A missing or malformed file leaves the map empty: the sheet keeps no frames
    // and the level goes on opening.
    m_readError.clear();
    m_texturePath.clear();
    m_textureError.clear();
    if (!plist.readFile(m_plistLocation))
        m_readError = plist.errorString();

    const QVariant metadata = plist.value(QStringLiteral("metadata"));
    if (!isDictionary(metadata))
        return;
    m_imageFileName = metadata.toMap().value(QStringLiteral("textureFileName")).toString();

    const QFileInfo plistInfo(m_plistLocation);
    // absolutePath, not canonicalPath: the latter is "." for a file that is gone.
    const QString folder = plistInfo.absolutePath();
    QString texturePath = folder + QLatin1Char('/') + m_imageFileName;
    const QString named = texturePath;
    if (!QFileInfo(texturePath).isFile())
        texturePath = folder + QLatin1Char('/') + plistInfo.baseName() + QStringLiteral(".png");

    PixmapCache* cache = PixmapCache::get();
    QPixmap texture;
    if (!cache->find(texturePath, &texture)) {
        texture = readImageFile(texturePath, &m_textureError);
        cache->insert(texturePath, texture);
        // Named as the plist names it, unless only the stand-in is there.
        if (texture.isNull())
            m_texturePath = QFileInfo::exists(texturePath) ? texturePath : named;
    }

    const QVariant frames = plist.value(QStringLiteral("frames"));
    if (!isDictionary(frames))
        return;
    const QVariantMap frameMap = frames.toMap();
    for (auto it = frameMap.constBegin(); it != frameMap.constEnd(); ++it) {
        if (!isDictionary(it.value()))
            continue;
        bool withinBounds = true;
        const QRect rect = plistReader::parseStringToRect(
            it.value().toMap().value(QStringLiteral("frame")).toString(), &withinBounds);
        const QString frameKey = makeSpriteSheetPixmapKey(m_imageFileName, it.key());
        QPixmap pixmap;
        if (!cache->find(frameKey, &pixmap)) {
            // An empty rectangle (one that did not parse) shows the whole
            // texture; one beyond any texture's size shows nothing. Otherwise
            // only what the texture holds: a frame reaching far outside it
            // would make an image of its own size.
            const QRect inside = rect.intersected(texture.rect());
            if (withinBounds && rect.isEmpty())
                pixmap = texture.copy();
            else if (withinBounds && !inside.isEmpty())
                pixmap = texture.copy(inside);
            cache->insert(frameKey, pixmap);
        }
        m_model->appendRow(new SpriteListModelItem(pixmap, it.key(), frameKey));
    }
}

void SpriteSheetItem::noteUnshown(IOTransformer& transformer) const
{
    using Kind = IOTransformer::FileKind;
    if (m_plistPath.isEmpty())
        return;
    if (!QFileInfo::exists(m_plistLocation))
        transformer.noteUnshownFile(Kind::SpriteSheet, m_plistPath, true, QString());
    else if (!m_readError.isEmpty())
        transformer.noteUnshownFile(Kind::SpriteSheet, m_plistPath, false, m_readError);
    else if (!m_texturePath.isEmpty())
        transformer.noteUnshownFile(Kind::Image, m_texturePath, !QFileInfo::exists(m_texturePath), m_textureError);
}

void SpriteSheetItem::write(IOTransformer& transformer)
{
    transformer.writeAttribute("file", encodeText(transformer.writtenFileName(m_plistPath)));
    transformer.writeAttribute("z", encodeNumber(zValue()));
    const QList<QGraphicsItem*> children = childItems();
    for (QGraphicsItem* child : children) {
        if (child->type() != GraphicItemType)
            continue;
        if (IONode* node = dynamic_cast<IONode*>(child))
            transformer.write(*node);
    }
}

void SpriteSheetItem::read(IOTransformer& transformer)
{
    m_plistPath = decodeText(transformer.readAttribute("file"));
    setZValue(transformer.readNumber("z", tr("depth"), tr("depths"), tr("the z of the sprite sheet %1").arg(m_plistPath)));

    m_plistLocation = transformer.findFile(m_plistPath);
    if (QFileInfo::exists(m_plistLocation))
        parsePlist();
    noteUnshown(transformer);

    // The sprites are read even without the plist: they keep their frame names
    // and are written back, so a sheet that is missing for now loses nothing.
    cpSpace* space = spaceOf(transformer);
    while (transformer.nodeExists(GraphicItem::key_str())) {
        GraphicItem* sprite = new GraphicItem(this, space);
        if (!transformer.read(*sprite)) {
            delete sprite;
            break;
        }
    }
}
