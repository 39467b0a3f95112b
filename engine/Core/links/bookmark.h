#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>

// Bookmarks: three-kink knots [start][GUID text][middle][display name][end].
// A bookmark's index is its place in bookmarkKnots; the GUID map holds a GUID
// and its bookmark index per entry, kNoIndex once the bookmark is gone, so that
// variables, which keep a map index, stay valid.

// Replaces the range's text with a bookmark of the GUID and the display name
// (cleaned up; empty leaves the display text empty). Answers the new bookmark's
// index, or kNoIndex with the text as it was. The pane is the one the edit is made for.
uint32_t ReplaceWithBookmark(DocRange *range, Pane *pane, const QString &guid, const QString &name);

// The map index of the GUID (compared exactly, the last entry first); a GUID
// that is missing is appended. A bookmark index other than kNoIndex is stored.
uint32_t BookmarkGuidIndexForGuid(LumaretDoc *document, const QString &guid, uint32_t bookmarkIndex);

// The map index of the GUID as above; kNoIndex when it is missing.
uint32_t FindBookmarkGuidIndex(const LumaretDoc *document, const QString &guid);

// The bookmark index stored at a map index; kNoIndex for an index outside the map.
uint32_t BookmarkIndexForGuidIndex(const LumaretDoc *document, uint32_t guidIndex);

// The GUID text and the display name of a bookmark; "" for an index outside bookmarkKnots.
QString BookmarkGuid(LumaretDoc *document, uint32_t bookmarkIndex);
QString BookmarkDisplayString(LumaretDoc *document, uint32_t bookmarkIndex);

// Forgets the bookmarks [firstIndex, limitIndex) after their text went: their
// map entries become kNoIndex, later bookmarks move down.
void DeleteBookmarks(LumaretDoc *document, uint32_t firstIndex, uint32_t limitIndex);

// Rebuilds the GUID map from the bookmarks in the text, in text order.
void IdentifyBookmarks(LumaretDoc *document);
