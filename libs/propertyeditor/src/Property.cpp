#include "propertyeditor/Property.h"

#include <QDoubleSpinBox>
#include <QMetaProperty>
#include <QSpinBox>

#include "LoadedValue.h"
#include "NumberEditor.h"
#include "propertyeditor/ColorCombo.h"
#include "propertyeditor/NumberRange.h"

namespace {
constexpr int kDecimals = 30;
// The editor's dynamic property that holds what the object took from its last write.
const char* const kHeldFromEditor = "heldFromEditor";

bool isNumber(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// The value a number editor's value stands for: the row's value it was loaded
// from while it still shows that. Return emits valueChanged, and the commit
// follows it: an untouched editor writes the row's value back through both.
QVariant meantBy(const QWidget* editor, const QVariant& shown)
{
    const QVariant loaded = loadedValueStillShown(editor, shown);
    return loaded.isValid() ? loaded : shown;
}

// Whether the object holds what was written, as the property's type keeps it:
// a double written to a float property is held as that float.
bool holdsWritten(const QVariant& held, QVariant written)
{
    return held.isValid() && written.convert(held.metaType()) && written == held;
}
}

Property::Property(const QString& name, QObject* propertyObject, QObject* parent)
    : QObject(parent)
    , m_propertyObject(propertyObject)
{
    setObjectName(name);
}

QVariant Property::value(int /*role*/) const
{
    if (!m_propertyObject)
        return QVariant();
    return m_propertyObject->property(objectName().toLocal8Bit().constData());
}

void Property::setValue(const QVariant& value)
{
    // A refused value is ignored: the row shows the unchanged value next time.
    if (m_propertyObject)
        m_propertyObject->setProperty(objectName().toLocal8Bit().constData(), value);
}

void Property::setValue(int value)
{
    writeStep(QVariant(value));
}

void Property::setValue(double value)
{
    writeStep(QVariant(value));
}

void Property::writeStep(const QVariant& value)
{
    if (auto* editor = qobject_cast<QAbstractSpinBox*>(sender()))
        writeFromEditor(editor, value);
    else
        setValue(value);
}

void Property::writeFromEditor(QWidget* editor, const QVariant& shown)
{
    const QVariant loaded = loadedValueStillShown(editor, shown);
    if (!loaded.isValid())
        forgetLoaded(editor);
    const QVariant value = loaded.isValid() ? loaded : shown;
    setValue(value);
    const QVariant held = this->value();
    if (!holdsWritten(held, value)) {
        // Refused or held within a bound: the editor shows what the object
        // holds, selected as in a new editor, so that the next key starts
        // another value instead of extending one the object did not take.
        editor->setProperty(kHeldFromEditor, QVariant());
        setEditorData(editor, held);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
            spin->selectAll();
    }
    editor->setProperty(kHeldFromEditor, held);
}

bool Property::isReadOnly() const
{
    if (!m_propertyObject)
        return true;
    const QByteArray name = objectName().toLocal8Bit();
    const QMetaObject* meta = m_propertyObject->metaObject();
    const int index = meta->indexOfProperty(name.constData());
    if (index >= 0)
        return !meta->property(index).isWritable();
    // A dynamic property can always be written. Asked on every paint of the
    // row: the property is looked up, the list of names is not copied.
    return !m_propertyObject->property(name.constData()).isValid();
}

int Property::row() const
{
    QObject* owner = parent();
    return owner ? int(owner->children().indexOf(const_cast<Property*>(this))) : -1;
}

Property* Property::findPropertyObject(QObject* propertyObject)
{
    if (!propertyObject)
        return nullptr;
    if (m_propertyObject == propertyObject)
        return this;
    for (QObject* child : children()) {
        if (auto* row = qobject_cast<Property*>(child)) {
            if (Property* found = row->findPropertyObject(propertyObject))
                return found;
        }
    }
    return nullptr;
}

QWidget* Property::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/)
{
    const int type = value(Qt::UserRole).typeId();
    if (type == QMetaType::Int) {
        auto* editor = new QSpinBox(parent);
        editor->setProperty("minimum", numberRowMinimum);
        editor->setProperty("maximum", numberRowMaximum);
        // Every step writes the object at once, before the edit is committed.
        // Wired by signature, so that the wiring is the row's slot as its
        // meta-object names it, and can be undone by that name.
        connect(editor, SIGNAL(valueChanged(int)), this, SLOT(setValue(int)));
        return editor;
    }
    if (isNumber(type)) {
        auto* editor = new NumberEditor(type == QMetaType::Float, parent);
        editor->setProperty("minimum", numberRowMinimum);
        editor->setProperty("maximum", numberRowMaximum);
        editor->setProperty("decimals", kDecimals);
        connect(editor, SIGNAL(valueChanged(double)), this, SLOT(setValue(double)));
        return editor;
    }
    if (type == QMetaType::QColor)
        return new ColorCombo(parent);
    return nullptr;
}

QVariant Property::editorData(QWidget* editor)
{
    const int type = value(Qt::UserRole).typeId();
    if (type == QMetaType::Int) {
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            return meantBy(spin, QVariant(spin->value()));
    } else if (type == QMetaType::QColor) {
        if (auto* combo = qobject_cast<ColorCombo*>(editor))
            return QVariant(combo->color());
    } else if (isNumber(type)) {
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
            return meantBy(spin, QVariant(spin->value()));
    }
    return QVariant();
}

bool Property::setEditorData(QWidget* editor, const QVariant& data)
{
    const int type = value(Qt::UserRole).typeId();
    // The object holds what this spin box wrote: it keeps the text being
    // typed ("0" on the way to "0.5" would come back as the value 0, with all
    // its decimals, and the next keys would be typed after them). A value that
    // reached the object by another road (Undo) is loaded, and ends the write's
    // hold, so that the same value coming back later (Redo) is loaded too.
    const QVariant held = editor ? editor->property(kHeldFromEditor) : QVariant();
    if (held.isValid()) {
        if (held == data)
            return true;
        editor->setProperty(kHeldFromEditor, QVariant());
    }
    if (type == QMetaType::Int) {
        auto* spin = qobject_cast<QSpinBox*>(editor);
        if (!spin)
            return false;
        // Blocked so that loading does not write back through the live connection.
        const QSignalBlocker blocker(spin);
        spin->setValue(data.toInt());
        noteLoaded(spin, data, QVariant(spin->value()));
        return true;
    }
    if (type == QMetaType::QColor) {
        auto* combo = qobject_cast<ColorCombo*>(editor);
        if (!combo)
            return false;
        combo->setColor(data.value<QColor>());
        return true;
    }
    if (isNumber(type)) {
        auto* spin = qobject_cast<QDoubleSpinBox*>(editor);
        if (!spin)
            return false;
        const QSignalBlocker blocker(spin);
        spin->setValue(data.toDouble());
        noteLoaded(spin, data, QVariant(spin->value()));
        return true;
    }
    return false;
}
