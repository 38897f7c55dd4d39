/*
 * Shows the user properties of one or more QObjects in a two-column tree, backed by a
 * QPropertyModel that builds the rows and a QVariantDelegate that edits the values. addObject
 * appends an object and watches for its destruction, setObject replaces all objects, and a
 * destroyed object makes the model rebuild from the objects that remain. m_objects lists the shown
 * objects in the order they were added, and it can hold the same object twice.
 */
#include "propertyeditor/QPropertyEditorWidget.h"

#include "propertyeditor/QVariantDelegate.h"

QPropertyEditorWidget::QPropertyEditorWidget(QWidget* parent)
    : QTreeView(parent)
    , m_model(new QPropertyModel(this))
{
    setModel(m_model);
    setItemDelegate(new QVariantDelegate(this));
}

void QPropertyEditorWidget::addObject(QObject* propertyObject)
{
    if (!propertyObject)
        return;
    // The destroyed handler is connected once per object. A second add of the same object still
    // appends it, so the object shows twice and its rows are rebuilt twice.
    if (!m_objects.contains(propertyObject)) {
        connect(propertyObject, &QObject::destroyed, this,
                [this](QObject* gone) { objectDestroyed(gone); });
    }
    m_model->addItem(propertyObject);
    m_objects.append(propertyObject);
    // Depth 0 opens the top-level class rows, so their property rows are visible at once.
    expandToDepth(0);
}

void QPropertyEditorWidget::setObject(QObject* propertyObject)
{
    m_model->clear();
    // Every connection from each shown object to this widget is dropped, including the destroyed
    // handler, so a later destruction no longer rebuilds the model.
    for (QObject* shown : std::as_const(m_objects))
        disconnect(shown, nullptr, this, nullptr);
    m_objects.clear();
    if (propertyObject)
        addObject(propertyObject);
}

void QPropertyEditorWidget::updateObject(QObject* propertyObject)
{
    if (propertyObject && m_objects.contains(propertyObject))
        m_model->updateItem(propertyObject, QModelIndex());
}

void QPropertyEditorWidget::registerCustomPropertyCB(UserTypeCB callback)
{
    m_model->registerCustomPropertyCB(callback);
}

void QPropertyEditorWidget::unregisterCustomPropertyCB(UserTypeCB callback)
{
    m_model->unregisterCustomPropertyCB(callback);
}

void QPropertyEditorWidget::objectDestroyed(QObject* propertyObject)
{
    // The object is half gone: it is never read again. Its rows go by building
    // the tree anew from the objects still shown.
    m_objects.removeAll(propertyObject);
    m_model->clear();
    const QList<QObject*> remaining = m_objects;
    for (QObject* shown : remaining)
        m_model->addItem(shown);
    expandToDepth(0);
}
