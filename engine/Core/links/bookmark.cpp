/*
 * Keeps a document's bookmarks findable by GUID through two shared tables: the character positions
 * of the bookmark knots, and a map whose entries pair a GUID with an index into those positions.
 * The GUID and name themselves are read from the knot's text on request. Inserting or deleting a
 * bookmark renumbers those after it, so both tables must change together. Map entries outlive
 * their bookmarks, holding -1, because variables refer to them by index.
 */
#include "links/bookmark.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "bwLog.h"
#include "bwSnippets.h"
#include "knots/knot.h"
#include "knots/knotEdit.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "document/textFetch.h"

#include <algorithm>

namespace {

// The text of one segment of the bookmark at an index: 0 the GUID, 1 the name.
QString BookmarkSegment(LumaretDoc *document, uint32_t bookmarkIndex, uint32_t segment)
{
    const BWArrayCP *bookmarks = document->bookmarkKnots;
    if (bookmarkIndex >= bookmarks->count())
        return QStringLiteral("");
    KnotInfo knot;
    if (!FetchKnot(document, bookmarks->cpAtIndex(bookmarkIndex), &knot, kKnotBookmark)
        || knot.kinkCount != 3)
        return QStringLiteral("");
    // Each segment lies between two neighbouring kinks: with kinks at 10, 15 and 20, segment 0 is
    // 11 up to 15 and segment 1 is 16 up to 20.
    return RawTextString(document, knot.kinkCps[segment] + 1, knot.kinkCps[segment + 1]);
}

// Kink characters in the text would break the knot: they become spaces.
bool InsertSegmentText(LumaretDoc *document, int32_t cp, const QString &text)
{
    return text.isEmpty()
           || ReplaceRangeSimpleWithString({document, cp, cp}, nullptr, WithoutKinkCharacters(text));
}

}  // namespace

// Searches from the end, so among entries with equal GUIDs the last one wins.
uint32_t FindBookmarkGuidIndex(const LumaretDoc *document, const QString &guid)
{
    const BWArrayString *map = document->bookmarkGuidMap;
    for (uint64_t i = map->count(); i-- > 0;)
        if (map->stringAtIndex(i) == guid)
            return uint32_t(i);
    return kNoIndex;
}

// Finds or adds the entry for a GUID. An existing entry is pointed at the given bookmark, except
// that kNoIndex leaves its value alone.
uint32_t BookmarkGuidIndexForGuid(LumaretDoc *document, const QString &guid, uint32_t bookmarkIndex)
{
    BWArrayString *map = document->bookmarkGuidMap;
    if (const uint32_t found = FindBookmarkGuidIndex(document, guid); found != kNoIndex) {
        if (bookmarkIndex != kNoIndex)
            map->setValueAt(found, int32_t(bookmarkIndex));
        return found;
    }
    const uint64_t added = map->addEntry(&bookmarkIndex, guid);
    return added == kBWNotFound ? kNoIndex : uint32_t(added);
}

// The entry of a deleted bookmark holds -1, which comes back as 4294967295.
uint32_t BookmarkIndexForGuidIndex(const LumaretDoc *document, uint32_t guidIndex)
{
    const BWArrayString *map = document->bookmarkGuidMap;
    if (guidIndex >= map->count())
        return kNoIndex;
    return uint32_t(map->valueAt<int32_t>(guidIndex));
}

QString BookmarkGuid(LumaretDoc *document, uint32_t bookmarkIndex)
{
    return BookmarkSegment(document, bookmarkIndex, 0);
}

QString BookmarkDisplayString(LumaretDoc *document, uint32_t bookmarkIndex)
{
    return BookmarkSegment(document, bookmarkIndex, 1);
}

