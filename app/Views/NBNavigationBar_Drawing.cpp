/*
 * Paints the notebook navigation bar: a title strip on top, a background below it, then one tab
 * per notebook element, either as flat rows or as coloured rounded tabs. A paint event first
 * brings the element list and layout up to date, because all later steps read tab positions from
 * them. Tabs may overlap, so ordinary ones come first and the current, dragged or animated ones
 * after them. For each tab a NavigatorEntryInfo is filled and handed from step to step; the
 * triangle and the lock cut their room out of its tabRect, and the title, drawn last, gets what is
 * left.
 */
#include "Views/NBNavigationBar.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "OtherSources/sectionColor.h"

#include "BWImage.h"
#include "bwAppearance.h"
#include "bwGraphics.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "bwSpecialtyDrawing.h"
#include "bwSystemColor.h"
#include "bwTextDrawing.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Set while a navigator draws: asking for display then waits for the next turn.
bool g_drawing = false;

// The amber of a page tab that zidir are dropped on, and the blue of the line
// where a dragged tab will land.
constexpr Kolor kDropOnPageKolor{255, 196, 30, 100};
constexpr Kolor kDropLineKolor{61, 89, 211, 100};
// The tab area's fill while something is dragged over the bar.
constexpr Kolor kDropAreaDarkKolor{22, 22, 37, 100};
constexpr Kolor kDropAreaLightKolor{255, 255, 230, 100};

// The triangle stands this far into a section tab, which gives it this much.
constexpr double kDisclosureInset = 8;
constexpr double kDisclosureWidth = 22;
// The title strip's images are at most this high.
constexpr double kTitleImageHeight = 15;
// The popup's coloured tabs stop this much short of the right edge.
constexpr double kPopoverTabEnd = 6;

QColor QtColor(const BWColor &color)
{
    return QColorFromColor(color);
}

// The dark-background rule: a colour is dark when its luminance is below 0.5;
// a colour without opacity counts as opaque white.
bool IsDark(const BWColor &color)
{
    const Kolor kolor = KolorFromColorCore(color);
    if (kolor.alphaPercent == 0)
        return false;
    // The weights add up to 1, so the result runs from 0 to 1. The amber 255, 196, 30 gives 0.3 +
    // 0.453 + 0.013, about 0.77, and counts as light.
    const double luminance = 0.3 * kolor.red / 255.0 + 0.59 * kolor.green / 255.0 + 0.11 * kolor.blue / 255.0;
    return luminance < 0.5;
}

// The title strip's gradient, top to bottom, in the current appearance.
std::pair<BWColor, BWColor> TitleGradient()
{
    if (g_darkMode)
        return {GrayColor(4), GrayColor(6)};
    return {GrayColor(1), GrayColor(4)};
}

BWImage *Image(const char *name)
{
    // Callers test the result and leave the picture out when it is null.
    return BWImage::imageNamed(QLatin1String(name));
}

// The image's rectangle fitted into the square (never enlarged), centred.
QRectF FittedImageRect(const BWImage &image, const QRectF &square)
{
    // CenterRectangle changes rect in place, so rect starts out with the image's own size.
    QRectF rect(QPointF(0, 0), image.size());
    CenterRectangle(rect, square);
    return rect;
}

// The title strip's image in the square: scaled down to kTitleImageHeight
// when taller, centred vertically, at the square's left or right end.
void DrawTitleImage(QPainter &painter, const BWImage &image, const QRectF &square, bool rightAligned)
{
    QSizeF size = image.size();
    // Width shrinks by the same ratio as height: an image of 30 by 20 becomes 22.5 by 15. Lower
    // images keep their size.
    if (size.height() > kTitleImageHeight && size.height() > 0)
        size = QSizeF(size.width() * kTitleImageHeight / size.height(), kTitleImageHeight);
    const double x = rightAligned ? square.right() - size.width() : square.left();
    const QRectF rect(x, square.top() + (square.height() - size.height()) / 2, size.width(), size.height());
    image.drawInRectNormally(painter, rect);
}

} // namespace

// The flag is shared by all navigators, so this is true while any one of them paints, not just
// this one.
bool Q4NavigationView::drawingInProgress()
{
    return g_drawing;
}

void Q4NavigationView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The old value is put back afterwards instead of false, so a paint nested in another one does
    // not clear the flag while the outer paint is still running.
    const bool wasDrawing = std::exchange(g_drawing, true);
    drawRect(painter, event->rect());
    g_drawing = wasDrawing;
}

