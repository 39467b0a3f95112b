/*
 * Rebuilds the document's lists as engine lists after its text and paragraph properties are in
 * place. ConvertWordLists drives three steps that depend on their order: _ConvertListFormats makes
 * one record per override, _ScanForLists gives each record its range of text, and _InsertWordLists
 * puts the records into the document. A paragraph's listIndex is the record's position plus one,
 * with 0 for no list, so the records must keep the overrides' order. Damage in the stored tables
 * gives up all lists, since later data can only be found by reading what comes before it.
 */
#include "word/word97Structures.h"

#include "lists/list.h"
#include "knots/knot.h"
#include "lists/listEdit.h"
#include "panes/paneRecords.h"
#include "panes/select.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "styles/styleApply.h"
#include "word/word97Formatting.h"

#include <algorithm>
#include <array>

// Word keeps list definitions (LSTF, with one or nine level formats, LVLs)
// apart from the overrides (LFO) that paragraphs name: each override becomes
// one engine list, placed over the longest run of paragraphs that name it.

namespace {

constexpr int kLstfBytes = 28;
constexpr int kLfoBytes = 16;
constexpr int kLvlfBytes = 28;
constexpr int kLfolvlBytes = 8;
constexpr uint8_t kBulletFormat = 23;
constexpr uint32_t kListOneStyleId = 21;  // "list 1"; the deeper levels follow it
constexpr uint16_t kMarkerBullet = 1;
constexpr uint16_t kMarkerNumber = 3;

// The symbol fonts' bullets, by their private character's low five bits.
constexpr std::array<char16_t, 32> kBulletTable = {
    0x2022, 0x272F, 0x25D8, 0x2609, 0x272B, 0x002A, 0x25CF, 0x25C6, 0x2022, 0x25A0, 0x2605,
    0x002D, 0x25CB, 0x25C7, 0x25A1, 0x2606, 0x2022, 0x2192, 0x21D2, 0x25B6, 0x25B7, 0x25C8,
    0x2756, 0x27A2, 0x2022, 0x29BF, 0x2794, 0x279C, 0x27A4, 0x2666, 0x2662, 0x2022};

// One level format as stored: the fixed part, the paragraph sprms and the
// number text (level placeholders are the characters below 9).
struct LevelFormat
{
    // The code reads byte 4 as the number format, byte 5 as flags, bytes 6 to 14 as places of
    // level placeholders, and bytes 24 and 25 as the lengths of the character and paragraph sprms.
    std::array<uint8_t, kLvlfBytes> fixed{};
    // A view into the bytes the level was read from, which must outlive it; _ConvertListFormats
    // keeps both tables until its records are made.
    QByteArrayView paragraphSprms;
    std::u16string numberText;
};

// Reads the LVL at *position of bytes; false when it runs past them.
bool _FetchLevelFormat(QByteArrayView bytes, qsizetype *position, LevelFormat *level)
{
    // Works on a copy, so a failed read leaves *position where it was.
    qsizetype at = *position;
    if (at < 0 || bytes.size() - at < kLvlfBytes)
        return false;
    std::copy_n(reinterpret_cast<const uint8_t *>(bytes.data()) + at, kLvlfBytes, level->fixed.begin());
    at += kLvlfBytes;
    const qsizetype paragraph = level->fixed[25];
    const qsizetype characters = level->fixed[24];
    // The 2 is the length field of the number text, which follows both groups of sprms.
    if (bytes.size() - at < paragraph + characters + 2)
        return false;
    level->paragraphSprms = bytes.sliced(at, paragraph);
    // The character sprms are stepped over, not kept.
    at += paragraph + characters;
    const qsizetype count = WordU16(reinterpret_cast<const uint8_t *>(bytes.data()) + at);
    at += 2;
    if (bytes.size() - at < 2 * count)
        return false;
    level->numberText.clear();
    for (qsizetype k = 0; k < count; ++k)
        level->numberText += char16_t(WordU16(reinterpret_cast<const uint8_t *>(bytes.data()) + at + 2 * k));
    *position = at + 2 * count;
    return true;
}

// Formats 1 to 5 keep their number, and 6 and 7 change places. Every other value, 0 included,
// becomes 0, arabic.
int32_t EngineNumberFormat(uint8_t nfc)
{
    switch (nfc) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 4;
    case 5: return 5;
    case 6: return 7;
    case 7: return 6;
    default: return 0;
    }
}

