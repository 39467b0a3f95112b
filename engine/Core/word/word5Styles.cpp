/*
 * Reads a Word 3-5 style sheet into context->styles and later turns those entries into styles of
 * the document. _ReadStyleSheet sets the two default fonts and runs a StyleSheetReader, which
 * takes the names, groups and relations in file order, then builds Normal, then the others, bases
 * first. _CopyStyle and SetBaseAndNextStyles call each other to give a style an engine index and
 * to map the styles it refers to. _FinishStyles needs the sheet already read; it writes Normal at
 * engine index 0 before it makes other styles.
 */
#include "word/word5Steps.h"

#include "BWArrayString.h"
#include "bwFonts.h"
#include "bwLog.h"
#include "bwTextEncoding.h"
#include "properties/fontNames.h"
#include "properties/property.h"
#include "styles/style.h"
#include "word/wordImportState.h"

#include <array>

// The style sheet (STSH) at fcStshf: cstcStd, the names, one character and
// one paragraph group, then the relations (next and base style codes). A
// style's local index is its place in the sheet; its style code (stc) is
// (local index - cstcStd) mod 256, so Normal (stc 0) sits at cstcStd.

namespace {

constexpr uint8_t kNoStoredName = 0;
// No bytes follow a length byte of this value, so it must be tested before any range check. In the
// name list it gives a made-up name, such as "Style 7" for local index 7.
constexpr uint8_t kDefaultMarker = 255;  // the style's built-in defaults
constexpr uint8_t kBuiltinBase = 222;    // a base byte meaning the built-in default
constexpr uint32_t kFirstWordBuiltinStc = 222;
// Style codes are bytes: a sheet of more styles could name the rest by no code.
constexpr uint32_t kMaxSheetStyles = 256;

constexpr int32_t kInch = 914400;
// A tab packs into 32 bits: position in bits 0 to 24, the unmatched flag in bit 25, leader in bits
// 26 to 28, alignment from bit 29. The position field ends at 33554431, about 36.7 inches.
constexpr uint32_t kTabPositionMask = 0x01FFFFFF;
constexpr uint32_t kTabUnmatched = 0x02000000;
constexpr uint32_t kTabLeaderMask = 0x1C000000;
constexpr int kTabLeaderShift = 26;
constexpr int kTabAlignShift = 29;

// Word's own names of the style codes 222 to 255.
QString WordBuiltinName(uint32_t stc)
{
    // The empty name makes readNames skip the id lookup and keep kWord5BuiltinStyleId.
    if (stc == 222)
        return QString();
    if (stc == 223)
        return QStringLiteral("Normal Indent");
    if (stc == 224)
        return QStringLiteral("PostScript");
    // Each test relies on the lower codes having returned already. The numbers fall as the codes
    // rise: 225 is toc 9 and 233 is toc 1.
    if (stc <= 233)
        return QStringLiteral("toc %1").arg(234 - stc);
    if (stc <= 240)
        return QStringLiteral("index %1").arg(241 - stc);
    constexpr std::array<const char *, 6> kOthers = {"line number",        "page number",   "footer",
                                                     "header",             "footnote reference",
                                                     "footnote text"};
    if (stc <= 246)
        return QLatin1String(kOthers[stc - 241]);
    // Codes 247 (heading 9) to 255 (heading 1) are left. Callers must pass 222 or more: a lower
    // code would end in the toc branch.
    return QStringLiteral("heading %1").arg(256 - stc);
}

bool IsWordBuiltinName(const QString &name)
{
    // Starts at 223 because the name of 222 is empty and would match an empty string.
    for (uint32_t stc = 223; stc <= 255; ++stc)
        if (name == WordBuiltinName(stc))
            return true;
    return false;
}

// One entry of a property group: none, the default marker, or its bytes.
struct GroupEntry
{
    uint32_t offset = 0;
    uint32_t length = 0;
    // Kept apart from a length of 0: the marker asks for BuiltinDefaults, while an empty entry
    // takes the ordinary path with no bytes.
    bool defaultMarker = false;
};

ParaProperties FreshParagraph()
{
    ParaProperties record{};
    record.borderInfo.lineKolor = Kolor(0x64000000u);
    record.borderInfo.innerKolor = kNoKolor;
    return record;
}

uint32_t Tab(int32_t position, uint32_t leader, uint32_t alignment)
{
    // Only the position is masked, so leader and alignment must each fit three bits or they spill
    // into their neighbours.
    return (uint32_t(position) & kTabPositionMask) | leader << kTabLeaderShift | alignment << kTabAlignShift;
}

// The defaults Word's built-in style codes stand for, on the records given.
void BuiltinDefaults(const Word5ImportContext &context, uint32_t stc, CharProperties *characters,
                     ParaProperties *paragraph)
{
    // These two codes replace both records. A branch below that does not reset a record changes
    // only the fields it sets, so the others still come from the base.
    if (stc == 0 || stc == kFirstWordBuiltinStc) {
        *characters = Word5FreshCharacters();
        *paragraph = FreshParagraph();
        characters->fontIndex = context.fontA;
        characters->quarto = 48;
    } else if (stc == 224) {
        // Toggled rather than set: on a bold base the style comes out not bold. The bold and
        // italic changes below work the same way.
        characters->bold ^= 1;
        characters->quarto = 40;
    } else if (stc >= 225 && stc <= 233) {
        // Half an inch a level: toc 1 (233) gets 0, and toc 9 (225) gets 8 * 457200 = 3657600,
        // four inches.
        paragraph->leftIndent = int32_t(233 - stc) * kInch / 2;
        paragraph->rightIndent = kInch / 2;
        paragraph->tabs[0] = (paragraph->tabs[0] & kTabUnmatched) | Tab(5257800, 1, 0);
        // The stops are at 5.75 and 6 inches. This one also keeps the old leader bits, and since
        // the new leader is 0, a leader taken from the base survives.
        paragraph->tabs[1] = (paragraph->tabs[1] & (kTabUnmatched | kTabLeaderMask)) | Tab(5486400, 0, 3);
        paragraph->tabCount = 2;
    } else if (stc >= 234 && stc <= 240) {
        // A quarter inch a level: index 1 (240) gets 0, index 7 (234) gets 6 * 228600 = 1371600,
        // an inch and a half.
        paragraph->leftIndent = int32_t(240 - stc) * kInch / 4;
    } else if (stc == 243 || stc == 244) {
        *paragraph = FreshParagraph();
        // Stops at 3 and 6 inches on a fresh paragraph, so no indent or tab of the base remains.
        paragraph->tabs[0] = Tab(2743200, 0, 1);
        paragraph->tabs[1] = Tab(5486400, 0, 3);
        paragraph->tabCount = 2;
    } else if (stc == 245) {
        characters->quarto = 36;
    } else if (stc == 246) {
        characters->quarto = 40;
    } else if (stc >= 247 && stc <= 251) {
        // Headings 9 to 5: 9, 8 and 7 (247 to 249) toggle italic, 6 is underlined and 5 toggles
        // bold.
        characters->quarto = 40;
        if (stc <= 249)
            characters->italic ^= 1;
        else if (stc == 250)
            characters->underline = 1;
        else
            characters->bold ^= 1;
        paragraph->leftIndent = kInch / 2;
    } else if (stc == 252 || stc == 253) {
        if (stc == 252)
            characters->underline = 1;
        else
            characters->bold ^= 1;
        paragraph->leftIndent = kInch / 4;
    } else if (stc == 254 || stc == 255) {
        characters->fontIndex = context.fontB;
        characters->bold ^= 1;
        if (stc == 255)
            characters->underline = 1;
        paragraph->spaceBefore = stc == 255 ? 152400 : 76200;
    }
}

uint32_t Store(LumaretDoc *document, const ParaProperties &paragraph)
{
    return IndexForProperties(document, Word5Record(paragraph));
}

uint32_t Store(LumaretDoc *document, const CharProperties &characters)
{
    return IndexForProperties(document, Word5Record(characters));
}

// Serves a single read: m_groups and m_relations are only appended to, so a second read on the
// same object would still index the first one's entries.
class StyleSheetReader
{
public:
    explicit StyleSheetReader(Word5ImportContext *context) : m_context(context), m_file(context->file) {}

