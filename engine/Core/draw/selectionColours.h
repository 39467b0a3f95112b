#pragma once

#include "document/LumaretDoc.h"
#include "layout/formatLine.h"

#include <QRectF>

class QPainter;

// Whether a pane draws its selection highlighted.
inline constexpr int kHighlightNone = 0;
inline constexpr int kHighlightActive = 1;
inline constexpr int kHighlightInactive = 23;

// 1 for the focused current pane of an active document in an active
// application, 23 for an inactive highlight, 0 for none.
int ShouldHighlightSelection(LumaretDoc *document, Pane *pane);

// Whether the application is the active one (always, without a GUI application).
bool ApplicationIsActive();

// The selection colour of a pane: grey for an inactive highlight, the
// system's selected-text background for an active one, kNoKolor for none.
Kolor TextSelectionKolor(LumaretDoc *document, Pane *pane);

// The caret's colour at cp: the inverse of the first visible colour of the
// character background, the paragraph background, the line background and the
// document background; black (white in dark mode) over none.
Kolor _InsertionPointKolor(const FormatLineState &state, int32_t cp, Kolor paragraphBackground,
                           Kolor lineBackground);

// Fills the rectangle with the pane's selection colour when it has one.
void DrawLineHighlight(QPainter *painter, LumaretDoc *document, Pane *pane, const QRectF &rect);
