/*
 * Builds a tree model of a scene's graphics items for a view. updateModelWithScene() rebuilds the
 * whole tree under a model reset: each parentless item in the given rectangle starts a branch, and
 * children are added by recursion. Only QObject items get a SceneModelNode, and m_nodes maps each
 * kept item to its node for indexForItem(). Each node guards its item's QObject, so item() turns
 * null once the item is destroyed, and data() and select() then leave it alone. Nodes own and
 * delete their children; the root is a member and never appears as an index.
 */
#include "Models/SceneModel.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMetaObject>
#include <QTransform>

#include "Scene/EditorScene.h"

namespace {

QObject* asObject(QGraphicsItem* item)
{
    // A plain QGraphicsItem casts to null and gets no node.
    return item ? dynamic_cast<QObject*>(item) : nullptr;
}

QString className(const QObject* object)
{
    return QString::fromLatin1(object->metaObject()->className());
}

// Items whose class has no meta-object of its own report QObject's.
bool hasOwnMetaObject(const QObject* object)
{
    return object->metaObject() != &QObject::staticMetaObject;
}

} // namespace

SceneModelNode::SceneModelNode(QString name, QGraphicsItem* item, SceneModelNode* parent)
    : m_item(item)
    , m_guard(asObject(item))
    , m_name(name)
    , m_parent(parent)
{
    // Appending sets the node's row to the parent's child count at that moment.
    if (m_parent)
        m_parent->addChild(this);
}

SceneModelNode::~SceneModelNode()
{
    // Destroying a node deletes its whole subtree.
    clear();
}

int SceneModelNode::columnCount() const
{
    return 1;
}

QVariant SceneModelNode::data() const
{
    return QVariant();
}

bool SceneModelNode::setData(QVariant)
{
    return false;
}

Qt::ItemFlags SceneModelNode::flags(Qt::ItemFlags flags, int) const
{
    return flags | Qt::ItemIsSelectable;
}

int SceneModelNode::index() const
{
    // The parentless root reports -1.
    return m_parent ? m_row : -1;
}

SceneModelNode* SceneModelNode::getChild(int row) const
{
    // A row out of range gives null.
    return children.value(row, nullptr);
}

void SceneModelNode::addChild(SceneModelNode* child)
{
    child->m_row = children.size();
    children.append(child);
}

void SceneModelNode::removeChild(int row)
{
    if (row < 0 || row >= children.size())
        return;
    children.removeAt(row);
    // Renumbers the rows after the removed one so each m_row matches its position; removing row 1
    // of four moves rows 2 and 3 to 1 and 2. The removed node is not deleted.
    for (int i = row; i < children.size(); ++i)
        children[i]->m_row = i;
}

void SceneModelNode::setParent(SceneModelNode* p)
{
    // Detaches only when the old parent really lists this node at m_row, so a stale row cannot
    // remove a sibling.
    if (m_parent && m_row >= 0 && m_row < m_parent->children.size() && m_parent->children[m_row] == this)
        m_parent->removeChild(m_row);
    m_parent = p;
    if (m_parent)
        m_parent->addChild(this);
}

void SceneModelNode::clear()
{
    // The member is emptied before any child is deleted, so it never holds a deleted pointer.
    const QList<SceneModelNode*> old = children;
    children.clear();
    qDeleteAll(old);
}

SceneModelNode* SceneModelNode::findItemOwner(QGraphicsItem* wanted)
{
    // A null wanted never matches, not even a node whose item is gone; the search is depth first
    // and returns the first match.
    if (wanted && item() == wanted)
        return this;
    for (SceneModelNode* child : children) {
        if (SceneModelNode* found = child->findItemOwner(wanted))
            return found;
    }
    return nullptr;
}

QGraphicsItem* SceneModelNode::item() const
{
    // The raw pointer is returned only while the guard still sees the QObject.
    return m_guard ? m_item : nullptr;
}

// ---------------------------------------------------------------------------

SceneModel::SceneModel(QObject* parent)
    : QAbstractItemModel(parent)
    , root(QString(), nullptr, nullptr)
{
}

SceneModel::~SceneModel() = default;

SceneModelNode* SceneModel::nodeOf(const QModelIndex& index) const
{
    // The invalid index stands for the root, so top-level queries read the root's children.
    if (!index.isValid())
        return const_cast<SceneModelNode*>(&root);
    return static_cast<SceneModelNode*>(index.internalPointer());
}

QModelIndex SceneModel::index(int row, int column, const QModelIndex& parent) const
{
    SceneModelNode* node = nodeOf(parent);
    if (row < 0 || column < 0 || row >= node->count())
        return QModelIndex();
    return createIndex(row, column, node->getChild(row));
}

