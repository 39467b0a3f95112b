#include "BWToolbarView.h"

#include "BWImage.h"
#include "bwLog.h"

#include <QFontMetricsF>

#include <cmath>

// Layout policy. Tools go left to right from the mode's gap, each followed by
// the gap. In "Icon and Text" a tool whose label is at least as wide as its
// icon or view is wide: it and the tool after it get 16 points on each side,
// and its icon is centred under the label. A flexible space takes what its
// group of tools leaves: two centre the group between them, one before the
// last group pushes that group against the right edge, one at the very end is
// 0 wide. When something does not fit, flexible spaces first shrink to plain
// 32-point slots; what still does not fit hides from the first tool that does
// not fit on, behind a marker that maximises the window (none when the window
// cannot be maximised or already is). Spaces at the end never overflow.

namespace {

bool IsSpaceTool(const BWToolbarView::Tool &tool)
{
    return tool.toolType == BWToolbarView::ToolType::Space || tool.toolType == BWToolbarView::ToolType::FlexibleSpace;
}

} // namespace

void BWToolbarView::updateLayout()
{
    m_layoutWidth = 0;
    update();
}

void BWToolbarView::layoutIfNeeded()
{
    if (width() != m_layoutWidth)
        layoutToolbar(false);
}

QSize BWToolbarView::sizeHint() const
{
    const double gap = metrics().gap;
    double x = gap;
    bool previousWide = false;
    for (const Tool &tool : m_tools) {
        double label = 0;
        const double w = widthOfTool(tool, false, &label);
        const bool wide = m_displayMode == BWToolbarMode::IconAndText && w == label;
        x += w + (wide || previousWide ? 16 : gap);
        previousWide = wide;
    }
    return QSize(static_cast<int>(std::ceil(x)), metrics().barHeight);
}

void BWToolbarView::layoutToolbar(bool retry)
{
    m_layoutWidth = width();
    m_overflowIndex = kNotFound;
    m_overflowRect = QRectF();
    const double gap = metrics().gap;
    const bool textOnly = m_displayMode == BWToolbarMode::TextOnly;

    // Tools from the last one that is not a space on never overflow.
    size_t limit = 1;
    for (size_t i = m_tools.size(); i > 0; --i)
        if (!IsSpaceTool(m_tools[i - 1])) {
            limit = i;
            break;
        }

    double x = gap;
    bool previousWide = false;
    int flexCount = 0;
    for (size_t i = 0; i < m_tools.size(); ++i) {
        Tool &tool = m_tools[i];
        const double x0 = x;
        tool.x = x0;
        tool.rect.moveLeft(x0);
        double label = 0;
        double w = widthOfTool(tool, false, &label);
        BW_ASSERT(!m_isPreferences || tool.toolType == ToolType::Icon, "Only icons allowed in pref toolbars");
        double spaceAfter = gap;
        if (tool.toolType == ToolType::FlexibleSpace && retry)
            tool.rect.setWidth(32);
        if (tool.toolType == ToolType::FlexibleSpace && !retry) {
            w = widthOfFlexAtIndex(i, x, flexCount);
            tool.rect.setWidth(w);
            spaceAfter = m_customizing ? gap : 0;
            previousWide = false;
            x = x0 + spaceAfter + w;
            continue;
        }
        if (!textOnly) {
            const bool wide = m_displayMode == BWToolbarMode::IconAndText && w == label;
            if (wide || previousWide) {
                tool.x += 16 - gap;
                tool.rect.moveLeft(tool.x);
                spaceAfter = 16;
            }
            const double centreIn = wide ? label : tool.toolType == ToolType::Icon ? 32 : 0;
            if (centreIn != 0)
                tool.rect.moveLeft(tool.rect.x() + std::floor((centreIn - tool.rect.width()) / 2));
            previousWide = wide;
        }
        if (x0 + w > m_layoutWidth - gap && i < limit) {
            if (!retry && flexCount > 0) {
                layoutToolbar(true);
                return;
            }
            addOverflowToolAtIndex(i, x0);
            break;
        }
        x = x0 + spaceAfter + w;
    }

    if (m_isPreferences) {
        if (const double shift = std::floor((m_layoutWidth - x) / 2); shift != 0)
            for (Tool &tool : m_tools) {
                tool.x += shift;
                tool.rect.translate(shift, 0);
            }
    }
    placeViewRects();
    if (!m_firstLayoutDone) {
        m_firstLayoutDone = true;
        m_delegate.setupCompleteForToolbar(*this);
    }
}

