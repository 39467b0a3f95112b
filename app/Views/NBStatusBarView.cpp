/*
 * Lays out and paints the bar, and passes notifications on to its parts. The constructor creates
 * both segment bars hidden; setSegmentsDelegate fills them and lets the drawing tools appear. Each
 * resize runs placeControls and then showDrawingTool, in that order, because the room for the
 * tools is measured from the recorder control's new place. The word count is not a widget:
 * paintEvent draws it beside the page-options button.
 */
#include "Views/NBStatusBarView.h"

#include "BWAppearanceWatcher.h"
#include "BWToolbarSegments.h"
#include "Controllers/NBPrefController.h"
#include "NotificationCenter.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "bwSpecialtyDrawing.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {

// The controls' sizes in the bar; the drawing tools show twelve images.
constexpr int kControlHeight = 20;
// Twelve images of 26 each, 312 in all; showDrawingTool hides the tools when less room than their
// width is left.
constexpr int kDrawingToolsWidth = 12 * 26;
constexpr int kRecorderWidth = 230;
constexpr int kEdgeMargin = 6;
// Room kept beside the word count and the recorder control.
constexpr int kWordCountGap = 12;
constexpr int kDrawingToolsLead = 24;
constexpr int kRecorderGap = 12;
constexpr int kButtonGap = 2;

// The parent given to the button owns it and deletes it.
QToolButton *MakeButton(const QString &text, const QString &toolTip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

NBStatusBarView::NBStatusBarView(const void *window, QWidget *parent)
    : BWView(parent),
      m_toggleNavButton(MakeButton(QStringLiteral("\u2630"), tr("Show or hide the navigator"), this)),
      m_addSectionButton(MakeButton(QStringLiteral("+\u00a7"), tr("Add a section"), this)),
      m_addPageButton(MakeButton(QStringLiteral("+"), tr("Add a page"), this)),
      m_pageOptionsButton(MakeButton(QStringLiteral("\u22ef"), tr("Page options"), this)),
      m_drawingTools(new BWToolbarSegments(this)),
      m_recorderControl(new BWToolbarSegments(this))
{
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // area it is asked to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedHeight(kBarHeight);

    m_drawingTools->setBarTag(kDrawingToolsTag);
    m_drawingTools->setSelectStyle(BWSegmentStyle::One);
    m_recorderControl->setBarTag(kRecorderTag);
    m_recorderControl->setSelectStyle(BWSegmentStyle::Momentary);
    m_recorderControl->setExtraCenterTabWidth(kElapsedTabExtraWidth);
    m_drawingTools->hide();
    m_recorderControl->hide();
    // The final width is not known yet; resizeEvent places everything again.
    placeControls();

    platform::NotificationCenter &center = platform::Center();
    // These callbacks capture this, and the destructor removes them all with one call.
    center.addObserver(this, QStringLiteral("hfquilo.wordCount"), window, [this](const platform::Notification &notice) {
        setWordCountString(notice.userInfo.value(QStringLiteral("count")).toString());
    });
    center.addObserver(this, QStringLiteral("hfquilo.setDrawingTool"), window,
                       [this](const platform::Notification &notice) {
                           setDrawingTool(notice.userInfo.value(QStringLiteral("tool")).toLongLong());
                       });
    center.addObserver(this, QStringLiteral("hfquilo.drawingToggle"), nullptr,
                       [this](const platform::Notification &) { showDrawingTool(); });
}

NBStatusBarView::~NBStatusBarView()
{
    platform::Center().removeObserver(this);
}

void NBStatusBarView::setWordCountString(const QString &text)
{
    m_wordCountString = text;
    update();
}

void NBStatusBarView::setSegmentsDelegate(BWToolbarSegmentsDelegate *delegate)
{
    for (BWToolbarSegments *bar : {m_drawingTools, m_recorderControl}) {
        bar->setDelegate(delegate);
        // Building the tabs needs a delegate to ask, so clearing it with null skips this step.
        if (delegate)
            bar->awakeFromNib();
    }
    // The drawing tools may be shown or must be hidden now. The recorder control is left as it is
    // until NBStatusBarController::updateAVState runs.
    showDrawingTool();
}

bool NBStatusBarView::hasSegments() const
{
    // Both bars are given the same delegate, so asking one of them is enough.
    return m_drawingTools->delegate() != nullptr;
}

void NBStatusBarView::setDrawingTool(int64_t tool)
{
    if (hasSegments())
        m_drawingTools->selectTab(tool);
}

void NBStatusBarView::showDrawingTool()
{
    if (!hasSegments() || !NBPrefController::sharedInstance().showDrawingTools()) {
        m_drawingTools->hide();
        update();
        return;
    }
    // The buttons end at 108, so the room starts at 108 + 26 + 24 = 158. In a bar 800 wide the
    // recorder starts at 564 and the room ends at 552. Tools 312 wide fit into those 394 and go to
    // (158 + 552 - 312) / 2 = 199. Below a bar width of 718 they are hidden.
    const int left = pageOptionsRight() + height() + kDrawingToolsLead;
    const int right = m_recorderControl->geometry().left() - kRecorderGap;
    const int width = m_drawingTools->width();
    if (right - left >= width) {
        m_drawingTools->move(int(std::floor(float(left + right - width) / 2.0f)), m_drawingTools->y());
        m_drawingTools->show();
    } else {
        m_drawingTools->hide();
    }
    update();
}

int NBStatusBarView::pageOptionsRight() const
{
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge
    // behind it.
    return m_pageOptionsButton->geometry().right() + 1;
}

void NBStatusBarView::placeControls()
{
    // (26 - 20) / 2 leaves 3 above and below the controls.
    const int top = (kBarHeight - kControlHeight) / 2;
    int x = kEdgeMargin;
    for (QToolButton *button : {m_toggleNavButton, m_addSectionButton, m_addPageButton, m_pageOptionsButton}) {
        button->setGeometry(x, top, kControlHeight + 4, kControlHeight);
        x += kControlHeight + 4 + kButtonGap;
    }
    // Tied to the right edge, so the recorder control moves with the bar's width while the buttons
    // stay put.
    m_recorderControl->setGeometry(width() - kEdgeMargin - kRecorderWidth, top, kRecorderWidth, kControlHeight);
    // The x is kept as it is, since showDrawingTool chooses it afterwards.
    m_drawingTools->setGeometry(m_drawingTools->x(), top, kDrawingToolsWidth, kControlHeight);
}

void NBStatusBarView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    placeControls();
    showDrawingTool();
}

void NBStatusBarView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    // Drawn over the full height even when a lower strip alone is dirty, so that the gradient's
    // shades match what is already on screen.
    DrawGradientBottomBar(painter, QRectF(dirty.left(), 0, dirty.width(), height()));
    const bool dark = IsDarkPalette(palette());
    painter.setPen(QPen(QColorFromColor(GrayColor(dark ? 5 : 3)), 1));
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    // A null text ends painting here, after the background and the top line are done; an empty one
    // goes on and draws no glyphs.
    if (m_wordCountString.isNull())
        return;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    // Centres the text's ascent and descent in the bar: with 12 and 4 in a height of 26 the
    // baseline is at 17, and the text reaches from 5 to 21.
    const double baseline = std::floor((height() + metrics.ascent() - metrics.descent()) / 2);
    painter.drawText(QPointF(pageOptionsRight() + kWordCountGap, baseline), m_wordCountString);
}
