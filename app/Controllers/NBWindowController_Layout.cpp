#include "Controllers/NBWindowController.h"

#include "Controllers/NBNotebookManager.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Views/NBContainerViews.h"
#include "Views/NBNavigationPopup.h"
#include "Views/NBPageView.h"
#include "Views/NBWorkbenchFormatVC.h"
#include "Views/NBWorkbenchView.h"

#include "BWPreferences.h"
#include "BWSidePanelAnimation.h"
#include "NotificationCenter.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <optional>

// The navigator on the left may be as wide as 400 points and closes below 4;
// its width stays put while the window resizes, zooms or the workbench slides
// (fixedNavigatorWidth). Every width the user gives it is remembered twice:
// in the user default shared by all windows and, through the notebook's
// dirty mark, in the notebook's own record, which wins when it opens again.

namespace {

const QString kSplitKey = QStringLiteral("hfquilo.split");
// Below this width the navigator counts as closed.
constexpr double kClosedNavigatorWidth = 4;
// A closed navigator's divider position.
constexpr double kClosedPosition = 1;
// The navigation popup is at least as tall as the window's content less this.
constexpr int kPopupHeightMargin = 32;
constexpr double kWorkbenchSeconds = 0.33;

// The user default "hfquilo.split": read from the preferences store when
// first asked, kept here from then on (the store reads only what it held at
// start) and put back into the store at every change.
std::optional<int64_t> g_splitPosition;

int64_t StoredSplitPosition()
{
    if (!g_splitPosition)
        g_splitPosition = NBNotebookManager::sharedInstance().preferences().integerForKey(kSplitKey);
    return *g_splitPosition;
}

} // namespace

void NBWindowController::setSharedSplitPosition(int64_t position)
{
    g_splitPosition = position;
    NBNotebookManager::sharedInstance().preferences().setInteger(position, kSplitKey);
}

int64_t NBWindowController::sharedSplitPosition()
{
    return StoredSplitPosition();
}

double NBWindowController::navigatorWidth() const
{
    if (!m_window)
        return 0;
    return std::max(0, m_window->pageContainerView()->x() - m_window->splitView()->handleWidth());
}

bool NBWindowController::isNavigatorClosed() const
{
    return navigatorWidth() < kClosedNavigatorWidth;
}

double NBWindowController::defaultSplitPosition() const
{
    const double width = std::floor(0.17 * (m_window ? m_window->width() : 0));
    return std::clamp(width, 140.0, 270.0);
}

void NBWindowController::setAndSaveSplitPosition(double position)
{
    if (position == 0) {
        position = navigatorWidth();
    } else {
        if (position < kClosedNavigatorWidth)
            position = kClosedPosition;
        splitView()->setNavigatorPosition(int(position));
    }
    NBNotebookManager &manager = NBNotebookManager::sharedInstance();
    if (int64_t(position) != StoredSplitPosition()) {
        setSharedSplitPosition(int64_t(position));
        if (!m_finishingSetup && m_notebook && manager.windowLockCount() == 0)
            m_notebook->setDirty(true);
    }
    updateSplitToggleButton();
}

void NBWindowController::splitViewDidResizeSubviews()
{
    if (m_constrainingSplits || m_closing || !m_notebook || m_notebook->isClosing())
        return;
    m_constrainingSplits = true;
    double position = m_fixedNavigatorWidth;
    if (position == 0) {
        const int count = splitView()->count();
        const double first = count > 0 ? splitView()->widget(0)->width() : 0;
        if (count == 0 || first < kClosedNavigatorWidth)
            position = kClosedPosition;
        else if (first > NBWindowSplitView::kNavigatorMaxWidth)
            position = NBWindowSplitView::kNavigatorMaxWidth;
    }
    setAndSaveSplitPosition(position);
    m_constrainingSplits = false;
}

void NBWindowController::setUpSplitPosition()
{
    double position = m_notebook ? m_notebook->navigatorWidth() : 0;
    if (position == 0) {
        position = double(StoredSplitPosition());
        if (position < 1)
            position = defaultSplitPosition();
    }
    if (position < kClosedNavigatorWidth)
        position = 0;
    splitView()->setNavigatorPosition(int(position));
}

void NBWindowController::updateSplitToggleButton()
{
    QAbstractButton *button = window()->toggleNavButton();
    if (isNavigatorClosed()) {
        button->setIcon(button->style()->standardIcon(QStyle::SP_FileDialogListView));
        button->setToolTip(tr("Show navigator popup window"));
    } else {
        button->setIcon(button->style()->standardIcon(QStyle::SP_ArrowLeft));
        button->setToolTip(tr("Hide the navigator"));
    }
}

void NBWindowController::toggleNavigator(Sender sender)
{
    if (sender == Sender::None || (isNavigatorClosed() && sender == Sender::MenuItem)) {
        setAndSaveSplitPosition(defaultSplitPosition());
    } else if (!isNavigatorClosed()) {
        setAndSaveSplitPosition(kClosedPosition);
    } else {
        // A closed navigator's button shows the navigation popup instead.
        QWidget *button = window()->toggleNavButton();
        NBNavigationPopupVC::openPopup(*this, button, window()->height() - kPopupHeightMargin);
    }
}

