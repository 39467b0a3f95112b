/*
 * Turns a Word style sheet into stored property records and engine styles. ImportWordStyleSheet
 * fills context.styles with one entry an istd, has StyleSheetReader build the entries' records in
 * context.scratch, and last writes Normal to the engine. From then on _MapStyle makes engine
 * styles on request, and _StartPropertiesFromStyle loads a style's records into scratch for
 * further sprms to change. The readingStyleSheet flag separates the two phases: while it is set
 * the sprm handlers put istds in records, afterwards engine style indexes. The font map must be
 * filled before the sheet is read, and context.styles must not grow while references into it are
 * held across the recursive calls.
 */
#include "word/word97Formatting.h"

#include "BWArrayString.h"
#include "bwLog.h"
#include "properties/PropertyTable.h"
#include "properties/property.h"
#include "styles/style.h"
#include "word/word97Sprms.h"
#include "word/wordImportState.h"

#include <utility>

// The style sheet: one STD a style, indexed by istd. Each style's records are
// built from its base style's (read first) and its own UPXs, and stored in the
// property table while the sheet is read, with the istd as their style index.
// Engine styles are made only for the styles the text uses (and Normal), with
// their base and next styles.

namespace {

// Lies above what the 12-bit base and next fields can hold (0 to 4095), so it cannot be mistaken
// for a real istd.
constexpr uint32_t kNoWordStyle = 32767;
constexpr uint16_t kNoBaseIstd = 4095;
constexpr uint32_t kEmptyKind = 255;
// Marks both a property index not yet built and an engine style not yet made.
constexpr uint32_t kUnset = 0xFFFFFFFF;
constexpr int kStshCstd = 2;
constexpr int kStshBaseSize = 4;
constexpr int kStshDefaultFont = 14;
constexpr int kMaxStyleDepth = 9;
constexpr uint32_t kDefaultParagraphFontIstd = 10;

// While the sheet is read, style indexes in records are istds.
class ReadingStyleSheet
{
public:
    // Held for the whole of ImportWordStyleSheet, so that each way out, failures included, clears
    // the flag. A flag left set would make later text import write istds where engine style
    // indexes belong.
    explicit ReadingStyleSheet(WordImportContext &context) : m_context(context) { context.readingStyleSheet = true; }
    ~ReadingStyleSheet() { m_context.readingStyleSheet = false; }

private:
    WordImportContext &m_context;
};

// Pairs the sti in an STD with the engine's id for the same built-in style. An sti that is not in
// the table stays a user style under its stored name.
struct BuiltinStyle
{
    uint16_t sti;
    uint32_t styleId;
};
constexpr BuiltinStyle kBuiltinStyles[] = {
    {0, 0},   {19, 17}, {20, 18}, {21, 19}, {22, 20}, {30, 13}, {31, 15}, {32, 16},
    {39, 2},  {41, 5},  {47, 21}, {50, 22}, {51, 23}, {52, 24}, {53, 25}, {85, 6},
};

// A stored record, or one of no type for an index not yet set.
PropertyRecord RecordAt(const LumaretDoc *document, uint32_t index)
{
    // kUnset falls in here too, so a style without records yields a record of no type, which
    // callers detect by comparing propType and replace with defaults.
    if (index >= document->properties->count()) {
        PropertyRecord none;
        none.propType = kPropNone;
        return none;
    }
    return StoredRecordAt(document, index);
}

// Any stk outside 1 to 3 gives -1, on which DefinedStyle marks the style done so that no
// properties are read for it.
int32_t KindOfStk(uint16_t stk)
{
    switch (stk) {
    case 1: return kPropPara;
    case 2: return kPropChar;
    case 3: return kPropTable;
    default: return -1;
    }
}

// The name stored at the end of the STD's base, up to a zero or a comma (an alias follows).
QString StoredName(const QByteArray &std, uint32_t baseSize, uint32_t *afterName)
{
    *afterName = uint32_t(std.size());
    // Without room for the length word there is no name, and afterName stays at the end of the
    // STD, so Upxs finds nothing to read.
    if (baseSize + 2 > uint32_t(std.size()))
        return QString();
    const auto *bytes = reinterpret_cast<const uint8_t *>(std.constData());
    const uint32_t units = WordU16(bytes + baseSize);
    QString name;
    bool cut = false;
    // The second condition ends the loop when the STD is shorter than its name claims; the part
    // that is there is kept.
    for (uint32_t unit = 0; unit < units && baseSize + 4 + 2 * unit <= uint32_t(std.size()); ++unit) {
        const char16_t c = WordU16(bytes + baseSize + 2 + 2 * unit);
        // Only the text is cut at a zero or comma. The UPX offset comes from the full unit count:
        // a base of 10 bytes and 6 units give 10 + 2 + 12 + 2 = 26.
        cut = cut || c == 0 || c == u',';
        if (!cut)
            name += QChar(c);
    }
    // The name's units and its terminating zero, then the UPXs at an even offset.
    const uint32_t after = baseSize + 2 + 2 * units + 2;
    *afterName = std::min<uint32_t>(after + (after & 1), uint32_t(std.size()));
    return name;
}

// Decodes the fixed fields of one STD without touching its properties. An STD too short for them,
// or of an unknown kind, comes back marked done, which makes importProperties pass over it.
WordStyle DefinedStyle(const QByteArray &std, uint32_t baseSize)
{
    WordStyle style;
    style.descriptor = std;
    if (std.size() < 6) {
        style.done = true;
        return style;
    }
    const auto *bytes = reinterpret_cast<const uint8_t *>(std.constData());
    const uint16_t sti = WordU16(bytes) & 0x0FFF;
    const int32_t kind = KindOfStk(WordU16(bytes + 2) & 0x0F);
    if (kind < 0) {
        style.done = true;
        return style;
    }
    style.kind = uint32_t(kind);
    // The word holds the kind in its low 4 bits and the base istd in the upper 12: 0x00A1 is a
    // paragraph style (1) based on istd 10.
    const uint16_t base = WordU16(bytes + 2) >> 4;
    style.base = base == kNoBaseIstd ? kNoWordStyle : base;
    style.next = WordU16(bytes + 4) >> 4;
    style.builtinId = kUserStyleId;
    uint32_t afterName = 0;
    style.name = StoredName(std, baseSize, &afterName);
    for (const BuiltinStyle &builtin : kBuiltinStyles) {
        if (builtin.sti != sti)
            continue;
        style.builtinId = builtin.styleId;
        // A built-in style takes the engine's name, so the name stored in the sheet is dropped.
        style.name = QLatin1String(g_builtinStyleNames[builtin.styleId]);
        // Normal is the root of the base chain and is engine style 0 from the outset, whatever
        // base the STD names.
        if (builtin.styleId == 0) {
            style.base = kNoWordStyle;
            style.engineStyle = 0;
        }
    }
    return style;
}

// The UPXs of a defined STD, each as its bytes.
std::vector<QByteArray> Upxs(const WordStyle &style, uint32_t baseSize)
{
    std::vector<QByteArray> upxs;
    uint32_t at = 0;
    StoredName(style.descriptor, baseSize, &at);
    const auto *bytes = reinterpret_cast<const uint8_t *>(style.descriptor.constData());
    const uint32_t size = uint32_t(style.descriptor.size());
    const uint32_t cupx = WordU16(bytes + 4) & 0x0F;
    // A paragraph style has one UPX for the paragraph and one for its characters; of the other
    // kinds only the first is used.
    const uint32_t wanted = std::min<uint32_t>(cupx, style.kind == uint32_t(kPropPara) ? 2 : 1);
    for (uint32_t upx = 0; upx < wanted && at + 2 <= size; ++upx) {
        // A UPX that claims more than the STD holds is cut to the bytes left; the next position
        // then lies at or past the end and the loop stops.
        const uint32_t length = std::min<uint32_t>(WordU16(bytes + at), size - at - 2);
        upxs.push_back(style.descriptor.mid(qsizetype(at) + 2, qsizetype(length)));
        // An odd length is followed by a padding byte: a UPX of 7 bytes moves the position by 2 +
        // 7 + 1 = 10.
        at += 2 + length + (length & 1);
    }
    return upxs;
}

// Builds and stores the property records of the styles, one istd a call, with context.scratch as
// the working record. It must see the complete style list, since a base may have a higher istd
// than the style that names it.
class StyleSheetReader
{
public:
    StyleSheetReader(WordImportContext &context, uint32_t baseSize, int32_t defaultFont)
        : m_context(context), m_baseSize(baseSize), m_defaultFont(defaultFont)
    {
    }