    Word5Result read();

private:
    Word5Result readNames(uint32_t *at);
    Word5Result readGroup(uint32_t *at, uint32_t end);
    Word5Result buildNormal();
    Word5Result buildStyle(uint32_t local);
    Word5Result buildInOrder(uint32_t local);
    // Applies a CHPX or a PAPX entry of the groups to the records.
    Word5Result applyEntries(uint32_t local, CharProperties *characters, ParaProperties *paragraph,
                             const char *tableAssertion);

    Word5ImportContext *m_context;
    const Word5Bytes &m_file;
    // With count styles, the CHPX of local index i is at i and its PAPX at count + i.
    std::vector<GroupEntry> m_groups;  // the CHPXs, then the PAPXs
    std::vector<std::pair<uint8_t, uint8_t>> m_relations;  // next and base style codes
};

Word5Result StyleSheetReader::read()
{
    const uint32_t start = m_context->fib.fcStshf;
    if (!m_file.has(start, 4))
        return Word5Failure(5034, Word5Result::kWrongStructure);
    // Signed, so it can be negative, and readNames uses it unchecked. There it only enters
    // arithmetic modulo 256; the range check has to wait until the number of styles is known.
    m_context->cstcStd = int16_t(m_file.u16(start));
    uint32_t at = start + 2;
    if (Word5Result result = readNames(&at); result != Word5Result::kDone)
        return result;
    const uint32_t count = uint32_t(m_context->styles.size());
    // buildNormal indexes the styles with cstcStd, so Normal must lie in the sheet. An empty name
    // list gives a count of 0 and is refused here too.
    if (m_context->cstcStd < 0 || uint32_t(m_context->cstcStd) >= count)
        return Word5Failure(5034, Word5Result::kWrongStructure);
    for (int group = 0; group < 2; ++group) {
        if (Word5Result result = readGroup(&at, count); result != Word5Result::kDone)
            return result;
    }
    // A different count would mean that the groups were split into the wrong number of entries and
    // that the relations belong to other styles.
    if (!m_file.has(at, 2) || m_file.u16(at) != count) {
        BW_ASSERT_FAILED("localIndex in style data doesn't match localCount");
        return Word5Failure(5038, Word5Result::kWrongStructure);
    }
    if (!m_file.has(at + 2, 2 * count))
        return Word5Failure(5038, Word5Result::kWrongStructure);
    for (uint32_t i = 0; i < count; ++i)
        m_relations.emplace_back(m_file.u8(at + 2 + 2 * i), m_file.u8(at + 3 + 2 * i));
    // Normal comes before the loop and its own base byte is not followed. Once marked as built, it
    // ends any base chain that reaches it.
    if (Word5Result result = buildNormal(); result != Word5Result::kDone)
        return result;
    for (uint32_t local = 0; local < count; ++local) {
        if (Word5Result result = buildInOrder(local); result != Word5Result::kDone)
            return result;
    }
    return Word5Result::kDone;
}

Word5Result StyleSheetReader::readNames(uint32_t *at)
{
    if (!m_file.has(*at, 2))
        return Word5Failure(5036, Word5Result::kWrongStructure);
    // The size includes its own two bytes, so 2 means a list without names.
    const uint32_t cb = m_file.u16(*at);
    if (cb < 2 || !m_file.has(*at, cb))
        return Word5Failure(5036, Word5Result::kWrongStructure);
    const uint32_t end = *at + cb;
    std::vector<Word5Style> &styles = m_context->styles;
    styles.clear();
    for (uint32_t i = 0, position = *at + 2; position < end; ++i) {
        if (i >= kMaxSheetStyles)
            return Word5Failure(5036, Word5Result::kWrongStructure);
        const uint8_t length = m_file.u8(position++);
        // The unsigned wrap does no harm, as 256 divides 2^32. With cstcStd 34, index 34 has code
        // 0, index 35 has code 1 and index 0 has code 222.
        const uint32_t stc = (i - uint32_t(m_context->cstcStd)) % 256;
        // Normal and the codes from 222 take their fixed names whatever bytes are stored, unless
        // the length is the marker. Other stored names are cut at the first comma: "Quote,q"
        // becomes "Quote".
        QString name;
        if (length == kDefaultMarker)
            name = QStringLiteral("Style %1").arg(i);
        else if (length > end - position)
            return Word5Failure(5036, Word5Result::kWrongStructure);
        else if (stc == 0)
            name = QStringLiteral("Normal");
        else if (stc >= kFirstWordBuiltinStc)
            name = WordBuiltinName(stc);
        else if (length != kNoStoredName)
            name = DecodeText(QByteArrayView(m_file.at(position), length), TextEncoding::MacRoman)
                       .value_or(QString())
                       .section(u',', 0, 0);
        else
            name = QStringLiteral("Style %1").arg(i);
        // The bytes are skipped even when a fixed name replaced them; otherwise the next length
        // would be read from inside a name.
        if (length != kDefaultMarker)
            position += length;
        uint32_t id = kWord5BuiltinStyleId;
        if (!name.isEmpty()) {
            id = StyleIdForName(name);
            // One of Word's own names that has no engine id must not stay unknown, because
            // _FinishStyles makes an engine style for each named style with an unknown id, used or
            // not.
            if (id == kWord5UnknownStyleId && IsWordBuiltinName(name))
                id = kWord5BuiltinStyleId;
        }
        styles.push_back(Word5Style{name, id, kNoStyle, kNoStyle, 0, false, {}, {}});
    }
    *at = end;
    return Word5Result::kDone;
}

// Moves *at past the group only on success. Entries keep file offsets, and applyEntries reads the
// bytes later.
Word5Result StyleSheetReader::readGroup(uint32_t *at, uint32_t count)
{
    // A u16 not read, then one entry a style.
    uint32_t position = *at + 2;
    for (uint32_t i = 0; i < count; ++i) {
        if (!m_file.has(position, 1))
            return Word5Failure(5017, Word5Result::kWrongStructure);
        const uint8_t length = m_file.u8(position++);
        GroupEntry entry;
        if (length == kDefaultMarker) {
            entry.defaultMarker = true;
        } else {
            if (!m_file.has(position, length))
                return Word5Failure(5017, Word5Result::kWrongStructure);
            entry.offset = position;
            entry.length = length;
            position += length;
        }
        // Pushed for marker and empty entries too, so that the position in the group stays equal
        // to the local index.
        m_groups.push_back(entry);
    }
    *at = position;
    return Word5Result::kDone;
}

// On entry the records hold what the style starts from, and both entries change them in place.
// Either entry can be the marker without the other.
Word5Result StyleSheetReader::applyEntries(uint32_t local, CharProperties *characters, ParaProperties *paragraph,
                                           const char *tableAssertion)
{
    const uint32_t count = uint32_t(m_context->styles.size());
    const GroupEntry &chpx = m_groups[local];
    const GroupEntry &papx = m_groups[count + local];
    const uint32_t stc = (local - uint32_t(m_context->cstcStd)) % 256;
    if (chpx.defaultMarker) {
        // BuiltinDefaults writes both records, so the half that this entry does not govern goes to
        // a throwaway copy.
        ParaProperties unused = *paragraph;
        BuiltinDefaults(*m_context, stc, characters, &unused);
    } else {
        _ApplyChpx(m_context, characters, m_file.at(chpx.offset), chpx.length, nullptr);
    }
    if (papx.defaultMarker) {
        CharProperties unused = *characters;
        BuiltinDefaults(*m_context, stc, &unused, paragraph);
        paragraph->styleIndex = uint16_t(stc);
        return Word5Result::kDone;
    }
    WordImportState &state = CurrentWordImport();
    // Cleared so that flags left by earlier work do not count against this style. Flags found
    // after the modifiers have run are only logged; the style is kept.
    state.currentFlags = 0;
    if (papx.length > kWord5PapxHeaderBytes) {
        PropertyRecord record = Word5Record(*paragraph);
        if (Word5Result result = _ApplyMolecule(m_context, &record, m_file.at(papx.offset + kWord5PapxHeaderBytes),
                                                papx.length - kWord5PapxHeaderBytes, nullptr);
            result != Word5Result::kDone)
            return result;
        *paragraph = record.props.paraProps;
    }
    if (state.currentFlags != 0)
        LogAssertInFunction(tableAssertion, __PRETTY_FUNCTION__, __FILE__, __LINE__);
    state.currentFlags = 0;
    // An empty PAPX has no first byte to read. For styles other than Normal, buildStyle then
    // overwrites this value with the style's own code.
    paragraph->styleIndex = uint16_t(papx.length > 0 ? m_file.u8(papx.offset) : stc);
    return Word5Result::kDone;
}

Word5Result StyleSheetReader::buildNormal()
{
    const uint32_t normal = uint32_t(m_context->cstcStd);
    Word5Style &style = m_context->styles[normal];
    CharProperties characters{};
    ParaProperties paragraph{};
    // Gives both records a full starting value. If an entry is the marker, the same defaults are
    // applied again with the same result.
    BuiltinDefaults(*m_context, 0, &characters, &paragraph);
    if (Word5Result result = applyEntries(normal, &characters, &paragraph, "Table props in normal style");
        result != Word5Result::kDone)
        return result;
    style.characters = characters;
    style.paragraph = paragraph;
    style.built = true;
    style.next = m_context->localIndexOfStc(m_relations[normal].first);
    // A next byte that names no style is dropped here and later mapped to engine style 0, whereas
    // such a base byte fails the whole sheet.
    if (style.next >= m_context->styles.size())
        style.next = kNoStyle;
    return Word5Result::kDone;
}

// Builds a style after its bases, following the base chain from it; a chain
// that comes back on itself, or a base byte that names no style, is refused.
Word5Result StyleSheetReader::buildInOrder(uint32_t local)
{
    std::vector<Word5Style> &styles = m_context->styles;
    std::vector<uint32_t> chain;
    std::vector<bool> onChain(styles.size(), false);
    uint32_t at = local;
    // Example: style 5 is based on 3, and 3 on Normal. The chain becomes 5, 3 and stops at Normal,
    // which is built; the reverse loop then builds 3 before 5. A style already built gives an
    // empty chain.
    while (!styles[at].built) {
        if (onChain[at])
            return Word5Failure(5038, Word5Result::kWrongStructure);
        onChain[at] = true;
        chain.push_back(at);
        const uint8_t baseByte = m_relations[at].second;
        const uint32_t base =
            baseByte == kBuiltinBase ? uint32_t(m_context->cstcStd) : m_context->localIndexOfStc(baseByte);
        if (base >= styles.size())
            return Word5Failure(5038, Word5Result::kWrongStructure);
        styles[at].base = base;
        // Normal is recorded as the base for the document, but its records are not needed:
        // buildStyle starts such a style from the built-in defaults.
        if (baseByte == kBuiltinBase)
            break;
        at = base;
    }
    for (auto style = chain.rbegin(); style != chain.rend(); ++style) {
        if (Word5Result result = buildStyle(*style); result != Word5Result::kDone)
            return result;
    }
    return Word5Result::kDone;
}

Word5Result StyleSheetReader::buildStyle(uint32_t local)
{
    std::vector<Word5Style> &styles = m_context->styles;
    Word5Style &style = styles[local];
    CharProperties characters{};
    ParaProperties paragraph{};
    if (m_relations[local].second == kBuiltinBase) {
        // These are Normal's defaults before the sheet changes them, so a font or size set on the
        // sheet's Normal does not reach this style through its starting records.
        BuiltinDefaults(*m_context, kFirstWordBuiltinStc, &characters, &paragraph);
    } else {
        const Word5Style &base = styles[style.base];
        characters = base.characters;
        paragraph = base.paragraph;
    }
    // Marks the style as not yet made in the document, which is what engineStyleOf and
    // _FinishStyles test before they call _CopyStyle.
    style.engineStyle = kNoStyle;
    if (Word5Result result = applyEntries(local, &characters, &paragraph, "Table props in style");
        result != Word5Result::kDone)
        return result;
    paragraph.styleIndex = uint16_t((local - uint32_t(m_context->cstcStd)) % 256);
    style.characters = characters;
    style.paragraph = paragraph;
    style.built = true;
    style.next = m_context->localIndexOfStc(m_relations[local].first);
    if (style.next >= styles.size())
        style.next = kNoStyle;
    return Word5Result::kDone;
}

// Maps a style's base and next to engine styles and writes the style into the
// document's style table at the engine index.
bool SetBaseAndNextStyles(Word5ImportContext *context, uint32_t local, uint32_t engineIndex)
{
    const Word5Style style = context->styles[local];
    const uint32_t normal = uint32_t(context->cstcStd);
    const auto engineStyleOf = [context](uint32_t other) -> uint32_t {
        // _CopyStyle leads back into this function. The recursion ends because a style's
        // engineStyle is set before its references are followed, even when two styles name each
        // other as next.
        if (context->styles[other].engineStyle == kNoStyle)
            return _CopyStyle(context, other);
        return context->styles[other].engineStyle;
    };
    uint32_t base = style.base;
    // Normal is engine style 0 by convention here, so it is never copied. Its own base is
    // kNoStyle, which passes through unchanged.
    if (base == normal)
        base = 0;
    else if (base != kNoStyle && (base = engineStyleOf(base)) == kNoIndex)
        return false;
    uint32_t next = style.next;
    if (next == normal || next == kNoStyle)
        next = 0;
    else if (next == local)
        next = engineIndex;
    else if ((next = engineStyleOf(next)) == kNoIndex)
        return false;
    LumaretDoc *document = context->document;
    ParaProperties paragraph = style.paragraph;
    // Until now the record held a Word style code. The engine index has to be in place before
    // Store, as it is part of the stored properties.
    paragraph.styleIndex = uint16_t(engineIndex);
    const uint32_t paraProps = Store(document, paragraph);
    const uint32_t charProps = Store(document, style.characters);
    if (paraProps == kNoPropertyIndex || charProps == kNoPropertyIndex)
        return false;
    const uint32_t styleId = style.builtinId == kWord5BuiltinStyleId ? kUserStyleId : style.builtinId;
    const StyleEntry entry{styleId, uint32_t(kPropPara), base, next, kNoStyle, paraProps, charProps};
    document->styles.replaceEntryAtIndex(engineIndex, entry);
    return true;
}

} // namespace