void Q4NavigationView::drawRect(QPainter &painter, const QRectF &dirtyRect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_invalidated || m_elements.empty()) {
        // Nothing is drawn until the list is rebuilt; the rebuild asks for
        // the next display.
        painter.fillRect(dirtyRect, palette().window());
        // This runs with g_drawing still set, so the display that the rebuild asks for waits for
        // the next turn instead of re-entering this paint.
        if (window() && currentPage())
            updateNavigator(true, true);
        return;
    }
    // When the size differs from the one kept for the layout, the tabs are laid out again. This
    // has to come before entriesMeeting and tabRect, which read the tab positions.
    if (QSizeF(size()) == m_sizeForLayout)
        displaySetup();
    else
        layoutTabs();

    const QRectF bounds = rect();
    drawNotebookNameInRect(painter, bounds);
    const QRectF tabArea(bounds.x(), m_titleHeight, bounds.width(), bounds.height() - m_titleHeight);
    // Kept in a member because highlightColor reads it for the entries below; it must be set
    // before the first entry is drawn. Both the application and this window have to be active.
    m_activeWindow = QGuiApplication::applicationState() == ::Qt::ApplicationActive && window()->isActiveWindow();

    if (!m_suppressBackground) {
        if (m_mode == NavModeDropTarget) {
            painter.fillRect(tabArea, QtColor(ColorFromKolor(g_darkMode ? kDropAreaDarkKolor : kDropAreaLightKolor)));
        } else if (m_seriousLook) {
            painter.fillRect(tabArea, QtColor(ColorFromKolor(g_outlineViewBackground)));
        } else {
            // The background takes the colours of the current page's section. Without a page, or
            // when its parent is not a section, a null section is passed on.
            const std::shared_ptr<NBPage> page = currentPage();
            ColorGroup group;
            GetColorGroupForSection(page ? dynamic_cast<NBSection *>(page->parent().get()) : nullptr, group);
            QLinearGradient gradient(tabArea.topLeft(), tabArea.bottomLeft());
            gradient.setColorAt(0, QtColor(group.base));
            gradient.setColorAt(1, QtColor(group.dark));
            painter.fillRect(tabArea, gradient);
        }
    }

    // The current page and section, then the dragged, flashed or animated
    // entry, are drawn last, over their neighbours.
    const bool drawsSelectedLast =
        m_mode == NavModeTabDrag || m_mode == NavModeFlash || m_mode == NavModeSectionToggle;
    // kNotFound becomes -1, which matches no index in the loop below and is skipped by the index
    // >= 0 test.
    const int64_t shownPage = m_currentPageIndex == kNotFound ? -1 : int64_t(m_currentPageIndex);
    const int64_t shownSection = m_currentSectionIndex == kNotFound ? -1 : int64_t(m_currentSectionIndex);
    // Outside these three modes the selected entry has no special place in the order and is drawn
    // with the others.
    const int64_t selected = drawsSelectedLast ? m_selectedIndex : -1;
    const auto [first, limit] = entriesMeeting(dirtyRect);
    for (int64_t index = first; index < limit; ++index) {
        if (index != shownPage && index != shownSection && index != selected)
            drawEntry(painter, index, dirtyRect);
    }
    const bool dragging = m_mode == NavModeTabDrag;
    // The section comes after the page and so lies over it where they overlap. Both are drawn even
    // when outside first and limit, since drawEntry checks the clip itself. With page 4 and
    // section 2 current and tab 4 dragged, only 2 is drawn here and 4 follows below.
    for (const int64_t index : {shownPage, shownSection}) {
        if (index >= 0 && !(dragging && index == m_selectedIndex))
            drawEntry(painter, index, dirtyRect);
    }
    // An entry that is also the current page or section was drawn just above and is not drawn
    // twice. During a drag it was held back there, so it is drawn here, on top of everything.
    if (selected >= 0 && selected < count()
        && ((selected != shownPage && selected != shownSection) || dragging))
        drawEntry(painter, selected, dirtyRect);

    if (m_mode == NavModeDropTarget && m_dragToIndex >= 0 && m_dragElementType != NavDragZidir) {
        // The line marks the gap before the target tab. An index past the end puts it below the
        // last tab: with a bottom edge at 120, y becomes 122 and then 121.
        double y = m_dragToIndex < count() ? tabRect(m_dragToIndex).top() : tabRect(count() - 1).bottom() + 2;
        y -= 1;
        QPainterPath path;
        const QRectF circle(tabArea.x() + 2.5, y - 3, 6, 6);
        path.addEllipse(circle);
        // Starts a new subpath at the circle's right edge, so the line touches the ring without
        // crossing it.
        path.moveTo(circle.x() + 6, y);
        path.lineTo(tabArea.right(), y);
        painter.strokePath(path, QPen(QtColor(ColorFromKolor(kDropLineKolor)), 2));
    }
}

