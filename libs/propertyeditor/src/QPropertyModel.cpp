/*
 * Backs the property tree with an item model whose rows are Property objects linked by QObject
 * parentage. An invisible root holds one class row for each class that has user properties, and
 * each class row holds property rows, followed by dynamic-property and attribute rows. Every index
 * carries its Property pointer, and rowOf and indexOf convert between the two. addItem builds the
 * rows for one object, updateItem announces changed values and brings the dynamic rows up to date,
 * and clear replaces the whole tree. Registered callbacks build rows for user types and are tried
 * in the order they were registered.
 */
#include "propertyeditor/QPropertyModel.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QSet>

#include "propertyeditor/AttributeProperty.h"
#include "propertyeditor/EnumProperty.h"
#include "propertyeditor/PointProperty.h"
#include "propertyeditor/Property.h"

namespace {
// This property is set on rows made from an object's dynamic properties, so updateItem and
// addDynamicProperties can tell them apart from declared rows.
const char* const kDynamicMark = "__Dynamic";

bool isDynamicRow(const QObject* row)
{
    return row->property(kDynamicMark).toBool();
}

// A true user type: Qt 6 gives enumerations types of their own, and floats
// are plain numbers here.
bool isCustomType(const QMetaProperty& property)
{
    return !property.isEnumType() && property.metaType().id() >= QMetaType::User;
}

bool isCustomType(const QVariant& value)
{
    return value.metaType().id() >= QMetaType::User
           && !(value.metaType().flags() & QMetaType::IsEnumeration);
}

// The class information entry of that name on the class or a base, or empty.
QString classInfo(const QMetaObject* meta, const char* name)
{
    const int index = meta->indexOfClassInfo(name);
    return index < 0 ? QString() : QString::fromLatin1(meta->classInfo(index).value());
}
}

QPropertyModel::QPropertyModel(QObject* parent)
    : QAbstractItemModel(parent)
    , m_rootItem(new Property(QStringLiteral("Root"), nullptr, this))
{
}

QPropertyModel::~QPropertyModel() = default;

Property* QPropertyModel::rowOf(const QModelIndex& index) const
{
    // The invalid index, and indexes of any other model, map to the root, so rowCount() and
    // index() with no parent work on the top level.
    if (!index.isValid() || index.model() != this)
        return m_rootItem;
    return static_cast<Property*>(index.internalPointer());
}

QModelIndex QPropertyModel::indexOf(Property* row, int column) const
{
    if (!row || row == m_rootItem)
        return QModelIndex();
    return createIndex(row->row(), column, row);
}

