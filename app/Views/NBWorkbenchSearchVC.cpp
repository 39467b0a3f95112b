/*
 * Shows what a search finds as rows under category headings and opens the page of the row chosen.
 * A run goes through searchWillStart, newResultsAvailable for its batches and searchDidEnd; the
 * records gather in m_searchResults, updateOutline filters them by scope into m_categories, and
 * reloadOutline builds the tree from those. A new sort or scope filters the records already held
 * again. Choosing a row leads through selectionChanged to showResult, which may hand the results
 * to another window's pane. m_protected holds a flag for each record, by which
 * dropProtectedResults removes those behind a password.
 */
#include "Views/NBWorkbenchSearchVC.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBPageView.h"
#include "Views/NBSearchResultDelegate.h"

#include "BWAlertService.h"
#include "NotificationCenter.h"
#include "SystemBeep.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kNotebook = QStringLiteral("notebook");
const QString kGuid = QStringLiteral("guid");
const QString kTextNote = QStringLiteral("text_note");

// Marking every occurrence waits until the page is shown and its views are laid out.
constexpr int kBackgroundSearchDelay = 250;

// The sort pop-up's items, their index the sort code.
const char *const kSortTitles[] = {"By date", "By date changed", "By section", "By name"};
// The index is the scope code, from the widest to the narrowest. changeScope takes a smaller
// number for a wider scope and keptByScope switches on the values, so the order can't change
// alone.
const char *const kScopeTitles[] = {"All notebooks", "This notebook", "This section", "This page"};

NBFoundPage RecordOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kSearchRecordRole).toMap() : NBFoundPage();
}

bool IsResult(const QTreeWidgetItem *item)
{
    return item && item->parent();
}

// A record's page lies in a section or notebook that asks for a password.
bool IsProtected(const NBFoundPage &record)
{
    NBNotebookManager *manager = NBNotebookManager::current();
    NBSection *section = nullptr;
    NBNotebook *notebook = nullptr;
    // With no manager, or a page it can't find, the record counts as unprotected.
    if (!manager || !manager->findPage(record.value(kGuid).toString(), &section, &notebook))
        return false;
    return (section && !section->password().isEmpty()) || (notebook && !notebook->password().isEmpty());
}

} // namespace

NBWorkbenchSearchVC::NBWorkbenchSearchVC(NBWorkbenchOwner *owner, QWidget *parent)
    : NBWorkbenchSearchVC(owner, NBResultList::Pages, parent)
{
}

NBWorkbenchSearchVC::NBWorkbenchSearchVC(NBWorkbenchOwner *owner, NBResultList list, QWidget *parent)
    : QWidget(parent), m_owner(owner), m_list(list)
{
    setUp();
}

NBWorkbenchSearchVC::~NBWorkbenchSearchVC()
{
    platform::Center().removeObserver(this);
    // Set before stop(), so that newResultsAvailable and searchDidEnd return at once if stopping
    // calls them.
    m_dying = true;
    // The search must not hand its results to a pane that is gone.
    if (m_search && m_search->searchPaneController() == this) {
        m_search->stop();
        m_search->setSearchPaneController(nullptr);
    }
}

