#pragma once

#include "Views/NBStatusBarView.h"

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <optional>

// The status bar as a screenshot of its window shows it: along the window's
// bottom, a gradient that changes only from row to row, with the word count
// drawn left of the middle.

inline QRect StatusBarArea(const QImage &window)
{
    return QRect(0, window.height() - NBStatusBarView::kBarHeight, window.width(), NBStatusBarView::kBarHeight);
}

// Where the word count is drawn: right of the bar's four buttons, as wide as
// the longest count the tests show.
inline QRect WordCountArea(const QImage &window)
{
    const QRect bar = StatusBarArea(window);
    return QRect(112, bar.top() + 1, 260, bar.height() - 2);
}

// Whether two pixels differ by more than antialiasing explains.
inline bool Differ(QRgb a, QRgb b, int by = 24)
{
    return std::abs(qRed(a) - qRed(b)) > by || std::abs(qGreen(a) - qGreen(b)) > by ||
        std::abs(qBlue(a) - qBlue(b)) > by;
}

// Whether anything is drawn over the bar's gradient within the area: a row
// whose pixels are not all its first one's.
inline bool DrawnOverBar(const QImage &window, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left() + 1; x <= area.right(); ++x)
            if (Differ(window.pixel(x, y), window.pixel(area.left(), y)))
                return true;
    return false;
}

// Whether the bar's gradient reaches from its left end to its right one: the
// program has drawn it at the window's width.
inline bool BarDrawnAcross(const QImage &window)
{
    const QRect bar = StatusBarArea(window);
    for (int y = bar.top() + 1; y <= bar.bottom(); ++y) {
        const QRgb left = window.pixel(bar.left() + 1, y);
        if (qGray(left) < 120 || Differ(left, window.pixel(bar.right() - 1, y)))
            return false;
    }
    return true;
}

// The first and last column of the bar, between the given ones, where
// something is drawn over the gradient (below the bar's top line); none when
// nothing is.
inline std::optional<std::pair<int, int>> DrawnColumns(const QImage &window, int from, int to)
{
    const QRect bar = StatusBarArea(window);
    std::optional<std::pair<int, int>> columns;
    for (int x = from; x <= to; ++x) {
        bool drawn = false;
        for (int y = bar.top() + 1; y <= bar.bottom() && !drawn; ++y)
            drawn = Differ(window.pixel(x, y), window.pixel(from, y));
        if (!drawn)
            continue;
        if (!columns)
            columns = std::pair(x, x);
        columns->second = x;
    }
    return columns;
}
