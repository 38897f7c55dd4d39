/*
 * Implements the action tree's nodes and the Qt item model that presents them as a two-column
 * tree. The model puts node pointers into its indexes and lets the invisible root stand for the
 * invalid index, so nodeFromIndex turns any index back into a node. A palette drop decodes the
 * dragged row's display text, builds that kind through makeActionItem and appends it to the
 * target. Row removal detaches and deletes subtrees between the begin and end notifications.
 * Reading, writing and actions() hand each top-level kind to the transformer or ask it for a
 * running action.
 */
#include "Actions/ActionModel.h"

#include "Actions/ActionItem.h"

#include <QDataStream>
#include <QIODevice>
#include <QMap>
#include <QMimeData>

#include <cmath>
#include <limits>

namespace {

// The drag format of QStandardItemModel, in which the palette hands out its rows.
const char* const paletteMimeType = "application/x-qstandarditemmodeldatalist";

} // namespace

// ActionModelNode

ActionModelNode::ActionModelNode(const QString& name, const QString& iconPath, ActionModelNode* parent)
    : m_name(name), m_icon(iconPath), m_parent(parent)
{
    // addChild leaves the child's parent pointer alone; it is already set here, so the node joins
    // the list and knows its parent at once.
    if (m_parent)
        m_parent->addChild(this);
}

ActionModelNode::~ActionModelNode()
{
    // Each child's destructor deletes its own children, so the whole subtree goes; a node still
    // listed here must never be deleted elsewhere.
    qDeleteAll(m_children);
    m_children.clear();
}

Qt::ItemFlags ActionModelNode::flags(Qt::ItemFlags flags, int)
{
    return flags | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

int ActionModelNode::index() const
{
    // indexOf is a linear search; the list holds non-const pointers, hence the const_cast.
    return m_parent ? int(m_parent->m_children.indexOf(const_cast<ActionModelNode*>(this))) : -1;
}

ActionModelNode* ActionModelNode::getChildByName(const QString& name) const
{
    for (ActionModelNode* child : m_children) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

void ActionModelNode::setParent(ActionModelNode* p)
{
    // Leaving the old list first keeps the node out of two lists at once; with p null it ends
    // detached and owned by the caller.
    if (m_parent) {
        const int at = index();
        if (at >= 0)
            m_parent->removeChild(at);
    }
    m_parent = p;
    if (m_parent)
        m_parent->addChild(this);
}

// ActionDataModelNode

ActionDataModelNode::ActionDataModelNode(const QString& name, double value, ActionModelNode* parent)
    : ActionModelNode(name, QStringLiteral(":/images/actionparam.png"), parent), m_value(value)
{
}

bool ActionDataModelNode::setData(QVariant value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return false;
    m_value = number;
    return true;
}

Qt::ItemFlags ActionDataModelNode::flags(Qt::ItemFlags flags, int column)
{
    return column == 1 ? flags | Qt::ItemIsEditable : flags;
}

// ActionIntDataModelNode

ActionIntDataModelNode::ActionIntDataModelNode(const QString& name, int value, ActionModelNode* parent)
    : ActionDataModelNode(name, value, parent)
{
}

bool ActionIntDataModelNode::setData(QVariant value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // The negated range test also refuses NaN, since every comparison with it is false; 2.5 passes
    // and data() later truncates it to 2.
    if (!ok || !(number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()))
        return false;
    m_value = number;
    return true;
}

// ActionModel

ActionModel::ActionModel(cpSpace* space, QObject* parent)
    : QAbstractItemModel(parent), m_root(space)
{
}

ActionModel::~ActionModel() = default;

ActionModelNode* ActionModel::nodeFromIndex(const QModelIndex& index) const
{
    // The root is a member, so the const method must cast it to hand it out as a mutable node.
    if (!index.isValid())
        return const_cast<ActionRootNode*>(&m_root);
    return static_cast<ActionModelNode*>(index.internalPointer());
}

QModelIndex ActionModel::index(int row, int column, const QModelIndex& parent) const
{
    ActionModelNode* node = nodeFromIndex(parent);
    // Rows outside the node's children give an invalid index rather than reaching getChild out of
    // range.
    if (row < 0 || row >= node->count())
        return QModelIndex();
    return createIndex(row, column, node->getChild(row));
}

QModelIndex ActionModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    ActionModelNode* parent = nodeFromIndex(index)->parent();
    // Top-level kinds have the root as parent, which views know only as the invalid index.
    if (!parent || parent == &m_root)
        return QModelIndex();
    return createIndex(parent->index(), 0, parent);
}

int ActionModel::rowCount(const QModelIndex& parent) const
{
    return nodeFromIndex(parent)->count();
}

int ActionModel::columnCount(const QModelIndex& parent) const
{
    // Under a node, the node's own columnCount decides.
    if (!parent.isValid())
        return 2;
    return nodeFromIndex(parent)->columnCount();
}

QVariant ActionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    ActionModelNode* node = nodeFromIndex(index);
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(node->name()) : node->data();
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(node->icon()) : QVariant();
    default:
        return QVariant();
    }
}

