/*
 * Keeps the navigator's list of rows and gives each its vertical position. updateNavigator fills
 * m_elements with the sections, each open one followed by its pages; layoutTabs then stores the
 * positions that tabRect turns into rectangles. m_mode changes the placing: a drag reorders rows
 * through tabIndexAdjustedForDrag, and a section toggle slides pages by m_openProgress.
 * displaySetup refreshes the look and the indexes of the current page and section, which hold only
 * for the list as it stands.
 */
#include "Views/NBNavigationBar.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"

#include "bwLog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Pages are indented by this much per level, the first level included.
constexpr double kIndentStep = 22;
// Tabs leave this much of the view's left edge free.
constexpr double kTabLeftMargin = 6;
// A section animation lasts 0.3 seconds for every 240 points of pages, for
// at most 400 of them.
constexpr float kToggleMaxHeight = 400;
constexpr double kToggleSecondsPerPoint = 0.3 / 240;
constexpr float kFlashSeconds = 0.3f;

// Climbs the parents to the nearest scroll area; null when the view isn't inside one.
QScrollArea *EnclosingScrollView(const QWidget &view)
{
    for (QWidget *ancestor = view.parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scrollView = qobject_cast<QScrollArea *>(ancestor))
            return scrollView;
    }
    return nullptr;
}

} // namespace

void Q4NavigationView::displaySetup()
{
    const NBPrefController &preferences = NBPrefController::sharedInstance();
    m_seriousLook = preferences.seriousLook();
    m_smallNavigator = preferences.smallNavigator();
    m_titleHeight = g_navigatorTabHeight + 4;
    m_tabSpacing = m_seriousLook ? 0 : 2;
    // The distance from one row to the next, gap included; tabRect uses the bare tab height, so
    // the gap stays outside the tab.
    m_tabHeight = g_navigatorTabHeight + m_tabSpacing;
    m_sectionFont = g_navigatorFont;
    m_sectionFont.setBold(m_seriousLook);

    // Both indexes are searched for anew, as a reload may have moved the rows. A page in a closed
    // section stays kNotFound while its section is still found.
    m_currentPageIndex = kNotFound;
    m_currentSectionIndex = kNotFound;
    if (const std::shared_ptr<NBPage> page = currentPage()) {
        const NBElement *section = page->parent().get();
        for (size_t index = 0; index < m_elements.size(); ++index) {
            const NBElement *element = m_elements[index].get();
            if (element == page.get())
                m_currentPageIndex = index;
            else if (element == section)
                m_currentSectionIndex = index;
        }
    }
    // In this look the current page stands in when nothing is selected.
    if (m_seriousLook && m_selectedIndex < 0 && m_currentPageIndex != kNotFound)
        m_selectedIndex = int64_t(m_currentPageIndex);
}

void Q4NavigationView::updateNavigator(bool reload, bool setSelection)
{
    // An empty list is filled even when no reload was asked for.
    if (reload || m_elements.empty()) {
        m_elements.clear();
        m_titles.clear();
        if (m_notebook) {
            for (const std::shared_ptr<NBElement> &child : m_notebook->children()) {
                auto section = std::dynamic_pointer_cast<NBSection>(child);
                if (!section)
                    continue;
                m_elements.push_back(section);
                // A closed section adds its own row only, so its pages have no index until it
                // opens.
                if (section->isClosed())
                    continue;
                for (const std::shared_ptr<NBPage> &page : section->pages())
                    m_elements.push_back(page);
            }
        }
        if (setSelection) {
            // None when the current page is not listed (its section is closed).
            const std::shared_ptr<NBPage> page = currentPage();
            const auto found = std::find(m_elements.begin(), m_elements.end(), page);
            m_selectedIndex = page && found != m_elements.end() ? found - m_elements.begin() : -1;
        }
    }
    m_invalidated = false;
    layoutTabs();
    // During a toggle openAnimationProgress repaints after each layout, so no redraw is asked for
    // here.
    if (m_mode == NavModeSectionToggle)
        return;
    // A redraw wanted in the middle of drawing is put off until control is back in the event loop.
    if (drawingInProgress())
        QTimer::singleShot(0, this, [this] { invalidateView(); });
    else
        update();
}

int64_t Q4NavigationView::sectionIndexAtOrBefore(int64_t index) const
{
    // For a page's row this finds the row of its section. An index past the end starts from the
    // last row, and -1 means no section was found.
    for (int64_t at = std::min(index, count() - 1); at >= 0; --at) {
        if (dynamic_cast<const NBSection *>(m_elements[size_t(at)].get()))
            return at;
    }
    return -1;
}

