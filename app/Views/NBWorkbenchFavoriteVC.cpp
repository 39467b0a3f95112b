#include "Views/NBWorkbenchFavoriteVC.h"

#include "FormatPanelControllers/NBFavoriteFilesVC.h"
#include "FormatPanelControllers/NBFavoriteLinksVC.h"

#include <QScrollArea>
#include <QVBoxLayout>

NBWorkbenchFavoriteVC::NBWorkbenchFavoriteVC(NBWorkbenchOwner *owner, QWidget *parent)
    : QWidget(parent), m_propertyView(new BWPropertyView)
{
    m_propertyView->setDelegate(this);
    m_propertyView->setWindowController(dynamic_cast<QObject *>(owner));
    auto *scrollArea = new QScrollArea(this);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(m_propertyView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);
    m_propertyView->reloadProperties();
}

NBWorkbenchFavoriteVC::~NBWorkbenchFavoriteVC()
{
    m_propertyView->setDelegate(nullptr);
}

BWViewController *NBWorkbenchFavoriteVC::controllerForLevel(BWPropertyView &, uint64_t level)
{
    if (level == 0)
        return new NBFavoriteFilesVC(QStringLiteral("FavoriteFiles"), nullptr, nullptr);
    if (level == 1)
        return new NBFavoriteLinksVC(QStringLiteral("FavoriteLinks"), nullptr, nullptr);
    return nullptr;
}
