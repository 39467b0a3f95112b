/*
 * Acts as delegate of a property view and makes a panel for each of its two levels on request.
 */
#include "Views/NBWorkbenchFavoriteVC.h"

#include "FormatPanelControllers/NBFavoriteFilesVC.h"
#include "FormatPanelControllers/NBFavoriteLinksVC.h"
#include "Views/NBWorkbenchPropertyPane.h"

NBWorkbenchFavoriteVC::NBWorkbenchFavoriteVC(NBWorkbenchOwner *owner, QWidget *parent)
    : QWidget(parent), m_propertyView(new BWPropertyView)
{
    PlacePropertyViewInPane(*this, *m_propertyView, *this, owner);
    m_propertyView->reloadProperties();
}

NBWorkbenchFavoriteVC::~NBWorkbenchFavoriteVC()
{
    // The view can outlast this destructor's body, so it must not keep a pointer to this delegate.
    m_propertyView->setDelegate(nullptr);
}

BWViewController *NBWorkbenchFavoriteVC::controllerForLevel(BWPropertyView &, uint64_t level)
{
    // The level picks the panel; from 2 upwards there is none.
    if (level == 0)
        return new NBFavoriteFilesVC(QStringLiteral("FavoriteFiles"), nullptr, nullptr);
    if (level == 1)
        return new NBFavoriteLinksVC(QStringLiteral("FavoriteLinks"), nullptr, nullptr);
    return nullptr;
}
