#pragma once

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

// Fixed drawings shared by several views: the gradient behind bottom bars, the
// pulsing bubble that marks a found place, and the grab dots of a selected
// note's casing. Main thread only.

// The colour of the note casing and its grab dots; the note view sets it
// before it draws grab dots.
extern std::optional<QColor> g_casingColor;

// Fills rect with a grey gradient, darker at the bottom on the device however
// the painter is transformed; darker greys in dark mode (g_darkMode).
void DrawGradientBottomBar(QPainter &painter, const QRectF &rect);

// The flash bubble's rectangle: rect grown by f * dx left and right and f * dy
// above and below, f rising over the first 0.17 of progress (0 to 1), staying
// 1, and falling over the last 0.17; its corners then snapped to the device
// pixels of the backing scale.
QRectF FlashBubbleRect(float dx, float dy, float scale, float progress, const QRectF &rect);

// Fills FlashBubbleRect in the system's selected-text background colour
// (nothing without a GUI application).
void DrawFlashBubble(QPainter &painter, float dx, float dy, float scale, float progress, const QRectF &rect);

// A white dot in rect, ringed and centred in g_casingColor; logs "Call
// EnsureGrabDotColors first" when that colour is not set.
void DrawGrabDot(QPainter &painter, const QRectF &rect);
