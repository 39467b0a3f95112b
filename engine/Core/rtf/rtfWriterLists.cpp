/*
 * Writes the list table and the override table of an RTF file, and later tells which list id a
 * knot was given. _EmitListTables goes through the list styles and then the list knots, has an
 * entry written for lists that have none yet, and stores the ids in state.listIdOfStyle and
 * state.listIdOfKnot. _ListIdOfKnot reads the second map, so it answers -1 until the tables have
 * been written. The ids run from 1 without gaps, which lets the override table be a plain count.
 */
#include "rtf/rtfWriterState.h"

#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "knots/knot.h"
#include "lists/listMarker.h"
#include "rtf/rtfKeys.h"
#include "styles/style.h"

#include <array>
#include <vector>

// The list table: one entry per list the range's list knots use, with an id
// that the override table maps to itself, so that a paragraph's \ls names its
// list's id. When the whole document goes out, its normal list and its list
// styles come first, so that a reader gets them back under their names.

namespace {

constexpr int32_t kCheckBoxCharacter = 9633;

// levelnfc by number format: other programs' numbering types, 6 and 7 swapped.
constexpr std::array<int32_t, 12> kLevelTypes = {0, 1, 2, 3, 4, 5, 7, 6, 0, 0, 0, 0};

// Which list a record was seen as while the table is written.
struct RecordUse
{
    uint32_t propertyIndex;
    // Set once a knot has been given an id for this record, so that a second knot with the same
    // record can't take the style's or the normal list's id again.
    bool used = false;
    bool normal = false;
    uint32_t styleIndex = kNoIndex;
};

// Finds the record's entry or appends a fresh one. The reference points into the vector and is
// good only until the next call, which may move the elements.
RecordUse &UseOf(std::vector<RecordUse> &uses, uint32_t propertyIndex)
{
    for (RecordUse &use : uses) {
        if (use.propertyIndex == propertyIndex)
            return use;
    }
    return uses.emplace_back(RecordUse{propertyIndex});
}

// Numbers of the outer levels are put before a level's own only if every level has a number, so
// one bullet or check box at any level makes the whole list non-hierarchical.
bool IsHierarchical(const ListProperties &list)
{
    if (!list.showAllLevels)
        return false;
    for (const ListMarker &marker : list.markers) {
        if (marker.markerType != kMarkerNumber)
            return false;
    }
    return true;
}

// Counts the characters EmitLevelText writes for this marker and must stay in step with it: the
// count goes out ahead of the text and fixes the positions in \levelnumbers. A number with "(" and
// ")" counts 3, a bullet or check box 1.
int32_t LevelTextLength(const ListMarker &marker)
{
    if (marker.markerType != kMarkerNumber)
        return 1;
    return 1 + (marker.prefix != 0 ? 1 : 0) + (marker.suffix != 0 ? 1 : 0);
}

// The text is a count, then its characters, with each number standing as its level's index in
// hexadecimal. Level 1 of a hierarchical list whose markers have only the suffix "." gives
// \'04\'00.\'01. and then ";}", which also ends the group EmitLevel opened before \leveltext.
void EmitLevelText(RtfWriterState &state, const ListProperties &list, int level, bool hierarchical)
{
    const int first = hierarchical ? 0 : level;
    int32_t length = 0;
    for (int taken = first; taken <= level; ++taken)
        length += LevelTextLength(list.markers[taken]);
    _EmitHexCharacter(state, uint32_t(length));
    for (int taken = first; taken <= level; ++taken) {
        const ListMarker &marker = list.markers[taken];
        if (marker.markerType == kMarkerCheckbox) {
            _EmitCharPossiblyUnicode(state, char16_t(kCheckBoxCharacter));
        } else if (marker.markerType == kMarkerNumber) {
            if (marker.prefix != 0)
                _EmitCharPossiblyUnicode(state, marker.prefix);
            _EmitHexCharacter(state, uint32_t(taken));
            if (marker.suffix != 0)
                _EmitCharPossiblyUnicode(state, marker.suffix);
        } else {
            // A bullet's character is kept in prefix. It goes out without a test for 0, as
            // LevelTextLength has already counted it.
            _EmitCharPossiblyUnicode(state, marker.prefix);
        }
    }
    _EmitStructure(state, ";}");
}

// Where each taken level's number stands in the level text, from 1.
void EmitLevelNumbers(RtfWriterState &state, const ListProperties &list, int level, bool hierarchical)
{
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("levelnumbers"));
    // For a bullet or check box the group holds just ";". For two hierarchical levels with the
    // suffix "." the positions are 0 + 0 + 1 = 1 and 2 + 0 + 1 = 3; a lone number in brackets
    // stands at 0 + 1 + 1 = 2.
    if (list.markers[level].markerType == kMarkerNumber) {
        int32_t position = 0;
        for (int taken = hierarchical ? 0 : level; taken <= level; ++taken) {
            const ListMarker &marker = list.markers[taken];
            if (marker.markerType == kMarkerNumber)
                _EmitHexCharacter(state, uint32_t(position + (marker.prefix != 0 ? 1 : 0) + 1));
            position += LevelTextLength(marker);
        }
    }
    _EmitStructure(state, ";}");
}