ListMarker MarkerOf(const LevelFormat &level)
{
    const std::u16string &text = level.numberText;
    // Units below 9 stand for level numbers, so this finds the first literal character. Only the
    // bullet case uses it.
    const auto marker = std::find_if(text.begin(), text.end(), [](char16_t unit) { return unit >= 9; });
    // Only a literal last unit makes a suffix: a level 0 placeholder followed by a full stop gives
    // the full stop, while text ending in a placeholder gives 0.
    const char16_t suffix = !text.empty() && text.back() >= 9 ? text.back() : 0;
    ListMarker result{};
    if (level.fixed[4] == kBulletFormat) {
        result.markerType = kMarkerBullet;
        result.prefix = marker == text.end() ? 0x2022 : WordSymbolBullet(*marker);
        return result;
    }
    result.markerType = kMarkerNumber;
    if (level.fixed[5] & 0x04) {  // legal numbering: arabic numbers throughout
        result.numberFormat = 0;
        result.suffix = u'.';
    } else {
        result.numberFormat = EngineNumberFormat(level.fixed[4]);
        result.suffix = suffix;
    }
    return result;
}

// The first indent a level's paragraph sprms give, into the list.
bool ReadIndent(WordImportContext &context, const LevelFormat &level, ListProperties *list)
{
    if (level.paragraphSprms.isEmpty())
        return false;
    // The sprm interpreter writes only to the context's scratch record, so that record is
    // borrowed: saved, cleared, marked as paragraph properties so that paragraph sprms take
    // effect, and put back before returning.
    const PropertyRecord saved = context.scratch;
    context.scratch = PropertyRecord{};
    context.scratch.propType = kPropPara;
    ApplyWordProperties(context, reinterpret_cast<const uint8_t *>(level.paragraphSprms.data()),
                        size_t(level.paragraphSprms.size()));
    const ParaProperties paragraph = context.scratch.props.paraProps;
    context.scratch = saved;
    // A level without any indent counts as giving none, so ConversionOf goes on to the next level.
    if (paragraph.leftIndent == 0 && paragraph.firstIndent == 0)
        return false;
    // A positive first-line indent wins over the left one. Left 720 with first -360 gives indent
    // 720, not flush; left 360 with first -360 gives indent 360 and flush left, as the first line
    // starts at 0. The sum is taken in 64 bits so that it cannot overflow.
    list->indent = paragraph.firstIndent > 0 ? paragraph.firstIndent : paragraph.leftIndent;
    list->flushLeft = int64_t(paragraph.leftIndent) + paragraph.firstIndent == 0;
    return true;
}

struct ListDefinition
{
    int32_t lsid;
    std::vector<LevelFormat> levels;  // one for a simple list, else nine
};

// The levels of all definitions lie one after another in the definitions' order, so a single
// position runs through them. One unreadable level loses the place of all that follow, and the
// whole read fails.
std::optional<std::vector<ListDefinition>> ReadDefinitions(QByteArrayView lists, QByteArrayView levels)
{
    if (lists.size() < 2)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const uint8_t *>(lists.data());
    const qsizetype count = WordU16(bytes);
    if (lists.size() < 2 + count * kLstfBytes)
        return std::nullopt;
    std::vector<ListDefinition> definitions;
    qsizetype at = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const uint8_t *lstf = bytes + 2 + k * kLstfBytes;
        // Bit 0 of byte 26 marks a simple list, which has one stored level instead of nine. A
        // wrong count here would shift the levels of every later list.
        ListDefinition definition{int32_t(WordU32(lstf)), std::vector<LevelFormat>((lstf[26] & 1) ? 1 : kListLevels)};
        for (LevelFormat &level : definition.levels) {
            if (!_FetchLevelFormat(levels, &at, &level))
                return std::nullopt;
        }
        definitions.push_back(std::move(definition));
    }
    return definitions;
}

