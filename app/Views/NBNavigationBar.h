#pragma once

#include "BWAnimation.h"
#include "BWDisclosureCell.h"
#include "BWView.h"
#include "Views/NBTabBackgrounds.h"
#include "Views/NBTabTitles.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QScrollArea>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

class NBContainerElement;
class NBNotebook;
class NBPage;
class NBSection;
class NBNotebookWindow;
class QLineEdit;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPainter;
class QPainterPath;
class QTimer;

namespace platform {
struct Notification;
}

// The navigator's interaction state (Q4NavigationView::m_mode).
enum NavMode : int32_t {
    NavModeIdle = 0,
    NavModeTabDrag = 1,        // a tab is dragged inside the bar
    NavModeDropTarget = 2,     // a drag from elsewhere is over the bar
    NavModeFlash = 3,          // the current page's tab flashes
    NavModeTabPressed = 4,     // a tab is pressed and has not moved 3 points yet
    NavModeSectionToggle = 5,  // a section opens or closes with animation
    NavModeRenaming = 6,       // a tab is renamed in place
};

// What a drag over the bar drops (Q4NavigationView::m_dragElementType).
// The type under which a tab dragged out of the navigator carries the GUID
// of its section or page.
inline constexpr char kNavigationDragType[] = "hfquilo.navigationDrag";

enum NavDragType : int32_t {
    NavDragNothing = 0,
    NavDragSection = 2,
    NavDragPage = 3,
    NavDragZidir = 4,  // zidir onto a page tab
};

// The navigator's font and tab height, shared by every navigator: the small
// system font while the preference smallNavigator is on, else the system
// font; the height is the height of a space in that font plus 6, rounded up
// to an even number. Recomputed by Q4NavigationView::setNavigatorFont.
extern QFont g_navigatorFont;
extern double g_navigatorTabHeight;

// Everything one tab is drawn with, filled by getInfo and then consumed by the
// drawing steps, which shrink tabRect as they place the triangle, marks and
// lock, so that the name gets what is left.
struct NavigatorEntryInfo
{
    // The section itself for a section tab, its parent for a page tab.
    NBSection *section = nullptr;
    QString name;
    QColor textColor;
    QRectF tabRect;
    // A square at the right end of the tab for the dot, mark and lock.
    QRectF iconRect;
    bool isPage = false;
    // A section with a password or locked by the user; a locked page.
    bool isLocked = false;
    // Set while renaming, so that the name is measured in the page font.
    bool isRenaming = false;
};

// The navigator: one notebook as a vertical list of tabs under a title strip
// with the notebook's name. Every section follows in order, each directly
// followed by its pages while it is open. Two looks: the coloured look
// (rounded tabs filled with their section's colours) and the plain look (a
// list with a coloured dot per section and a band on the selected row).
//
// Coordinates are flipped as in any widget: y grows downward from the top of
// the view, which is as tall as its tabs or its scroll view, whichever is more.
//
// The element list (elements()) is the display order outside a tab drag. Each
// element's tabPosition() holds the y of its tab after layoutTabs; a tab
// parked out of sight during a section animation has a negative y.
//
// Index vocabulary: an element index addresses elements(); a display row is
// the slot a tab is drawn in (row i lies at titleHeight + tabSpacing + i *
// tabHeight outside a section animation). The two differ only while a tab is
// dragged inside the bar (mode NavModeTabDrag): tabIndexAdjustedForDrag maps
// a row to the element shown there, and always answers an index inside the
// list (or -1 for an empty list), never one past its end.
//
// Drag state for the interaction: m_selectedIndex is the dragged element (a
// section comes with its shown pages: m_draggingCount = 1 + their number), and
// m_dragToIndex the row its block is shown at. The interaction keeps
// m_dragToIndex within 0 .. count - m_draggingCount while it drags a tab.
//
// Drawing lays the tabs out again whenever the view's size changed since the
// last layout; a rename in progress must then end with acceptance, which the
// interaction does when it sees the size change.
//
// One class over several files: set-up, notices and tooltips here
// (NBNavigationBar.cpp), the element list, layout and animations
// (NBNavigationBar_Layout.cpp), drawing (NBNavigationBar_Drawing.cpp); the
// mouse, renaming, drags and menus live in NBNavigationBar_Interaction*.cpp.
// Main thread only.
class Q4NavigationView : public BWView
{
    Q_OBJECT

public:
    // "Not found" for the current page and section indices.
    static constexpr uint64_t kNotFound = uint64_t(std::numeric_limits<int64_t>::max());