    bool importProperties(uint32_t istd);

private:
    bool startRecord(const WordStyle &style, uint32_t istd, int32_t type);
    bool importUpx(uint32_t istd, const QByteArray &upx, int32_t type, bool paragraphCharacters);
    void fillMissing(WordStyle &style);

    WordImportContext &m_context;
    uint32_t m_baseSize;
    int32_t m_defaultFont;
};

// Puts the starting record into scratch and returns true when it came from the base style. False
// tells importUpx that the record is a bare one, which may still need the sheet's default font.
bool StyleSheetReader::startRecord(const WordStyle &style, uint32_t istd, int32_t type)
{
    LumaretDoc *document = m_context.document;
    PropertyRecord &record = m_context.scratch;
    // Istd 0 takes nothing from a base. kNoWordStyle fails the size test in practice as well,
    // since the list has one entry for each STD read.
    if (istd != 0 && style.base < m_context.styles.size()) {
        const WordStyle &base = m_context.styles[style.base];
        // A base paragraph style keeps its character formatting in charProperties; any other base
        // has its only record in properties.
        const uint32_t index = type == kPropChar && base.kind == uint32_t(kPropPara) ? base.charProperties : base.properties;
        record = RecordAt(document, index);
        if (record.propType == type)
            return true;
    }
    SetBaseProperties(type, &record);
    if (type == kPropChar) {
        record.props.charProps.quarto = 48;
        return false;
    }
    return false;
}

// Runs one UPX over the starting record in scratch and stores the result. A record that cannot be
// stored fails the whole import.
bool StyleSheetReader::importUpx(uint32_t istd, const QByteArray &upx, int32_t type, bool paragraphCharacters)
{
    WordStyle &style = m_context.styles[istd];
    const bool fromBase = startRecord(style, istd, type);
    // While the sprms run, the record names the style by istd, which is what ApplyStylePermutation
    // compares its range with. The character half of a paragraph style names no character style
    // and so has 0.
    SetOwnStyleIndex(&m_context.scratch, paragraphCharacters ? 0 : istd);
    const auto *bytes = reinterpret_cast<const uint8_t *>(upx.constData());
    // Cleared before the sprms run, so that afterwards it speaks for this UPX alone. The default
    // font goes in only when neither a base style nor a sprm supplied one.
    m_context.fontSet = false;
    // A PAPX starts with its istd.
    const size_t skip = type == kPropPara ? 2 : 0;
    if (size_t(upx.size()) > skip)
        ApplyWordProperties(m_context, bytes + skip, size_t(upx.size()) - skip);
    if (type == kPropChar && !fromBase && !m_context.fontSet && m_defaultFont >= 0)
        m_context.scratch.props.charProps.fontIndex = uint16_t(m_defaultFont);
    // Stored records name engine styles; each use sets the one it stands for.
    SetOwnStyleIndex(&m_context.scratch, 0);
    const uint32_t index = IndexForProperties(m_context.document, m_context.scratch);
    if (index == kNoPropertyIndex)
        return FailWordImport(kWord97StyleProps);
    (paragraphCharacters ? style.charProperties : style.properties) = index;
    return true;
}

// Gives a style without usable UPXs Normal's records, or table defaults for a table style.
// Normal's own indexes may still be unset here, if it has no UPX or is itself waiting for its
// base; ImportWordStyleSheet makes up for that at the end.
void StyleSheetReader::fillMissing(WordStyle &style)
{
    const WordStyle &normal = m_context.styles.front();
    if (style.properties == kUnset) {
        if (style.kind == uint32_t(kPropTable)) {
            PropertyRecord table;
            SetDefaultProperties(m_context.document, kPropTable, &table);
            table.props.tableProps.titleRow = 0;
            style.properties = IndexForProperties(m_context.document, table);
            if (style.properties == kNoPropertyIndex)
                LogWordImportFailure(kWord97TableStyleProps);
        } else {
            style.properties = style.kind == uint32_t(kPropChar) ? normal.charProperties : normal.properties;
        }
    }
    if (style.kind == uint32_t(kPropPara) && style.charProperties == kUnset)
        style.charProperties = normal.charProperties;
}

bool StyleSheetReader::importProperties(uint32_t istd)
{
    std::vector<WordStyle> &styles = m_context.styles;
    if (istd >= styles.size() || styles[istd].done)
        return true;
    // Set before the base is read, so that styles based on each other in a circle end the
    // recursion. The one that closes the circle finds its base's index unset and starts from the
    // bare record.
    styles[istd].done = true;
    if (styles[istd].base < styles.size() && !styles[styles[istd].base].done && !importProperties(styles[istd].base))
        return false;
    WordStyle &style = styles[istd];
    const std::vector<QByteArray> upxs = Upxs(style, m_baseSize);
    for (size_t upx = 0; upx < upxs.size(); ++upx) {
        const bool paragraphCharacters = style.kind == uint32_t(kPropPara) && upx == 1;
        const int32_t type = paragraphCharacters ? kPropChar : int32_t(style.kind);
        if (type == kPropTable)
            continue;  // table styles take the normal table properties
        if (!importUpx(istd, upxs[upx], type, paragraphCharacters))
            return false;
    }
    // Normal is left out because it is the source of the fallback; its own gaps are filled after
    // all styles are read.
    if (istd != 0)
        fillMissing(styles[istd]);
    return true;
}

// The engine style of a Word style, made with its base and next styles.
uint32_t AddImportedStyle(WordImportContext &context, uint32_t istd, int depth)
{
    // Depth counts base and next links together, so a call from _MapStyle goes down to depth 9 at
    // most. A deeper link, or an istd past the list, falls back to engine style 0.
    if (depth > kMaxStyleDepth || istd >= context.styles.size())
        return 0;
    WordStyle &style = context.styles[istd];
    // Normal has engine style 0 before anything is written for it. The direct call for istd 0 must
    // therefore go on, or its records and links would not reach the engine.
    if (style.engineStyle != kUnset && !(istd == 0 && depth == 0))
        return style.engineStyle;
    LumaretDoc *document = context.document;
    const uint32_t kind = style.kind == kEmptyKind ? uint32_t(kPropPara) : style.kind;
    PropertyRecord first = RecordAt(document, style.properties);
    PropertyRecord second = RecordAt(document, style.charProperties);
    if (first.propType != int32_t(kind))
        SetDefaultProperties(document, int32_t(kind), &first);
    uint32_t engine = kNoIndex;
    const uint32_t builtin = style.builtinId == kEmptyKind ? kUserStyleId : style.builtinId;
    if (builtin != kUserStyleId)
        engine = StyleIndexForStyleId(document, builtin, true);
    // A built-in style is looked up by id; only a style without a match is created, and
    // CreateStyle then already receives both records.
    const bool made = engine == kNoIndex;
    if (made) {
        if (kind == uint32_t(kPropPara) && second.propType != kPropChar)
            SetDefaultProperties(document, kPropChar, &second);
        engine = CreateStyle(document, style.name, kUserStyleId, 0, kNoStyle, first,
                             kind == uint32_t(kPropPara) ? second : PropertyRecord{});
        if (engine == kNoIndex) {
            LogWordImportFailure(kWord97EngineStyle);
            return 0;
        }
    }
    // Recorded before the links are followed. Two styles that name each other as next would
    // otherwise create one another until the depth limit.
    style.engineStyle = engine;
    const uint32_t base = style.base == kNoWordStyle ? kNoStyle : AddImportedStyle(context, style.base, depth + 1);
    const uint32_t next = style.next == istd ? engine : AddImportedStyle(context, style.next, depth + 1);
    // Read after the recursion, which may itself add styles to the table, and written back whole
    // below.
    StyleEntry entry = StyleEntryAt(document, engine);
    // Normal stays the root of every chain.
    entry.basedOn = engine == 0 ? kNoStyle : base;
    entry.nextStyle = next == engine ? kNoStyle : next;
    // A built-in style of another kind keeps its own records.
    if (!made && entry.propType == kind) {
        SetOwnStyleIndex(&first, engine);
        const uint32_t stored = IndexForProperties(document, first);
        if (stored == kNoPropertyIndex) {
            LogWordImportFailure(kWord97EngineStyleProps);
            return engine;
        }
        entry.firstFormatting = stored;
        if (kind == uint32_t(kPropPara) && second.propType == kPropChar)
            entry.secondFormatting = IndexForProperties(document, second);
    }
    document->styles->replaceEntryAtIndex(engine, &entry);
    return engine;
}

} // namespace