// The level formats of one override: its list's, replaced where the
// override gives a format of its own. *position moves past its LFOLVLs.
std::optional<std::array<LevelFormat, kListLevels>> OverrideLevels(const ListDefinition &definition,
                                                                   QByteArrayView overrides, qsizetype *position,
                                                                   int count)
{
    std::array<LevelFormat, kListLevels> levels;
    // A simple list's only format is repeated at all nine levels.
    for (int k = 0; k < kListLevels; ++k)
        levels[size_t(k)] = definition.levels[definition.levels.size() == 1 ? 0 : size_t(k)];
    for (int k = 0; k < count; ++k) {
        if (overrides.size() - *position < kLfolvlBytes)
            return std::nullopt;
        const auto *lfolvl = reinterpret_cast<const uint8_t *>(overrides.data()) + *position;
        *position += kLfolvlBytes;
        // Without bit 0x20 no LVL follows the eight bytes, so the list's own format stands and the
        // position is already at the next entry.
        if (!(lfolvl[4] & 0x20))
            continue;
        LevelFormat level;
        // Read before the level number is checked, because the position has to pass this LVL even
        // when it is dropped. A byte of 0x23 replaces level 3; 0x2B names level 11, which is read
        // and ignored.
        if (!_FetchLevelFormat(overrides, position, &level))
            return std::nullopt;
        const int levelIndex = lfolvl[4] & 0x0F;
        if (levelIndex < kListLevels)
            levels[size_t(levelIndex)] = std::move(level);
    }
    return levels;
}

WordListConversion ConversionOf(WordImportContext &context, const std::array<LevelFormat, kListLevels> &levels)
{
    WordListConversion conversion;
    SetBaseProperties(kPropList, &conversion.list);
    ListProperties &list = conversion.list.props.listProps;
    bool indentFound = false;
    for (int k = 0; k < kListLevels; ++k) {
        const LevelFormat &level = levels[size_t(k)];
        list.markers[k] = MarkerOf(level);
        // Two or more nonzero placeholder places mean that a number shows more than one level, as
        // in 1.2. One such level sets the flag for the whole list.
        if (std::count_if(level.fixed.begin() + 6, level.fixed.begin() + 15, [](uint8_t b) { return b != 0; }) >= 2)
            list.showAllLevels = 1;
        // The list has a single indent, taken from the first level that gives one; deeper levels'
        // indents are not read after that.
        if (!indentFound)
            indentFound = ReadIndent(context, level, &list);
    }
    conversion.valid = true;
    return conversion;
}

bool ReadsAsList(const LumaretDoc *document, const WordListConversion &record)
{
    return IsLegalPasteForList({const_cast<LumaretDoc *>(document), record.firstCp, record.limitCp}, false, nullptr);
}

bool Overlap(const WordListConversion &a, const WordListConversion &b)
{
    // Limits are exclusive, so runs 0 to 10 and 10 to 20 do not overlap.
    return a.firstCp < b.limitCp && b.firstCp < a.limitCp;
}

// The next record to insert: the one reaching furthest that no longer,
// overlapping record pushes out; null when none is left.
WordListConversion *ChooseList(LumaretDoc *document, std::vector<WordListConversion> &records)
{
    // Each turn either returns a record or marks the chosen one invalid, so the loop ends. Working
    // from the end of the text backwards, and dropping what overlaps, leaves the waiting records
    // before the one returned, where the insertion does not disturb their cps.
    for (;;) {
        WordListConversion *chosen = nullptr;
        for (WordListConversion &record : records) {
            // A record that no paragraph named has limitCp 0 and is passed over. On equal limits
            // the earlier record is kept.
            if (record.valid && !record.inserted && record.limitCp > 0 && (!chosen || record.limitCp > chosen->limitCp))
                chosen = &record;
        }
        if (!chosen)
            return nullptr;
        if (!ReadsAsList(document, *chosen)) {
            chosen->valid = false;
            continue;
        }
        bool pushedOut = false;
        for (WordListConversion &other : records) {
            if (&other == chosen || !other.valid || other.inserted || !Overlap(*chosen, other))
                continue;
            // Take a chosen run of 50 to 100. Another of 10 to 70 is longer, 60 against 50, and
            // pushes it out if it can itself be a list. One of 10 to 60 is only as long, so it is
            // the one dropped.
            if (other.limitCp - other.firstCp > chosen->limitCp - chosen->firstCp && ReadsAsList(document, other)) {
                pushedOut = true;
                break;
            }
            other.valid = false;
        }
        if (pushedOut) {
            chosen->valid = false;
            continue;
        }
        return chosen;
    }
}

