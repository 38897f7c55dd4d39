#include "Views/AnimationListView.h"

#include "Toolkit/SpriteListModel.h"

AnimationListView::AnimationListView(QWidget* parent)
    : QListView(parent)
    , m_model(new SpriteListModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}
