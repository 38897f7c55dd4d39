/*
 * A list view that creates and owns its sprite list model, with a tooltip delegate and per-item
 * selection.
 */
#include "Views/AnimationListView.h"

#include "Toolkit/PlainToolTip.h"
#include "Toolkit/SpriteListModel.h"

AnimationListView::AnimationListView(QWidget* parent)
    : QListView(parent)
    , m_model(new SpriteListModel(this))
{
    setModel(m_model);
    setItemDelegate(new PlainToolTipDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
}
