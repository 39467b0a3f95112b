/*
 * Paints a property view from top to bottom: the background, then either a centred message or one
 * header for each level with its separating line. A running y moves from one header to the next by
 * the header height plus shownHeight. The pressed look and the moving triangle come from
 * m_isPressed, m_pressedLevel and m_animationPosition.
 */
#include "BWPropertyView.h"

#include "bwAppearance.h"
#include "bwKernelGraphics.h"
#include "bwKolor.h"
#include "bwQtColor.h"
#include "bwSystemColor.h"
#include "bwTextDrawing.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QColor Grey(int level)
{
    return QColor(level, level, level);
}

struct HeaderColours
{
    QColor top;
    QColor bottom;
};

// The headers follow the accent colour and the appearance; without an accent
// colour they take the original's blue tint.
HeaderColours HeaderGradient(bool pressed)
{
    const std::optional<BWColor> accent = AccentColor(kNoKolor);
    HeaderColours colours;
    if (!accent) {
        colours = pressed ? HeaderColours{Qt::white, QColor(243, 205, 43)}
                          : HeaderColours{QColor::fromRgbF(0.902f, 0.902f, 0.902f), QColor(124, 124, 226)};
        return colours;
    }
    const QColor accentColour = QColorFromColor(*accent);
    if (g_darkMode.load())
        colours = {accentColour, Grey(0x20)};
    else
        colours = {Qt::white, QColorFromColor(LightenColor(KolorFromColorCore(*accent)))};
    // A press turns the gradient upside down, so in the light appearance the white moves from the
    // top to the bottom. The colours used without an accent returned earlier, as they have their
    // own pressed pair.
    if (pressed)
        std::swap(colours.top, colours.bottom);
    return colours;
}

QFont TitleFont()
{
    if (g_smallSystemFont)
        return *g_smallSystemFont;
    const QFont system = QApplication::font();
    return SmallSystemFont(system, system);
}

QFont EmptyMessageFont()
{
    // Works on a copy, so the 24-point size does not reach the shared system font.
    QFont font = g_systemFont ? *g_systemFont : QApplication::font();
    font.setPointSizeF(24.0);
    return font;
}

} // namespace

void BWPropertyView::paintEvent(QPaintEvent *)
{
    // A first paint can come before any load, so the levels are loaded here, before a painter is
    // open on the widget.
    if (!m_initialized)
        reloadProperties();
    QPainter painter(this);
    const QRectF bounds = rect();
    const bool dark = g_darkMode.load();
    painter.fillRect(bounds, QColorFromColor(ColorFromKolor(g_formatPanelBackground.load())));

    if (m_levels.empty()) {
        const QString message =
            (m_delegate ? m_delegate->emptyMessage() : std::nullopt).value_or(QStringLiteral("No Selection"));
        DrawCenteredString(painter, message, bounds, EmptyMessageFont(), dark ? Grey(0x40) : QColor(Qt::white), true);
        return;
    }

    const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive && window()->isActiveWindow();
    const QSizeF triangle = BWDisclosureCell::bestSize();
    const QFont titleFont = TitleFont();
    const double titleHeight = QFontMetricsF(titleFont).height();
    const QColor titleColour = SystemTextColor();
    QPainterPath lines;
    double y = bounds.top();
    for (size_t index = 0; index < m_levels.size(); ++index) {
        const Level &level = m_levels[index];
        // y is the row of the separator, and the header fills the 19 points below it. Without a
        // top line y starts at -1, so the first header begins at 0 and everything after it moves
        // up by one as well: if shownHeight gives 0, the next line is at 19.5 instead of 20.5.
        if (index == 0 && !m_drawTopLine) {
            y -= 1.0;
        } else {
            lines.moveTo(bounds.left(), y + 0.5);
            lines.lineTo(bounds.right(), y + 0.5);
        }
        const QRectF header(bounds.x(), y + 1.0, bounds.width(), kHeaderHeight - 1.0);
        if (active) {
            const HeaderColours colours = HeaderGradient(m_isPressed && m_pressedLevel == int64_t(index));
            QLinearGradient gradient(header.topLeft(), header.bottomLeft());
            gradient.setColorAt(0.0, colours.top);
            gradient.setColorAt(1.0, colours.bottom);
            painter.fillRect(header, gradient);
        } else {
            painter.fillRect(header, dark ? Grey(0x40) : Grey(0xE0));
        }

        if (!level.stayOpen) {
            // The value is set on a copy, so drawing one level's triangle leaves the shared cell
            // unchanged. A negative m_animationPosition means that no animation runs; the triangle
            // then rests at 0 (closed) or 1 (open).
            BWDisclosureCell cell = m_disclosureCell;
            const bool animated = int64_t(index) == m_pressedLevel && m_animationPosition >= 0.0;
            cell.setFloatValue(animated ? m_animationPosition : level.opened ? 1.0 : 0.0);
            cell.drawInteriorWithFrame(
                painter, QRectF(QPointF(bounds.x() + 4.0, y + std::floor((kHeaderHeight - triangle.height()) / 2.0)),
                                triangle));
        }
        painter.setFont(titleFont);
        painter.setPen(titleColour);
        const double titleTop = y + std::floor(kHeaderHeight - titleHeight) / 2.0;
        painter.drawText(QRectF(triangle.width() + 8.0, titleTop, bounds.width(), titleHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, level.name);
        y += shownHeight(index) + kHeaderHeight;
    }
    lines.moveTo(bounds.left(), y + 1.5);
    lines.lineTo(bounds.right(), y + 1.5);
    lines.moveTo(bounds.left(), y + 3.5);
    lines.lineTo(bounds.right(), y + 3.5);
    // Stroked after all the header fills, so none of them covers a line. The half-point offsets
    // centre each one-point line within a whole row.
    painter.strokePath(lines, QPen(dark ? Grey(0x40) : Grey(0xC0), 1.0));
}
