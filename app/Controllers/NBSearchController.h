#pragma once

#include "Core/search.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

class NBSearchController;

// What a search asks of the results panel it hands its pages to.
class NBSearchPanel
{
public:
    virtual ~NBSearchPanel() = default;
    // The page shown in the panel's window, which scopes 1 to 3 start from.
    virtual QString shownPageGuid() const = 0;
    // Clears the find marks of the page shown.
    virtual void clearFindResults() = 0;
    // 0 by page date, 1 by modification date, or the user's sort.
    virtual void setSearchSort(int32_t sort) = 0;
    virtual void setTextSearch(bool textSearch) = 0;
    virtual void searchWillStart() = 0;
    virtual void setSearchScope(int32_t scope) = 0;
    virtual void newResultsAvailable(const QList<NBFoundPage> &results) = 0;
    // The whole percentage done.
    virtual void updateStatus(float percent) = 0;
    virtual void searchDidEnd() = 0;
    // The search the panel is connected with; null when it ended.
    virtual void setSearchController(NBSearchController *search) = 0;
};

// One search through the open notebooks for text, tags, bookmarks or pages
// in a date range. It runs on the main thread in passes of about 200 work
// units; between passes it yields to waiting events through the idle queue
// ("hfquilo.continueSearch"), and it hands the pages each pass found to its
// panel. "hfquilo.stopSearch" from anywhere ends it: any change to the
// notebooks makes its position meaningless.
class NBSearchController
{
public:
    enum Status : int32_t { kNotStarted = 0, kRunning = 1, kStopped = 2 };

    NBSearchController();
    ~NBSearchController();
    NBSearchController(const NBSearchController &) = delete;
    NBSearchController &operator=(const NBSearchController &) = delete;

    // Whether user events wait; between passes the search yields when they
    // do. The default answers true: Qt offers no look at the window system's
    // queue, so every pass goes through the idle queue.
    static void setEventPeek(std::function<bool()> peek);

    void start();
    void stop();
    // Starts again from nothing, with the criteria as they are now.
    void restartSearch();
    // Runs passes until the search ends or an event waits.
    void continueSearch();
    // A wider scope (a smaller code) searches again; a narrower one leaves
    // the filtering to the panel.
    void setSearchScope(int32_t scope);

    // The day indexes of the date range; 0 and 0 without one.
    void setStartDate(int32_t &start, int32_t &end) const;

    Status status() const { return m_status; }
    float percentComplete() const { return m_percentComplete; }
    const NBSearchState &state() const { return m_state; }
    NBSearchPanel *searchPaneController() const { return m_panel; }
    void setSearchPaneController(NBSearchPanel *panel) { m_panel = panel; }
    int32_t searchScope() const { return m_searchScope; }
    const QString &string() const { return m_string; }
    void setString(const QString &string) { m_string = string; }
    // The one tag to search for (the user's chosen tag); empty for none.
    const QString &tagGuid() const { return m_tagGuid; }
    void setTagGuid(const QString &guid) { m_tagGuid = guid; }
    // The panel's sort for a search without date range.
    int32_t defaultSort() const { return m_defaultSort; }
    void setDefaultSort(int32_t sort) { m_defaultSort = sort; }
    const QDateTime &startDate() const { return m_startDate; }
    void setStartDate(const QDateTime &date) { m_startDate = date; }
    const QDateTime &endDate() const { return m_endDate; }
    void setEndDate(const QDateTime &date) { m_endDate = date; }
    bool useDates() const { return m_useDates; }
    void setUseDates(bool use) { m_useDates = use; }
    bool useModDate() const { return m_useModDate; }
    void setUseModDate(bool use) { m_useModDate = use; }
    bool wholeWords() const { return m_wholeWords; }
    void setWholeWords(bool whole) { m_wholeWords = whole; }
    bool ignoreCase() const { return m_ignoreCase; }
    void setIgnoreCase(bool ignore) { m_ignoreCase = ignore; }
    bool searchTags() const { return m_searchTags; }
    void setSearchTags(bool tags) { m_searchTags = tags; }
    bool searchBookmarks() const { return m_searchBookmarks; }
    void setSearchBookmarks(bool bookmarks) { m_searchBookmarks = bookmarks; }

private:
    void scheduleSearch();
    // One pass: true when it ended because the search finished.
    bool runPass();
    void reportProgress();

    NBSearchPanel *m_panel = nullptr;
    Status m_status = kNotStarted;
    float m_percentComplete = 0;
    int32_t m_searchScope = 0;
    QString m_string;
    QString m_tagGuid;
    int32_t m_defaultSort = 0;
    QDateTime m_startDate;
    QDateTime m_endDate;
    bool m_useDates = false;
    bool m_useModDate = false;
    bool m_wholeWords = false;
    bool m_ignoreCase = false;
    bool m_searchTags = false;
    bool m_searchBookmarks = false;
    NBSearchState m_state;
};
