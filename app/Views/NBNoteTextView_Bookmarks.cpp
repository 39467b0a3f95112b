/*
 * Turns the bookmarks of the open note into links, each a pair of address and display text.
 * Copying starts from the first character of the pane's selection, finds the index of the bookmark
 * around it and gives that index to the link builder. The table of contents ignores the selection:
 * it runs the same builder over the indexes from 0 up and hands the lines to the editor in that
 * order.
 */
#include "Views/NBNoteTextView.h"

#include "BWAlertService.h"
#include "BWArrayCP.h"
#include "Core/internalLink.h"
#include "LBPaneEditor.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBTextNote.h"
#include "bwPasteboard.h"
#include "document/LumaretDoc.h"
#include "knots/knot.h"
#include "links/bookmark.h"
#include "panes/paneRecords.h"

#include <vector>

// Links to the note's bookmarks: a table of contents of them, and the link to
// the one at the selection copied for pasting elsewhere.

std::optional<std::pair<QString, QString>> NBLumaretView::bookmarkLink(uint32_t index) const
{
    const std::optional<QString> noteLink = NewLinkToElement(*note());
    if (!noteLink)
        return std::nullopt;
    // The last field names the bookmark by its GUID, with "*" as its name.
    const QString link = *noteLink + u'/' + BookmarkGuid(lumaretDoc(), index) + QStringLiteral("=%2A");
    std::optional<QString> shortName;
    const QString whole = DisplayTextForInternalLink(link, &shortName);
    // A missing or empty short name falls back to the whole display text.
    return std::pair{link, shortName && !shortName->isEmpty() ? *shortName : whole};
}

std::optional<uint32_t> NBLumaretView::bookmarkAtSelection() const
{
    LumaretDoc *engine = lumaretDoc();
    if (!engine || !pane() || !engine->bookmarkKnots)
        return std::nullopt;
    DocRange bookmark{engine, pane()->selectState.firstCp, pane()->selectState.firstCp};
    if (!CpIsWithinKnot(engine, bookmark.firstCp, kKnotBookmark, &bookmark, false))
        return std::nullopt;
    int32_t start = 0;
    const uint64_t index = engine->bookmarkKnots->indexOfCp(bookmark.firstCp, &start);
    // The index counts only if the entry found starts exactly where the range does: with a range
    // starting at 40, an entry starting at 25 is refused.
    if (start != bookmark.firstCp || index >= engine->bookmarkKnots->count())
        return std::nullopt;
    return uint32_t(index);
}

void NBLumaretView::copyBookmarkLink()
{
    const std::optional<uint32_t> index = bookmarkAtSelection();
    if (!index)
        return;
    if (const std::optional<std::pair<QString, QString>> link = bookmarkLink(*index))
        CopyLinkToPasteboard(nullptr, link->first, link->second, QLatin1String(kLinkPasteboardType));
}

void NBLumaretView::insertTOC()
{
    LumaretDoc *engine = lumaretDoc();
    std::vector<std::pair<QString, QString>> lines;
    const BWArrayCP *bookmarks = engine->bookmarkKnots;
    for (uint64_t index = 0; bookmarks && index < bookmarks->count(); ++index) {
        const std::optional<std::pair<QString, QString>> link = bookmarkLink(uint32_t(index));
        // Failure comes from the note's own link, which does not depend on the index, so trying
        // the remaining bookmarks would gain nothing.
        if (!link)
            break;
        lines.push_back(*link);
    }
    if (lines.empty()) {
        GiveAlert(QStringLiteral("No bookmarks in note."),
                  QStringLiteral("I can't insert a table of contents because there are no bookmarks in this note "
                                 "from which to construct the TOC."));
        return;
    }
    endAutoExpandForInsert();
    editor()->insertLinkLines(lines);
}