// Returns a half-open range: the first entry to draw and the one after the last. The two binary
// searches need tab positions that rise with the index.
std::pair<int64_t, int64_t> Q4NavigationView::entriesMeeting(const QRectF &rect) const
{
    // Tabs laid out while one was dragged or a section opened or closed leave
    // the order of their indexes, and every entry is looked at; otherwise a
    // long list draws only what is in view.
    if (!m_tabsInIndexOrder)
        return {0, count()};
    // With tabs 20 high at 24, 44, 64 and 84 and a rectangle from 50 to 70, the first search stops
    // at index 1, as 44 + 20 is not above 50. The second stops at 3, as 84 lies below 70, so
    // entries 1 and 2 are drawn.
    const auto first = std::partition_point(m_elements.begin(), m_elements.end(), [&](const auto &element) {
        return element->tabPosition() + g_navigatorTabHeight < rect.top();
    });
    const auto limit = std::partition_point(first, m_elements.end(), [&](const auto &element) {
        return element->tabPosition() <= rect.bottom();
    });
    return {first - m_elements.begin(), limit - m_elements.begin()};
}

// The strip is filled even without a notebook; the name and images need one.
void Q4NavigationView::drawNotebookNameInRect(QPainter &painter, const QRectF &bounds)
{
    const QRectF strip(bounds.x(), bounds.y(), bounds.width(), m_titleHeight);
    const auto [top, bottom] = TitleGradient();
    QLinearGradient gradient(strip.topLeft(), strip.bottomLeft());
    gradient.setColorAt(0, QtColor(top));
    gradient.setColorAt(1, QtColor(bottom));
    painter.fillRect(strip, gradient);
    if (!m_notebook)
        return;

    QRectF nameRect = strip.adjusted(4, 3, -4, -3);
    // Keeps a square free at each end for the share and lock images, so the centred name does not
    // run into them. A strip of 200 by 24 leaves a name area from x 22, 156 wide.
    nameRect.adjust(nameRect.height(), 0, -nameRect.height(), 0);
    const double textHeight = SizeOfTextInFont(m_notebook->name(), g_navigatorFont).height();
    // Centres the line by its measured height, then raises it by 2.
    nameRect = QRectF(nameRect.x(), nameRect.y() + (nameRect.height() - textHeight) / 2 - 2, nameRect.width(),
                      textHeight);
    DrawCenteredString(painter, m_notebook->name(), nameRect, g_navigatorFont, std::nullopt, false);

    // Despite its name this spans the whole strip; DrawTitleImage uses its left end for the share
    // image and its right end for the lock.
    const QRectF square = strip.adjusted(3, m_tabSpacing + 1, -3, -(m_tabSpacing + 1));
    if (m_notebook->masterLocator()) {
        if (const BWImage *share = BWImage::imageNamed(QStringLiteral("NSImageNameShareTemplate")))
            DrawTitleImage(painter, *share, square, false);
    }
    // A locked notebook shows the closed lock whether or not it has a password. The open lock
    // means that there is a password but the notebook is not locked now; with neither, no lock is
    // drawn.
    const char *lock = m_notebook->isLocked() ? "LockLocked"
        : !m_notebook->password().isEmpty()   ? "LockUnlocked"
                                              : nullptr;
    if (lock) {
        if (const BWImage *image = Image(lock))
            DrawTitleImage(painter, *image, square, true);
    }
}

