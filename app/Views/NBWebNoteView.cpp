/*
 * Shows a web note as a live page with a bar of controls above it, or as a drawn message when no
 * web engine can be made. Creation settles the note's frame, builds the bar and web view, then
 * loads the address. From there the engine drives the view through the navigation delegate calls:
 * a start sets the loading state and a timer, a finish or failure ends both in one shared step.
 * The web view pointer may be null, so code outside the delegate calls tests it first, and the
 * delegate is detached before a web view is dropped.
 */
#include "Views/NBWebNoteView.h"

#include "BWPopoverBaseVC.h"
#include "Controllers/NBAppController.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBWebNote.h"
#include "SystemBeep.h"
#include "Views/NBPageView.h"
#include "Views/NBWebPageContainerView.h"
#include "Views/NBWebView.h"
#include "Workspace.h"
#include "bwKernelGraphics.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "bwTextDrawing.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The bar above the page, in pixels: its height and its buttons' width.
constexpr int kBarHeight = 24;
constexpr int kButtonWidth = 26;
// In milliseconds, so the progress text is refreshed at most four times a second.
constexpr int kProgressInterval = 250;
constexpr double kMessageFontSize = 24;

// A length of the room to an edge; one that is not a number is the minimum.
float RoomOrMinimum(double edge, double origin)
{
    // With the edge at 1000 and the origin at 400 the room is 592. With the edge at 600 it would
    // be 192, so the minimum of 300 is returned.
    const float room = float(edge - origin - NBWebNoteView::kEdgeGap);
    return std::isnan(room) ? float(NBWebNoteView::kMinimumSide)
                            : std::max(float(NBWebNoteView::kMinimumSide), room);
}