Word5Result _ReadStyleSheet(Word5ImportContext *context)
{
    // Set before the read because BuiltinDefaults puts these font indexes into the records it
    // fills.
    context->fontA = uint16_t(IndexOfFont(MapFontName(QStringLiteral("Times-Roman"))));
    context->fontB = uint16_t(IndexOfFont(MapFontName(QStringLiteral("Helvetica"))));
    return StyleSheetReader(context).read();
}

// Callers check engineStyle first: this function does not, and a second call for a style without
// an engine id would create another engine style.
uint32_t _CopyStyle(Word5ImportContext *context, uint32_t local)
{
    LumaretDoc *document = context->document;
    Word5Style &style = context->styles[local];
    uint32_t engineIndex = kNoIndex;
    // A style the engine has an id for takes over the document's existing style of that id, if
    // there is one; its entry is then overwritten with the sheet's properties.
    if (style.builtinId != kWord5UnknownStyleId && style.builtinId != kWord5BuiltinStyleId)
        engineIndex = StyleIndexForStyleId(document, style.builtinId, false);
    if (engineIndex == kNoIndex) {
        if (style.name.isEmpty())
            BW_ASSERT_FAILED("Nil name but style in use");
        const uint32_t foreseen = uint32_t(document->styles->count());
        const uint32_t styleId = style.builtinId == kWord5BuiltinStyleId ? kUserStyleId : style.builtinId;
        // Base and next are left as kNoStyle for now, since mapping them may need this style's
        // index. SetBaseAndNextStyles replaces the whole entry afterwards.
        engineIndex = CreateStyle(document, style.name, styleId, kNoStyle, kNoStyle,
                                  Word5Record(style.paragraph), Word5Record(style.characters));
        if (engineIndex == kNoIndex) {
            LogWordImportFailure(5044);
            return kNoIndex;
        }
        BW_ASSERT(engineIndex == foreseen, "Bad styleIndex on add");
    }
    // Recorded before the base and next are mapped, so that styles naming
    // each other are made once each.
    style.engineStyle = engineIndex;
    if (!SetBaseAndNextStyles(context, local, engineIndex)) {
        LogWordImportFailure(5043);
        return kNoIndex;
    }
    return engineIndex;
}