void QPropertyModel::addItem(QObject* propertyObject)
{
    if (!propertyObject)
        return;

    // Each property ends up under the highest class that lists it, at the
    // place where the most derived class lists it: base classes first.
    QList<PropertyPair> pairs;
    for (const QMetaObject* meta = propertyObject->metaObject(); meta; meta = meta->superClass()) {
        // propertyCount includes inherited properties, so a base-class property is met again at
        // every class below it. Only properties marked USER are taken.
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (!property.isUser())
                continue;
            const PropertyPair pair(meta, property);
            // A later match overwrites the entry in place. Example: class B derives from A, A
            // declares a and B declares b. Walking B gives [a@B, b@B], then walking A turns this
            // into [a@A, b@B].
            const qsizetype at = pairs.indexOf(pair);
            if (at >= 0)
                pairs[at] = pair;
            else
                pairs.append(pair);
        }
    }

    QList<const QMetaObject*> classes;
    for (const QMetaObject* meta = propertyObject->metaObject(); meta; meta = meta->superClass()) {
        for (const PropertyPair& pair : pairs) {
            if (pair.object == meta) {
                // Prepending while walking upward puts the topmost base class first, which is also
                // the order of the class rows.
                classes.prepend(meta);
                break;
            }
        }
    }
    // An object without user properties adds nothing, not even its dynamic or attribute rows.
    if (classes.isEmpty())
        return;

    const int first = rowCount();
    // One top-level row is announced per class. For example, with two rows already present and
    // three classes, rows 2 to 4 are inserted.
    beginInsertRows(QModelIndex(), first, first + int(classes.size()) - 1);
    Property* classRow = nullptr;
    for (const QMetaObject* meta : classes) {
        // A class info entry named after the class itself supplies the row label. Without one, the
        // raw class name is shown.
        QString label = classInfo(meta, meta->className());
        if (label.isEmpty())
            label = QString::fromLatin1(meta->className());
        classRow = new Property(label, nullptr, m_rootItem);
        for (const PropertyPair& pair : pairs) {
            if (pair.object != meta)
                continue;
            const QMetaProperty& property = pair.property;
            const QString name = QString::fromLatin1(property.name());
            Property* row;
            // The order of the tests matters: enums come first, then user types (only while a
            // callback is registered), then QPointF matched by type name, and finally a plain row.
            if (property.isEnumType())
                row = new EnumProperty(name, propertyObject, classRow);
            else if (isCustomType(property) && !m_userCallbacks.isEmpty())
                row = makeCustomRow(name, propertyObject, classRow);
            else if (QByteArray(property.typeName()) == "QPointF")
                row = new PointProperty(name, propertyObject, classRow);
            else
                row = new Property(name, propertyObject, classRow);
            // A class info entry named after the property holds editor hints. The delegate later
            // applies them as name=value; pairs to the editor's properties.
            const QString hints = classInfo(meta, property.name());
            if (!hints.isEmpty())
                row->setEditorHints(hints);
        }
    }
    endInsertRows();

    // After the loop, classRow is the last class row, that of the most derived class with user
    // properties, so dynamic and attribute rows go under it. Their insertions are announced
    // separately, after the class rows are complete.
    addDynamicProperties(classRow, propertyObject);
    addAttributeRows(classRow, propertyObject);
}

void QPropertyModel::addAttributeRows(Property* parent, QObject* propertyObject)
{
    QStringList names = AttributeProperty::namesOf(propertyObject);
    // Names that start with an underscore stay hidden, the same as underscored dynamic properties.
    names.removeIf([](const QString& name) { return name.startsWith(QLatin1Char('_')); });
    if (names.isEmpty())
        return;
    // New rows are appended after the parent's existing children.
    const int first = int(parent->children().size());
    beginInsertRows(indexOf(parent), first, first + int(names.size()) - 1);
    for (const QString& name : names)
        new AttributeProperty(name, propertyObject, parent);
    endInsertRows();
}

Property* QPropertyModel::makeCustomRow(const QString& name, QObject* propertyObject, Property* parent)
{
    // The first callback that returns a row wins, in registration order.
    for (UserTypeCB callback : m_userCallbacks) {
        if (Property* row = callback(name, propertyObject, parent))
            return row;
    }
    // Every announced row must exist, so a property no callback takes gets a plain row.
    return new Property(name, propertyObject, parent);
}

bool QPropertyModel::addDynamicProperties(Property* parent, QObject* propertyObject)
{
    if (!parent || !propertyObject)
        return false;

    // Dynamic rows already under this parent are matched by their objectName and skipped. This
    // lets updateItem call the method again to add only newly set properties.
    QSet<QByteArray> shown;
    for (QObject* child : parent->children()) {
        if (isDynamicRow(child))
            shown.insert(child->objectName().toLocal8Bit());
    }
    QList<QByteArray> names;
    const QList<QByteArray> all = propertyObject->dynamicPropertyNames();
    for (const QByteArray& name : all) {
        // Underscored names are hidden, and a name whose value reads back invalid is skipped.
        if (!shown.contains(name) && !name.startsWith('_') && propertyObject->property(name.constData()).isValid())
            names.append(name);
    }
    if (names.isEmpty())
        return false;

    const int first = int(parent->children().size());
    beginInsertRows(indexOf(parent), first, first + int(names.size()) - 1);
    for (const QByteArray& name : names) {
        const QString text = QString::fromLocal8Bit(name);
        Property* row;
        if (isCustomType(propertyObject->property(name.constData())) && !m_userCallbacks.isEmpty())
            row = makeCustomRow(text, propertyObject, parent);
        else
            row = new Property(text, propertyObject, parent);
        row->setProperty(kDynamicMark, true);
    }
    endInsertRows();
    // The result is true only when at least one row was added.
    return true;
}

