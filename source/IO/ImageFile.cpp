/*
 * Reads image files through the bounded regular-file reader and fingerprints their bytes with
 * SHA-256, so a caller can later compare a file's current bytes with those it loaded. Resource
 * paths go through Qt's own loader and never get a digest.
 */
#include "IO/ImageFile.h"

#include "IO/TextCodec.h"
#include "fileio/RegularFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>

#include <string>

namespace {

QByteArray digestOf(const std::string& bytes)
{
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                    QCryptographicHash::Sha256);
}

} // namespace

QPixmap readImageFile(const QString& path, QString* error, QByteArray* digest)
{
    QPixmap image;
    // Cleared first so that every early return leaves no digest from an earlier call.
    if (digest)
        digest->clear();
    if (path.startsWith(QLatin1Char(':'))) {
        if (!image.load(path) && error)
            *error = QCoreApplication::translate("readImageFile", "no such image among the editor's resources");
        return image;
    }
    std::string bytes;
    const FileRead read = readRegularFile(QFile::encodeName(path).toStdString(), bytes);
    if (!read.ok()) {
        if (error)
            *error = decodeText(read.error);
        return image;
    }
    // Set before decoding, so bytes that are no image still get a digest, as imageFileDigest gives
    // one for them too.
    if (digest)
        *digest = digestOf(bytes);
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size())) && error)
        *error = QCoreApplication::translate("readImageFile", "it is not an image");
    return image;
}

QByteArray imageFileDigest(const QString& path)
{
    std::string bytes;
    if (path.startsWith(QLatin1Char(':')) || !readRegularFile(QFile::encodeName(path).toStdString(), bytes).ok())
        return QByteArray();
    return digestOf(bytes);
}
