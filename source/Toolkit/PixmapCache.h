#ifndef PIXMAPCACHE_H
#define PIXMAPCACHE_H

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>

class IOTransformer;

// The key of frame `frame` of the sheet texture `image`: "[image] - frame".
QString makeSpriteSheetPixmapKey(const QString& image, const QString& frame);
// The key with every "[image] - " prefix removed (case-sensitive); a key
// without it comes back unchanged.
QString getSpriteFileNameFromPixmapKey(const QString& key, const QString& image);

// The process-wide map from pixmap key (a loose image's path, or a sheet frame's
// key) to its image, kept apart from Qt's own pixmap cache so that nothing is
// ever evicted behind the sprites' back. GUI thread only.
//
// The instance lives on the heap and is never destroyed at static destruction:
// pixmaps must not outlive the QGuiApplication.
class PixmapCache : public QObject
{
public:
    static PixmapCache* get();
    // Deletes the instance; the next get() makes a new, empty one.
    static void destroy();

    // The pixmap stored under the key; a null pixmap when there is none.
    QPixmap retrieve(const QString& key) const;
    // Stores the pixmap under the key, replacing any earlier one; Qt's pixmap
    // cache drops what it kept under the key.
    void insert(const QString& key, const QPixmap& pixmap);
    // Sets out to retrieve(key); true when that pixmap is not null, so a key
    // stored with a null pixmap counts as missing.
    bool find(const QString& key, QPixmap* out) const;
    // The image of the file at path, kept under key (a level's image is kept
    // under its name as the level gives it, which may be relative): read once
    // while the key holds that file's image as the file still is, and read
    // again when it holds another file's (the same relative name beside
    // another level) or the file changed since. A null pixmap when it cannot
    // be read; error then says why.
    QPixmap loadFile(const QString& key, const QString& path, QString* error = nullptr);
    // Whether the file the key's image was read from no longer holds what was
    // read (replaced, removed or moved away since). False for a key whose
    // image was not read from a file. The file is read only when its identity,
    // size or times differ from those it had when read, or when those were
    // too recent to tell a later write.
    bool changedOnDisk(const QString& key);
    // What the key holds (the image and the file it was read from) is kept
    // under the other key too, for a level that now names the file so.
    void keepAlsoUnder(const QString& key, const QString& otherKey);
    // The image a level names, kept under the name as the level gives it and
    // read from where the level's reader finds that name (beside the level);
    // path is set to that place.
    QPixmap loadLevelImage(const QString& name, const IOTransformer& io, QString* path, QString* error);

    // The image a loose sprite's key names: the one kept under the key, else
    // the file at the key, read as loadFile reads it. Null when neither can be had.
    QPixmap resolve(const QString& key);
    // The image of a sheet frame's key: the one kept under the key, else the
    // frame's own file beside the sheet's plist, which stands in for a sheet
    // whose texture is missing. Null when neither can be had.
    QPixmap resolveFrame(const QString& key, const QString& image, const QString& plistLocation) const;

private:
    PixmapCache() = default;

    // A file's identity, size and times (empty fields for no file), and
    // whether its times lay far enough in the past, when taken, that any write
    // after would change them.
    struct FileState
    {
        QByteArray fields;
        bool settled = false;
    };
    static FileState fileState(const QString& path);

    // What loadFile read for a key: the file, its state then (taken before the
    // read, cheap to compare) and a digest of its bytes (compared when the
    // state cannot tell).
    struct ReadFile
    {
        QString path;
        FileState state;
        QByteArray digest;
        // The file holds what was read, by its state alone: the same state,
        // settled when taken.
        bool unchanged(const FileState& now) const;
    };

    QMap<QString, QPixmap> m_pixmaps;
    QMap<QString, ReadFile> m_files;
};

#endif // PIXMAPCACHE_H
