/*
 * Picks the level file out of a drag's data and takes a level drag as a copy, so every drop target
 * can follow one rule.
 */
#include "IO/DroppedLevel.h"

#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace {

const int kMaxDroppedUrls = 32;
const QLatin1String kLevelExtension("kfml");

} // namespace

QString droppedLevel(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    for (int i = 0; i < urls.size() && i < kMaxDroppedUrls; ++i) {
        // A URL that is not a local file gives an empty path, which is skipped.
        const QString path = urls.at(i).toLocalFile();
        if (!path.isEmpty() && path.endsWith(kLevelExtension, Qt::CaseInsensitive))
            return path;
    }
    return QString();
}

void acceptLevelDrop(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
