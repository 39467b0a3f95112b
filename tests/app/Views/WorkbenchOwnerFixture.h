#pragma once

#include "Views/NBWorkbenchOwner.h"

#include "PageViewFixture.h"

#include <QList>
#include <QPair>

// The window around the workbench: the page view of the page fixture, and
// counts of what the workbench asks of it.
class TestWorkbenchOwner : public NBWorkbenchOwner
{
public:
    explicit TestWorkbenchOwner(TestPageViewOwner &window) : m_window(window) {}
    NBNotebookWindow *notebookWindow() override { return &m_window; }
    NBPageView *pageView() override { return m_window.view; }
    void updateWorkbenchButton() override { ++buttonUpdates; }
    void updateSearchField() override { ++searchFieldUpdates; }
    void selectFormatDomain(int32_t domain, int32_t panel) override { formatDomains.append({domain, panel}); }
    bool fileStatusShowing() const override { return false; }
    void showSearchResults(const NBSearchResultsCopy &copy) override { resultCopies.append(copy); }

    int buttonUpdates = 0;
    int searchFieldUpdates = 0;
    QList<QPair<int32_t, int32_t>> formatDomains;
    QList<NBSearchResultsCopy> resultCopies;

private:
    TestPageViewOwner &m_window;
};
