/*
 * Sets up the navigator, keeps it in step with notices and stores its tooltip rectangles. The font
 * and tab height are globals, computed when the first view is built and shared by the later ones.
 * setNotebook ties the view to one notebook until its closing notice arrives;
 * awakeInNotebookWindow adds the window's and the preferences' notices, which lead to
 * updateNavigator or to a plain repaint. The scroll view around the navigator puts its scroller on
 * the side that suits the look.
 */
#include "Views/NBNavigationBar.h"

#include "Controllers/NBPrefController.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Views/NBPageView.h"

#include "BWImage.h"
#include "bwKernelGraphics.h"
#include "bwTextDrawing.h"
#include "NotificationCenter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <cmath>

QFont g_navigatorFont;
double g_navigatorTabHeight = 0;

namespace {

// A global font that has been set wins; Qt's own fonts serve only while its pointer is null.
QFont SystemFont(bool small)
{
    if (small) {
        if (g_smallSystemFont)
            return *g_smallSystemFont;
        return SmallSystemFont(QApplication::font(), QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    }
    return g_systemFont ? *g_systemFont : QApplication::font();
}

} // namespace

void Q4NavigationView::setNavigatorFont()
{
    g_navigatorFont = SystemFont(NBPrefController::sharedInstance().smallNavigator());
    const float height = float(SizeOfTextInFont(QStringLiteral(" "), g_navigatorFont).height());
    // Halving before rounding up and doubling after makes the height even: a space 17 high gives
    // 11.5, then 12, then 24, while one 16 high gives 11 and 22.
    g_navigatorTabHeight = 2.0 * std::ceil((height + 5.0f + 1.0f) * 0.5f);
}

Q4NavigationView::Q4NavigationView(QWidget *parent) : BWView(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    // Zero means that the shared metrics have not been computed yet.
    if (g_navigatorTabHeight == 0)
        setNavigatorFont();
    // The mark images of the plain look, loaded once for every navigator.
    static const bool marksLoaded = [] {
        BWImage::imageNamed(QStringLiteral("NavigatorCurrent"));
        BWImage::imageNamed(QStringLiteral("NavigatorCurrentWhite"));
        return true;
    }();
    Q_UNUSED(marksLoaded);
}

Q4NavigationView::~Q4NavigationView()
{
    // The notice handlers capture this, so they must be gone before the object is.
    platform::Center().removeObserver(this);
    if (m_externalDragTimer)
        m_externalDragTimer->stop();
    if (m_scrollTimer)
        m_scrollTimer->stop();
}

void Q4NavigationView::setNotebook(NBNotebook *notebook)
{
    // Only the closing notice of the old notebook is dropped; the window's notices stay in place.
    if (m_notebook)
        platform::Center().removeObserver(this, QStringLiteral("hfquilo.willClose"), static_cast<void *>(m_notebook));
    m_notebook = notebook;
    if (notebook)
        platform::Center().addObserver(this, QStringLiteral("hfquilo.willClose"), static_cast<void *>(notebook),
                                       [this](const platform::Notification &) { shutDown(); });
}

void Q4NavigationView::awakeInNotebookWindow(void *windowNotice)
{
    m_inNotebookWindow = true;
    m_windowNotice = windowNotice;
    const auto update = [this](const platform::Notification &notification) { forceUpdate(notification); };
    platform::Center().addObserver(this, QStringLiteral("hfquilo.updateNavigator"), windowNotice, update);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.navSize"), nullptr, update);
    platform::Center().addObserver(this, QStringLiteral("hfquilo.appearance"), nullptr,
                                   [this](const platform::Notification &) { modeChanged(); });
    platform::Center().addObserver(this, QStringLiteral("hfquilo.sectionColor"), nullptr,
                                   [this](const platform::Notification &notification) { sectionColorChanged(notification); });
    observeInteractionNotices(windowNotice);
}

// Notices.

void Q4NavigationView::forceUpdate(const platform::Notification &notification)
{
    // A notice without "strong" reads as false: the tabs are laid out again, but a list that is
    // not empty is kept.
    updateNavigator(notification.userInfo.value(QStringLiteral("strong")).toBool(), true);
}

void Q4NavigationView::modeChanged()
{
    // The scroller's side depends on the look, so the nearest enclosing scroll view, if there is
    // one, is retiled before the tabs are laid out.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scrollView = qobject_cast<NBLeftScrollView *>(ancestor)) {
            scrollView->retile();
            break;
        }
    }
    updateNavigator(false, true);
}

