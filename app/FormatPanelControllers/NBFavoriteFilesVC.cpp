/*
 * Lists the application's favourite notebooks and lets the user add, remove or open one. The base
 * class builds the view through loadView and then awakeFromNib, which wires the widgets and fills
 * the list. Buttons and double clicks go through editFile to the application; the list is rebuilt
 * by updateList when the favourites notice arrives, not by editFile itself. List rows and the
 * application's favourites share one order, so a row number serves as the index.
 */
#include "FormatPanelControllers/NBFavoriteFilesVC.h"

#include "Controllers/NBAppController.h"
#include "Controllers/Q3FileController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "NotificationCenter.h"
#include "Views/NBPageView.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Without an application object the list is simply empty.
QVariantList FavoriteNotebooks()
{
    NBAppController *application = NBAppController::current();
    return application ? application->favoriteNotebooks() : QVariantList();
}

} // namespace

QWidget *NBFavoriteFilesVC::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    m_fileTable = new QListWidget(view);
    m_fileTable->setMinimumHeight(100);
    auto *segments = new QHBoxLayout;
    m_addButton = new QPushButton(QStringLiteral("+"), view);
    m_addButton->setToolTip(QStringLiteral("Add this notebook to the favorites"));
    m_removeButton = new QPushButton(QStringLiteral("−"), view);
    m_removeButton->setToolTip(QStringLiteral("Remove the favorite"));
    m_openButton = new QPushButton(QStringLiteral("Open"), view);
    for (QPushButton *button : {m_addButton, m_removeButton, m_openButton})
        segments->addWidget(button);
    segments->addStretch();
    column->addWidget(m_fileTable);
    column->addLayout(segments);
    view->setToolTip(QStringLiteral("Favorite Notebooks"));
    return view;
}

void NBFavoriteFilesVC::awakeFromNib()
{
    NBFormatBaseVC::awakeFromNib();
    connect(m_fileTable, &QListWidget::itemSelectionChanged, this, &NBFavoriteFilesVC::updateSegments);
    connect(m_fileTable, &QListWidget::itemDoubleClicked, this, [this] { editFile(kOpen); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { editFile(kAdd); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { editFile(kRemove); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { editFile(kOpen); });
    // The base class destructor removes this observer along with its own.
    platform::Center().addObserver(this, QStringLiteral("hfquilo.favorites"), nullptr,
                                   [this](const platform::Notification &) { updateList(); });
    updateList();
    // The pane is in its window only once the workbench placed it.
    QTimer::singleShot(100, this, &NBFavoriteFilesVC::updateSegments);
}

void NBFavoriteFilesVC::domainChanged(const platform::Notification *)
{
    // This ends the table's connections to the pane, the double click included; the buttons keep
    // theirs.
    disconnect(m_fileTable, nullptr, this, nullptr);
}

QPushButton *NBFavoriteFilesVC::segmentButton(Segment segment) const
{
    switch (segment) {
    case kAdd: return m_addButton;
    case kRemove: return m_removeButton;
    case kOpen: return m_openButton;
    }
    return nullptr;
}

void NBFavoriteFilesVC::updateList()
{
    {
        // Blocked signals keep clear() and clearSelection() from running updateSegments on a
        // half-built list; it runs once after the block ends.
        const QSignalBlocker quiet(m_fileTable);
        m_fileTable->clear();
        // One row for each favourite, even when its path is missing, keeps rows and indexes in
        // step. "Trip.old.nb" shows as "Trip.old", since only the last suffix goes.
        for (const QVariant &favorite : FavoriteNotebooks())
            m_fileTable->addItem(QFileInfo(favorite.toMap().value(QStringLiteral("path")).toString()).completeBaseName());
        m_fileTable->clearSelection();
    }
    updateSegments();
}

// Only a notebook of the user's own can be a favourite: not the help, a
// template or a backup copy.
void NBFavoriteFilesVC::updateSegments()
{
    // Add depends on the notebook the window shows, Remove and Open on the selected row. With no
    // page view, no page or another kind of owner, notebook is null and Add stays off.
    NBPageView *pageView = NBPageView::pageViewForView(m_fileTable);
    const auto *notebook =
        pageView && pageView->page() ? dynamic_cast<NBNotebook *>(pageView->page()->notebook()) : nullptr;
    m_addButton->setEnabled(notebook && notebook->notebookType() == kNotebookTypeUser);
    const bool selected = !m_fileTable->selectedItems().isEmpty();
    m_removeButton->setEnabled(selected);
    m_openButton->setEnabled(selected);
}

void NBFavoriteFilesVC::editFile(Segment segment)
{
    NBAppController *application = NBAppController::current();
    if (!application)
        return;
    const int row = m_fileTable->currentRow();
    switch (segment) {
    case kAdd:
        application->addFavorite();
        break;
    case kRemove:
        application->removeFavoriteAt(row);
        break;
    case kOpen:
        if (row >= 0)
            application->openFavoriteByIndex(row);
        break;
    }
}
