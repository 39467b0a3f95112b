#include "draw/selectionColours.h"

#include "host/LumaretHost.h"
#include "panes/display.h"

#include <QGuiApplication>

int ShouldHighlightSelection(LumaretDoc *document, Pane *pane)
{
    if (!document || !pane)
        return kHighlightNone;
    Pane *current = CurrentPane(document);
    LumaretHost *host = CurrentLumaretHost();
    if (pane == current && document->active) {
        const bool applicationActive = !qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                       || QGuiApplication::applicationState() == Qt::ApplicationActive;
        if (!pane->floater && !applicationActive)
            return kHighlightInactive;
        if (host && pane->hostView && host->ViewIsFocused(pane->hostView))
            return kHighlightActive;
    } else if (!document->active && document->paneIsWholeDoc && !pane->floater) {
        // A text note on a page: only the page's single selected note shows its selection.
        if (!host || !host->IsNoteSelectionShown(document))
            return kHighlightNone;
    }
    return !current->floater || pane->floater ? kHighlightInactive : kHighlightNone;
}
