#include "IO/ImageFile.h"

#include "IO/TextCodec.h"
#include "fileio/RegularFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <string>

QPixmap readImageFile(const QString& path, QString* error)
{
    QPixmap image;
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
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size())) && error)
        *error = QCoreApplication::translate("readImageFile", "it is not an image");
    return image;
}