    explicit Q4NavigationView(QWidget *parent = nullptr);
    ~Q4NavigationView() override;

    // Recomputes g_navigatorFont and g_navigatorTabHeight from the preference
    // smallNavigator.
    static void setNavigatorFont();

    // The notebook shown (not owned; forgotten when it closes).
    NBNotebook *notebook() const { return m_notebook; }
    void setNotebook(NBNotebook *notebook);
    // Places the view in a notebook window whose controller names itself in
    // its notices by windowNotice: from then on the view follows the
    // window's and the preferences' notices. The navigation popup never calls it.
    void awakeInNotebookWindow(void *windowNotice);
    bool inNotebookWindow() const { return m_inNotebookWindow; }

    // Layout (NBNavigationBar_Layout.cpp).
    // The element list is rebuilt at the next drawing.
    void invalidate() { m_invalidated = true; }
    bool invalidated() const { return m_invalidated; }
    // Refreshes looks, metrics, the section font and the current indices.
    void displaySetup();
    // Rebuilds the element list (when reload, or when it is empty) and lays
    // the tabs out; with setSelection a rebuilt list selects the current page.
    void updateNavigator(bool reload, bool setSelection);
    // Every tab's y and the view's height.
    void layoutTabs();
    // The tab at an element index: the view's width less 6 points on the left
    // (a page's also less its indent), the element's tabPosition as y, and
    // g_navigatorTabHeight high; the zero rectangle out of range.
    QRectF tabRect(int64_t index) const;
    // Indents a page tab by 22 points per level, the first level included.
    void indentTabRect(QRectF &rect, const NBPage &page) const;
    // The element index shown at a display row; see the class comment.
    int64_t tabIndexAdjustedForDrag(int64_t row) const;
    // Opens or closes the section with animation; returns when it has ended.
    void toggleSection(NBSection &section);
    void openAnimationProgress(float progress);
    // Flashes the current page's tab; returns when the flash has ended.
    void flashTab();
    void flashProgress(float progress);
    // Opens the current page's section when needed and scrolls its tab into view.
    void ensurePageIsVisible();
    // Marks the whole view for display.
    void invalidateView() { update(); }
    // The seconds a section of that many pages' height takes to open or close.
    static double toggleDuration(double pagesHeight);

