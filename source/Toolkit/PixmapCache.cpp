#include "Toolkit/PixmapCache.h"

#include <QFileInfo>

#include "IO/IOTransformer.h"
#include "IO/ImageFile.h"

namespace {
PixmapCache* instance = nullptr;
}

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

PixmapCache* PixmapCache::get()
{
    if (!instance)
        instance = new PixmapCache;
    return instance;
}

void PixmapCache::destroy()
{
    delete instance;
    instance = nullptr;
}

QPixmap PixmapCache::retrieve(const QString& key) const
{
    return m_pixmaps.value(key);
}

void PixmapCache::insert(const QString& key, const QPixmap& pixmap)
{
    m_pixmaps.insert(key, pixmap);
    m_files.remove(key);
}

QPixmap PixmapCache::loadFile(const QString& key, const QString& path, QString* error)
{
    QPixmap pixmap;
    const auto file = m_files.constFind(key);
    if (find(key, &pixmap) && (file == m_files.cend() ? key == path : *file == path))
        return pixmap;
    pixmap = readImageFile(path, error);
    insert(key, pixmap);
    m_files.insert(key, path);
    return pixmap;
}

bool PixmapCache::find(const QString& key, QPixmap* out) const
{
    const QPixmap pixmap = retrieve(key);
    if (out)
        *out = pixmap;
    return !pixmap.isNull();
}

QPixmap PixmapCache::loadLevelImage(const QString& name, const IOTransformer& io, QString* path, QString* error)
{
    const QString found = io.findFile(name);
    if (path)
        *path = found;
    return loadFile(name, found, error);
}

QPixmap PixmapCache::resolve(const QString& key) const
{
    QPixmap pixmap;
    if (!find(key, &pixmap))
        pixmap = readImageFile(key);
    return pixmap;
}

QPixmap PixmapCache::resolveFrame(const QString& key, const QString& image, const QString& plistLocation) const
{
    QPixmap pixmap;
    if (find(key, &pixmap))
        return pixmap;
    // absolutePath: canonicalPath is "." for a plist that is gone.
    const QString frame = getSpriteFileNameFromPixmapKey(key, image);
    return readImageFile(QFileInfo(plistLocation).absolutePath() + QLatin1Char('/') + frame);
}
