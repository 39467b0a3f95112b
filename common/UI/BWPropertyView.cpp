#include "BWPropertyView.h"

#include "BWViewController.h"
#include "NotificationCenter.h"
#include "bwAppearance.h"
#include "bwLog.h"
#include "bwQtColor.h"
#include "bwUISupport.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

const QString kReloadProperties = QStringLiteral("bw.reloadProperties");
const QString kRepositionProperties = QStringLiteral("bw.repositionProperties");

// Room below the last level, under the closing lines.
constexpr double kBottomMargin = 4.0;

} // namespace

BWPropertyView::BWPropertyView(QWidget *parent) : BWView(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { update(); });
}

BWPropertyView::~BWPropertyView()
{
    platform::Center().removeObserver(this);
    dropLevels();
}

QScrollArea *BWPropertyView::enclosingScrollView() const
{
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scrollArea = qobject_cast<QScrollArea *>(ancestor))
            return scrollArea->widget() == this ? scrollArea : nullptr;
    }
    return nullptr;
}

// A view placed inside a scroll area grows with its content and gives the
// area the panels' background; one placed anywhere else fills its frame.
void BWPropertyView::placedChanged()
{
    QScrollArea *scrollArea = enclosingScrollView();
    m_stretchLastView = !scrollArea;
    if (scrollArea) {
        QPalette palette = scrollArea->palette();
        palette.setColor(QPalette::Window, QColorFromColor(ColorFromKolor(g_formatPanelBackground.load())));
        scrollArea->setPalette(palette);
        scrollArea->setBackgroundRole(QPalette::Window);
    }
}

bool BWPropertyView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        if (m_window && window() != m_window)
            moveToWindow(nullptr);
        break;
    case QEvent::Show:
        // A scroll area names its widget only after taking it as a child.
        placedChanged();
        if (window() != m_window)
            moveToWindow(window());
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        update();
        break;
    default:
        break;
    }
    return BWView::event(event);
}

void BWPropertyView::moveToWindow(QWidget *newWindow)
{
    platform::NotificationCenter &center = platform::Center();
    center.removeObserver(this);
    m_window = newWindow;
    if (newWindow) {
        center.addObserver(this, kReloadProperties, newWindow, [this](const auto &) { reloadProperties(); });
        center.addObserver(this, kRepositionProperties, newWindow, [this](const auto &) { repositionSubviews(); });
        center.addObserver(this, QString::fromLatin1(kDarkModeNotification), nullptr,
                           [this](const auto &) { update(); });
        reloadProperties();
    }
    if (m_delegate)
        m_delegate->didMoveToWindow(*this, newWindow);
}

void BWPropertyView::resizeEvent(QResizeEvent *event)
{
    BWView::resizeEvent(event);
    if (m_stretchLastView)
        stretchLastView();
}

QSizeF BWPropertyView::workingSize() const
{
    if (m_stretchLastView)
        return size();
    const QScrollArea *scrollArea = enclosingScrollView();
    if (!scrollArea)
        return size();
    const double scrollerWidth = scrollArea->verticalScrollBar()->sizeHint().width();
    return {scrollArea->contentsRect().width() - scrollerWidth, double(scrollArea->viewport()->height())};
}

// The views go with their controllers once the events under way are handled:
// a reload may be asked for from inside one of them.
void BWPropertyView::dropLevels()
{
    for (Level &level : m_levels) {
        if (level.subview) {
            level.subview->hide();
            level.subview->setParent(nullptr);
            level.subview->deleteLater();
        }
        if (level.controller)
            level.controller->deleteLater();
    }
    m_levels.clear();
}

void BWPropertyView::reloadProperties()
{
    if (!m_window || !m_delegate)
        return;
    if (!m_delegateCategorized) {
        m_delegateCategorized = true;
        m_drawTopLine = m_delegate->propertyViewShouldDrawTopLine(*this);
    }
    if (m_reloadingProps)
        return;
    m_reloadingProps = true;
    ClosePanels();
    dropLevels();
    const QSizeF working = workingSize();

    double y = 0.0;
    const uint64_t count = m_delegate->numberOfLevelsInPropertyView(*this);
    for (uint64_t index = 0; index < count; ++index) {
        y += kHeaderHeight;
        m_levels.push_back(Level{});
        BWViewController *controller = m_delegate->controllerForLevel(*this, index);
        if (!controller)
            continue;
        controller->setParent(this);
        controller->setWindowController(m_windowController);
        QWidget *view = controller->view();
        Level &level = m_levels.back();
        level.controller = controller;
        level.subview = view;
        std::optional<QString> name = m_delegate->nameForLevel(*this, index);
        if (!name) {
            name = view->toolTip();
            view->setToolTip(QString());
        }
        if (name->isEmpty())
            BW_ASSERT_FAILED("No name provided by delegate or subview tooltip");
        level.name = *name;
        level.height = view->height();

        QRectF frame(0.0, y, working.width(), level.height);
        if (!m_delegate->mayCloseLevel(*this, index)) {
            level.stayOpen = true;
            level.opened = true;
        } else if (!m_delegate->shouldOpenLevel(*this, index)) {
            level.opened = false;
            frame.setHeight(0.0);
            fadeFloatingScrollViews(view, false, true);
        } else {
            level.opened = true;
            if (m_stretchLastView && index + 1 == count) {
                level.height = working.height() - y - kBottomMargin;
                frame.setHeight(level.height);
            }
        }
        view->setParent(this);
        view->setGeometry(frame.toRect());
        view->show();
        y += frame.height();
    }

    if (m_stretchLastView)
        stretchLastView();
    else if (m_levels.empty())
        resize(working.toSize());
    else
        resize(QSizeF(working.width(), y + kBottomMargin).toSize());
    update();
    m_initialized = true;
    m_reloadingProps = false;
}