void Q4NavigationView::sectionColorChanged(const platform::Notification &notification)
{
    if (!m_notebook)
        return;
    const void *item = notification.userInfo.value(QStringLiteral("item")).value<void *>();
    for (const std::shared_ptr<NBElement> &child : m_notebook->children()) {
        // The item is compared by address and not dereferenced, so a section of another notebook
        // matches nothing here.
        if (static_cast<const void *>(dynamic_cast<NBSection *>(child.get())) == item) {
            update();
            return;
        }
    }
}

void Q4NavigationView::shutDown()
{
    platform::Center().removeObserver(this, QStringLiteral("hfquilo.willClose"));
    // The notebook is not owned, so the pointer is forgotten as it closes; clearing the list also
    // gives up the view's shared hold on its sections and pages.
    m_notebook = nullptr;
    m_elements.clear();
    removeAllToolTips();
}

void Q4NavigationView::showEvent(QShowEvent *event)
{
    BWView::showEvent(event);
    if (window())
        updateNavigator(true, true);
}

std::shared_ptr<NBPage> Q4NavigationView::currentPage() const
{
    NBPageView *pageView = NBPageView::pageViewForElement(m_notebook);
    return pageView ? pageView->page() : nullptr;
}

// Tooltips.

int64_t Q4NavigationView::addToolTipRect(const QRectF &rect)
{
    // The first tag is 1, which leaves 0 free to mean no rectangle. Clearing the rectangles does
    // not restart the count, so an old tag cannot name a new rectangle.
    m_toolTips.insert(++m_lastToolTipTag, rect);
    return m_lastToolTipTag;
}

void Q4NavigationView::removeToolTip(int64_t tag)
{
    m_toolTips.remove(tag);
}

void Q4NavigationView::removeAllToolTips()
{
    m_toolTips.clear();
}

int64_t Q4NavigationView::toolTipTagAt(const QPointF &point) const
{
    // A QHash has no fixed order, so where rectangles overlap, the tag of either may be the
    // answer.
    for (auto entry = m_toolTips.cbegin(); entry != m_toolTips.cend(); ++entry) {
        if (entry.value().contains(point))
            return entry.key();
    }
    return 0;
}

// The section animation.

NBNavigatorAnimation::NBNavigatorAnimation(double seconds, Q4NavigationView &view,
                                           void (Q4NavigationView::*step)(float))
    : BWAnimation(seconds, QEasingCurve::InOutSine), m_view(view), m_step(step)
{
}

// The view is held by reference and must outlive the animation.
void NBNavigatorAnimation::setCurrentProgress(double progress)
{
    (m_view.*m_step)(float(progress));
}

// The scroll view.

NBLeftScrollView::NBLeftScrollView(QWidget *parent) : QScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    retile();
}

void NBLeftScrollView::retile()
{
    // A right-to-left scroll area keeps its vertical scroller at the left; the
    // navigator inside always lays out left to right.
    const bool left = !NBPrefController::sharedInstance().seriousLook();
    setLayoutDirection(left ? Qt::RightToLeft : Qt::LeftToRight);
    // An explicit direction keeps the content from inheriting the area's. The constructor's call
    // finds no content yet and sets the area alone.
    if (QWidget *content = widget())
        content->setLayoutDirection(Qt::LeftToRight);
}