void EmitLevel(RtfWriterState &state, const ListProperties &list, int level, bool hierarchical)
{
    const bool plain = state.options & kRtfPlainLists;
    const ListMarker &marker = list.markers[level];
    _EmitStructure(state, "\n{");
    _EmitControlWord(state, RtfKey("listlevel"));
    const bool numbered = marker.markerType == kMarkerNumber;
    const bool knownFormat = marker.numberFormat >= 0 && marker.numberFormat < int32_t(kLevelTypes.size());
    // Formats outside the table are written as type 0. Formats 8 to 11 also map to 0, as format 0
    // does, so the test below looks at the format too before it adds a word.
    const int32_t type = !numbered ? kBulletLevelFormat : knownFormat ? kLevelTypes[size_t(marker.numberFormat)] : 0;
    _EmitControlAndValue(state, RtfKey("levelnfc"), type);
    // Formats other programs have no type for travel in a word of ours.
    if (numbered && type == 0 && marker.numberFormat != 0 && knownFormat)
        _EmitControlWord(state, _NumberFormatWord(marker.numberFormat));
    if (marker.markerType == kMarkerCheckbox)
        _EmitControlWord(state, RtfKey("lumrcheck"));
    if (!plain) {
        _EmitControlAndValue(state, RtfKey("leveljc"), 0);
        _EmitControlAndValue(state, RtfKey("levelfollow"), 0);
        _EmitControlAndValue(state, RtfKey("levelstartat"), 1);
    }
    _EmitStructure(state, "{");
    _EmitControlWord(state, RtfKey("leveltext"));
    if (!plain) {
        _EmitControlAndValue(state, RtfKey("leveltemplateid"), state.listTemplateCounter++);
        if (hierarchical)
            _EmitControlWord(state, RtfKey("levelprepend"));
    }
    EmitLevelText(state, list, level, hierarchical);
    EmitLevelNumbers(state, list, level, hierarchical);
    if (list.indent != 0) {
        // The marker hangs one indent to the left of its text. With an indent of 228600 EMU (360
        // twips), level 0 gets \fi-360\li720, or \li360 when flush left, which puts its marker at
        // 0.
        const int32_t steps = level + 1 + (list.flushLeft ? 0 : 1);
        _EmitControlAndValue(state, RtfKey("fi"), _EmuToTwips(-list.indent));
        _EmitControlAndValue(state, RtfKey("li"), _EmuToTwips(steps * list.indent));
    }
    _EmitStructure(state, "}");
}

// The id the list tables gave a list style, or 0.
int32_t ListIdOfStyle(const RtfWriterState &state, uint32_t styleIndex)
{
    const auto found = state.listIdOfStyle.find(styleIndex);
    return found == state.listIdOfStyle.end() ? 0 : found->second;
}

// withStyle: the entry names its style (the list styles and the normal list
// by their names, any other list by the id of the style its record names).
void EmitOneListEntry(RtfWriterState &state, const PropertyRecord &record, int32_t listId, uint32_t styleIndex,
                      bool withStyle)
{
    const ListProperties list = ShownListLevels(record.props.listProps);
    const bool hierarchical = IsHierarchical(list);
    _EmitStructure(state, "\n{");
    _EmitControlWord(state, RtfKey("list"));
    _EmitControlWord(state, RtfKey("listhybrid"));
    if (!(state.options & kRtfPlainLists))
        _EmitControlAndValue(state, RtfKey("listtemplateid"), listId);
    if (list.showAllLevels)
        _EmitControlWord(state, RtfKey("lumrlstall"));
    if (list.flushLeft)
        _EmitControlWord(state, RtfKey("lumrlstleft"));
    for (int level = 0; level < kListLevels; ++level)
        EmitLevel(state, list, level, hierarchical);
    _EmitStructure(state, "\n{");
    _EmitControlWord(state, RtfKey("listname"));
    _EmitStructure(state, ";}");
    // Entries for styles and the normal list carry a name; a knot's entry points to its style by
    // id instead. The styles' entries are written before the first knot's, so the id is known by
    // then; it is left out if the style has none.
    if (withStyle && styleIndex != kNoIndex) {
        _EmitStructure(state, "{");
        _EmitControlWord(state, RtfKey("liststylename"));
        _EmitTableName(state, state.range.lumaretDoc->styles->stringAtIndex(styleIndex));
        _EmitStructure(state, "}");
    } else if (withStyle && list.styleIndex != 0) {
        if (const int32_t styleId = ListIdOfStyle(state, list.styleIndex))
            _EmitControlAndValue(state, RtfKey("liststyleid"), styleId);
    }
    _EmitControlAndValue(state, RtfKey("listid"), listId);
    _EmitStructure(state, "}");
}

