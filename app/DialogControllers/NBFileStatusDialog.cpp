/*
 * Shows, updates and hides one progress window for long work. startWithTitle and stop bracket the
 * work and flip the busy flag, which workInProgress reads without creating the window. Between
 * them the setters push name, status and fraction into the widgets and repaint at once, so the
 * texts show even while the work keeps the event loop waiting. stop hides the window immediately
 * and arms a one-shot timer to hide it again; a new start must disarm that timer first.
 */
#include "DialogControllers/NBFileStatusDialog.h"

#include "bwUISupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Room the window leaves beside the modal window's edge, at the least.
constexpr int kPlacementMargin = 32;
constexpr int kDelayedHideMilliseconds = 1000;
// The bar's steps: a fraction done is shown to the thousandth.
constexpr int kProgressSteps = 1000;

// Handed out by reference, so workInProgress can test the pointer and leave it empty.
std::unique_ptr<NBFileStatusDialog> &Instance()
{
    static std::unique_ptr<NBFileStatusDialog> instance;
    return instance;
}

// Half the room left, whole pixels, as the window's own arithmetic has it.
int HalfOf(int room)
{
    // The floor matters when the room is negative: -5 gives -3, where integer division would give
    // -2.
    return int(std::floor(float(room) / 2.0f));
}

} // namespace

NBFileStatusDialog &NBFileStatusDialog::sharedInstance()
{
    std::unique_ptr<NBFileStatusDialog> &instance = Instance();
    if (!instance)
        instance.reset(new NBFileStatusDialog);
    return *instance;
}

bool NBFileStatusDialog::workInProgress()
{
    const std::unique_ptr<NBFileStatusDialog> &instance = Instance();
    return instance && instance->isBusy();
}

NBFileStatusDialog::NBFileStatusDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FileStatusDialog"));
    setModal(false);
    m_nameField = new QLabel(this);
    m_statusField = new QLabel(this);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_nameField);
    layout->addWidget(m_statusField);
    layout->addWidget(m_progressBar);
    // Its size never changes, so that placing it beside a modal window holds.
    setFixedSize(360, sizeHint().height());
}

void NBFileStatusDialog::startWithTitle(const QString &title, const QString &name)
{
    // A timer left running would hide the window that is about to be shown. The null pointer is
    // what stop and hidePending read as "nothing pending".
    if (m_stopTimer) {
        m_stopTimer->stop();
        m_stopTimer->deleteLater();
        m_stopTimer = nullptr;
    }
    m_busy = true;
    setWindowTitle(title);
    setName(name);
    setStatus(QString());
    // Placed before it is shown, because place centres only a hidden window and leaves a visible
    // one where it is when there is no modal window.
    place();
    show();
    raise();
    activateWindow();
    // A range of 0 to 0 is Qt's spinning bar; it also undoes the range an earlier job's
    // updateProgress set.
    m_progressBar->setRange(0, 0);
    m_progressBar->show();
}

void NBFileStatusDialog::stop()
{
    m_busy = false;
    m_progressBar->hide();
    hide();
    // A second stop keeps the running timer, so the late hide counts from the first stop.
    if (m_stopTimer)
        return;
    m_stopTimer = new QTimer(this);
    m_stopTimer->setSingleShot(true);
    connect(m_stopTimer, &QTimer::timeout, this, &NBFileStatusDialog::stopTimerFired);
    m_stopTimer->start(kDelayedHideMilliseconds);
}

void NBFileStatusDialog::stopTimerFired()
{
    // deleteLater, since this runs inside the timer's own signal.
    m_stopTimer->deleteLater();
    m_stopTimer = nullptr;
    hide();
}

void NBFileStatusDialog::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_nameField->setText(name);
    if (isVisible())
        m_nameField->repaint();
}

void NBFileStatusDialog::setStatus(const QString &status, bool forceUpdate)
{
    if (status == m_status)
        return;
    m_status = status;
    m_statusField->setText(status);
    if (!isVisible())
        return;
    m_statusField->repaint();
    if (forceUpdate)
        ForceScreenUpdate();
}

void NBFileStatusDialog::updateProgress(double fraction)
{
    // A maximum of 0 means the bar still spins; the real range is set just once per start.
    if (m_progressBar->maximum() == 0)
        m_progressBar->setRange(0, kProgressSteps);
    // Out-of-range fractions are clamped: 0.4567 shows as 457, 1.2 as 1000.
    m_progressBar->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * kProgressSteps)));
    if (isVisible())
        m_progressBar->repaint();
}

QPoint NBFileStatusDialog::placementBeside(const QRect &modal, const QRect &visible, const QSize &size)
{
    const int width = size.width();
    const int height = size.height();
    const int visibleBottom = visible.y() + visible.height();
    const int above = modal.y() - visible.y();
    const int below = visibleBottom - (modal.y() + modal.height());
    const int across = visible.x() + HalfOf(visible.width() - width);
    // Example: visible area 1000 x 800 at 0,0, modal window at y 300, own size 360 x 100. The gap
    // above is 300, 100 fits within 268, and y becomes 300 - 100 - 100 = 100, leaving 100 pixels
    // on both sides; x is 320.
    if (height <= above - kPlacementMargin)
        return {across, modal.y() - height - HalfOf(above - height)};
    if (height <= below - kPlacementMargin)
        return {across, visibleBottom - height - HalfOf(below - height)};
    const int left = modal.x() - visible.x();
    const int right = visible.x() + visible.width() - (modal.x() + modal.width());
    // The left gap needs the same margin: with 400 pixels there, 360 fits within 368 and x is 20
    // from the edge.
    const int x = width <= left - kPlacementMargin ? visible.x() + HalfOf(left - width)
                                                   : modal.x() + modal.width() + HalfOf(right - width);
    return {x, visibleBottom - height - HalfOf(visible.height() - height)};
}

void NBFileStatusDialog::place()
{
    QWidget *modal = QApplication::activeModalWidget();
    QScreen *modalScreen = modal && modal != this ? modal->screen() : nullptr;
    // A window already shown on another screen than the modal one is not pulled across.
    if (!modalScreen || (isVisible() && screen() != modalScreen)) {
        if (!isVisible()) {
            const QRect area = screen()->availableGeometry();
            move(area.x() + HalfOf(area.width() - frameGeometry().width()),
                 area.y() + HalfOf(area.height() - frameGeometry().height()));
        }
        return;
    }
    move(placementBeside(modal->frameGeometry(), modalScreen->availableGeometry(), frameGeometry().size()));
}

void NBFileStatusDialog::closeEvent(QCloseEvent *event)
{
    // Only hidden: the work goes on, and holds the application until it stops.
    event->ignore();
    hide();
}

// Escape arrives here in a QDialog; hiding without the base call leaves the busy flag set and
// gives no dialog result.
void NBFileStatusDialog::reject()
{
    hide();
}
