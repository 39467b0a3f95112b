/*
 * Shows a row of options, each an image square with a title below, and lets the user pick one by
 * mouse or keyboard. getMetrics lays out the row for both painting and hit testing. Keys and
 * clicks end in choose, which stores the index and runs m_action; setCurrentOption stores it
 * without running the action.
 */
#include "BWServiceOptions.h"

#include "BWImage.h"
#include "BWPopoverBaseVC.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

BWServiceOptions::BWServiceOptions(QWidget *parent)
    : BWView(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // With this attribute Qt no longer clears the background, so paintEvent has to fill the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BWServiceOptions::setOptions(std::vector<Option> options)
{
    m_options = std::move(options);
    update();
}

void BWServiceOptions::setCurrentOption(uint64_t index)
{
    if (index == m_currentOption)
        return;
    m_currentOption = index;
    update();
}

int BWServiceOptions::getMetrics(QRect *firstSquare) const
{
    const int n = int(m_options.size());
    // The squares leave n + 1 equal gaps, counting both margins. If kImageSide were 64, three
    // options in a width of 503 would get gaps of 77 and a step of 141; the row is then 346 wide
    // and starts at x 78, so the rounding remainder goes to the margins.
    const int gap = int(std::floor((width() - n * kImageSide) / double(n + 1)));
    const int step = kImageSide + gap;
    if (firstSquare) {
        const int spaceHeight = QFontMetrics(QApplication::font()).height();
        const int x = int(std::floor((width() - n * step + gap) / 2.0));
        const int y = int(std::floor((height() - kImageSide - 12 - spaceHeight) / 2.0));
        *firstSquare = QRect(x, y, kImageSide, kImageSide);
    }
    return step;
}

int BWServiceOptions::optionAt(const QPoint &point) const
{
    QRect square;
    const int step = getMetrics(&square);
    for (int i = 0; i < int(m_options.size()); ++i)
        if (square.translated(i * step, 0).contains(point))
            return i;
    return -1;
}

void BWServiceOptions::choose(uint64_t index)
{
    // Stored before the action runs, so the action can read the new choice. The action also runs
    // when the index is unchanged, as with an arrow key on a single option.
    m_currentOption = index;
    update();
    if (m_action)
        m_action();
}

void BWServiceOptions::moveLeft()
{
    if (hasFocus() && !m_options.empty())
        choose(m_currentOption == 0 ? m_options.size() - 1 : m_currentOption - 1);
}

void BWServiceOptions::moveRight()
{
    if (hasFocus() && !m_options.empty())
        choose(m_currentOption + 1 >= m_options.size() ? 0 : m_currentOption + 1);
}

void BWServiceOptions::moveUp()
{
    if (hasFocus() && !m_options.empty() && m_currentOption != 0)
        choose(0);
}

void BWServiceOptions::moveDown()
{
    if (hasFocus() && !m_options.empty() && m_currentOption != m_options.size() - 1)
        choose(m_options.size() - 1);
}

void BWServiceOptions::keyPressEvent(QKeyEvent *event)
{
    BWPopoverBaseVC::closePopovers();
    // While a mouse press is tracked, keys are swallowed, so they cannot move the current option
    // in the middle of a click.
    if (m_trackingOption >= 0)
        return;
    switch (event->key()) {
    case Qt::Key_Left: moveLeft(); return;
    case Qt::Key_Right: moveRight(); return;
    case Qt::Key_Up:
    case Qt::Key_Home: moveUp(); return;
    case Qt::Key_Down:
    case Qt::Key_End: moveDown(); return;
    default:
        // Return and Enter reach the dialog's default button.
        event->ignore();
    }
}

void BWServiceOptions::mousePressEvent(QMouseEvent *event)
{
    const int option = optionAt(event->position().toPoint());
    // Pressing the current option tracks nothing, so its release does not run the action again.
    m_trackingOption = option >= 0 && uint64_t(option) != m_currentOption ? option : -1;
    m_highlightTrack = m_trackingOption >= 0;
    update();
}

void BWServiceOptions::mouseMoveEvent(QMouseEvent *event)
{
    if (m_trackingOption < 0)
        return;
    const bool over = optionAt(event->position().toPoint()) == m_trackingOption;
    if (over != m_highlightTrack) {
        m_highlightTrack = over;
        update();
    }
}

void BWServiceOptions::mouseReleaseEvent(QMouseEvent *)
{
    // Tracking ends before choose runs, so the action finds no press in progress.
    const int tracked = std::exchange(m_trackingOption, -1);
    if (tracked >= 0 && std::exchange(m_highlightTrack, false))
        choose(uint64_t(tracked));
    update();
}

void BWServiceOptions::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this event in place of the second press, so the press is replayed here. If the
    // first click already made the option current, nothing more is chosen; a second click on
    // another option chooses that one before the double-click action runs.
    mousePressEvent(event);
    mouseReleaseEvent(event);
    if (m_doubleClickAction)
        m_doubleClickAction();
}

bool BWServiceOptions::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int option = optionAt(help->pos());
        if (option >= 0)
            QToolTip::showText(help->globalPos(), m_options[size_t(option)].tooltip, this);
        else
            QToolTip::hideText();
        return true;
    }
    // The current option is highlighted only in an active window, so a change of activation needs
    // a repaint. The event still goes on to the base class.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return BWView::event(event);
}

void BWServiceOptions::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(QColor(211, 211, 211));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing);
    QRect square;
    const int step = getMetrics(&square);
    const QFontMetrics metrics(font());
    for (size_t i = 0; i < m_options.size(); ++i, square.translate(step, 0)) {
        const Option &option = m_options[i];
        const int titleWidth = metrics.horizontalAdvance(option.title);
        const QRect title(square.x() + int(std::floor((kImageSide - titleWidth) / 2.0)), square.bottom() + 1 + 12,
                          titleWidth, metrics.height());
        QColor highlight;
        if (m_highlightTrack && int(i) == m_trackingOption)
            highlight = palette().color(QPalette::Inactive, QPalette::Highlight);
        else if (i == m_currentOption && isActiveWindow())
            highlight = palette().color(QPalette::Active, QPalette::Highlight);
        if (highlight.isValid()) {
            const QRect squareHighlight = square.adjusted(-6, -6, 6, 6);
            QRect titleHighlight = title.adjusted(-8, -2, 8, 2);
            // A title highlight narrower than the square's is widened to line up with it. If
            // kImageSide were 64, the square's would be 76 wide, and a 40-wide title, 56 with its
            // margins, would grow to 76. The left edge is set first because setWidth measures from
            // it.
            if (titleHighlight.left() > squareHighlight.left()) {
                titleHighlight.setLeft(squareHighlight.left());
                titleHighlight.setWidth(squareHighlight.width());
            }
            QPainterPath path;
            path.addRoundedRect(squareHighlight, 6, 6);
            path.addRoundedRect(titleHighlight, 6, 6);
            painter.fillPath(path, highlight);
        }
        if (const BWImage *image = option.imageName.isEmpty() ? nullptr : BWImage::imageNamed(option.imageName))
            image->drawInRectNormally(painter, square);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(title, Qt::AlignLeft, option.title);
    }
}