void QPropertyModel::updateItem(QObject* propertyObject, const QModelIndex& parent)
{
    if (!propertyObject)
        return;
    Property* start = rowOf(parent);
    // The row is either the start row itself or a descendant of it that findPropertyObject finds
    // for the object. If neither exists, nothing is announced.
    Property* row = start->propertyObject() == propertyObject ? start : start->findPropertyObject(propertyObject);
    if (!row)
        return;
    // Views repaint only the rows inside a change, so every row of the object
    // is announced, not just the first one.
    if (row == start) {
        emit dataChanged(indexOf(row, 0), indexOf(row, 1));
        announceSubRows(row);
    } else {
        announceRows(start, propertyObject);
    }

    // The dynamic rows live under the object's last class row.
    Property* classRow = nullptr;
    // The outer loop keeps going after a match, so the last class row holding a row of the object
    // wins. That is the row where addItem placed the dynamic rows.
    for (QObject* child : m_rootItem->children()) {
        for (QObject* grandChild : child->children()) {
            auto* candidate = qobject_cast<Property*>(grandChild);
            if (candidate && candidate->propertyObject() == propertyObject) {
                classRow = static_cast<Property*>(child);
                break;
            }
        }
    }
    if (!classRow)
        return;

    const QList<QByteArray> names = propertyObject->dynamicPropertyNames();
    const QModelIndex classIndex = indexOf(classRow);
    const QObjectList children = classRow->children();
    int removed = 0;
    // The loop walks a copy of the children while deleting. Each deletion moves later rows up by
    // one, so the model row is i minus the rows already removed. For example, deleting children 1
    // and 3 removes model rows 1 and then 2.
    for (int i = 0; i < children.size(); ++i) {
        QObject* child = children.at(i);
        // Declared rows are never removed here. A dynamic row stays while the object still has a
        // dynamic property of that name.
        if (!isDynamicRow(child) || names.contains(child->objectName().toLocal8Bit()))
            continue;
        const int at = i - removed;
        beginRemoveRows(classIndex, at, at);
        delete child;
        endRemoveRows();
        ++removed;
    }
    // Properties the object has gained since the last pass are appended.
    addDynamicProperties(classRow, propertyObject);
}

// Among the parent's children, the rows of the object are announced as one span from the first to
// the last of them. The span also covers any rows of other objects in between. Children for which
// isRoot holds are searched recursively.
void QPropertyModel::announceRows(Property* parent, QObject* propertyObject)
{
    const QObjectList& children = parent->children();
    int first = -1;
    int last = -1;
    for (int i = 0; i < children.size(); ++i) {
        auto* child = qobject_cast<Property*>(children.at(i));
        if (!child)
            continue;
        if (child->propertyObject() == propertyObject) {
            if (first < 0)
                first = i;
            last = i;
            announceSubRows(child);
        } else if (child->isRoot()) {
            announceRows(child, propertyObject);
        }
    }
    if (first >= 0)
        emit dataChanged(createIndex(first, 0, children.at(first)), createIndex(last, 1, children.at(last)));
}

// Announces every descendant, deepest first. Each level is one span over all of its children.
void QPropertyModel::announceSubRows(Property* row)
{
    const QObjectList& children = row->children();
    int count = 0;
    for (QObject* child : children) {
        if (auto* sub = qobject_cast<Property*>(child)) {
            ++count;
            announceSubRows(sub);
        }
    }
    if (count > 0)
        emit dataChanged(createIndex(0, 0, children.first()),
                         createIndex(int(children.size()) - 1, 1, children.last()));
}