bool IsListStyle(LumaretDoc *document, uint32_t styleIndex)
{
    for (uint32_t level = 0; level < kListLevels; ++level) {
        const uint32_t listStyle = StyleIndexForStyleId(document, kListOneStyleId + level, false);
        if (listStyle != kNoIndex && listStyle == styleIndex)
            return true;
    }
    return false;
}

// The paragraphs of a new list take the style of their level; one that
// names no list leaves a list style it had.
void StyleListParagraphs(LumaretDoc *document, Pane *pane, int32_t first, int32_t limit)
{
    // The limit is compared with the user length at every step, so the walk stays within the
    // user's text even if styling changes that length.
    for (int32_t cp = first; cp < std::min(limit, document->userLength);) {
        DocRange paragraph{document, cp, cp};
        PropertyRecord properties;
        FetchMainTextParaProps(document, cp, &paragraph, &properties);
        const ParaProperties &para = properties.props.paraProps;
        if (para.listIndex != 0 && para.listLevel < kListLevels) {
            const uint32_t style = StyleIndexForStyleId(document, kListOneStyleId + para.listLevel, true);
            if (style != kNoIndex)
                ApplyParaStyle(paragraph, pane, style);
        } else if (IsListStyle(document, para.styleIndex)) {
            ApplyParaStyle(paragraph, pane, 0);
        }
        // Goes to the next paragraph, and by at least one cp, so that an empty range cannot stall
        // the loop.
        cp = std::max(paragraph.limitCp, cp + 1);
    }
}

} // namespace

char16_t WordSymbolBullet(char16_t unit)
{
    // Units from 0xF000 up are private characters; the mask keeps the index within the 32 entries,
    // so 0xF0A7 gives index 7. Other units are ordinary text and pass through.
    return unit >= 0xF000 ? kBulletTable[unit & 31] : unit;
}

std::optional<std::vector<WordListConversion>> _ConvertListFormats(WordImportContext &context)
{
    const WordFib &fib = context.fib;
    const uint32_t listBytes = fib.lcbOf(FibPair::kPlfLst);
    const uint32_t overrideBytes = fib.lcbOf(FibPair::kPlfLfo);
    // Definitions and overrides are needed together: an override alone has no formats, and a
    // definition alone is named by no paragraph.
    if (listBytes == 0 || overrideBytes == 0)
        return std::nullopt;
    const std::optional<QByteArray> lists = FetchWordData(context, WordStream::kTable0, fib.fcOf(FibPair::kPlfLst), listBytes);
    const std::optional<QByteArray> overrides =
        FetchWordData(context, WordStream::kTable0, fib.fcOf(FibPair::kPlfLfo), overrideBytes);
    // The level formats follow the list definitions in the table stream.
    const uint64_t levelsAt = uint64_t(fib.fcOf(FibPair::kPlfLst)) + listBytes;
    // Everything up to the stream's end is fetched, since ReadDefinitions finds the end of the
    // levels only by reading them.
    const uint64_t tableSize = context.streams.streamSize(WordStream::kTable0);
    const std::optional<QByteArray> levels =
        levelsAt < tableSize ? FetchWordData(context, WordStream::kTable0, levelsAt, tableSize - levelsAt) : std::nullopt;
    if (!lists || !overrides || !levels || overrides->size() < 4)
        return std::nullopt;
    const std::optional<std::vector<ListDefinition>> definitions = ReadDefinitions(*lists, *levels);
    if (!definitions)
        return std::nullopt;

    const auto *overrideData = reinterpret_cast<const uint8_t *>(overrides->constData());
    // Held in 64 bits because the product below could wrap in 32: 0x10000000 overrides of 16 bytes
    // are exactly 2 to the 32nd, which would pass as 0.
    const uint64_t count = WordU32(overrideData);
    if (uint64_t(overrides->size()) < 4 + count * kLfoBytes)
        return std::nullopt;
    std::vector<WordListConversion> records;
    // Each override's data follows them all, in their order: a cp, then its LFOLVLs.
    qsizetype at = qsizetype(4 + count * kLfoBytes);
    for (uint64_t k = 0; k < count; ++k) {
        const uint8_t *lfo = overrideData + 4 + k * kLfoBytes;
        const auto definition = std::find_if(definitions->begin(), definitions->end(),
                                             [&](const ListDefinition &d) { return d.lsid == int32_t(WordU32(lfo)); });
        // Leaving out one override would shift the records after it and tie paragraphs to the
        // wrong list, so an unknown lsid fails the whole conversion.
        if (definition == definitions->end())
            return std::nullopt;
        at += 4;
        // Byte 12 of the override is its number of LFOLVLs. OverrideLevels checks the position
        // before each read, so a position past the end does no harm when that number is 0.
        const auto overridden = OverrideLevels(*definition, *overrides, &at, lfo[12]);
        if (!overridden)
            return std::nullopt;
        records.push_back(ConversionOf(context, *overridden));
    }
    return records;
}