// Fills context.styles and stores its records. False means the sheet could not be fetched, is too
// short, or a record could not be stored; a sheet of no styles succeeds and leaves the list empty,
// so later lookups get defaults.
bool ImportWordStyleSheet(WordImportContext &context)
{
    ReadingStyleSheet reading(context);
    const uint32_t length = context.fib.lcbOf(FibPair::kStshf);
    const std::optional<QByteArray> sheet = FetchWordData(context, WordStream::kTable0, context.fib.fcOf(FibPair::kStshf), length);
    if (!sheet)
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(sheet->constData());
    // The default font at offset 14 is the furthest header field read, so 16 bytes must be there.
    if (length < kStshDefaultFont + 2)
        return FailWordImport(kWord97StyleArrays);
    const uint32_t stshiSize = WordU16(bytes);
    const uint32_t count = WordU16(bytes + kStshCstd);
    const uint32_t baseSize = WordU16(bytes + kStshBaseSize);
    const uint16_t defaultFont = WordU16(bytes + kStshDefaultFont);
    if (count == 0)
        return true;
    // Styles past the sheet's bytes are not there: an istd beyond the ones read is an empty style.
    uint64_t at = 2 + uint64_t(stshiSize);
    // Empty STDs still take a slot, because istds are positions in this list. Slot 0 is made even
    // when no bytes are left, which lets the code below use front().
    for (uint32_t istd = 0; istd < count && (istd == 0 || at + 2 <= length); ++istd) {
        WordStyle style;
        style.done = true;
        if (at + 2 <= length) {
            const uint32_t size = WordU16(bytes + at);
            const uint64_t available = std::min<uint64_t>(size, length - at - 2);
            if (size != 0)
                style = DefinedStyle(sheet->mid(qsizetype(at) + 2, qsizetype(available)), baseSize);
            // Moves by the claimed size, not the size cut to the sheet, so a last style that runs
            // past the end also ends the loop. A size of 7 moves it by 10.
            at += 2 + size + (size & 1);
        }
        context.styles.push_back(std::move(style));
    }
    // The text needs Normal's records even when the sheet gives it none.
    if (context.styles.front().kind == kEmptyKind) {
        context.styles.front() = WordStyle{};
        context.styles.front().kind = kPropPara;
        context.styles.front().engineStyle = 0;
        context.styles.front().name = QStringLiteral("Normal");
    }
    // The sheet numbers fonts by its own font table; fontMap turns that into the engine's index. A
    // number outside the map gives -1, and the record keeps the font it started with.
    StyleSheetReader reader(context, baseSize,
                            defaultFont < context.fontMap.size() ? int32_t(context.fontMap[defaultFont]) : -1);
    for (uint32_t istd = 0; istd < context.styles.size(); ++istd) {
        if (!reader.importProperties(istd))
            return false;
    }
    // Normal had no UPX for one or both halves. It must be settled before the loop below copies
    // its indexes to others.
    WordStyle &normal = context.styles.front();
    if (normal.properties == kUnset || normal.charProperties == kUnset) {
        PropertyRecord record;
        SetDefaultProperties(context.document, kPropPara, &record);
        if (normal.properties == kUnset)
            normal.properties = IndexForProperties(context.document, record);
        SetDefaultProperties(context.document, kPropChar, &record);
        if (normal.charProperties == kUnset)
            normal.charProperties = IndexForProperties(context.document, record);
    }
    // Catches styles that took Normal's index in fillMissing while it was still unset.
    for (uint32_t istd = 1; istd < context.styles.size(); ++istd) {
        WordStyle &style = context.styles[istd];
        if (style.kind != kEmptyKind && style.properties == kUnset)
            style.properties = style.kind == uint32_t(kPropChar) ? normal.charProperties : normal.properties;
    }
    AddImportedStyle(context, 0, 0);
    return true;
}