// Views stand in their rectangles before the overflow point, outside
// text-only; the others are taken out of the bar.
void BWToolbarView::placeViewRects()
{
    const bool shown = m_displayMode != BWToolbarMode::TextOnly && !m_customizing;
    for (size_t i = 0; i < m_tools.size(); ++i) {
        Tool &tool = m_tools[i];
        if (tool.toolType != ToolType::View || !tool.view)
            continue;
        const bool placed = shown && i < m_overflowIndex;
        if (placed)
            tool.view->setGeometry(tool.rect.toRect());
        tool.view->setVisible(placed);
    }
}

double BWToolbarView::widthOfFlexAtIndex(size_t index, double x, int &flexCount) const
{
    if (m_customizing)
        return 32;
    if (index + 1 == m_tools.size())
        return 0;
    ++flexCount;
    const double gap = metrics().gap;
    const double minimum = gap + 32;
    if (flexCount >= 3 || (index > 0 && m_tools[index - 1].toolType == ToolType::FlexibleSpace))
        return minimum;
    // The group of tools up to the next flexible space or the end.
    double sum = 0;
    bool previousWide = false;
    size_t next = index + 1;
    for (; next < m_tools.size() && m_tools[next].toolType != ToolType::FlexibleSpace; ++next) {
        double label = 0;
        const double w = widthOfTool(m_tools[next], false, &label);
        const bool wide = m_displayMode == BWToolbarMode::IconAndText && w == label;
        sum += w + (wide || previousWide ? 16 : gap);
        previousWide = wide;
    }
    if (previousWide)
        sum += 16 - gap;
    double width = minimum;
    if (next == m_tools.size())
        width = m_layoutWidth - sum - x;
    else if (flexCount == 1)
        width = std::floor((m_layoutWidth - sum) / 2) - x;
    return std::max(width, minimum);
}

void BWToolbarView::addOverflowToolAtIndex(size_t index, double x)
{
    const double gap = metrics().gap;
    QSizeF marker(32, 32);
    if (m_displayMode == BWToolbarMode::TextOnly) {
        const QFontMetricsF metrics(labelFont());
        marker = QSizeF(std::ceil(metrics.horizontalAdvance(QStringLiteral(">>"))), metrics.height());
    } else if (!imageNamed(QStringLiteral("MoreTool"), false)) {
        m_overflowIndex = index;
        return;
    }
    m_overflowIndex = index;
    if (!windowCanZoom() || window()->isMaximized())
        return;
    m_overflowRect = QRectF(QPointF(m_layoutWidth - gap - marker.width(), metrics().top), marker);
    if (index < 2)
        return;
    // Back off until the last tool shown ends left of the marker; the first
    // tool always stays.
    size_t current = index;
    double position = x;
    while (position + widthOfTool(m_tools[current], false) + gap > m_overflowRect.left()) {
        if (current == 1) {
            m_overflowIndex = 1;
            return;
        }
        --current;
        position = m_tools[current].x;
    }
    m_overflowIndex = current + 1;
}

bool BWToolbarView::windowCanZoom() const
{
    const QWidget *top = window();
    if (top == this || top->minimumSize() == top->maximumSize())
        return false;
    const Qt::WindowFlags flags = top->windowFlags();
    if (flags & Qt::CustomizeWindowHint)
        return flags.testFlag(Qt::WindowMaximizeButtonHint);
    return (flags & Qt::WindowType_Mask) == Qt::Window;
}