bool RangeIsWholeDocument(const RtfWriterState &state)
{
    const LumaretDoc *document = state.range.lumaretDoc;
    return state.range.firstCp <= KnotLimitCp(document, 0) && state.range.limitCp >= document->userLength;
}

} // namespace

bool _RangeHasLists(const RtfWriterState &state)
{
    const auto &lists = state.range.lumaretDoc->listKnots;
    for (uint64_t i = 0; i < lists->count(); ++i) {
        const int32_t cp = lists->cpAtIndex(i);
        if (cp >= state.range.firstCp && cp < state.range.limitCp)
            return true;
    }
    return false;
}

void _EmitListTables(RtfWriterState &state)
{
    LumaretDoc *document = state.range.lumaretDoc;
    std::vector<RecordUse> uses;
    int32_t lastId = 0;
    _EmitStructure(state, "{\\*");
    _EmitControlWord(state, RtfKey("listtable"));

    const bool withStyles = !(state.options & kRtfPlainLists) && RangeIsWholeDocument(state);
    if (withStyles) {
        const PropertyRecord normal = StoredRecordAt(document, document->normalListPropIndex);
        EmitOneListEntry(state, normal, ++lastId, 0, true);
        UseOf(uses, document->normalListPropIndex).normal = true;
        // Runs from the last style down to 1; index 0 was written above with the normal list. If
        // styles 5 and 3 share a record, 3 is met last and a knot with that record takes its id.
        for (uint64_t i = document->styles->count(); i-- > 1;) {
            const uint32_t style = uint32_t(i);
            const StyleEntry entry = StyleEntryAt(document, style);
            if (entry.propType != uint32_t(kPropList))
                continue;
            state.listIdOfStyle[style] = ++lastId;
            EmitOneListEntry(state, StoredRecordAt(document, entry.firstFormatting), lastId, style, true);
            UseOf(uses, entry.firstFormatting).styleIndex = style;
        }
    }

    const auto &lists = document->listKnots;
    for (uint64_t i = 0; i < lists->count(); ++i) {
        const int32_t cp = lists->cpAtIndex(i);
        KinkEntry kink;
        if (cp < state.range.firstCp || !KinkEntryAtCp(document, cp, &kink))
            continue;
        RecordUse &use = UseOf(uses, kink.propertyIndex);
        int32_t id = 0;
        // The first knot with a record takes over the entry already written for it, the normal
        // list's before a style's. 1 is the id the normal list got above. Later knots with the
        // same record fall through to a new entry.
        if (!use.used && use.normal)
            id = 1;
        else if (!use.used && use.styleIndex != kNoIndex)
            id = ListIdOfStyle(state, use.styleIndex);
        use.used = true;
        if (id == 0) {
            id = ++lastId;
            EmitOneListEntry(state, StoredRecordAt(document, kink.propertyIndex), id, kNoIndex, withStyles);
        }
        state.listIdOfKnot[cp] = id;
    }
    _EmitStructure(state, "\n}\n{\\*");
    _EmitControlWord(state, RtfKey("listoverridetable"));
    // Each increase of lastId above went with an entry, so every id from 1 to lastId exists; with
    // no lists the loop writes nothing.
    for (int32_t id = 1; id <= lastId; ++id) {
        _EmitStructure(state, "{");
        _EmitControlWord(state, RtfKey("listoverride"));
        _EmitControlAndValue(state, RtfKey("listid"), id);
        _EmitControlAndValue(state, RtfKey("listoverridecount"), 0);
        _EmitControlAndValue(state, RtfKey("ls"), id);
        _EmitStructure(state, "}");
    }
    _EmitStructure(state, "}\n");
}

int32_t _ListIdOfKnot(const RtfWriterState &state, int32_t knotCp)
{
    const auto found = state.listIdOfKnot.find(knotCp);
    return found == state.listIdOfKnot.end() ? -1 : found->second;
}
