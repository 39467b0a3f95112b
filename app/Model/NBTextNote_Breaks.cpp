/*
 * Finds where a text note can be split between pages. The laid-out lines of its first pane become
 * vertical bands in the coordinates of the note's frame, and LineBreakOfNote picks the break from
 * those bands.
 */
#include "Model/NBTextNote.h"

#include "BWArrayCP.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBPageLayout.h"
#include "borders/borderRenderer.h"
#include "document/LumaretDoc.h"
#include "layout/draftLayout.h"
#include "panes/paneRecords.h"

#include <vector>

std::optional<double> NBTextNote::breakByLine(double top, double proposedEnd)
{
    NBLumaretDocument *document = instantiateDocument();
    LumaretDoc *doc = document ? document->lumaretDoc() : nullptr;
    if (!doc || doc->paneCount == 0)
        return std::nullopt;
    // The lines a view shows already; without a view they are laid out for
    // the note's width here and let go afterwards.
    Pane *pane = &doc->panes[0];
    const bool viewless = !pane->hostView;
    if (viewless || pane->displayLines->count() == 0)
        DocumentTotalHeight(doc, pane);
    const DisplayLines lines = pane->displayLines;
    const double textTop = frame().top();
    std::vector<NBLineBand> bands;
    bands.reserve(lines->count());
    for (uint64_t index = 0; index < lines->count(); ++index) {
        const DisplayLine line = lines.valueAt(index);
        // frame[1] is the line's offset within the text and frame[3] its height: with textTop 100,
        // a line at 20 that is 15 high gives the band 120 to 135.
        bands.push_back({textTop + line.frame[1], textTop + line.frame[1] + line.frame[3]});
    }
    if (viewless)
        lines->setCount(0, doc->userLength);
    if (!bands.empty()) {
        // The border widens the outermost bands only, and a note of one line gets it on both
        // sides.
        const double border = BorderWidth(borderSpec());
        bands.front().top -= border;
        bands.back().bottom += border;
    }
    return LineBreakOfNote(bands, top, proposedEnd);
}