QModelIndex SceneModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    SceneModelNode* up = nodeOf(index)->parent();
    // Top-level nodes hang under the root, which a view knows only as the invalid index.
    if (!up || up == &root)
        return QModelIndex();
    return createIndex(up->index(), 0, up);
}

int SceneModel::rowCount(const QModelIndex& parent) const
{
    return nodeOf(parent)->count();
}

int SceneModel::columnCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return 1;
    return nodeOf(parent)->columnCount();
}

QVariant SceneModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    SceneModelNode* node = nodeOf(index);
    QGraphicsItem* item = node->item();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(node->name()) : node->data();
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(node->icon()) : QVariant();
    case Qt::BackgroundRole:
        // A selected item's row is drawn in fixed highlight colours.
        if (item && item->isSelected())
            return QBrush(QColor(100, 140, 255));
        return QVariant();
    case Qt::ForegroundRole:
        if (item && item->isSelected())
            return QBrush(Qt::white);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant SceneModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

QStringList SceneModel::mimeTypes() const
{
    return QAbstractItemModel::mimeTypes();
}

QMimeData* SceneModel::mimeData(const QModelIndexList& indexes) const
{
    return QAbstractItemModel::mimeData(indexes);
}

Qt::DropActions SceneModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::ItemFlags SceneModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = QAbstractItemModel::flags(index);
    if (!index.isValid())
        return base;
    return nodeOf(index)->flags(base, index.column());
}

QModelIndex SceneModel::indexForItem(QGraphicsItem* item)
{
    QObject* object = asObject(item);
    // Items whose class reports QObject's meta-object are refused here, even when kept as a parent
    // node.
    if (!object || !hasOwnMetaObject(object))
        return QModelIndex();
    SceneModelNode* node = m_nodes.value(item, nullptr);
    // An entry whose guarded item is gone gets null from item() and is refused.
    if (!node || node->item() != item)
        return QModelIndex();
    return createIndex(node->index(), 0, node);
}

void SceneModel::updateModelWithScene(EditorScene* _scene, QRectF rect)
{
    beginResetModel();
    // The nodes are deleted through the root; m_nodes only borrows them and is emptied next.
    root.clear();
    m_nodes.clear();
    if (_scene) {
        const QList<QGraphicsItem*> items =
            _scene->items(rect, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder, QTransform());
        for (QGraphicsItem* item : items) {
            // Children are reached by recursion whether or not they meet rect, so starting only at
            // parentless items keeps a child from being listed twice.
            if (!item->parentItem())
                createNode(item, &root);
        }
    }
    endResetModel();
}

void SceneModel::createNode(QGraphicsItem* item, SceneModelNode* parent)
{
    QObject* object = asObject(item);
    if (!object)
        return;
    const QString cls = className(object);
    // An object with no name gives " ()" and the row shows the class name alone; with a name the
    // row reads the class name followed by the name in brackets.
    const QString suffix = QStringLiteral(" (") + object->objectName() + QStringLiteral(")");
    const QString text = suffix == QLatin1String(" ()") ? cls : cls + suffix;

    SceneModelNode* node = new SceneModelNode(text, item, parent);
    // Children are built first so the check below knows whether any of them was kept.
    for (QGraphicsItem* child : item->childItems())
        createNode(child, node);

    // A node stays when its class has its own meta-object or when any of its children was kept.
    if (node->count() == 0 && !hasOwnMetaObject(object)) {
        // The node is its parent's last child: taken off the end, no search.
        parent->removeChild(parent->count() - 1);
        delete node;
        return;
    }
    m_nodes.insert(item, node);
    // UniqueConnection keeps a rebuild from connecting the same object twice.
    connect(object, &QObject::destroyed, this, &SceneModel::listedItemDestroyed, Qt::UniqueConnection);
}

void SceneModel::select(QModelIndex index, QModelIndex previous)
{
    if (!index.isValid())
        return;
    QGraphicsItem* item = nodeOf(index)->item();
    // An item taken out of the scene (deleted through the undo stack) waits
    // there for its command; it cannot be selected.
    if (!item || !item->scene() || item->isSelected())
        return;
    // Clearing first leaves this item as the scene's only selection.
    item->scene()->clearSelection();
    item->setSelected(true);
    // Both rows are signalled so their highlight colours repaint; previous is whatever the caller
    // passes.
    emit dataChanged(index, index);
    if (previous.isValid())
        emit dataChanged(previous, previous);
}