void NBWindowController::revealInNavigator()
{
    if (isNavigatorClosed())
        setAndSaveSplitPosition(defaultSplitPosition());
    platform::NotificationCenter::defaultCenter().enqueueNotification(QStringLiteral("hfquilo.revealNavigator"),
                                                                      notice(), {{QStringLiteral("strong"), true}});
}

// ---- The workbench ----

bool NBWindowController::workbenchIsOpen() const
{
    return m_workbench && m_window && m_workbench->window() == m_window.get();
}

void NBWindowController::setUpWorkbench()
{
    const int32_t function = m_notebook ? m_notebook->workbenchFunction() : kWorkbenchNoneYet;
    const bool help = m_notebook && m_notebook->notebookType() == kNotebookTypeHelp;
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    if (!help && function != kWorkbenchNoneYet && NBWorkbenchView::hasPane(function)) {
        m_workbench->setWorkbenchFunction(function, false);
        return;
    }
    if (!help && function == kWorkbenchNoneYet && preferences.workbenchOpen() &&
        NBWorkbenchView::hasPane(preferences.workbenchFunction()))
        return;
    splitView()->removeWorkbench(m_workbench.get());
    m_workbench->setWorkbenchFunctionCode(kWorkbenchClosed);
}

void NBWindowController::setWorkbenchOpen(bool open)
{
    platform::NotificationCenter::defaultCenter().postNotification(QStringLiteral("hfquilo.stopSearch"));
    if (workbenchIsOpen() == open)
        return;
    m_fixedNavigatorWidth = navigatorWidth();
    runWorkbenchAnimation(open);
    m_fixedNavigatorWidth = 0;
    NBPrefController::sharedInstance().setWorkbenchOpen(open);
    if (!open)
        m_workbench->setWorkbenchFunction(kWorkbenchClosed, false);
}

void NBWindowController::runWorkbenchAnimation(bool open)
{
    NBWindowSplitView *split = splitView();
    const int width = m_workbench->width();
    if (!open) {
        // The workbench leaves the split view where it stands and slides out
        // beside it, the split view taking its room back.
        const QRect frame = m_workbench->geometry().translated(split->pos());
        split->removeWorkbench(m_workbench.get());
        split->setGeometry(window()->splitFrame().adjusted(0, 0, -width, 0));
        m_workbench->setParent(split->parentWidget());
        m_workbench->setGeometry(frame);
        m_workbench->show();
    }
    {
        BWSidePanelAnimation animation(kWorkbenchSeconds, QEasingCurve::InOutSine);
        animation.setPanel(m_workbench.get());
        animation.setDonor(split);
        animation.setRight(true);
        animation.startAnimation();
    }
    split->setGeometry(window()->splitFrame());
    if (open)
        split->addWorkbench(m_workbench.get(), width);
}

bool NBWindowController::closeWorkbenchIfNotFunction(int32_t function)
{
    if (!workbenchIsOpen() || m_workbench->workbenchFunction() == function)
        return false;
    setWorkbenchOpen(false);
    return true;
}

void NBWindowController::setWorkbenchFunction(int32_t function, bool repeatCloses)
{
    if (workbenchIsOpen() && m_workbench->workbenchFunction() == function) {
        // The panes that restart their search on a repeat come with the panes.
        if (repeatCloses)
            setWorkbenchOpen(false);
        return;
    }
    m_workbench->setWorkbenchFunctionCode(kWorkbenchClosed);
    m_workbench->setWorkbenchFunction(function, true);
    // A function whose pane could not be shown opens no empty workbench.
    if (m_workbench->workbenchFunction() != function)
        return;
    setWorkbenchOpen(true);
    // The search panes show a search from the start: the last string's, or every tag.
    if (function == kWorkbenchSearch && !NBPrefController::sharedInstance().searchString().isEmpty())
        showFindPanel(FindSender::Window);
    else if (function == kWorkbenchTags)
        showTagSummary();
}

// ---- The format pane ----

namespace {

NBWorkbenchFormatVC *FormatPane(const NBWorkbenchView *workbench)
{
    return workbench ? qobject_cast<NBWorkbenchFormatVC *>(workbench->currentController()) : nullptr;
}

} // namespace

void NBWindowController::selectFormatDomain(int32_t domain, int32_t view)
{
    if (!workbenchIsOpen() || m_workbench->workbenchFunction() != kWorkbenchFormat)
        setWorkbenchFunction(kWorkbenchFormat, false);
    if (NBWorkbenchFormatVC *pane = FormatPane(m_workbench.get()))
        pane->selectDomain(uint32_t(domain), uint32_t(view));
}

uint32_t NBWindowController::formatDomain() const
{
    const NBWorkbenchFormatVC *pane = FormatPane(m_workbench.get());
    return pane ? pane->domain() : kFormatDomainNoPane;
}

// A note's text taking the focus selects its note too: the text's own
// domain, as the user last chose it for text, stays in front.
void NBWindowController::ensureNoteDomain()
{
    if (!workbenchIsOpen() || (pageView() && pageView()->typingNote()))
        return;
    if (NBWorkbenchFormatVC *pane = FormatPane(m_workbench.get()))
        pane->selectDomain(kFormatDomainNote, kFormatViewNone);
}

bool NBWindowController::isColorWellActive() const
{
    const NBWorkbenchFormatVC *pane = workbenchIsOpen() ? FormatPane(m_workbench.get()) : nullptr;
    return pane && pane->isColorWellActive();
}
