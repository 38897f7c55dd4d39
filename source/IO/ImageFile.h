#ifndef IMAGEFILE_H
#define IMAGEFILE_H

#include <QByteArray>
#include <QPixmap>
#include <QString>

// An image from a file, read only when it is a regular file of a bounded size
// (see fileio/RegularFile.h), so that a FIFO or a link to a device never blocks or
// fills memory. A null pixmap when it cannot be read or is no image; error then
// says why. Resource paths (":/...") are loaded as they are. digest, when
// given, is set to the digest of the bytes read (see imageFileDigest).
QPixmap readImageFile(const QString& path, QString* error = nullptr, QByteArray* digest = nullptr);
// A digest of what the file holds now, read by the same road: equal to the
// one readImageFile gave only while the file holds the same bytes. Empty for
// a resource and for a file that cannot be read (gone, refused).
QByteArray imageFileDigest(const QString& path);

#endif // IMAGEFILE_H