void Q4NavigationView::layoutTabs()
{
    removeAllToolTips();
    if (m_elements.empty()) {
        setMinimumHeight(0);
        return;
    }
    displaySetup();
    m_sizeForLayout = size();

    // True while positions rise with the index; a drag or a toggle breaks that order.
    m_tabsInIndexOrder = m_mode != NavModeTabDrag && m_mode != NavModeSectionToggle;
    double y = m_titleHeight + m_tabSpacing;
    for (int64_t row = 0; row < count(); ++row) {
        // The row is a place on the screen, the index an entry of the list; they differ only
        // during a drag.
        const int64_t index = tabIndexAdjustedForDrag(row);
        m_elements[size_t(index)]->setTabPosition(y);
        y += m_tabHeight;
        // The pages of the animated section are placed by the call, which also moves y past them;
        // adding their count keeps the loop from placing them again.
        if (m_mode == NavModeSectionToggle && row == m_selectedIndex)
            row += layoutAnimatedPages(row, y);
    }

    // Leaves one tab's height free below the last row.
    const float contentHeight = float(y + m_tabHeight);
    setMinimumHeight(int(std::ceil(contentHeight)));
    if (!parentWidget() && height() < contentHeight)
        resize(width(), int(std::ceil(contentHeight)));
    // The scroll view takes the new height in once the current work is done.
    if (QScrollArea *scrollView = EnclosingScrollView(*this)) {
        QPointer<QScrollArea> guarded(scrollView);
        QTimer::singleShot(0, scrollView, [guarded] {
            if (guarded)
                QCoreApplication::postEvent(guarded.data(), new QEvent(QEvent::LayoutRequest));
        });
    }
}

int64_t Q4NavigationView::layoutAnimatedPages(int64_t sectionIndex, double &y)
{
    BW_ASSERT(dynamic_cast<const NBSection *>(m_elements[size_t(sectionIndex)].get()), "Not a section", return 0);
    int64_t pages = 0;
    // The section's pages run up to the next section or the end of the list.
    while (sectionIndex + pages + 1 < count()
           && !dynamic_cast<const NBSection *>(m_elements[size_t(sectionIndex + pages + 1)].get()))
        ++pages;
    // The pages slide out from under the section's tab: placed from the
    // bottom up, and parked out of sight once they would lie under it.
    const double pagesBottom = y + double(std::rint(m_openProgress * float(m_animatingPagesHeight)));
    // With two pages, tabs 20 high, y at 50 and half of the 40 points open, the bottom is 70: the
    // last page goes to 50, and the first is parked at -20. Fully open, they lie at 70 and 50.
    double p = pagesBottom;
    for (int64_t k = pages; k >= 1; --k) {
        p = p > y ? p - m_tabHeight : -m_tabHeight;
        m_elements[size_t(sectionIndex + k)]->setTabPosition(p);
    }
    // The next section starts right below the visible part of the pages and so moves with them.
    y = pagesBottom;
    return pages;
}

QRectF Q4NavigationView::tabRect(int64_t index) const
{
    // An index of -1, meaning no tab, gives an empty rectangle.
    if (index < 0 || index >= count())
        return QRectF();
    const NBContainerElement &element = *m_elements[size_t(index)];
    QRectF rect(kTabLeftMargin, element.tabPosition(), width() - kTabLeftMargin, g_navigatorTabHeight);
    if (const auto *page = dynamic_cast<const NBPage *>(&element))
        indentTabRect(rect, *page);
    return rect;
}

void Q4NavigationView::indentTabRect(QRectF &rect, const NBPage &page) const
{
    // A page at indent 0 moves in by 22 and one at indent 2 by 66; only the left edge shifts, so
    // the tab gets narrower.
    const double indent = kIndentStep * double(page.indent() + 1);
    rect.setLeft(rect.left() + indent);
}

// Tells which entry to show in a row as if the dragged block had already been dropped. Dragging
// entry 1 to 3 with a block of one shows 0, 2, 3, 1, 4; dragging 3 to 1 shows 0, 3, 1, 2.
int64_t Q4NavigationView::tabIndexAdjustedForDrag(int64_t row) const
{
    const int64_t dragged = m_selectedIndex;
    const int64_t dropAt = m_dragToIndex;
    const int64_t block = int64_t(m_draggingCount);
    int64_t index = row;
    if (m_mode == NavModeTabDrag && dragged != dropAt) {
        // The rows at the drop place take the dragged block, in its own order.
        if (row >= dropAt && row < dropAt + block) {
            index = dragged + (row - dropAt);
        } else {
            int64_t owner = row;
            // For a block of two or more, a row is judged by the section it belongs to, so a
            // section's rows shift together.
            if (block >= 2 && row >= 0 && row < count())
                owner = std::max<int64_t>(sectionIndexAtOrBefore(row), 0);
            // Entries between the old and the new place shift by the block's length to close the
            // gap; the rest keep their rows.
            if ((dragged <= owner && owner < dropAt + block) || (dropAt <= owner && owner < dragged + block))
                index = dragged < dropAt ? row + block : row - block;
        }
    }
    // A drag state that does not describe a block inside the list must never
    // make a caller read past it.
    BW_ASSERT(index >= 0 && index < count(), "Adjust out of range",
              index = std::clamp<int64_t>(index, count() > 0 ? 0 : -1, count() - 1));
    return index;
}

