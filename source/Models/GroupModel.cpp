/*
 * Implements the group tree over a registry's map. index() gives group rows the id groupRowId and
 * item rows their group's row number, which parent() and itemAt() read back. groupAt() turns a row
 * into a map lookup through the cached name list. data() and setData() serve only display text and
 * column 1's check state, and the slots mark the cache stale and reset the view.
 */
#include "Models/GroupModel.h"

#include "Items/Item.h"

GroupModel::GroupModel(GroupMap* groups, QObject* parent)
    : QAbstractItemModel(parent)
    , m_groups(groups)
{
}

// A null registry gives a model with no map and nothing to watch.
GroupModel::GroupModel(GroupRegistry* groups, QObject* parent)
    : GroupModel(groups ? groups->map() : nullptr, parent)
{
    if (groups) {
        // The map lives in the registry, so destroying the registry would leave m_groups dangling;
        // nulling it and resetting makes every later query report no rows.
        connect(groups, &QObject::destroyed, this, [this] {
            m_groups = nullptr;
            groupsReset();
        });
    }
}

const GroupModel::GroupMap* GroupModel::groupMap() const
{
    return m_groups;
}

const QStringList& GroupModel::rowNames() const
{
    const GroupMap* groups = groupMap();
    if (!groups) {
        m_rowNames.clear();
        m_rowNamesFor = -1;
    } else if (m_rowNamesFor != groups->size()) {
        m_rowNames = groups->keys();
        m_rowNamesFor = groups->size();
    }
    return m_rowNames;
}

const QList<GroupableItem*>* GroupModel::groupAt(int row) const
{
    const GroupMap* groups = groupMap();
    if (!groups || row < 0 || row >= groups->size())
        return nullptr;
    // The row is checked against the live map. A name cached before the map changed may be absent,
    // and then the result is null rather than another group.
    const auto it = groups->constFind(rowNames().at(row));
    return it == groups->cend() ? nullptr : &it.value();
}

GroupableItem* GroupModel::itemAt(const QModelIndex& index) const
{
    // A group row's id is the sentinel, not a row number, so it has no item.
    if (index.internalId() == groupRowId)
        return nullptr;
    const QList<GroupableItem*>* group = groupAt(int(index.internalId()));
    if (!group || index.row() < 0 || index.row() >= group->size())
        return nullptr;
    return group->at(index.row());
}

QModelIndex GroupModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= 2)
        return QModelIndex();
    if (!parent.isValid()) {
        if (!groupAt(row))
            return QModelIndex();
        return createIndex(row, column, groupRowId);
    }
    // Only group rows have children; an item row as parent gives an invalid index.
    if (parent.internalId() != groupRowId)
        return QModelIndex();
    const QList<GroupableItem*>* group = groupAt(parent.row());
    if (!group || row < 0 || row >= group->size())
        return QModelIndex();
    // An item index carries its group's row as its internal id.
    return createIndex(row, column, quintptr(parent.row()));
}

QModelIndex GroupModel::parent(const QModelIndex& index) const
{
    if (!index.isValid() || index.internalId() == groupRowId)
        return QModelIndex();
    return createIndex(int(index.internalId()), 0, groupRowId);
}

int GroupModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return groupMap() ? int(groupMap()->size()) : 0;
    if (parent.internalId() != groupRowId)
        return 0;
    const QList<GroupableItem*>* group = groupAt(parent.row());
    return group ? int(group->size()) : 0;
}

int GroupModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant GroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::CheckStateRole))
        return QVariant();
    // Column 1 shows the same text beside its check box on every row.
    if (index.column() == 1 && role == Qt::DisplayRole)
        return QStringLiteral("Visible");

    if (index.internalId() == groupRowId) {
        const QList<GroupableItem*>* group = groupAt(index.row());
        if (!group)
            return QVariant();
        if (index.column() == 0 && role == Qt::DisplayRole)
            return rowNames().at(index.row());
        if (index.column() == 1 && role == Qt::CheckStateRole) {
            // -1 (no known state) for an empty group.
            int state = -1;
            // For items active then inactive, the first gives Checked and the second differs,
            // giving PartiallyChecked. That state then stays, because no item's own state can
            // equal it.
            for (GroupableItem* item : *group) {
                const int mine = item->active() ? Qt::Checked : Qt::Unchecked;
                state = (state == -1 || state == mine) ? mine : Qt::PartiallyChecked;
            }
            return state;
        }
        return QVariant();
    }

    GroupableItem* item = itemAt(index);
    if (!item)
        return QVariant();
    if (index.column() == 0 && role == Qt::DisplayRole)
        return item->name();
    if (index.column() == 1 && role == Qt::CheckStateRole)
        return item->active() ? int(Qt::Checked) : int(Qt::Unchecked);
    return QVariant();
}

bool GroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 1)
        return false;
    // Any nonzero value, PartiallyChecked too, turns the items on.
    const bool shown = value.toInt() != 0;
    if (index.internalId() == groupRowId) {
        const QList<GroupableItem*>* group = groupAt(index.row());
        if (!group)
            return false;
        // A copy: showing or hiding an item may touch the registry.
        const QList<GroupableItem*> items = *group;
        for (GroupableItem* item : items)
            item->setActive(shown);
        return true;
    }
    GroupableItem* item = itemAt(index);
    if (!item)
        return false;
    item->setActive(shown);
    return true;
}

QVariant GroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? QStringLiteral("Group/Item") : QStringLiteral("Showing");
}

QStringList GroupModel::mimeTypes() const
{
    return QAbstractItemModel::mimeTypes();
}

QMimeData* GroupModel::mimeData(const QModelIndexList& indexes) const
{
    return QAbstractItemModel::mimeData(indexes);
}

Qt::DropActions GroupModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::ItemFlags GroupModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    // Only column 1 is checkable; the other columns keep the base flags.
    if (index.isValid() && index.column() == 1)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void GroupModel::groupUpdated(QString, QString)
{
    beginResetModel();
    // Marking the cache stale makes the next rowNames() rebuild from the map, which catches a
    // rename that left the size unchanged.
    m_rowNamesFor = -1;
    endResetModel();
}

void GroupModel::groupsReset()
{
    beginResetModel();
    // Also run once the registry is gone; groupMap() is then null and the view shows no rows.
    m_rowNamesFor = -1;
    endResetModel();
}
