#include "Toolkit/PixmapCache.h"

#include "IO/ImageFile.h"

namespace {
PixmapCache* instance = nullptr;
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