double Q4NavigationView::toggleDuration(double pagesHeight)
{
    // 120 points take 0.15 seconds; from 400 points on it stays at 0.5.
    return double(std::min(float(pagesHeight), kToggleMaxHeight)) * kToggleSecondsPerPoint;
}

void Q4NavigationView::toggleSection(NBSection &section)
{
    // Set before the list is reloaded, so that updateNavigator leaves the redraw to the animation.
    m_mode = NavModeSectionToggle;
    m_openingSection = section.isClosed();
    // An opening section is marked open first, so its pages are listed and can slide out. A
    // closing one is marked closed only after the animation, or there would be no pages left to
    // slide in.
    if (m_openingSection) {
        section.setClosed(false);
        updateNavigator(true, false);
    }
    // The animated section is the selected entry while it opens or closes.
    for (size_t index = 0; index < m_elements.size(); ++index) {
        if (m_elements[index].get() == &section)
            m_selectedIndex = int64_t(index);
    }
    // The full distance the pages travel: three pages with rows of 20 make 60.
    m_animatingPagesHeight = double(section.pages().size()) * m_tabHeight;
    m_openProgress = 0;
    NBNavigatorAnimation animation(SlowMotionDuration(toggleDuration(m_animatingPagesHeight)), *this,
                                   &Q4NavigationView::openAnimationProgress);
    // The mode is reset right below and the animation is a local object, so this call has to last
    // until the animation is over.
    animation.startAnimation();

    m_mode = NavModeIdle;
    m_openProgress = -1;
    if (m_openingSection) {
        update();
    } else {
        section.setClosed(true);
        // The reload takes the closed section's pages off the list and returns the selection to
        // the current page, or to none if that page was among them.
        updateNavigator(true, true);
    }
    if (m_notebook && m_notebook->storage())
        m_notebook->storage()->saveElement(section.shared_from_this());
}

void Q4NavigationView::openAnimationProgress(float progress)
{
    // Closing runs the same layout backwards: a quarter of the way through, the pages are still
    // three quarters open.
    m_openProgress = m_openingSection ? progress : 1.0f - progress;
    layoutTabs();
    // repaint draws at once, where update would wait for the event loop.
    repaint();
}

void Q4NavigationView::flashTab()
{
    m_mode = NavModeFlash;
    NBNavigatorAnimation animation(kFlashSeconds, *this, &Q4NavigationView::flashProgress);
    animation.startAnimation();
    m_mode = NavModeIdle;
    update();
}

void Q4NavigationView::flashProgress(float progress)
{
    m_flashProgress = progress;
    const int64_t current = m_currentPageIndex == kNotFound ? -1 : int64_t(m_currentPageIndex);
    // Redraws just the current tab with 12 points around it.
    repaint(tabRect(current).adjusted(-12, -12, 12, 12).toAlignedRect());
}

void Q4NavigationView::ensurePageIsVisible()
{
    const std::shared_ptr<NBPage> page = currentPage();
    displaySetup();
    if (page && m_currentPageIndex == kNotFound) {
        auto section = std::dynamic_pointer_cast<NBSection>(page->parent());
        if (section && section->isClosed()) {
            section->setClosed(false);
            if (m_notebook && m_notebook->storage())
                m_notebook->storage()->saveElement(section);
        }
        // The layout within this call runs displaySetup again, so the check below sees the page's
        // new index.
        updateNavigator(true, true);
    }
    if (m_currentPageIndex == kNotFound)
        return;
    m_selectedIndex = int64_t(m_currentPageIndex);

    QScrollArea *scrollView = EnclosingScrollView(*this);
    if (!scrollView)
        return;
    QScrollBar *scroller = scrollView->verticalScrollBar();
    // The visible part in the view's own coordinates, its top being the scroll bar's value.
    const QRectF visible(0, scroller->value(), width(), scrollView->viewport()->height());
    const QRectF tab = tabRect(int64_t(m_currentPageIndex));
    // The whole tab must be in sight; one that is cut off is scrolled to.
    if (visible.contains(tab))
        return;
    // Puts the tab midway: with 400 points visible, rows of 20 and the tab at 600, the value is
    // 600 - 190 = 410.
    const float centred = float(tab.y()) - std::floor(float(visible.height() - m_tabHeight) * 0.5f);
    // Near the top the result would be negative and is held at 0; the scroll bar itself limits it
    // at the other end.
    scroller->setValue(int(std::max(0.0f, centred)));
}
