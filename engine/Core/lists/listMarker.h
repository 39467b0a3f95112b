#pragma once

#include "document/LumaretDoc.h"

#include <QString>

#include <cstdint>
#include <memory>

// List markers: the text shown before each paragraph of a list, counted per
// level through the document's list level cache (one u32 per counted
// paragraph, keyed by its first cp: its level + 1, 0 for a paragraph without a
// list style, 0xFFFFFFFF unknown).

inline constexpr int32_t kNumberFormatCount = 12;

// The user-facing names of the number formats, by format value.
extern const char *const __numberFormatStrings[kNumberFormatCount];

// The kinds of a list level's marker (ListMarker::markerType).
inline constexpr int32_t kMarkerInherit = 0;
inline constexpr int32_t kMarkerCharacter = 1;
inline constexpr int32_t kMarkerCheckbox = 2;
inline constexpr int32_t kMarkerNumber = 3;
inline constexpr int32_t kMarkerPicture = 4;

// The levels as a list shows them: a first level without kind numbers with a
// period, a later one repeats the level before it.
ListProperties ShownListLevels(ListProperties list);

// A number in a number format; "" for a negative number or an unknown format.
QString FormattedNumberString(int32_t number, int32_t format);

// The marker of the paragraph at paragraphCp, at a level 0-8, in the list
// whose start kink is at listFirstCp: a bullet, or numbers counted through the
// cache (brought up to date first when the list is flagged or not yet
// counted; a null cache is the document's, made with its first count). Null
// for a check box marker and for a picture marker.
QString ListEntryMarker(LumaretDoc *document, Pane *pane, BWArrayCP *levelCache,
                        int32_t paragraphCp, int32_t listFirstCp, uint32_t level,
                        const ListProperties &list);

struct ListCountMemo;

// List markers asked in paragraph order continue the counting of the one
// before instead of walking back to the list's start. While one of these lives
// on a thread, its layout pass counts on its own; nothing may change the text
// meanwhile. Layout of a whole text opens one.
class ListCountPass
{
public:
    ListCountPass();
    ~ListCountPass();
    ListCountPass(const ListCountPass &) = delete;
    ListCountPass &operator=(const ListCountPass &) = delete;

private:
    std::unique_ptr<ListCountMemo> m_memo;
    ListCountMemo *m_outer;
};