void BWPropertyView::repositionSubviews()
{
    if (!m_window || !m_delegate || m_reloadingProps || m_levels.empty())
        return;
    if (m_stretchLastView) {
        BW_ASSERT_FAILED("Unimplemented code");
        return;
    }
    double y = 0.0;
    for (Level &level : m_levels) {
        y += kHeaderHeight;
        if (!level.opened || !level.subview)
            continue;
        level.height = level.subview->height();
        level.subview->move(0, int(y));
        y += level.height;
    }
    resize(QSizeF(workingSize().width(), y + kBottomMargin).toSize());
    update();
}

void BWPropertyView::stretchLastView()
{
    if (m_levels.empty())
        return;
    Level &last = m_levels.back();
    if (!last.opened || !last.subview)
        return;
    last.height = height() - last.subview->y() - kBottomMargin;
    last.subview->resize(last.subview->width(), int(last.height));
}

bool BWPropertyView::isLevelOpen(uint64_t level) const
{
    return level < m_levels.size() && m_levels[level].opened;
}

QString BWPropertyView::levelName(uint64_t level) const
{
    return level < m_levels.size() ? m_levels[level].name : QString();
}

BWViewController *BWPropertyView::levelController(uint64_t level) const
{
    return level < m_levels.size() ? m_levels[level].controller.data() : nullptr;
}

double BWPropertyView::levelHeight(uint64_t level) const
{
    return level < m_levels.size() ? m_levels[level].height : 0.0;
}

double BWPropertyView::disclosureDuration(uint64_t level) const
{
    const double height = level < m_levels.size() ? m_levels[level].height : 0.0;
    return SlowMotionDuration(std::min(height, 400.0) * 0.2 / 240.0);
}

double BWPropertyView::lastViewBottom() const
{
    for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level) {
        if (level->subview)
            return level->subview->geometry().bottom() + 1;
    }
    return 0.0;
}

void BWPropertyView::toggleLevelOpen(uint64_t index)
{
    if (index >= m_levels.size())
        return;
    if (!m_stretchLastView) {
        const QSizeF working = workingSize();
        resize(QSizeF(working.width(), std::max(working.height(), lastViewBottom() + kBottomMargin)).toSize());
    }
    const bool open = m_levels[index].opened;
    QWidget *view = m_levels[index].subview;
    if (view)
        fadeFloatingScrollViews(view, !open, true);

    m_pressedLevel = int64_t(index);
    BWDisclosureAnimation animation(disclosureDuration(index), QEasingCurve::Linear, this);
    animation.startAnimation();
    // A zero duration may end without a last frame.
    setDisclosurePosition(1.0);

    m_animationPosition = -1.0;
    m_pressedLevel = -1;
    m_levels[index].opened = !open;
    if (view)
        fadeFloatingScrollViews(view, !open, false);
    if (m_stretchLastView)
        stretchLastView();
    else
        resize(QSizeF(width(), lastViewBottom() + kBottomMargin).toSize());
    update();
    if (!m_delegate)
        return;
    if (open)
        m_delegate->didCloseLevel(*this, index);
    else
        m_delegate->didOpenLevel(*this, index);
}

double BWPropertyView::shownHeight(size_t index) const
{
    const Level &level = m_levels[index];
    if (int64_t(index) == m_pressedLevel && m_animationPosition >= 0.0)
        return std::floor(level.height * m_animationPosition);
    return level.opened ? level.height : 0.0;
}

void BWPropertyView::setDisclosurePosition(double progress)
{
    if (m_pressedLevel < 0 || size_t(m_pressedLevel) >= m_levels.size())
        return;
    m_animationPosition = m_levels[size_t(m_pressedLevel)].opened ? 1.0 - progress : progress;
    double y = 0.0;
    for (size_t index = 0; index < m_levels.size(); ++index) {
        y += kHeaderHeight;
        const double height = shownHeight(index);
        if (QWidget *view = m_levels[index].subview)
            view->setGeometry(QRectF(0.0, y, width(), height).toRect());
        y += height;
    }
    repaint();
}

// Scroll views and sliders draw badly while their level is cut off by the
// animation: they hide before it and show again after a level opened.
void BWPropertyView::fadeFloatingScrollViews(QWidget *view, bool opening, bool beforeAnimation)
{
    if (!beforeAnimation && !opening)
        return;
    const QObjectList children = view->children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        auto *subview = qobject_cast<QWidget *>(*child);
        if (!subview)
            continue;
        if (qobject_cast<QAbstractScrollArea *>(subview) || qobject_cast<QAbstractSlider *>(subview))
            subview->setHidden(beforeAnimation);
        else if (m_delegate && m_delegate->mayCheckSubview(*this, subview))
            fadeFloatingScrollViews(subview, opening, beforeAnimation);
    }
}

int64_t BWPropertyView::levelForPoint(const QPointF &point, QRectF *headerRect) const
{
    QRectF header(0.0, 0.0, width(), kHeaderHeight);
    int64_t found = -1;
    for (size_t index = 0; index < m_levels.size(); ++index) {
        if (header.contains(point)) {
            found = m_levels[index].stayOpen ? -1 : int64_t(index);
            break;
        }
        header.translate(0.0, kHeaderHeight + (m_levels[index].opened ? m_levels[index].height : 0.0));
    }
    if (headerRect)
        *headerRect = header;
    return found;
}