void Q4NavigationView::drawEntry(QPainter &painter, int64_t index, const QRectF &clipRect)
{
    QRectF rect = tabRect(index);
    if (m_mode == NavModeTabDrag && index == m_selectedIndex) {
        // The dragged tab keeps the distance between the pointer and its top edge, in whole units,
        // and cannot rise into the title strip. With a title height of 24 and spacing 2, a
        // position of 30 and offset 10 give 20, which is raised to 26.
        rect.moveTop(std::max(std::trunc(m_titleHeight + m_tabSpacing),
                              std::trunc(m_currentDragPosition - m_tabClickOffset)));
    }
    // Tested after the drag shift, so a dragged tab is judged by where it is shown, not by its
    // place in the layout.
    if (rect.top() <= 0 || !rect.intersects(clipRect))
        return;
    // A flashing entry gets only the bubble and its name: no tab background, triangle or lock.
    if (m_mode == NavModeFlash && index == m_selectedIndex) {
        NBContainerElement &element = *m_elements[size_t(index)];
        NavigatorEntryInfo info;
        getInfo(info, element, rect);
        if (!info.isPage)
            BW_ASSERT_FAILED("Section being flashed");
        DrawFlashBubble(painter, 12, 12, 1, m_flashProgress, rect);
        drawEntryName(painter, info, element);
        return;
    }
    if (m_seriousLook)
        drawSeriousEntry(painter, index, rect);
    else
        drawFunEntry(painter, index, rect);
}

// Collects what the drawing steps need about one element. The section pointer is borrowed and does
// not keep the section alive, so info must not outlive the drawing. With an empty rect only the
// texts and flags are filled in and both rectangles stay at their defaults.
void Q4NavigationView::getInfo(NavigatorEntryInfo &info, const NBContainerElement &element, const QRectF &rect) const
{
    info = NavigatorEntryInfo();
    bool sectionPasswordMissing = false;
    if (const auto *page = dynamic_cast<const NBPage *>(&element)) {
        info.isPage = true;
        info.section = dynamic_cast<NBSection *>(page->parent().get());
        info.isLocked = page->locked();
        // Only pages are hidden by their section's password; the section's own name stays
        // readable. A missing notebook password hides both.
        sectionPasswordMissing =
            info.section && !info.section->password().isEmpty() && !info.section->passwordUnlocked();
    } else {
        info.section = const_cast<NBSection *>(dynamic_cast<const NBSection *>(&element));
        // A section with a password counts as locked here even after the password was given, so
        // that it gets a lock image; drawLock then picks the open or closed one.
        info.isLocked = info.section && (!info.section->password().isEmpty() || info.section->userLocked());
    }
    const bool notebookPasswordMissing =
        m_notebook && !m_notebook->password().isEmpty() && !m_notebook->passwordUnlocked();
    if (notebookPasswordMissing || sectionPasswordMissing) {
        info.name = QStringLiteral("<Locked>");
        info.textColor = QtColor(GrayColor(4));
    } else {
        info.name = element.name();
        // A starting colour only: drawSeriousEntry replaces it, and drawFunEntry does so when the
        // tab's fill is dark.
        info.textColor = g_darkMode && m_seriousLook ? SystemTextColor() : QtColor(GrayColor(7));
    }
    if (rect.isEmpty())
        return;
    info.tabRect = rect;
    const QRectF inset = rect.adjusted(2, m_tabSpacing, -2, -m_tabSpacing);
    // A square at the right end of the tab. For a tab at x 0, 150 by 20, with spacing 2, it is 16
    // by 16 and starts at x 132.
    info.iconRect = QRectF(inset.right() - inset.height(), inset.top(), inset.height(), inset.height());
}

// Relies on m_activeWindow as set by drawRect in the same paint. An inactive window gets grey,
// whatever colour the preferences hold.
QColor Q4NavigationView::highlightColor() const
{
    if (!m_activeWindow)
        return QtColor(g_darkMode ? GrayColor(5) : GrayColor(3));
    const std::optional<BWColor> &chosen = NBPrefController::sharedInstance().navHighlightColor();
    return QtColor(chosen ? *chosen : LightenedHighlightColor());
}