// The parent owns the button. It refuses the focus so that a click on the bar leaves the keyboard
// with whatever had it, such as the page.
QToolButton *BarButton(QWidget &parent, QStyle::StandardPixmap icon, const QString &tip)
{
    auto *button = new QToolButton(&parent);
    button->setIcon(parent.style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

NBWebNoteView::NBWebNoteView(const std::shared_ptr<NBNote> &note) : NBNoteView(note)
{
    // The bar's controls take clicks; the casing's go on to the page view.
    takeMouseEvents();
    // The timer is only set up here; it runs from the start of a navigation until that navigation
    // ends or the view is deleted.
    m_progressTimer.setInterval(kProgressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, &NBWebNoteView::updateProgress);
}

// The web view can outlast this class's part of the object, and a delegate call arriving then
// would reach members that are already gone.
NBWebNoteView::~NBWebNoteView()
{
    // The engine may still report on a page that loads while it goes.
    if (m_webView)
        m_webView->page().setNavigationDelegate(nullptr);
}

NBWebNoteView *NBWebNoteView::create(const std::shared_ptr<NBNote> &note, QPointF position)
{
    // This test is what lets webNote() use a static_cast later: no view is made for another kind
    // of note.
    if (!dynamic_cast<NBWebNote *>(note.get()))
        return nullptr;
    auto *view = new NBWebNoteView(note);
    QRectF frame = note->frame();
    // One side of zero is enough for the note to count as unplaced. It then gets a whole new frame
    // at the position, which is also stored in the note.
    const bool place = frame.width() == 0 || frame.height() == 0;
    if (place) {
        QSizeF size = NBPrefController::sharedInstance().defaultSizeForNoteType(kNoteTypeWeb);
        if (size.width() == 0 || size.height() == 0) {
            const NBPageView *pageView = NBPageView::pageViewForElement(note.get());
            // Without a page view the visible area is empty and its edges are 0, so a position
            // right of and below the origin yields the minimum size.
            const QRectF visible = pageView ? pageView->visibleArea() : QRectF();
            size = QSizeF(RoomOrMinimum(visible.right(), position.x()), RoomOrMinimum(visible.bottom(), position.y()));
        }
        frame = QRectF(position, size);
        RationalizeFrame(frame);
        note->setFrame(frame);
    }
    // When this fails there is no bar and nothing to load, but the view is still returned and
    // paintEvent() draws the message instead.
    if (view->setupView()) {
        view->setData(view->webNote().url());
        view->goHome(false);
    }
    view->setViewFrame(position, place);
    return view;
}

NBWebNote &NBWebNoteView::webNote() const
{
    return static_cast<NBWebNote &>(*note());
}

// Runs once, from setupView(), and only after a web view could be made. The buttons and the
// address line therefore exist whenever m_webView is set, which the delegate methods rely on.
void NBWebNoteView::loadInterface()
{
    auto *container = new NBWebPageContainerView;
    m_goBackButton = BarButton(*container, QStyle::SP_ArrowBack, tr("Back"));
    m_goForwardButton = BarButton(*container, QStyle::SP_ArrowForward, tr("Forward"));
    m_actionButton = BarButton(*container, QStyle::SP_BrowserReload, tr("Reload"));
    // There is no history yet; updateHistoryButtons() sets both buttons anew when a navigation
    // starts and when it ends.
    m_goBackButton->setEnabled(false);
    m_goForwardButton->setEnabled(false);
    connect(m_goBackButton, &QToolButton::clicked, this, &NBWebNoteView::goBack);
    connect(m_goForwardButton, &QToolButton::clicked, this, &NBWebNoteView::goForward);
    connect(m_actionButton, &QToolButton::clicked, this, &NBWebNoteView::takeAction);
    m_addressField = new QLineEdit(container);
    m_addressField->setReadOnly(true);
    m_addressField->setFrame(false);
    m_addressField->setFocusPolicy(Qt::NoFocus);
    m_addressField->setStyleSheet(QStringLiteral("background: transparent"));
    // An empty widget holds the page's place, so setupView() can replace it the same way it later
    // replaces an old web view.
    container->setContentView(new QWidget);
    m_containerView = container;
}

bool NBWebNoteView::setupView()
{
    // The new web view is made before anything is touched, so a failure leaves the present page
    // and its delegate as they were.
    NBWebView *webView = NBWebView::create(note()->guid());
    if (!webView)
        return false;
    if (!m_containerView)
        loadInterface();
    setView(m_containerView);
    // The placeholder, or the web view this one replaces.
    QWidget *placeholder = m_containerView->contentView();
    // The old page is deleted below; detaching it first keeps its last reports from being taken
    // for those of the new page.
    if (m_webView)
        m_webView->page().setNavigationDelegate(nullptr);
    webView->setGeometry(placeholder ? placeholder->geometry() : QRect());
    webView->page().setNavigationDelegate(this);
    webView->page().setMagnification(webNote().zoomValue());
    // The container must let go of the old widget, and of its event filter on it, before that
    // widget is deleted.
    m_containerView->setContentView(webView);
    delete placeholder;
    m_webView = webView;
    // A widget given to a parent that is already visible stays hidden until it is shown, and the
    // container would take a hidden page for a failed one.
    webView->show();
    // The geometry copied from the placeholder may still be empty, so the page is laid out again
    // under the bar.
    layoutContent();
    return true;
}

void NBWebNoteView::layoutContent()
{
    NBNoteView::layoutContent();
    if (!m_containerView)
        return;
    const QRect bounds = m_containerView->rect();
    // In a container lower than the bar, say 20 pixels, the bar shrinks to 20 and the page gets a
    // height of 0, not a negative one.
    const int barHeight = std::min(kBarHeight, bounds.height());
    m_goBackButton->setGeometry(0, 0, kButtonWidth, barHeight);
    m_goForwardButton->setGeometry(kButtonWidth, 0, kButtonWidth, barHeight);
    m_actionButton->setGeometry(bounds.width() - kButtonWidth, 0, kButtonWidth, barHeight);
    // At a width of 300 the two left buttons end at 52, the line runs from 54 for 218 pixels to
    // 272, and the right button starts at 274: a gap of 2 on each side.
    m_addressField->setGeometry(2 * kButtonWidth + 2, 0, std::max(0, bounds.width() - 3 * kButtonWidth - 4),
                                barHeight);
    if (QWidget *content = m_containerView->contentView())
        content->setGeometry(0, barHeight, bounds.width(), bounds.height() - barHeight);
}

std::optional<QUrl> NBWebNoteView::baseUrl(const QString &address, const QUrl &url)
{
    if (address.isEmpty())
        return std::nullopt;
    if (address.endsWith(u'/'))
        return url;
    if (QFileInfo(address).suffix().compare(QLatin1String("html"), Qt::CaseInsensitive) == 0)
        return url.adjusted(QUrl::RemoveFilename);
    return url;
}

void NBWebNoteView::setData(const QString &url)
{
    // The text lasts until the next navigation starts, which writes its loading text over it.
    if (m_addressField)
        m_addressField->setText(url);
    update();
}

void NBWebNoteView::goHome(bool freshView)
{
    const QString address = webNote().url();
    const QUrl url(address);
    if (!address.startsWith(QLatin1String("file:/"))) {
        if (m_webView)
            m_webView->page().load(url);
        return;
    }
    if (freshView)
        setupView();
    // A local address is not empty here, so baseUrl() does return a URL; the fallback only
    // satisfies the optional.
    if (m_webView)
        m_webView->page().loadFile(url, baseUrl(address, url).value_or(QUrl()));
}

void NBWebNoteView::goBack()
{
    if (m_webView)
        m_webView->page().goBack();
}

void NBWebNoteView::goForward()
{
    if (m_webView)
        m_webView->page().goForward();
}

void NBWebNoteView::openInBrowser()
{
    // The URL is recorded when a navigation starts. While it is empty the desktop isn't asked at
    // all, and the beep is the only answer.
    if (m_currentUrl.isEmpty() || !platform::OpenWithDesktop(m_currentUrl))
        platform::SystemBeep();
}

void NBWebNoteView::takeAction()
{
    if (!m_webView)
        return;
    // Loading the page shown again keeps what a local page may read.
    if (m_loadInProgress)
        m_webView->page().stopLoading();
    else
        m_webView->page().reload();
}

void NBWebNoteView::zoomChanged()
{
    if (m_webView)
        m_webView->page().setMagnification(webNote().zoomValue());
}

QString NBWebNoteView::addressText() const
{
    return m_addressField ? m_addressField->text() : QString();
}

void NBWebNoteView::updateProgress()
{
    if (!m_webView)
        return;
    // The fraction is cut, not rounded: 0.476 gives 47. Below 1% the value equals the 0 set at the
    // start, so the plain "Loading..." stays.
    const auto percent = uint64_t(m_webView->page().estimatedProgress() * 100);
    if (percent == m_percentProgress)
        return;
    m_percentProgress = percent;
    m_addressField->setText(tr("Loading %1%...").arg(percent));
}

void NBWebNoteView::updateHistoryButtons()
{
    m_goBackButton->setEnabled(m_webView && m_webView->page().canGoBack());
    m_goForwardButton->setEnabled(m_webView && m_webView->page().canGoForward());
}

void NBWebNoteView::webViewDidStartNavigation()
{
    m_loadInProgress = true;
    // Clears the result of the last load, since finishNavigation() reads this flag to choose
    // between hiding the page and showing it.
    m_loadFailed = false;
    m_percentProgress = 0;
    m_addressField->setText(tr("Loading..."));
    m_currentUrl = m_webView->page().url();
    // Brings back a page that an earlier failure hid; the container then repaints without its
    // failure message.
    m_webView->show();
    m_actionButton->show();
    m_actionButton->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    m_actionButton->setToolTip(tr("Stop"));
    updateHistoryButtons();
    // A further start during a load, with the timer already running, must not restart it and push
    // back the next tick.
    if (!m_progressTimer.isActive())
        m_progressTimer.start();
}

void NBWebNoteView::webViewDidFinishNavigation()
{
    finishNavigation();
}

void NBWebNoteView::webViewDidFailNavigation()
{
    // Must be set before the shared ending, which hides the page on the strength of it.
    m_loadFailed = true;
    finishNavigation();
}

void NBWebNoteView::finishNavigation()
{
    // Only the first report after a start counts; a second finish or failure finds the flag
    // cleared and changes nothing.
    if (!m_loadInProgress)
        return;
    m_progressTimer.stop();
    m_loadInProgress = false;
    const QString title = m_webView->page().title();
    const QString address = webNote().url();
    m_addressField->setText(title.isEmpty() ? address : QStringLiteral("%1 \u2014 %2").arg(title, address));
    // Setting the text leaves the cursor at its end; moving it to 0 makes a long line show the
    // title rather than the tail of the address.
    m_addressField->setCursorPosition(0);
    m_actionButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_actionButton->setToolTip(tr("Reload"));
    updateHistoryButtons();
    // Hiding the page is the signal to the container, which watches for it and draws the failure
    // message in its place.
    if (m_loadFailed)
        m_webView->hide();
    else
        zoomChanged();
}

void NBWebNoteView::becomeFirstResponder(int32_t)
{
    // The web view has the engine's widget as its focus proxy, so the keyboard ends up in the page
    // itself.
    if (m_webView)
        m_webView->setFocus(Qt::OtherFocusReason);
}

void NBWebNoteView::deleteNoteView()
{
    // Nothing the page still does reaches a view on its way out.
    if (m_webView)
        m_webView->page().setNavigationDelegate(nullptr);
    m_progressTimer.stop();
    NBNoteView::deleteNoteView();
}

// The menu's own items aim at this view, Copy at the page; the note is
// selected without taking the focus from where it is.
QMenu *NBWebNoteView::menuForEvent(QContextMenuEvent *)
{
    const NBAppController *application = NBAppController::current();
    QMenu *menu = application ? application->webPageNoteMenu() : nullptr;
    // No menu opens without an application, without its web note menu, or while the file status
    // shows; the targets and the selection then stay untouched.
    if (!menu || fileStatusShowing())
        return nullptr;
    for (QAction *item : menu->actions()) {
        if (item->isSeparator() || item->menu())
            continue;
        // Without a web view even Copy is aimed at this view, so that no item gets a null target.
        const bool toPage = m_webView && NBMenuBar::actionName(*item) == QLatin1String("copy");
        NBMenuBar::setTarget(*item, toPage ? static_cast<QObject *>(m_webView) : this);
    }
    SelectSingleNote(note(), kSelectFocusKeep);
    return menu;
}

bool NBWebNoteView::validateMenuItem(const QString &action, QAction *item)
{
    const bool back = action == QLatin1String("goBack");
    if (back || action == QLatin1String("goForward")) {
        // Checking these items has a side effect: open popovers are closed, whether or not the
        // item turns out to be enabled.
        BWPopoverBaseVC::closePopovers();
        return m_webView && (back ? m_webView->page().canGoBack() : m_webView->page().canGoForward());
    }
    if (action == QLatin1String("goHome")) {
        BWPopoverBaseVC::closePopovers();
        return true;
    }
    // Opening in the browser and the stop or reload action are handled in performAction(), but
    // whether they are enabled is left to the base class.
    return NBNoteView::validateMenuItem(action, item);
}

void NBWebNoteView::performAction(const QString &action, QAction *item)
{
    if (action == QLatin1String("goBack"))
        goBack();
    else if (action == QLatin1String("goForward"))
        goForward();
    else if (action == QLatin1String("goHome"))
        goHome(false);
    else if (action == QLatin1String("openInBrowser"))
        openInBrowser();
    else if (action == QLatin1String("takeAction"))
        takeAction();
    else
        NBNoteView::performAction(action, item);
}

void NBWebNoteView::paintEvent(QPaintEvent *event)
{
    NBNoteView::paintEvent(event);
    // With an engine the container and its page fill this place, so nothing more is drawn here.
    if (m_webView)
        return;
    // A program without the web engine says so in the page's place.
    QPainter painter(this);
    const QRect content = DeviceRectForPageRect(subviewFrame(), zoom());
    const QColor gray = QColorFromColor(GrayColor(3));
    painter.fillRect(content, Qt::white);
    painter.setPen(QPen(gray, 1));
    // The half-pixel inset puts the one-pixel pen on the middle of the edge pixels, which keeps
    // the line sharp and inside the rectangle.
    painter.drawRect(QRectF(content).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont font = g_systemFont ? *g_systemFont : QApplication::font();
    // This message is drawn on the page view's scale: at a zoom of 0.5 the 24 points become 12.
    font.setPointSizeF(kMessageFontSize * zoom());
    const QString message = tr("Web page zidir available only with the web engine");
    DrawCenteredString(painter, message + QChar(QChar::LineSeparator) + webNote().url(), content, font, gray, true);
}

// Presses that no child widget takes arrive here and go on to the page view, as do the moves and
// releases below, so it sees the whole gesture.
void NBWebNoteView::mousePressEvent(QMouseEvent *event)
{
    passMouseToPageView(event);
}

void NBWebNoteView::mouseMoveEvent(QMouseEvent *event)
{
    passMouseToPageView(event);
}

void NBWebNoteView::mouseReleaseEvent(QMouseEvent *event)
{
    passMouseToPageView(event);
}