bool ActionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the "Value" column edits, and only through EditRole.
    if (!index.isValid() || role != Qt::EditRole || index.column() != 1)
        return false;
    return nodeFromIndex(index)->setData(value);
}

QVariant ActionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return section == 0 ? QStringLiteral("Name") : QStringLiteral("Value");
}

bool ActionModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                               const QModelIndex& parent)
{
    // Only copies in the palette's format are taken; MoveAction is advertised but refused here.
    if (action != Qt::CopyAction || !data || !data->hasFormat(QLatin1String(paletteMimeType)))
        return false;

    // A drop on a row's "Value" cell names the row itself.
    const QModelIndex target = parent.isValid() && parent.column() != 0
        ? parent.sibling(parent.row(), 0) : parent;
    // The view asks before dropping, but the limits hold for any caller.
    if (!(flags(target) & Qt::ItemIsDropEnabled))
        return false;

    QByteArray encoded = data->data(QLatin1String(paletteMimeType));
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    int sourceRow = 0;
    int sourceColumn = 0;
    QMap<int, QVariant> roles;
    // Only the first encoded cell is read: its row, column and role map.
    stream >> sourceRow >> sourceColumn >> roles;
    if (stream.status() != QDataStream::Ok)
        return false;
    const QString kindName = roles.value(Qt::DisplayRole).toString();

    // Made without a parent, so the tree does not change before beginInsertRows.
    AbstractActionItem* item = makeActionItem(kindName, nullptr, space());
    if (!item)
        return false;
    ActionModelNode* node = nodeFromIndex(target);
    // The kind always goes to the end of the target, whatever row the view proposed.
    const int row = node->count();
    beginInsertRows(target, row, row);
    item->setParent(node);
    endInsertRows();
    return true;
}

Qt::DropActions ActionModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

bool ActionModel::removeRows(int row, int count, const QModelIndex& parent)
{
    const QModelIndex target = parent.isValid() && parent.column() != 0
        ? parent.sibling(parent.row(), 0) : parent;
    ActionModelNode* node = nodeFromIndex(target);
    // Written as a subtraction so row + count cannot overflow. Example: 3 children, row 1, count 2
    // gives 2 > 2, false, so rows 1 to 2 go.
    if (row < 0 || count < 1 || count > node->count() - row)
        return false;
    beginRemoveRows(target, row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        // Each removal shifts the later children down, so the same row is taken every time.
        ActionModelNode* child = node->getChild(row);
        node->removeChild(row);
        delete child;
    }
    endRemoveRows();
    return true;
}

Qt::ItemFlags ActionModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = QAbstractItemModel::flags(index);
    // The invalid index is the root, which takes drops so kinds can be dropped on empty space.
    if (!index.isValid())
        return base | Qt::ItemIsDropEnabled;
    return nodeFromIndex(index)->flags(base, index.column());
}

QList<CCAction*> ActionModel::actions() const
{
    QList<CCAction*> result;
    for (int i = 0; i < m_root.count(); ++i) {
        // dynamic_cast skips any child that is not an action kind.
        if (auto* item = dynamic_cast<AbstractActionItem*>(m_root.getChild(i))) {
            if (CCAction* action = item->createAction())
                result.append(action);
        }
    }
    return result;
}

void ActionModel::write(IOTransformer& transformer)
{
    for (int i = 0; i < m_root.count(); ++i) {
        if (auto* item = dynamic_cast<AbstractActionItem*>(m_root.getChild(i)))
            transformer.write(*item);
    }
}

void ActionModel::read(IOTransformer& transformer)
{
    readActionElements(transformer, &m_root, space());
}