void Q4NavigationView::drawSeriousEntry(QPainter &painter, int64_t index, const QRectF &rect)
{
    NBContainerElement &element = *m_elements[size_t(index)];
    NavigatorEntryInfo info;
    getInfo(info, element, rect);

    std::optional<QColor> band;
    // While something is dragged over the bar, the selected row loses its band; only a page that a
    // zidir would land on is marked.
    if (m_mode == NavModeDropTarget) {
        if (index == m_dragToIndex && m_dragElementType == NavDragZidir)
            band = QtColor(ColorFromKolor(kDropOnPageKolor));
    } else if (index == m_selectedIndex) {
        band = highlightColor();
    }
    if (band)
        painter.fillRect(QRectF(0, rect.y(), width(), rect.height()), *band);
    // The text colour follows what is really behind it: the band when there is one, else the
    // appearance. A light band in dark mode therefore gets black text.
    const bool darkRow = band ? IsDark(*ColorFromQColor(*band)) : bool(g_darkMode);
    info.textColor = darkRow ? ::Qt::white : ::Qt::black;

    const QRectF circle = info.iconRect.adjusted(3, 3, -3, -3);
    bool hasDot = false;
    bool darkDot = false;
    if (!info.isPage) {
        drawDisclosureForSection(painter, info, index);
        ColorGroup group;
        GetColorGroupForSection(info.section, group);
        const BWColor dot = element.conflict() ? GrayColor(5) : group.base;
        // A section without a valid colour gets no dot, and unless it is locked or current its
        // title may use that room.
        if (KolorIsValid(KolorFromColorCore(dot))) {
            hasDot = true;
            QPainterPath path;
            path.addEllipse(circle);
            painter.fillPath(path, QtColor(dot));
            painter.strokePath(path, QPen(QtColor(GrayColor(4)), 1));
            darkDot = IsDark(dot);
        }
    }
    const bool isCurrent = uint64_t(index) == m_currentPageIndex || uint64_t(index) == m_currentSectionIndex;
    if (isCurrent) {
        // The mark lies on the dot if there is one, so a dark dot calls for the white mark even in
        // light mode.
        const bool white = darkDot || (g_darkMode && !band);
        if (const BWImage *mark = Image(white ? "NavigatorCurrentWhite" : "NavigatorCurrent")) {
            const double inset = m_smallNavigator ? 2 : 3;
            // The saved state brings back the painter's own opacity and composition mode for the
            // lock and title that follow.
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(1.0);
            mark->drawInRectNormally(painter, FittedImageRect(*mark, circle.adjusted(inset, inset, -inset, -inset)));
            painter.restore();
        }
    }
    if (info.isLocked) {
        // The lock goes one square further left, beside the place of the dot and mark. With an
        // icon square of 16 at x 132, the title area first ends at 132 and the lock square starts
        // at 116; drawLock then cuts the title area again.
        info.tabRect.setRight(info.iconRect.left());
        info.iconRect.translate(-info.iconRect.width(), 0);
        drawLock(painter, info, element, index, !band && g_darkMode);
    } else if (isCurrent || hasDot) {
        info.tabRect.setRight(info.iconRect.left());
    }
    // Skipping drawEntryName for the entry being renamed also leaves its tooltip untouched.
    if (!(m_mode == NavModeRenaming && index == m_selectedIndex))
        drawEntryName(painter, info, element);
}

void Q4NavigationView::drawFunEntry(QPainter &painter, int64_t index, const QRectF &rect)
{
    NBContainerElement &element = *m_elements[size_t(index)];
    NavigatorEntryInfo info;
    getInfo(info, element, rect);

    const bool isCurrent = uint64_t(index) == m_currentPageIndex || uint64_t(index) == m_currentSectionIndex;
    // The look holds all that the background depends on apart from its position, so equal looks
    // give equal pictures. openRightEnd stands for m_inNotebookWindow, which setTabPath reads
    // directly; a new influence on the drawing belongs in the look too.
    NBTabBackgrounds::Look look;
    look.size = rect.size();
    look.outline = QtColor(GrayColor(5)).rgba();
    look.outlineWidth = isCurrent ? 3 : 1;
    look.openRightEnd = m_inNotebookWindow;
    bool darkFill;
    // The drop colour wins over the highlight of the current entry, and that wins over the
    // section's colours.
    if (m_mode == NavModeDropTarget && index == m_dragToIndex && m_dragElementType == NavDragZidir) {
        const BWColor amber = ColorFromKolor(kDropOnPageKolor);
        look.from = look.to = QtColor(amber).rgba();
        darkFill = IsDark(amber);
    } else if (isCurrent) {
        const QColor highlight = highlightColor();
        look.from = look.to = highlight.rgba();
        darkFill = IsDark(*ColorFromQColor(highlight));
    } else {
        const TabGradient colours = createGradientForSection(info, element);
        look.from = colours.from.rgba();
        look.to = colours.to.rgba();
        darkFill = colours.isDark;
    }
    if (darkFill)
        info.textColor = ::Qt::white;
    // The callback must draw with the painter and rectangle it is given, which need not be the
    // ones of this method.
    m_tabBackgrounds.draw(painter, rect, look,
                          [&](QPainter &target, const QRectF &at) { drawTabBackground(target, at, look); });

    // The triangle shortens info.tabRect on the left and the lock on the right, so both have to
    // come before the name.
    if (!info.isPage)
        drawDisclosureForSection(painter, info, index);
    if (info.isLocked)
        drawLock(painter, info, element, index, darkFill);
    if (!(m_mode == NavModeRenaming && index == m_selectedIndex))
        drawEntryName(painter, info, element);
}