void DeleteBookmarks(LumaretDoc *document, uint32_t firstIndex, uint32_t limitIndex)
{
    if (limitIndex <= firstIndex)
        return;
    BWArrayString *map = document->bookmarkGuidMap;
    const int32_t first = int32_t(firstIndex);
    const int32_t limit = int32_t(limitIndex);
    // Deleting 2 up to 4 turns values 2 and 3 into -1 and 5 into 3; 1 stays, and so does an
    // earlier -1, being below first.
    for (uint64_t i = 0; i < map->count(); ++i) {
        const int32_t value = map->valueAt<int32_t>(i);
        if (value >= first && value < limit)
            map->setValueAt(i, -1);
        else if (value >= limit)
            map->setValueAt(i, value - (limit - first));
    }
    BWArrayCP *bookmarks = document->bookmarkKnots;
    // The limit may lie past the end: with five bookmarks, 3 up to 10 deletes two.
    if (firstIndex < bookmarks->count())
        bookmarks->deleteEntries(std::min<uint64_t>(limitIndex, bookmarks->count()) - firstIndex,
                                 firstIndex);
}

// Rebuilds the map in bookmark order, so an entry index taken before this call may name another
// GUID after it.
void IdentifyBookmarks(LumaretDoc *document)
{
    document->bookmarkGuidMap->deleteAllEntries();
    const uint64_t count = document->bookmarkKnots->count();
    for (uint64_t i = 0; i < count; ++i) {
        const uint32_t index = uint32_t(i);
        document->bookmarkGuidMap->addEntry(&index, BookmarkGuid(document, index));
    }
}

uint32_t ReplaceWithBookmark(DocRange *range, Pane *pane, const QString &guid, const QString &name)
{
    LumaretDoc *document = range->lumaretDoc;
    if (!InsertKnotCore(range, pane, kKnotBookmark, 3, 0, nullptr, 0, nullptr, false))
        return kNoIndex;
    // The GUID insertion lengthens the knot, and limitCp is read again for the name, so the range
    // has to follow the edits.
    RegisteredRange keep(range, 0);
    const QString displayName = cleanUp(name).value_or(QString());
    if (!InsertSegmentText(document, range->firstCp + 1, guid)
        || !InsertSegmentText(document, range->limitCp - 1, displayName)) {
        ReplaceRangeSimple(*range, nullptr, nullptr, 0);
        return kNoIndex;
    }

    BWArrayCP *bookmarks = document->bookmarkKnots;
    BWArrayString *map = document->bookmarkGuidMap;
    // Bookmarks are numbered by position: the new one takes the index of the first bookmark after
    // it, or the count when none follows.
    const uint64_t at = bookmarks->indexOfCpAfter(range->firstCp);
    const uint32_t bookmarkIndex = uint32_t(at == kBWNotFound ? bookmarks->count() : at);
    const uint64_t mapCount = map->count();
    // Saved before the lookup below overwrites it, so that a failed insertion can put the entry's
    // old value back.
    int32_t previous = -1;
    for (uint64_t i = mapCount; i-- > 0;) {
        if (map->stringAtIndex(i) == guid) {
            previous = map->valueAt<int32_t>(i);
            break;
        }
    }
    const uint32_t guidIndex = BookmarkGuidIndexForGuid(document, guid, bookmarkIndex);
    if (guidIndex == kNoIndex || !bookmarks->insertEntry(nullptr, bookmarkIndex, range->firstCp)) {
        ReplaceRangeSimple(*range, nullptr, nullptr, 0);
        // Variables refer to map entries by index: only an entry this call added may go.
        if (guidIndex != kNoIndex && guidIndex >= mapCount)
            map->deleteEntryAtIndex(guidIndex);
        else if (guidIndex != kNoIndex)
            map->setValueAt(guidIndex, previous);
        return kNoIndex;
    }
    // Runs only once the position is in, so the failure path has no shift to undo. Inserting at 1
    // turns the other entries' 1 and 2 into 2 and 3; the new bookmark's own entry is already right
    // and is skipped.
    for (uint64_t i = 0; i < map->count(); ++i) {
        const int32_t value = map->valueAt<int32_t>(i);
        if (i != guidIndex && value >= int32_t(bookmarkIndex))
            map->setValueAt(i, value + 1);
    }
    return bookmarkIndex;
}
