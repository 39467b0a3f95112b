#include "draw/selectionColours.h"

#include "bwAppearance.h"
#include "bwQtColor.h"
#include "host/LumaretHost.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/display.h"
#include "properties/propertyFetch.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

bool ApplicationIsActive()
{
    return !qobject_cast<QGuiApplication *>(QCoreApplication::instance())
           || QGuiApplication::applicationState() == Qt::ApplicationActive;
}

int ShouldHighlightSelection(LumaretDoc *document, Pane *pane)
{
    if (!document || !pane)
        return kHighlightNone;
    const bool current = IsCurrentPane(document, pane);
    LumaretHost *host = CurrentLumaretHost();
    if (current && document->active) {
        if (!pane->floater && !ApplicationIsActive())
            return kHighlightInactive;
        if (host && pane->hostView && host->ViewIsFocused(pane->hostView))
            return kHighlightActive;
    } else if (!document->active && document->paneIsWholeDoc && !pane->floater) {
        // A text note on a page: only the page's single selected note shows its selection.
        if (!host || !host->IsNoteSelectionShown(document))
            return kHighlightNone;
    }
    return current || pane->floater || !CurrentPaneFloats(document) ? kHighlightInactive : kHighlightNone;
}

Kolor TextSelectionKolor(LumaretDoc *document, Pane *pane)
{
    const int highlight = ShouldHighlightSelection(document, pane);
    if (highlight == kHighlightInactive)
        return Kolor(0x64C0C0C0u);
    if (highlight != kHighlightActive || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return kNoKolor;
    Kolor kolor = KolorFromColorCore(ColorFromQColor(QGuiApplication::palette().color(QPalette::Highlight)));
    if (kolor.value() < 0x01000000u)
        return kNoKolor;
    if (g_darkMode && !g_lumaretConfig.allowDarkMode) {
        if (kolor.alphaPercent != 100)
            return Kolor(0x64C0C0C0u);
        const auto lighter = [](uint8_t c) { return static_cast<uint8_t>(std::min(c + 128, 255)); };
        kolor = Kolor(lighter(kolor.red), lighter(kolor.green), lighter(kolor.blue), 100);
    }
    return kolor;
}

Kolor _InsertionPointKolor(const FormatLineState &state, int32_t cp, Kolor paragraphBackground,
                           Kolor lineBackground)
{
    PropertyRecord record;
    FetchCharProps(state.doc, cp, nullptr, &record);
    Kolor candidates[] = {record.props.charProps.backgroundKolor, paragraphBackground, lineBackground,
                          kNoKolor};
    if (LumaretHost *host = CurrentLumaretHost())
        candidates[3] = host->DocumentBackgroundKolor(state.doc, state.pane);
    for (const Kolor kolor : candidates) {
        if (KolorIsValid(kolor))
            return Kolor((kolor.value() & 0x00FFFFFFu) ^ 0x64FFFFFFu);
    }
    return state.darkMode ? Kolor(0x64FFFFFFu) : Kolor(0x64000000u);
}

void DrawLineHighlight(QPainter *painter, LumaretDoc *document, Pane *pane, const QRectF &rect)
{
    const Kolor kolor = TextSelectionKolor(document, pane);
    if (painter && KolorIsValid(kolor))
        painter->fillRect(rect, QColorFromColor(ColorFromKolor(kolor)));
}