Q4NavigationView::TabGradient Q4NavigationView::createGradientForSection(const NavigatorEntryInfo &info,
                                                                         const NBContainerElement &element) const
{
    // A conflict reports a light fill, so the title keeps the colour from getInfo; drawLock turns
    // the lock white by its own test.
    if (element.conflict())
        return {QtColor(GrayColor(5)), QtColor(GrayColor(7)), false};
    ColorGroup group;
    GetColorGroupForSection(info.section, group);
    // The fill counts as dark only when both ends are, since white text would be lost on a light
    // end.
    return {QtColor(group.base), QtColor(group.light), IsDark(group.base) && IsDark(group.light)};
}

void Q4NavigationView::drawTabBackground(QPainter &painter, const QRectF &rect,
                                         const NBTabBackgrounds::Look &look) const
{
    QPainterPath path;
    setTabPath(path, rect, 0);
    if (look.from == look.to) {
        painter.fillPath(path, QColor::fromRgba(look.from));
    } else {
        // Drawn at 180 degrees: the first colour at the right end.
        const QRectF box = path.boundingRect();
        QLinearGradient gradient(box.topRight(), box.topLeft());
        gradient.setColorAt(0, QColor::fromRgba(look.from));
        gradient.setColorAt(1, QColor::fromRgba(look.to));
        painter.fillPath(path, gradient);
    }
    // The path is built again for the outline, moved in by half the line width so that the stroke
    // stays within the tab's height. A line of 3 in a tab 20 high runs from 1.5 to 18.5 and its
    // stroke covers 0 to 20.
    setTabPath(path, rect, look.outlineWidth);
    painter.strokePath(path, QPen(QColor::fromRgba(look.outline), look.outlineWidth));
}

// Runs from the top right along the top to the left end and back along the bottom. In the notebook
// window the right end is straight at the edge; otherwise it is round and stops short of it. arcTo
// adds the straight lines between the arcs itself.
void Q4NavigationView::setTabPath(QPainterPath &path, const QRectF &rect, double lineWidth) const
{
    path.clear();
    const double r = double(std::floor(float(rect.height()) / 2.0f)) - lineWidth / 2;
    const double top = rect.y() + lineWidth / 2;
    const double right = rect.x() + rect.width();
    // The centre of the right-hand arc. For a tab at x 0, 100 wide and 20 high, with line width 0,
    // r is 10 and the centre 84, so the tab ends at 94.
    const double roundEnd = right - kPopoverTabEnd - r;
    path.moveTo(m_inNotebookWindow ? right : roundEnd, top);
    // The rounded left end, from the top through the left to the bottom.
    path.arcTo(QRectF(rect.x(), top, 2 * r, 2 * r), 90, 180);
    if (m_inNotebookWindow)
        path.lineTo(right, top + 2 * r);
    else
        path.arcTo(QRectF(roundEnd - r, top, 2 * r, 2 * r), 270, 180);
    // Only the fill path is closed. The outline in the notebook window stays open on the right, so
    // no line is drawn along that edge.
    if (lineWidth == 0)
        path.closeSubpath();
}

void Q4NavigationView::drawDisclosureForSection(QPainter &painter, NavigatorEntryInfo &info, int64_t index)
{
    const QSizeF size = BWDisclosureCell::bestSize();
    const QRectF cell(info.tabRect.x() + kDisclosureInset,
                      info.tabRect.y() + (info.tabRect.height() - size.height()) / 2, size.width(), size.height());
    const auto *section = info.section;
    // While a section opens or closes, the triangle shows the running progress; a negative
    // progress falls back to the resting state, 0 for closed and 1 for open.
    if (m_mode == NavModeSectionToggle && index == m_selectedIndex && m_openProgress >= 0)
        m_disclosureCell.setFloatValue(m_openProgress);
    else
        m_disclosureCell.setFloatValue(section && section->isClosed() ? 0 : 1);
    m_disclosureCell.drawInteriorWithFrame(painter, cell);
    // The title adds 8 of its own in entryTitle, so a section's name starts 30 from the tab's left
    // edge.
    info.tabRect.setLeft(info.tabRect.left() + kDisclosureWidth);
}