Word5Result _FinishStyles(Word5ImportContext *context)
{
    // With no styles, cstcStd would index an empty vector.
    if (context->styles.empty())
        return Word5Result::kDone;
    const uint32_t normal = uint32_t(context->cstcStd);
    Word5Style &style = context->styles[normal];
    style.engineStyle = 0;
    if (!SetBaseAndNextStyles(context, normal, 0))
        return Word5Failure(5002, Word5Result::kFailed);
    for (uint32_t local = 0; local < context->styles.size(); ++local) {
        const Word5Style &candidate = context->styles[local];
        // The copy comes last in the condition, so it runs only for named styles with unknown ids
        // that no base or next has already made. Other styles get an engine style only when
        // _CopyStyle is called for them.
        if (candidate.builtinId == kWord5UnknownStyleId && candidate.engineStyle == kNoStyle &&
            !candidate.name.isEmpty() && _CopyStyle(context, local) == kNoIndex)
            return Word5Result::kFailed;
    }
    return Word5Result::kDone;
}

PropertyRecord Word5Record(const CharProperties &characters)
{
    PropertyRecord record{};
    record.propType = kPropChar;
    record.tableIndex = kNoPropertyIndex;
    record.props.charProps = characters;
    return record;
}

PropertyRecord Word5Record(const ParaProperties &paragraph)
{
    PropertyRecord record{};
    record.propType = kPropPara;
    record.tableIndex = kNoPropertyIndex;
    record.props.paraProps = paragraph;
    return record;
}