uint32_t _MapStyle(WordImportContext &context, uint32_t istd)
{
    return AddImportedStyle(context, istd, 0);
}

// Replaces scratch entirely with a style's stored record, so formatting applied to it earlier is
// lost. An empty or unknown istd gives the document's defaults.
void _StartPropertiesFromStyle(WordImportContext &context, uint32_t istd, bool characters)
{
    PropertyRecord &record = context.scratch;
    const int32_t type = characters ? kPropChar : kPropPara;
    if (istd >= context.styles.size() || context.styles[istd].kind == kEmptyKind) {
        SetDefaultProperties(context.document, type, &record);
        return;
    }
    const WordStyle &style = context.styles[istd];
    // Characters taken from a paragraph style come from its second record and name style 0, since
    // the run has no character style of its own.
    const bool paragraphCharacters = characters && style.kind == uint32_t(kPropPara);
    record = RecordAt(context.document, paragraphCharacters ? style.charProperties : style.properties);
    if (record.propType != type)
        SetDefaultProperties(context.document, type, &record);
    if (!context.readingStyleSheet)
        SetOwnStyleIndex(&record, paragraphCharacters ? 0 : _MapStyle(context, istd));
}

void ApplyParagraphStyle(WordImportContext &context, uint16_t istd)
{
    BW_ASSERT_FAILED("Untested code");
    if (context.scratch.propType != kPropPara)
        return;
    if (context.readingStyleSheet) {
        SetOwnStyleIndex(&context.scratch, istd);
        return;
    }
    _StartPropertiesFromStyle(context, istd, false);
}

