#include "Toolkit/PixmapCache.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmapCache>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "IO/IOTransformer.h"
#include "IO/ImageFile.h"

namespace {

PixmapCache* instance = nullptr;

// How long after its last change a file's times are taken to tell any later
// write: a write lands in a clock tick of the file system, coarse on some (a
// second, two on FAT), and one in the tick of the change before leaves the
// times as they were. Generous, as a file over the network is stamped by the
// server's clock.
constexpr qint64 kSettledNanoseconds = 2'000'000'000;

qint64 nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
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
    const FileState state = fileState(path);
    if (find(key, &pixmap) && (file == m_files.cend() ? key == path : file->path == path && file->unchanged(state)))
        return pixmap;
    // The state is taken before the read: a change during it shows on the next.
    ReadFile read{path, state, QByteArray()};
    pixmap = readImageFile(path, error, &read.digest);
    insert(key, pixmap);
    m_files.insert(key, read);
    return pixmap;
}

void PixmapCache::keepAlsoUnder(const QString& key, const QString& otherKey)
{
    const auto file = m_files.constFind(key);
    const bool fromFile = file != m_files.cend();
    const ReadFile read = fromFile ? *file : ReadFile();
    insert(otherKey, retrieve(key));
    if (fromFile)
        m_files.insert(otherKey, read);
}

bool PixmapCache::changedOnDisk(const QString& key)
{
    const auto file = m_files.find(key);
    if (file == m_files.end() || file->digest.isEmpty() || retrieve(key).isNull())
        return false;
    const FileState state = fileState(file->path);
    if (file->unchanged(state))
        return false;
    if (imageFileDigest(file->path) != file->digest)
        return true;
    // The same bytes: the next save compares with the state taken before they
    // were read, which may have settled by then.
    file->state = state;
    return false;
}

bool PixmapCache::ReadFile::unchanged(const FileState& now) const
{
    return state.settled && !now.fields.isEmpty() && now.fields == state.fields;
}

PixmapCache::FileState PixmapCache::fileState(const QString& path)
{
    FileState state;
    struct stat info;
    if (path.startsWith(QLatin1Char(':')) || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long fields[] = {
        static_cast<long long>(info.st_dev),          static_cast<long long>(info.st_ino),
        static_cast<long long>(info.st_size),         static_cast<long long>(info.st_mtim.tv_sec),
        static_cast<long long>(info.st_mtim.tv_nsec), static_cast<long long>(info.st_ctim.tv_sec),
        static_cast<long long>(info.st_ctim.tv_nsec),
    };
    state.fields = QByteArray(reinterpret_cast<const char*>(fields), sizeof fields);
    const qint64 changed = std::max(nanoseconds(info.st_mtim), nanoseconds(info.st_ctim));
    state.settled = nanoseconds(now) - changed > kSettledNanoseconds;
    return state;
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
