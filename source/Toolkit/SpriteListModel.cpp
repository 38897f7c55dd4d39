/*
 * Builds image list entries that keep the full pixmap beside their scaled icon and expose it under
 * SpritePixmapRole.
 */
#include "Toolkit/SpriteListModel.h"

#include <QIcon>

SpriteListModel::SpriteListModel(QObject* parent)
    : QStandardItemModel(parent)
{
}

SpriteListModelItem::SpriteListModelItem(const QPixmap& pixmap, const QString& name, const QString& key)
    : QStandardItem(QIcon(pixmap), name)
    , m_pixmap(pixmap)
{
    // pixmapKey() reads the key back from the tool tip.
    setToolTip(key);
    setEditable(false);
}

void SpriteListModelItem::setPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    // Views and the sprite tool read the image through the model.
    emitDataChanged();
}

QVariant SpriteListModelItem::data(int role) const
{
    if (role == SpritePixmapRole)
        return m_pixmap;
    // Every other role, the icon and text included, comes from the stored item data.
    return QStandardItem::data(role);
}

SpriteAnimationModelItem::SpriteAnimationModelItem(SpriteListModel* model, const QPixmap& pixmap,
                                                   const QString& name, const QString& toolTip)
    : QObject(nullptr)
    , SpriteListModelItem(pixmap, name, toolTip)
    , m_frames(model)
{
    // A null model is left without a parent.
    if (m_frames)
        m_frames->setParent(this);
}