void QPropertyModel::clear()
{
    // The begin/end pair is skipped on an empty model, where the range would be 0 to -1. All rows
    // go at once, as QObject children of the deleted root.
    const int count = rowCount();
    if (count > 0)
        beginRemoveRows(QModelIndex(), 0, count - 1);
    delete m_rootItem;
    m_rootItem = new Property(QStringLiteral("Root"), nullptr, this);
    if (count > 0)
        endRemoveRows();
}

void QPropertyModel::registerCustomPropertyCB(UserTypeCB callback)
{
    if (callback && !m_userCallbacks.contains(callback))
        m_userCallbacks.append(callback);
}

void QPropertyModel::unregisterCustomPropertyCB(UserTypeCB callback)
{
    m_userCallbacks.removeAll(callback);
}

QModelIndex QPropertyModel::index(int row, int column, const QModelIndex& parent) const
{
    Property* parentRow = rowOf(parent);
    const QObjectList& children = parentRow->children();
    if (row < 0 || row >= children.size())
        return QModelIndex();
    // A child that is not a Property gets no index.
    auto* child = qobject_cast<Property*>(children.at(row));
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex QPropertyModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    // A top-level row's parent is the root, which indexOf turns into the invalid index.
    auto* parentRow = qobject_cast<Property*>(rowOf(index)->parent());
    return indexOf(parentRow);
}

int QPropertyModel::rowCount(const QModelIndex& parent) const
{
    return int(rowOf(parent)->children().size());
}

int QPropertyModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 2;
}

QVariant QPropertyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    Property* row = rowOf(index);
    const bool nameColumn = index.column() == 0;
    switch (role) {
    case Qt::DisplayRole:
        // Underscores in names are shown as spaces in the display, edit and tooltip roles.
        if (nameColumn)
            return row->objectName().replace(QLatin1Char('_'), QLatin1Char(' '));
        {
            const QVariant value = row->value(Qt::DisplayRole);
            // Only true is replaced by the text TRUE; false passes through unchanged.
            if (value.typeId() == QMetaType::Bool && value.toBool())
                return QStringLiteral("TRUE");
            return value;
        }
    case Qt::EditRole:
    case Qt::ToolTipRole:
        if (nameColumn)
            return row->objectName().replace(QLatin1Char('_'), QLatin1Char(' '));
        return row->value(role);
    case Qt::BackgroundRole:
        // Rows for which isRoot holds are painted with the button colour of the tree view's
        // palette.
        if (row->isRoot())
            return QApplication::palette("QTreeView").brush(QPalette::Active, QPalette::Button).color();
        return QVariant();
    case Qt::ForegroundRole:
        if (nameColumn)
            return QVariant();
        // The foreground of the value column is a colour parsed from the text the row returns for
        // ForegroundRole.
        return QColor(row->value(Qt::ForegroundRole).toString());
    default:
        return QVariant();
    }
}

bool QPropertyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Only EditRole writes. The row stores the value itself, and only this one cell is announced.
    rowOf(index)->setValue(value);
    emit dataChanged(index, index);
    return true;
}

QVariant QPropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Name");
    if (section == 1)
        return tr("Value");
    return QVariant();
}

Qt::ItemFlags QPropertyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    Property* row = rowOf(index);
    if (row->isRoot())
        return Qt::ItemIsEnabled;
    // Greyed but selectable, so the value can still be read and copied.
    if (row->isReadOnly())
        return Qt::ItemIsDragEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsDragEnabled | Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QModelIndex QPropertyModel::buddy(const QModelIndex& index) const
{
    // Starting an edit on the name edits the value.
    if (index.isValid() && index.column() == 0)
        return createIndex(index.row(), 1, index.internalPointer());
    return index;
}