// Ignored unless scratch holds character properties. While the sheet is read only the istd is
// noted; in text the style's whole record replaces the run's.
void ApplyCharacterStyle(WordImportContext &context, uint16_t istd)
{
    if (context.scratch.propType != kPropChar)
        return;
    if (context.readingStyleSheet) {
        SetOwnStyleIndex(&context.scratch, istd);
        return;
    }
    // Istd 10 means no character style, so the run goes back to the characters of its paragraph's
    // style, kept in paragraphStyleCharacters.
    if (istd == kDefaultParagraphFontIstd) {
        BW_ASSERT_FAILED("Untested code");
        context.scratch = context.paragraphStyleCharacters;
        return;
    }
    _StartPropertiesFromStyle(context, istd, true);
}

// The operand holds the first and last istd at bytes 2 and 4, then one new istd for each in that
// range. Only the style index changes; the run's other formatting stays.
void ApplyStylePermutation(WordImportContext &context, const uint8_t *operand, size_t size)
{
    BW_ASSERT_FAILED("Untested code");
    if (context.scratch.propType != kPropChar || size < 6)
        return;
    const uint32_t current = OwnStyleIndex(context.scratch);
    const uint32_t first = WordU16(operand + 2);
    const uint32_t last = WordU16(operand + 4);
    // With first 15 and current 17 the slot is 6 + 2 * 2 = 10, so 12 bytes are needed. A current
    // below first wraps round here, but the test that follows rejects it before the slot is used.
    const size_t slot = 6 + 2 * size_t(current - first);
    if (current < first || current > last || slot + 2 > size)
        return;
    const uint16_t istd = WordU16(operand + slot);
    SetOwnStyleIndex(&context.scratch, context.readingStyleSheet ? istd : _MapStyle(context, istd));
}
