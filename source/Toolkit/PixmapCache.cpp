#include "Toolkit/PixmapCache.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmapCache>

#include <sys/stat.h>

#include "IO/IOTransformer.h"
#include "IO/ImageFile.h"

namespace {

PixmapCache* instance = nullptr;

// The file's identity, size and times as they are now; empty when it is not
// there. Equal states are taken for unchanged bytes when a key is read again.
QByteArray fileState(const QString& path)
{
    struct stat info;
    if (path.startsWith(QLatin1Char(':')) || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QByteArray();
    const long long fields[] = {
        static_cast<long long>(info.st_dev),          static_cast<long long>(info.st_ino),
        static_cast<long long>(info.st_size),         static_cast<long long>(info.st_mtim.tv_sec),
        static_cast<long long>(info.st_mtim.tv_nsec), static_cast<long long>(info.st_ctim.tv_sec),
        static_cast<long long>(info.st_ctim.tv_nsec),
    };
    return QByteArray(reinterpret_cast<const char*>(fields), sizeof fields);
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
    // Qt's pixmap cache, where the Sprites list keeps its images under their
    // keys, may hold what the key named before: it would show the other image.
    QPixmapCache::remove(key);
    m_pixmaps.insert(key, pixmap);
    m_files.remove(key);
}

QPixmap PixmapCache::loadFile(const QString& key, const QString& path, QString* error)
{
    QPixmap pixmap;
    const auto file = m_files.constFind(key);
    const QByteArray state = fileState(path);
    if (find(key, &pixmap)
        && (file == m_files.cend() ? key == path : file->path == path && !state.isEmpty() && file->state == state))
        return pixmap;
    // The state is taken before the read: a change during it shows on the next.
    ReadFile read{path, state, QByteArray()};
    pixmap = readImageFile(path, error, &read.digest);
    insert(key, pixmap);
    m_files.insert(key, read);
    return pixmap;
}

bool PixmapCache::changedOnDisk(const QString& key) const
{
    const auto file = m_files.constFind(key);
    if (file == m_files.cend() || file->digest.isEmpty() || retrieve(key).isNull())
        return false;
    return imageFileDigest(file->path) != file->digest;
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

QPixmap PixmapCache::resolve(const QString& key)
{
    QPixmap pixmap;
    if (!find(key, &pixmap))
        pixmap = loadFile(key, key);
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
