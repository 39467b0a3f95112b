/*
 * Drives one notebook search as a chain of short passes on the main thread. start() copies the
 * criteria into m_state, registers for two notifications and queues the first pass. Each pass
 * walks on from where m_state stands, hands its pages to the panel, then queues the next or goes
 * straight on. A search ends in stop(), which drops the observers and the panel, so code that
 * calls out must look at m_status and m_panel again afterwards.
 */
#include "Controllers/NBSearchController.h"

#include "Controllers/NBNotebookManager.h"
#include "Core/searchWalk.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "NotificationCenter.h"

#include "bwCalendar.h"
#include "bwDayIndex.h"
#include "bwLog.h"
#include "find/find.h"

#include <cmath>

namespace {

const QString kContinueSearch = QStringLiteral("hfquilo.continueSearch");
const QString kStopSearch = QStringLiteral("hfquilo.stopSearch");

std::function<bool()> &EventPeek()
{
    static std::function<bool()> peek = [] { return true; };
    return peek;
}

} // namespace

NBSearchController::NBSearchController() = default;

NBSearchController::~NBSearchController()
{
    stop();
}

void NBSearchController::setEventPeek(std::function<bool()> peek)
{
    EventPeek() = peek ? std::move(peek) : [] { return true; };
}

void NBSearchController::setStartDate(int32_t &start, int32_t &end) const
{
    // Days are counted in the user's calendar.
    EnsureCalendar();
    start = m_useDates ? DayIndexForDate(m_startDate) : 0;
    end = m_useDates ? DayIndexForDate(m_endDate) : 0;
}

void NBSearchController::start()
{
    // Only a fresh search passes. After a stop, restartSearch() resets the status, but a panel
    // must be set again because stop() let go of it.
    if (m_status != kNotStarted) {
        LogString("Search has already been started");
        return;
    }
    // Set before the panel is checked, since stop() returns early unless the status is kRunning.
    m_status = kRunning;
    if (!m_panel) {
        LogString("No search controller set");
        stop();
        return;
    }
    m_panel->clearFindResults();
    const QString pageGuid = m_panel->shownPageGuid();
    // The search itself is the sender, so two searches do not wake each other; the stop notice
    // below is taken from any sender.
    platform::Center().addObserver(this, kContinueSearch, this, [this](const platform::Notification &) {
        continueSearch();
    });
    platform::Center().addObserver(this, kStopSearch, nullptr, [this](const platform::Notification &) { stop(); });

    m_state = NBSearchState{};
    m_percentComplete = 0;
    m_state.searchScope = m_searchScope;
    NBSection *section = nullptr;
    NBNotebook *notebook = nullptr;
    NBNotebookManager *manager = NBNotebookManager::current();
    if (manager && !pageGuid.isEmpty())
        manager->findPage(pageGuid, &section, &notebook);
    // Only the level that the scope names is filled in: 3 sets the page, 2 its section, 1 its
    // notebook, and 0 none.
    if (m_searchScope == 3)
        m_state.currentPage = pageGuid;
    else if (m_searchScope == 2 && section)
        m_state.currentSection = section->guid();
    else if (m_searchScope == 1 && notebook)
        m_state.currentNotebook = notebook->guid();

    m_state.string = m_string;
    m_state.tagGuid = m_tagGuid;
    m_state.wholeWords = m_wholeWords;
    m_state.ignoreCase = m_ignoreCase;
    // One tag is searched, not every tag.
    if (!m_tagGuid.isEmpty())
        m_searchTags = false;
    m_state.searchBookmarks = m_searchBookmarks;
    m_state.searchTags = m_searchBookmarks ? false : m_searchTags;
    if (m_useDates) {
        setStartDate(m_state.startDate, m_state.endDate);
        m_state.useModDate = m_useModDate;
        m_panel->setSearchSort(m_useModDate ? 1 : 0);
    } else {
        m_panel->setSearchSort(m_defaultSort);
    }
    m_panel->setTextSearch(!m_string.isEmpty());
    m_panel->searchWillStart();
    m_panel->setSearchScope(m_searchScope);
    scheduleSearch();
}

// Observers go even when nothing runs, so the destructor leaves none behind. Status and panel
// change before the panel is told, so a stop() called from its callbacks returns early.
void NBSearchController::stop()
{
    platform::Center().removeObserver(this);
    if (m_status != kRunning)
        return;
    m_status = kStopped;
    NBSearchPanel *panel = m_panel;
    m_panel = nullptr;
    if (panel) {
        panel->searchDidEnd();
        panel->setSearchController(nullptr);
    }
    m_state.string.clear();
    m_state.tagGuid.clear();
    m_state.results.clear();
}

void NBSearchController::restartSearch()
{
    // Not through stop(): the panel stays connected and is not told of an end.
    platform::Center().removeObserver(this);
    m_status = kNotStarted;
    start();
}

void NBSearchController::setSearchScope(int32_t scope)
{
    const bool wider = scope < m_searchScope;
    m_searchScope = scope;
    if (wider && m_panel)
        restartSearch();
}

void NBSearchController::scheduleSearch()
{
    platform::Center().enqueueNotification(kContinueSearch, this);
}

bool NBSearchController::runPass()
{
    m_state.results.clear();
    if (m_state.itemsToSearch == 0) {
        CountSearchItems(m_state);
        if (m_state.itemsToSearch == 0)
            return true;
    }
    m_state.throttle = 0;
    // The find settings are not kept in this object, so each pass sets them again in case other
    // code changed them in between.
    SetFindOptions((m_state.wholeWords ? kFindWholeWords : 0) | (m_state.ignoreCase ? kFindIgnoreCase : 0));
    SetFindStrings(m_state.string, QString());
    m_state.secondString = SecondSearchString(m_state.string);
    const bool finished = WalkSearch(m_state);
    m_state.secondString.clear();
    return finished;
}

void NBSearchController::reportProgress()
{
    // Reported only when the whole percentage changes: 3 of 400 is 0.75, still 0, and stays quiet,
    // while 5 of 400 is 1.25 and goes out. m_percentComplete keeps the last value reported.
    const float percent = m_state.itemsToSearch == 0
                              ? 100.0f
                              : float(double(m_state.itemsSearched) * 100.0 / double(m_state.itemsToSearch));
    if (std::floor(percent) == std::floor(m_percentComplete))
        return;
    m_percentComplete = percent;
    m_panel->updateStatus(percent);
}

void NBSearchController::continueSearch()
{
    while (m_status == kRunning && m_panel) {
        const bool finished = runPass();
        // A change to the notebooks during the pass ends the search.
        if (m_status != kRunning || !m_panel)
            return;
        if (!m_state.results.isEmpty())
            m_panel->newResultsAvailable(m_state.results);
        // The panel may have stopped the search on seeing the results.
        if (m_status != kRunning || !m_panel)
            return;
        // A finished walk counts as complete even if its tally fell short, which makes the last
        // report 100. The report must come before stop(), which lets go of the panel.
        if (finished)
            m_state.itemsSearched = m_state.itemsToSearch;
        reportProgress();
        if (finished || m_state.itemsSearched >= m_state.itemsToSearch) {
            stop();
            return;
        }
        if (EventPeek()()) {
            scheduleSearch();
            return;
        }
    }
}
