#include "rtf/rtfLists.h"

#include "bwLog.h"
#include "lists/listMarker.h"
#include "properties/property.h"
#include "rtf/rtfFormatting.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfTokenizer.h"
#include "styles/style.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The list table: each list's levels become a list record, stored for the
// paragraphs that name the list through the override table's ls numbers.

namespace {

// The number formats of levelnfc 0 to 7 by position; 7 and 6 swap places.
constexpr std::array<int32_t, 8> kLevelFormats = {0, 1, 2, 3, 4, 5, 7, 6};

// The units of a group inside a level, while the reading is in it.
struct LevelGroup
{
    std::u16string units;
    int32_t depth = -1;  // of the group; -1 not open
    bool given = false;
};

struct LevelInProgress
{
    ListMarker marker{kMarkerNumber, 0, 0, 0};
    LevelGroup text;     // leveltext: its length, then its units
    LevelGroup numbers;  // levelnumbers: where the level's numbers stand in the text
    bool prepend = false;  // levelprepend: the text holds the levels above this one
};

std::u16string WithoutTrailingSemicolon(std::u16string units)
{
    if (!units.empty() && units.back() == u';')
        units.pop_back();
    return units;
}

// A level's marker; a level whose text is empty shows none.
struct FinishedLevel
{
    ListMarker marker;
    bool showsMarker = true;
};

ListMarker MissingMarker()
{
    BW_ASSERT_FAILED("Missing marker");
    return {kMarkerCharacter, 0, kBullet, 0};
}

// The level's marker and suffix from its text: the unit where its numbers
// stand (the first when none are named) is the marker when it is not a level
// placeholder, and a number takes the text's last unit after it.
FinishedLevel FinishLevel(const LevelInProgress &level)
{
    if (!level.text.given || level.text.units.empty())
        return {MissingMarker()};
    const size_t length = level.text.units.front();
    const std::u16string text = WithoutTrailingSemicolon(level.text.units.substr(1));
    if (text.size() > length)
        return {MissingMarker()};
    const std::u16string numbers = WithoutTrailingSemicolon(level.numbers.units);
    std::optional<size_t> position;
    if (!numbers.empty())
        position = numbers.back();
    // A position of 0 names no unit at all.
    if (position && (*position == 0 || *position - 1 > length))
        return {MissingMarker()};
    if (length == 0)
        return {{kMarkerCharacter, 0, u' ', 0}, false};
    ListMarker marker = level.marker;
    const size_t at = position ? *position - 1 : 0;
    const char16_t unit = at < text.size() ? text[at] : 0;
    if (unit >= 9)
        marker.prefix = unit;
    if (marker.markerType == kMarkerCharacter && marker.prefix == 0)
        marker.prefix = kBullet;
    if (marker.markerType == kMarkerNumber && !text.empty() && text.back() >= 9)
        marker.suffix = text.back();
    // A number's prefix stands before it. In a text that holds the levels
    // above, one unit between two numbers may be the level above's suffix:
    // the prefix is known when the number is the first, or when two units or
    // more stand between the numbers (the suffix above, then the prefix).
    const bool prefixKnown = !level.prepend || numbers.size() == 1
                             || (numbers.size() >= 2 && at + 1 >= numbers[numbers.size() - 2] + 3);
    if (marker.markerType == kMarkerNumber && prefixKnown && at >= 1 && at - 1 < text.size() && text[at - 1] >= 9)
        marker.prefix = text[at - 1];
    return {marker};
}

int32_t NumberFormatWord(uint32_t keyRow)
{
    static constexpr std::array<uint32_t, 12> words = {
        RtfKey("lumrna"),   RtfKey("lumrnucr"),    RtfKey("lumrnlcr"),     RtfKey("lumrnucl"),
        RtfKey("lumrnlcl"), RtfKey("lumrnord"),    RtfKey("lumrnordtxt"),  RtfKey("lumrncardtxt"),
        RtfKey("lumrnchi"), RtfKey("lumrnhex"),    RtfKey("lumrnoct"),     RtfKey("lumrnbin"),
    };
    const auto found = std::find(words.begin(), words.end(), keyRow);
    return found == words.end() ? -1 : int32_t(found - words.begin());
}

void LevelWord(RtfParseState &state, LevelInProgress &level, ListProperties &list)
{
    const int32_t n = state.parameter;
    switch (state.keyRow) {
    case RtfKey("levelnfc"):
        if (n == kBulletLevelFormat) {
            level.marker.markerType = kMarkerCharacter;
        } else {
            const auto found = std::find(kLevelFormats.begin(), kLevelFormats.end(), n);
            level.marker.markerType = kMarkerNumber;
            level.marker.numberFormat = found == kLevelFormats.end() ? 0 : int32_t(found - kLevelFormats.begin());
        }
        return;
    case RtfKey("lumrcheck"):
        level.marker.markerType = kMarkerCheckbox;
        return;
    case RtfKey("levelprepend"):
        list.showAllLevels = 1;
        level.prepend = true;
        return;
    case RtfKey("fi"):
        if (n < 0)
            list.indent = std::max(list.indent, int32_t(std::min<int64_t>(-int64_t(_TwipsToEmu(n)), INT32_MAX)));
        return;
    case RtfKey("leveltext"):
        level.text = {{}, state.depth, true};
        return;
    case RtfKey("levelnumbers"):
        level.numbers = {{}, state.depth, true};
        return;
    default:
        if (const int32_t format = NumberFormatWord(state.keyRow); format >= 0) {
            level.marker.markerType = kMarkerNumber;
            level.marker.numberFormat = format;
        }
        return;
    }
}

// A listlevel group, after its word: its marker. Hexadecimal characters are
// read as the units they are, since the level text holds lengths and level
// numbers that way.
RtfCode ReadLevel(RtfParseState &state, ListProperties &list, FinishedLevel *finished)
{
    const int32_t levelDepth = state.depth;
    LevelInProgress level;
    for (;;) {
        state.rawSingleByte = true;
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (RtfReadingEnded(code))
            return code;
        switch (code) {
        case RtfCode::kGroupEnd:
            if (state.depth < level.text.depth)
                level.text.depth = -1;
            if (state.depth < level.numbers.depth)
                level.numbers.depth = -1;
            if (state.depth < levelDepth) {
                *finished = FinishLevel(level);
                return kRtfContinue;
            }
            break;
        case RtfCode::kText:
            if (level.text.depth >= 0)
                level.text.units.append(state.tokenText);
            else if (level.numbers.depth >= 0)
                level.numbers.units.append(state.tokenText);
            break;
        case RtfCode::kControlWord:
            LevelWord(state, level, list);
            break;
        default:
            break;
        }
    }
}

struct ListInProgress
{
    RtfList entry;
    ListProperties properties{};
    int32_t levelCount = 0;
    QString styleName;
    bool styleNameOpen = false;
    int32_t depth = -1;  // of the list's group; -1 none open
};

// A level that repeats the one before it adds nothing.
void ClearRepeatedLevels(ListProperties &list)
{
    const auto same = [](const ListMarker &a, const ListMarker &b) {
        return a.markerType == b.markerType && a.numberFormat == b.numberFormat && a.prefix == b.prefix
               && a.suffix == b.suffix;
    };
    for (int level = kListLevels - 1; level >= 1; --level) {
        if (same(list.markers[level], list.markers[level - 1]))
            list.markers[level] = ListMarker{};
    }
}

// The list read, in the list table; a list without an id is malformed.
RtfCode AddList(RtfParseState &state, ListInProgress &list)
{
    if (!list.entry.listId)
        return _Malformed(state);
    // A list without levels shows the default marker: it is stated, as it
    // is when the list is written and read again.
    if (list.levelCount == 0)
        list.properties.markers[0] = ShownListLevels(ListProperties{}).markers[0];
    ClearRepeatedLevels(list.properties);
    PropertyRecord record{};
    SetBaseProperties(kPropList, &record);
    record.props.listProps = list.properties;
    LumaretDoc *document = state.document;
    const QString name = list.styleName.endsWith(QLatin1Char(';')) ? list.styleName.chopped(1) : list.styleName;
    if (!name.isEmpty() && name != QLatin1String("Normal")) {
        const uint32_t style = CreateStyle(document, name, kUserStyleId, kNoStyle, kNoStyle, record, PropertyRecord{});
        if (style == kNoIndex)
            return _Failure(state);
        list.entry.styleIndex = style;
        list.entry.propertyIndex = StyleEntryAt(document, style).firstFormatting;
    } else {
        list.entry.propertyIndex = IndexForProperties(document, record);
        if (list.entry.propertyIndex == kNoPropertyIndex)
            return _Failure(state);
        if (name == QLatin1String("Normal")) {
            document->normalListPropIndex = list.entry.propertyIndex;
            list.entry.styleIndex = 0;
        }
    }
    state.lists.push_back(list.entry);
    return kRtfContinue;
}

// A word of a list's group.
RtfCode ListWord(RtfParseState &state, ListInProgress &list)
{
    switch (state.keyRow) {
    case RtfKey("listid"):
        list.entry.listId = state.parameter;
        return kRtfContinue;
    case RtfKey("listlevel"): {
        if (list.levelCount >= kListLevels)
            return _ScanToGroupEnd(state);
        const int32_t index = list.levelCount++;
        FinishedLevel level;
        const RtfCode code = ReadLevel(state, list.properties, &level);
        list.properties.markers[index] = level.marker;
        if (!level.showsMarker)
            list.entry.levelsWithoutMarker |= uint16_t(1u << index);
        return code;
    }
    case RtfKey("listname"):
        return _ScanToGroupEnd(state);
    case RtfKey("liststylename"):
        list.styleNameOpen = true;
        return kRtfContinue;
    case RtfKey("liststyleid"): {
        const auto earlier = std::find_if(state.lists.begin(), state.lists.end(), [&](const RtfList &other) {
            return other.listId == state.parameter && other.styleIndex != 0;
        });
        if (earlier != state.lists.end())
            list.properties.styleIndex = uint16_t(earlier->styleIndex);
        return kRtfContinue;
    }
    case RtfKey("lumrlstall"):
        list.properties.showAllLevels = 1;
        return kRtfContinue;
    case RtfKey("lumrlstleft"):
        list.properties.flushLeft = 1;
        return kRtfContinue;
    default:
        return kRtfContinue;
    }
}

} // namespace