    const std::vector<std::shared_ptr<NBContainerElement>> &elements() const { return m_elements; }
    int32_t mode() const { return m_mode; }
    bool seriousLook() const { return m_seriousLook; }
    bool smallNavigator() const { return m_smallNavigator; }
    double tabHeight() const { return m_tabHeight; }
    double tabSpacing() const { return m_tabSpacing; }
    double titleHeight() const { return m_titleHeight; }
    const QFont &sectionFont() const { return m_sectionFont; }
    QSizeF sizeForLayout() const { return m_sizeForLayout; }
    uint64_t currentPageIndex() const { return m_currentPageIndex; }
    uint64_t currentSectionIndex() const { return m_currentSectionIndex; }
    int64_t selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int64_t index) { m_selectedIndex = index; }
    float openProgress() const { return m_openProgress; }
    // Set while the view draws itself into a drag image.
    void setSuppressBackground(bool suppress) { m_suppressBackground = suppress; }

    // Drawing (NBNavigationBar_Drawing.cpp).
    // The name of the entry as drawn, its rectangle inside the entry's
    // tabRect and its size in its font; also where the rename field goes.
    QString entryTitle(const NavigatorEntryInfo &info, QRectF &rect, QSizeF &size) const;
    // The font an entry's name is drawn in.
    const QFont &entryFont(const NavigatorEntryInfo &info) const;
    // Fills the entry record for an element and its tab rectangle.
    void getInfo(NavigatorEntryInfo &info, const NBContainerElement &element, const QRectF &rect) const;

    // Tooltips: rectangles over names that did not fit. The text is the
    // interaction's (the element whose tooltipTag matches).
    // The tag of the tooltip rectangle under the point; 0 for none.
    int64_t toolTipTagAt(const QPointF &point) const;
    int64_t toolTipCount() const { return m_toolTips.size(); }

    // Interaction (NBNavigationBar_Interaction*.cpp): pressing, dragging
    // and renaming tabs, drags out of the bar and drops onto it, menus,
    // tooltips, and following the page shown.
    // Follows the window's notices of selection, renames and new tabs and
    // takes drops; called when the view wakes in a notebook window.
    void observeInteractionNotices(void *windowNotice);
    // The window's three context menus (not owned).
    void setOptionMenus(QMenu *pageMenu, QMenu *sectionMenu, QMenu *notebookMenu);
    // The display row under a point: 0 in the title strip, at most the
    // number of entries.
    int64_t tabIndexFromPoint(const QPointF &point) const;
    // The row of the tab hit, -1 for none; the tab's rectangle goes to rect.
    int64_t tabIndexFromPoint(const QPointF &point, QRectF *rect) const;
    // Moves the element from the index to m_dragToIndex in the model.
    void moveTab(int64_t from, const std::shared_ptr<NBContainerElement> &element);
    void clearDragState();
    // Escape: ends renaming without the name, or puts a dragged tab back.
    void cancelOperation();
    QMenu *contextMenuForPoint(const QPointF &point);
    // The full name of the tab under the point when its name did not fit.
    QString toolTipText(const QPointF &point) const;
    // Renaming in place.
    void renameTab(int64_t index);
    void renamePage();
    void renameSection();
    void stopRenaming(bool accept);
    void acceptNewTabName();
    // Following the page shown.
    void newPageSelected();
    void revealCurrentPage(bool strong);
    void elementWasRenamed(const QString &guid);
    void startNamingNewTab(const QString &guid);
    // Drags: the data a tab carries out of the bar, and a drag over the bar.
    static QMimeData *navigationDragData(const NBContainerElement &element);
    Qt::DropAction draggingEntered(const QMimeData &data, const QPointF &point);
    Qt::DropAction draggingUpdated(const QMimeData &data, const QPointF &point);
    void draggingExited();
    // Drops the element the data names at m_dragToIndex; fromThisView: the
    // drag left this very bar. False when nothing changed.
    bool performDragOperation(const QMimeData &data, bool fromThisView, bool forceCopy);
    // Shows the page at the index and pastes the dropped zidir into it.
    bool dropZidir(const QMimeData &data, int64_t to);
    int32_t dragElementType() const { return m_dragElementType; }
    int64_t dragToIndex() const { return m_dragToIndex; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Coming into sight in a window rebuilds the list.
    void showEvent(QShowEvent *event) override;

    // One drawing pass into the dirty rectangle.
    void drawRect(QPainter &painter, const QRectF &dirtyRect);
    void drawNotebookNameInRect(QPainter &painter, const QRectF &bounds);
    void drawEntry(QPainter &painter, int64_t index, const QRectF &clipRect);
    void drawSeriousEntry(QPainter &painter, int64_t index, const QRectF &rect);
    void drawFunEntry(QPainter &painter, int64_t index, const QRectF &rect);
    // The tab outline: rounded at the left end, open at the right edge in a
    // notebook window, rounded 6 points short of it in the popup; closed for
    // filling when lineWidth is 0, open for stroking otherwise.
    void setTabPath(QPainterPath &path, const QRectF &rect, double lineWidth) const;
    // A coloured tab's fill and outline in the rectangle, as the look gives them.
    void drawTabBackground(QPainter &painter, const QRectF &rect, const NBTabBackgrounds::Look &look) const;
    // The two colours of a coloured tab, and whether both are dark.
    struct TabGradient
    {
        QColor from;
        QColor to;
        bool isDark = false;
    };
    TabGradient createGradientForSection(const NavigatorEntryInfo &info, const NBContainerElement &element) const;
    void drawDisclosureForSection(QPainter &painter, NavigatorEntryInfo &info, int64_t index);
    void drawLock(QPainter &painter, NavigatorEntryInfo &info, const NBContainerElement &element, int64_t index,
                  bool darkBackground);
    void drawEntryName(QPainter &painter, const NavigatorEntryInfo &info, NBContainerElement &element);
    // The band colour behind the selected row of the plain look, and behind
    // the current page and section of the coloured look.
    QColor highlightColor() const;

    int64_t addToolTipRect(const QRectF &rect);
    void removeToolTip(int64_t tag);
    void removeAllToolTips();

    // Notices.
    void forceUpdate(const platform::Notification &notification);
    void modeChanged();
    void sectionColorChanged(const platform::Notification &notification);
    void shutDown();

    // The page the notebook's page view shows, when there is one.
    std::shared_ptr<NBPage> currentPage() const;
    // Whether a view is being drawn right now (no display may be asked then).
    static bool drawingInProgress();
    int64_t count() const { return int64_t(m_elements.size()); }
    // The section that an element index belongs to: the nearest section at or
    // before it; -1 when there is none.
    int64_t sectionIndexAtOrBefore(int64_t index) const;
    // Places the pages of the section that toggleSection animates, the
    // section's tab ending at y; y becomes the bottom of the pages shown.
    // Answers the number of pages placed.
    int64_t layoutAnimatedPages(int64_t sectionIndex, double &y);
    // The indexes [first, limit) of the entries whose tabs may meet the
    // rectangle: those in view when the tabs lie in index order, else all.
    std::pair<int64_t, int64_t> entriesMeeting(const QRectF &rect) const;

    // The fields. The interaction's files use and set them too.
    NBNotebook *m_notebook = nullptr;
    std::vector<std::shared_ptr<NBContainerElement>> m_elements;
    QSizeF m_sizeForLayout;
    // The last layoutTabs placed the tabs from the top in index order (no tab
    // dragged, no section opening or closing).
    bool m_tabsInIndexOrder = false;
    // The tabs' names as drawn, kept while the list stands.
    mutable NBTabTitles m_titles;
    // The coloured tabs' backgrounds as drawn.
    NBTabBackgrounds m_tabBackgrounds;
    int32_t m_mode = NavModeIdle;
    bool m_invalidated = false;
    bool m_inNotebookWindow = false;
    void *m_windowNotice = nullptr;
    bool m_seriousLook = false;
    bool m_suppressBackground = false;
    bool m_smallNavigator = false;
    bool m_activeWindow = false;
    QFont m_sectionFont;
    double m_tabHeight = 0;
    double m_tabSpacing = 0;
    double m_titleHeight = 0;
    uint64_t m_currentPageIndex = kNotFound;
    uint64_t m_currentSectionIndex = kNotFound;
    BWDisclosureCell m_disclosureCell;
    float m_openProgress = -1;
    float m_flashProgress = 0;
    double m_animatingPagesHeight = 0;
    bool m_openingSection = false;
    QPointer<QLineEdit> m_renameField;
    int64_t m_selectedIndex = -1;
    int64_t m_dragToIndex = -1;
    uint64_t m_draggingCount = 0;
    int32_t m_dragElementType = NavDragNothing;
    double m_currentDragPosition = 0;
    double m_tabClickOffset = 0;
    QPointF m_startDragPoint;
    bool m_tabHighlighted = false;
    bool m_needDragPassword = false;
    bool m_suppressDrag = false;
    bool m_validDragType = false;
    QPointer<QTimer> m_externalDragTimer;
    std::unique_ptr<QMouseEvent> m_dragEvent;
    QPointer<QTimer> m_scrollTimer;

    // Interaction events (NBNavigationBar_Interaction*.cpp).
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;
    void pressTab(QMouseEvent *event, int clickCount);
    void dragTab(QPointF point);
    void releaseTab(const QMouseEvent *event);
    void scrollTimerFired();
    void startExternalDrag();
    void showContextMenu(const QPointF &point, const QPoint &globalPoint);
    bool renameRefused(const NBContainerElement &element) const;
    std::shared_ptr<NBContainerElement> elementAt(int64_t index) const;
    // The window controller, in a notebook window.
    NBNotebookWindow *notebookWindow() const;
    QPointer<QMenu> m_pageOptionMenu;
    QPointer<QMenu> m_sectionOptionMenu;
    QPointer<QMenu> m_notebookOptionMenu;
    int m_clickCount = 1;

private:
    QHash<int64_t, QRectF> m_toolTips;
    int64_t m_lastToolTipTag = 0;
};

// The animation of a section opening or closing: each frame's raw progress
// (0 to 1) goes to the view's openAnimationProgress.
class NBNavigatorAnimation : public BWAnimation
{
    Q_OBJECT

public:
    NBNavigatorAnimation(double seconds, Q4NavigationView &view, void (Q4NavigationView::*step)(float));
    void setCurrentProgress(double progress) override;

private:
    Q4NavigationView &m_view;
    void (Q4NavigationView::*m_step)(float);
};

// The navigator's scroll view: no horizontal scroller and no elastic
// scrolling. In the coloured look the vertical scroller stands at the left
// edge, in the plain look at the right; retile() follows the preference.
class NBLeftScrollView : public QScrollArea
{
    Q_OBJECT

public:
    explicit NBLeftScrollView(QWidget *parent = nullptr);
    void retile();
};