void Q4NavigationView::drawLock(QPainter &painter, NavigatorEntryInfo &info, const NBContainerElement &element,
                                int64_t index, bool darkBackground)
{
    bool white = darkBackground;
    // In the coloured style a conflicting entry has a grey fill not reported as dark, so white is
    // forced here, except on the selected entry while its tab is pressed.
    if (!m_seriousLook && element.conflict() && !(m_mode == NavModeTabPressed && index == m_selectedIndex))
        white = true;
    const auto *section = dynamic_cast<const NBSection *>(&element);
    const bool locked = section ? section->isLocked() : element.locked();
    const char *name = locked ? (white ? "LockLockedWhite" : "LockLocked")
                              : (white ? "LockUnlockedWhite" : "LockUnlocked");
    const BWImage *image = Image(name);
    // Without an image the title area is left as it was and the name may use the room.
    if (!image)
        return;
    double inset = m_smallNavigator ? 2 : 3;
    if (m_seriousLook)
        inset += 2;
    QRectF rect = FittedImageRect(*image, info.iconRect.adjusted(inset, inset, -inset, -inset));
    // Replaces the horizontal centring: the lock stands 2 from the right of its square, and only
    // the vertical centring remains.
    rect.moveRight(info.iconRect.right() - 2);
    image->drawInRectNormally(painter, rect);
    info.tabRect.setRight(rect.left());
}

// Measuring in entryTitle and drawing in drawEntryName both take the font from here; with
// different fonts the tooltip test and the text placement would not match.
const QFont &Q4NavigationView::entryFont(const NavigatorEntryInfo &info) const
{
    return info.isPage || info.isRenaming ? g_navigatorFont : m_sectionFont;
}

// Returns the text to show, and through the references the rectangle for it and its measured size.
// The size is that of the full title, so it may be wider than the rectangle.
QString Q4NavigationView::entryTitle(const NavigatorEntryInfo &info, QRectF &rect, QSizeF &size) const
{
    const QString text = info.name.isEmpty() ? QStringLiteral("Untitled") : info.name;
    size = m_titles.size(text, entryFont(info));
    const QRectF inset = info.tabRect.adjusted(8, 0, -8, 0);
    rect = QRectF(inset.x(), inset.y() + (inset.height() - size.height()) / 2, inset.width(), size.height());
    // Gives back 6 of the 8 cut off on the right: a title area 150 wide leaves 134, then 140.
    if (m_inNotebookWindow || m_seriousLook)
        rect.setWidth(rect.width() + 6);
    if (!m_smallNavigator)
        rect.translate(0, -1);
    return text;
}

void Q4NavigationView::drawEntryName(QPainter &painter, const NavigatorEntryInfo &info, NBContainerElement &element)
{
    QRectF rect;
    QSizeF size;
    const QString text = entryTitle(info, rect, size);
    // The old tooltip goes before a new one is added, so each drawing leaves the element with at
    // most one, placed where its title is now.
    removeToolTip(element.tooltipTag());
    const bool sectionLocked = info.section && info.section->isLocked();
    // Only a title that does not fit with 2 to spare gets a tooltip: in a width of 100 a title of
    // 98 does, one of 97 does not. Locked sections and their pages get none, and the tag is then
    // 0.
    element.setTooltipTag(rect.width() - 2 <= size.width() && !sectionLocked ? addToolTipRect(rect) : 0);

    const QFont &font = entryFont(info);
    painter.setFont(font);
    painter.setPen(info.textColor);
    const QString shown = m_titles.shown(text, font, rect.width());
    // The rectangle is as high as the measured line; the letters drawn may
    // reach below it (descenders on the screen's metrics) and are not cut.
    painter.drawText(rect, ::Qt::AlignLeft | ::Qt::AlignVCenter | ::Qt::TextSingleLine | ::Qt::TextDontClip, shown);
}