RtfCode _ReadListTable(RtfParseState &state)
{
    const int32_t tableDepth = state.depth;
    ListInProgress list;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (RtfReadingEnded(code))
            return code;
        RtfCode step = kRtfContinue;
        if (code == RtfCode::kGroupEnd) {
            if (list.depth >= 0 && state.depth < list.depth) {
                step = AddList(state, list);
                list = ListInProgress{};
            }
            if (step == kRtfContinue && state.depth < tableDepth)
                return kRtfContinue;
        } else if (code == RtfCode::kControlWord && state.keyRow == RtfKey("list") && list.depth < 0) {
            list.depth = state.depth;
        } else if (list.depth >= 0) {
            if (code == RtfCode::kControlWord)
                step = ListWord(state, list);
            else if (code == RtfCode::kText && list.styleNameOpen)
                list.styleName += QString::fromUtf16(state.tokenText.data(), qsizetype(state.tokenText.size()));
        } else if (code != RtfCode::kControlWord) {
            return _Malformed(state);
        }
        if (step != kRtfContinue)
            return step;
    }
}

RtfCode _ReadListOverrides(RtfParseState &state)
{
    const int32_t tableDepth = state.depth;
    int32_t overrideDepth = -1;
    std::optional<int32_t> listId;
    std::optional<int32_t> override;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (RtfReadingEnded(code))
            return code;
        switch (code) {
        case RtfCode::kGroupEnd:
            if (overrideDepth >= 0 && state.depth < overrideDepth) {
                for (RtfList &list : state.lists) {
                    if (listId && list.listId == listId && override)
                        list.override = override;
                }
                overrideDepth = -1;
                listId.reset();
                override.reset();
            }
            if (state.depth < tableDepth)
                return kRtfContinue;
            break;
        case RtfCode::kControlWord:
            if (state.keyRow == RtfKey("listoverride"))
                overrideDepth = state.depth;
            else if (state.keyRow == RtfKey("listid"))
                listId = state.parameter;
            else if (state.keyRow == RtfKey("ls"))
                override = state.parameter;
            break;
        case RtfCode::kText:
            return _Malformed(state);
        default:
            break;
        }
    }
}