void NBWorkbenchSearchVC::setUp()
{
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    // A stored value outside the four choices is brought to the nearest, 7 to 3 and -1 to 0, so
    // that it can serve as a pop-up index below.
    m_searchScope = std::clamp(preferences.searchScope(), 0, 3);
    m_searchSort = std::clamp(preferences.searchSort(), 0, 3);

    m_stopButton = new QToolButton(this);
    m_countLabel = new QLabel(QStringLiteral("Pages found:"), this);
    m_countField = new QLabel(QStringLiteral("0"), this);
    m_previousButton = new QToolButton(this);
    m_nextButton = new QToolButton(this);
    m_previousButton->setArrowType(Qt::LeftArrow);
    m_nextButton->setArrowType(Qt::RightArrow);
    m_previousButton->setToolTip(QStringLiteral("Previous result"));
    m_nextButton->setToolTip(QStringLiteral("Next result"));
    m_sortPopup = new QComboBox(this);
    for (const char *title : kSortTitles)
        m_sortPopup->addItem(QString::fromLatin1(title));
    m_sortPopup->setCurrentIndex(m_searchSort);
    m_scopePopup = new QComboBox(this);
    for (const char *title : kScopeTitles)
        m_scopePopup->addItem(QString::fromLatin1(title));
    m_scopePopup->setCurrentIndex(m_searchScope);

    m_outline = new QTreeWidget(this);
    m_outline->setHeaderHidden(true);
    m_outline->setRootIsDecorated(true);
    m_outline->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_outline->setSelectionMode(QAbstractItemView::SingleSelection);
    m_outline->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_outline->setTextElideMode(Qt::ElideRight);
    if (m_list == NBResultList::Zidir) {
        m_outline->setColumnCount(2);
        m_outline->header()->setStretchLastSection(true);
        m_outline->setColumnWidth(0, 48);
    }
    // The delegate gets functions rather than values, so it can read the present sort and text
    // flag without being replaced. setItemDelegate takes no ownership; the outline deletes it as
    // its parent.
    m_outline->setItemDelegate(new NBSearchResultDelegate(m_list, [this] { return m_textSearch; },
                                                          [this] { return m_searchSort; }, m_outline));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(4, 4, 4, 0);
    top->addWidget(m_stopButton);
    top->addWidget(m_countLabel);
    top->addWidget(m_countField);
    top->addStretch(1);
    top->addWidget(m_previousButton);
    top->addWidget(m_nextButton);
    auto *options = new QHBoxLayout;
    options->setContentsMargins(4, 0, 4, 0);
    options->addWidget(m_sortPopup, 1);
    options->addWidget(m_scopePopup, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addWidget(m_outline, 1);
    updateStopButton();

    connect(m_stopButton, &QToolButton::clicked, this, [this] {
        if (m_searchInProgress)
            stopSearch();
        else
            restartSearch();
    });
    connect(m_previousButton, &QToolButton::clicked, this, [this] { navigateResults(false); });
    connect(m_nextButton, &QToolButton::clicked, this, [this] { navigateResults(true); });
    // activated comes from the user's choice, not from setCurrentIndex, so setSearchSort,
    // setSearchScope and showSearchResults can move the pop-ups without running changeSort or
    // changeScope and writing the preferences.
    connect(m_sortPopup, &QComboBox::activated, this, [this](int index) { changeSort(index); });
    connect(m_scopePopup, &QComboBox::activated, this, [this](int index) { changeScope(index); });
    connect(m_outline, &QTreeWidget::itemSelectionChanged, this, &NBWorkbenchSearchVC::selectionChanged);

    // The handler doesn't look at the notice: either one drops the protected results of every
    // notebook, not just of the one concerned.
    for (const char *name : {"hfquilo.close", "hfquilo.relockSection"}) {
        platform::Center().addObserver(this, QLatin1String(name), nullptr,
                                       [this](const platform::Notification &) { dropProtectedResults(); });
    }
}

QString NBWorkbenchSearchVC::shownPageGuid() const
{
    NBPageView *pageView = m_owner ? m_owner->pageView() : nullptr;
    return pageView && pageView->page() ? pageView->page()->guid() : QString();
}

void NBWorkbenchSearchVC::clearFindResults()
{
    if (NBPageView *pageView = m_owner ? m_owner->pageView() : nullptr)
        pageView->clearFindResults();
}

// Ignored while restartSearch runs, so that a search started again can't replace the sort now
// chosen. Otherwise the number is stored as given, but the pop-up moves only if it has such an
// item.
void NBWorkbenchSearchVC::setSearchSort(int32_t sort)
{
    if (m_restartingSearch)
        return;
    m_searchSort = sort;
    if (sort >= 0 && sort < m_sortPopup->count())
        m_sortPopup->setCurrentIndex(sort);
}

void NBWorkbenchSearchVC::setSearchScope(int32_t scope)
{
    m_searchScope = scope;
    if (scope >= 0 && scope < m_scopePopup->count())
        m_scopePopup->setCurrentIndex(scope);
}

void NBWorkbenchSearchVC::setSearchController(NBSearchController *)
{
    // The pane keeps its search (setSearch) after it ended, for the refresh
    // button; the search only lets go of the pane.
}

// The old search is detached only if it still points at this pane, as another pane may have taken
// it over. The new one isn't attached here; restartSearch and a widening changeScope do that.
void NBWorkbenchSearchVC::setSearch(std::shared_ptr<NBSearchController> search)
{
    if (m_search && m_search != search && m_search->searchPaneController() == this)
        m_search->setSearchPaneController(nullptr);
    m_search = std::move(search);
}

void NBWorkbenchSearchVC::searchWillStart()
{
    m_searchResults.clear();
    m_protected.clear();
    m_categories.clear();
    m_sensitiveResults = false;
    // Taken once a run, so that all its batches are grouped by the same limits even if midnight
    // passes meanwhile.
    m_categoryTimes = CategoryStartTimes(QDateTime::currentDateTime());
    m_searchInProgress = true;
    m_searchProgress = 0;
    m_resultCount = 0;
    m_countField->setText(QStringLiteral("0"));
    updateStopButton();
    reloadOutline();
}

void NBWorkbenchSearchVC::newResultsAvailable(const QList<NBFoundPage> &results)
{
    if (m_dying)
        return;
    // Records are kept whatever the scope, so that a wider scope can bring back rows filtered out
    // now.
    m_searchResults.append(results);
    // Whether a page is protected is known only while its notebook is open.
    for (const NBFoundPage &record : results) {
        m_protected.push_back(IsProtected(record));
        m_sensitiveResults = m_sensitiveResults || m_protected.back();
    }
    updateOutline(&results);
}

void NBWorkbenchSearchVC::searchDidEnd()
{
    if (m_dying)
        return;
    m_searchProgress = 100;
    // Must be cleared before updateOutline, which uses the chosen sort only when no search is in
    // progress. The full rebuild is needed because the batches were grouped by kSortOther.
    m_searchInProgress = false;
    updateStopButton();
    updateOutline(nullptr);
    // In page scope the first result is chosen without waiting for the user; selectRow leaves the
    // outline's signals on, so selectionChanged hears of it.
    if (m_searchScope == 3 && !m_categories.empty() && m_outline->topLevelItemCount() > 0) {
        QTreeWidgetItem *first = m_outline->topLevelItem(0)->child(0);
        if (first)
            selectRow(first);
    }
}

// Replays the copy through the same three steps as a live search, so that categories, count and
// protection flags are worked out anew here. Sort and scope are set first because those steps read
// them.
void NBWorkbenchSearchVC::showSearchResults(const NBSearchResultsCopy &copy)
{
    m_searchSort = copy.sort;
    m_sortPopup->setCurrentIndex(std::clamp(copy.sort, 0, m_sortPopup->count() - 1));
    setSearchScope(copy.scope);
    setSearch(copy.search);
    m_refreshAction = nullptr;
    m_textSearch = copy.textSearch;
    searchWillStart();
    newResultsAvailable(copy.records);
    searchDidEnd();
    // Rows are counted over what the outline shows, categories included.
    int row = 0;
    // With categories of 3 and 2 results, the headings are rows 0 and 4 and the results 1 to 3, 5
    // and 6, so copy.row 5 selects the first result of the second category. A heading's number, or
    // -1, selects nothing.
    for (int top = 0; top < m_outline->topLevelItemCount(); ++top) {
        QTreeWidgetItem *category = m_outline->topLevelItem(top);
        if (row++ == copy.row)
            return;
        for (int child = 0; child < category->childCount(); ++child) {
            if (row++ == copy.row) {
                // Signals are blocked so that marking the row doesn't run selectionChanged and
                // show the page a second time.
                const QSignalBlocker quiet(m_outline);
                m_outline->setCurrentItem(category->child(child));
                m_outline->scrollToItem(category->child(child), QAbstractItemView::PositionAtCenter);
                return;
            }
        }
    }
}

void NBWorkbenchSearchVC::stopSearch()
{
    if (m_search)
        m_search->stop();
}

void NBWorkbenchSearchVC::restartSearch()
{
    if (!m_search && !m_refreshAction)
        return;
    m_restartingSearch = true;
    // A search held here goes before the refresh action. It may have let go of the pane when it
    // ended, so it is attached again before it runs.
    if (m_search) {
        m_search->setSearchPaneController(this);
        m_search->restartSearch();
    } else {
        m_refreshAction();
    }
    m_restartingSearch = false;
    platform::Center().postNotification(QStringLiteral("hfquilo.updateSearch"));
}

// During a search the new sort is only remembered: updateOutline groups by kSortOther until
// searchDidEnd rebuilds the list.
void NBWorkbenchSearchVC::changeSort(int32_t sort)
{
    m_searchSort = sort;
    NBPrefController::sharedInstance().setSearchSort(sort);
    updateOutline(nullptr);
}

void NBWorkbenchSearchVC::changeScope(int32_t scope)
{
    // Going from scope 3 to 1 is wider, as 1 < 3, and needs records not yet found; going from 1 to
    // 3 only filters those held.
    const bool wider = scope < m_searchScope;
    m_searchScope = scope;
    updateOutline(nullptr);
    if (m_search) {
        // A search that ended lets go of its pane: widening runs it here again.
        if (wider)
            m_search->setSearchPaneController(this);
        m_search->setSearchScope(scope);
    }
    NBPrefController::sharedInstance().setSearchScope(scope);
}

bool NBWorkbenchSearchVC::keptByScope(const NBFoundPage &record) const
{
    NBNotebookManager *manager = NBNotebookManager::current();
    const QString shown = shownPageGuid();
    // Without a page shown the narrower scopes have nothing to compare with, so no record is
    // filtered out.
    if (m_searchScope == 0 || !manager || shown.isEmpty())
        return true;
    const QString page = record.value(kGuid).toString();
    // Scope 2 compares the parents of the two pages. Scope 1, and any other number, compares
    // notebooks; a record whose notebook isn't found is left out, even if the shown page's isn't
    // found either.
    switch (m_searchScope) {
    case 3: return page == shown;
    case 2: return manager->parentGuid(page) == manager->parentGuid(shown);
    default: {
        NBNotebookRegistry *notebook = manager->notebookForElementGuid(page);
        return notebook && notebook == manager->notebookForElementGuid(shown);
    }
    }
}

// With a batch, adds its records to the categories and count already there; with null, starts
// afresh from all of m_searchResults. If 12 are counted and 3 of a batch of 5 are taken, the count
// becomes 15.
void NBWorkbenchSearchVC::updateOutline(const QList<NBFoundPage> *batch)
{
    if (!batch) {
        m_categories.clear();
        m_resultCount = 0;
    }
    const QList<NBFoundPage> &taken = batch ? *batch : m_searchResults;
    QString label = m_searchScope == 3 ? QStringLiteral("Zidir found:") : QStringLiteral("Pages found:");
    if (!taken.isEmpty() && taken.first().contains(QStringLiteral("bookmark")))
        label = QStringLiteral("Found:");
    m_countLabel->setText(label);
    const int32_t sort = m_searchInProgress ? kSortOther : m_searchSort;
    int count = m_resultCount;
    for (const NBFoundPage &record : taken) {
        if (keptByScope(record) && AddResultToCategory(m_categories, record, sort, m_categoryTimes, m_list))
            ++count;
    }
    if (!m_searchInProgress) {
        for (NBResultCategory &category : m_categories) {
            std::stable_sort(category.results.begin(), category.results.end(),
                             [this](const NBFoundPage &a, const NBFoundPage &b) {
                                 return m_list == NBResultList::Pages ? ComparePages(a, b, m_searchSort)
                                                                      : CompareZidir(a, b, m_searchSort);
                             });
        }
    }
    m_resultCount = count;
    m_countField->setText(QString::number(count));
    reloadOutline();
}

// Deletes and rebuilds all items, so item pointers from before are invalid and the current row is
// lost. Signals are blocked so that this doesn't reach selectionChanged.
void NBWorkbenchSearchVC::reloadOutline()
{
    const QSignalBlocker quiet(m_outline);
    m_outline->clear();
    const int textColumn = m_list == NBResultList::Zidir ? 1 : 0;
    for (const NBResultCategory &category : m_categories) {
        auto *top = new QTreeWidgetItem(m_outline);
        top->setText(textColumn, category.name);
        top->setFlags(Qt::ItemIsEnabled);
        QFont bold = top->font(textColumn);
        bold.setBold(true);
        top->setFont(textColumn, bold);
        for (const NBFoundPage &record : category.results) {
            auto *row = new QTreeWidgetItem(top);
            row->setData(0, kSearchRecordRole, record);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
    }
    m_outline->expandAll();
}

void NBWorkbenchSearchVC::selectRow(QTreeWidgetItem *item)
{
    m_outline->setCurrentItem(item);
    m_outline->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void NBWorkbenchSearchVC::selectionChanged()
{
    QTreeWidgetItem *item = m_outline->currentItem();
    // Headings, a row no longer selected, and changes set off while showResult is still at work
    // are not acted on.
    if (!IsResult(item) || !item->isSelected() || m_showingResult)
        return;
    const NBFoundPage record = RecordOf(item);
    showResult(record);
    // With one result the row is let go, so that choosing it again shows it again.
    if (m_list == NBResultList::Pages && m_resultCount == 1) {
        const QSignalBlocker quiet(m_outline);
        m_outline->clearSelection();
        m_outline->setCurrentItem(nullptr);
    }
}

void NBWorkbenchSearchVC::showResult(const NBFoundPage &record)
{
    m_showingResult = true;
    const bool pages = m_list == NBResultList::Pages;
    NBNotebookManager *manager = NBNotebookManager::current();
    const std::shared_ptr<NBNotebook> notebook =
        manager ? manager->findNotebook(record.value(kNotebook).toString(), QString()) : nullptr;
    const bool shown = notebook && manager->selectPageByGuid(record.value(kGuid).toString());
    if (!shown) {
        m_showingResult = false;
        if (!pages) {
            platform::SystemBeep();
            return;
        }
        // One arg call fills in all three names, so a page name that itself contains %2 isn't
        // taken for a place to fill.
        const QString where = QStringLiteral("%1 \u2014 %2/%3")
                                  .arg(record.value(QStringLiteral("page_name")).toString(),
                                       record.value(QStringLiteral("notebook_name")).toString(),
                                       record.value(QStringLiteral("section_name")).toString());
        GiveAlert(QStringLiteral("I can't find that page."),
                  QStringLiteral("The page %1 can't be found. Perhaps the notebook has been moved; or the page, "
                                 "section, or notebook may have been deleted.")
                      .arg(where));
        return;
    }
    NBNotebookWindow *window = notebook->windowController();
    if (!pages || record.contains(kTextNote))
        platform::Center().postNotification(QStringLiteral("hfquilo.selectText"), window, record);
    auto *owner = dynamic_cast<NBWorkbenchOwner *>(window);
    // The page lies in another window, whose pane gets the results and the chosen row, counted as
    // showSearchResults counts them. After a first category of 3 results row is 4, the next
    // heading makes it 5, and that is the number of the first result below. If no item matches, -1
    // is sent.
    if (owner && owner != m_owner) {
        int row = 0;
        int chosen = -1;
        for (int top = 0; top < m_outline->topLevelItemCount() && chosen < 0; ++top) {
            QTreeWidgetItem *category = m_outline->topLevelItem(top);
            ++row;
            for (int child = 0; child < category->childCount(); ++child, ++row) {
                if (category->child(child) == m_outline->currentItem())
                    chosen = row;
            }
        }
        owner->showSearchResults({m_searchResults, m_searchScope, m_searchSort, m_textSearch,
                                  pages ? m_search : nullptr, chosen});
    }
    if (pages && owner) {
        QPointer<NBPageView> pageView = owner->pageView();
        // The view is the timer's context and the lambda tests its QPointer, so a view destroyed
        // during the wait isn't touched.
        QTimer::singleShot(kBackgroundSearchDelay, pageView, [pageView] {
            if (pageView)
                pageView->startBackgroundSearch();
        });
    }
    m_showingResult = false;
}

void NBWorkbenchSearchVC::navigateResults(bool next)
{
    if (m_resultCount < 2 || m_outline->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *current = m_outline->currentItem();
    // Every result in display order.
    std::vector<QTreeWidgetItem *> rows;
    for (int top = 0; top < m_outline->topLevelItemCount(); ++top) {
        QTreeWidgetItem *category = m_outline->topLevelItem(top);
        for (int child = 0; child < category->childCount(); ++child)
            rows.push_back(category->child(child));
    }
    if (rows.empty())
        return;
    const auto at = std::find(rows.begin(), rows.end(), current);
    QTreeWidgetItem *chosen = nullptr;
    // With no result chosen, next starts at the first and previous at the last. Otherwise the move
    // wraps round: from the last of 5 results, next gives the first.
    if (!IsResult(current) || at == rows.end())
        chosen = next ? rows.front() : rows.back();
    else if (next)
        chosen = at + 1 == rows.end() ? rows.front() : *(at + 1);
    else
        chosen = at == rows.begin() ? rows.back() : *(at - 1);
    selectRow(chosen);
}

void NBWorkbenchSearchVC::dropProtectedResults()
{
    if (!m_sensitiveResults)
        return;
    m_sensitiveResults = false;
    // Dropped, not only hidden: a later rebuild (another sort or scope)
    // would show their extracts again without the password.
    QList<NBFoundPage> kept;
    // Records A, B, C flagged false, true, false leave A and C. m_protected is then refilled with
    // a false for each, which keeps the indexes in step for batches still to come.
    for (qsizetype index = 0; index < m_searchResults.size(); ++index) {
        if (!m_protected[size_t(index)])
            kept.append(m_searchResults[index]);
    }
    m_searchResults = kept;
    m_protected.assign(size_t(kept.size()), false);
    // The outline is emptied altogether; the records kept return with the next full rebuild, such
    // as a change of sort.
    m_categories.clear();
    reloadOutline();
    m_resultCount = 0;
    m_countField->setText(QStringLiteral("0"));
}

void NBWorkbenchSearchVC::updateStopButton()
{
    m_stopButton->setIcon(style()->standardIcon(m_searchInProgress ? QStyle::SP_BrowserStop : QStyle::SP_BrowserReload));
    m_stopButton->setToolTip(m_searchInProgress ? QStringLiteral("Stop searching") : QStringLiteral("Search again"));
}