void _ScanForLists(LumaretDoc *document, std::vector<WordListConversion> &records)
{
    uint16_t runList = 0;
    int32_t runFirst = 0;
    int32_t runLimit = 0;
    // Gives the finished run to its record if it is longer than the one held; of equal runs the
    // first stays. An index above the number of records is ignored.
    auto offer = [&] {
        if (runList == 0 || runList > records.size())
            return;
        WordListConversion &record = records[runList - 1];
        if (runLimit - runFirst > record.limitCp - record.firstCp) {
            record.firstCp = runFirst;
            record.limitCp = runLimit;
        }
    };
    for (int32_t cp = KnotLimitCp(document, 0); cp < document->userLength;) {
        DocRange paragraph{document, cp, cp};
        PropertyRecord properties;
        FetchMainTextParaProps(document, cp, &paragraph, &properties);
        const uint16_t list = properties.props.paraProps.listIndex;
        // A paragraph without a list neither ends nor lengthens the run. Paragraphs of list 1,
        // none, list 1 make one run covering all three, while a paragraph of list 2 between them
        // would split it.
        if (list != 0) {
            if (list != runList) {
                offer();
                runList = list;
                runFirst = paragraph.firstCp;
            }
            runLimit = paragraph.limitCp;
        }
        cp = std::max(paragraph.limitCp, cp + 1);
    }
    // The last run has no other list after it to close it.
    offer();
}

void ConvertWordLists(WordImportContext &context)
{
    std::optional<std::vector<WordListConversion>> records = _ConvertListFormats(context);
    if (!records)
        return;
    LumaretDoc *document = context.document;
    Pane *pane = CurrentPane(document);
    if (!pane)
        return;
    // Must come before the insertion, which skips records that have no range.
    _ScanForLists(document, *records);
    _InsertWordLists(document, pane, *records);
}

void _InsertWordLists(LumaretDoc *document, Pane *pane, std::vector<WordListConversion> &records)
{
    while (WordListConversion *chosen = ChooseList(document, records)) {
        // Marked before the insertion is tried, so that a failed one is not chosen again forever.
        chosen->inserted = true;
        // The selection ends inside its last paragraph, clear of a list that follows.
        SelectCpsCore(document, pane, chosen->firstCp, chosen->limitCp - 1, false, false);
        if (!InsertList(document, pane, &chosen->list, false, false, false))
            continue;
        // The range is shifted from the record's cps: a run of 100 to 200 has its paragraphs
        // visited from 101 up to 202, less if the user's text ends sooner.
        StyleListParagraphs(document, pane, chosen->firstCp + 1, chosen->limitCp + 2);
    }
}
