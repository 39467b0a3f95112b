/*
 * Walks a list of sprms and turns them into engine formatting. ApplyWordProperties measures an
 * operand, hands the sprm to its group's handler and moves on; the handlers change
 * context.scratch, which the caller has started from a style and applies to the text afterwards.
 * The same list may be read in a paragraph pass and in a character pass, so scratch.propType
 * decides which sprms take effect. Some act outside the record: table marks go to the shared
 * import state, and special characters, symbols and pictures act on the inserted text at
 * context.runCp. The text must therefore be in the document, and runCp set, before a run's list is
 * applied.
 */
#include "word/word97Formatting.h"

#include "bwLog.h"
#include "edit/replaceRange.h"
#include "document/textFetch.h"
#include "knots/knotRecords.h"
#include "properties/molecule.h"
#include "properties/atoms.h"
#include "properties/property.h"
#include "word/word97Colours.h"
#include "word/word97Sprms.h"
#include "word/word97Structures.h"
#include "word/wordImportState.h"

#include <algorithm>

// Each sprm is a 16-bit code followed by its operand, whose size the code's
// top three bits give; bits 10-12 name the group (paragraph, character,
// picture, section, table). Only the sprms the engine has a place for are
// interpreted; the others are stepped over.

namespace {

constexpr uint16_t kSprmDefTable = 0xD608;
constexpr uint16_t kSprmChgTabs = 0xC615;
// Three points at 12700 units a point. A positive shift lowers the text and a negative one raises
// it.
constexpr int32_t kSuperSubShift = 38100;

// The operand size of the sprm whose operand starts at operand, or 0 when
// it does not fit in the bytes left.
size_t OperandSize(uint16_t sprm, const uint8_t *operand, size_t left)
{
    size_t size = 0;
    // For example 0x4A43 gives 2, a two-byte operand, and 0x6412 gives 3, a four-byte one.
    switch (sprm >> 13) {
    case 0:
    case 1: size = 1; break;
    case 2:
    case 4:
    case 5: size = 2; break;
    case 3: size = 4; break;
    case 7: size = 3; break;
    default:
        if (left < 1)
            return 0;
        if (sprm == kSprmDefTable) {
            if (left < 2)
                return 0;
            // This count is 16 bits wide and is one less than the whole operand, its own two bytes
            // included: a count of 20 makes 21 bytes.
            size = size_t(WordU16(operand)) + 1;
        } else if (sprm == kSprmChgTabs && operand[0] == 255) {
            BW_ASSERT_FAILED("Untested code");
            if (left < 4)
                return 0;
            const size_t deletions = operand[2];
            if (left < 4 + 4 * deletions)
                return 0;
            size = 4 * deletions + 3 * size_t(operand[3 + 4 * deletions]) + 4;
        } else {
            // The count byte leaves itself out, so one is added; a count of 0 still makes an
            // operand of one byte.
            size = size_t(operand[0]) + 1;
        }
        break;
    }
    // An operand that fits has at least one byte, so 0 is free to mean that the list is cut short.
    return size <= left ? size : 0;
}

// True while scratch holds paragraph properties. A piece's modifier is applied in both the
// paragraph and the character pass, and this check keeps its paragraph sprms out of character
// records.
bool ReadsParagraph(const WordImportContext &context)
{
    return context.scratch.propType == kPropPara;
}

bool ReadsCharacters(const WordImportContext &context)
{
    return context.scratch.propType == kPropChar;
}

// Reads the word as two's complement, so 0xFF38 is -200; indents, text position and character
// spacing can be negative.
int16_t SignedWord(const uint8_t *operand)
{
    return int16_t(WordU16(operand));
}

// The engine cp of the current run's first character.
int32_t RunCp(const WordImportContext &context)
{
    return context.firstCp + context.runCp;
}

void ApplyParagraphSprm(WordImportContext &context, uint16_t sprm, const uint8_t *operand, size_t size)
{
    WordImportState &state = CurrentWordImport();
    // These act whatever kind of record scratch holds. The flags and the nesting depth gather in
    // the import state, where recordTableMarks reads them once the paragraph's sprms and its
    // piece's modifier have been applied.
    switch (sprm) {
    case 0x2416: state.currentFlags |= kWordMarkInTable; return;
    case 0x2417: state.currentFlags |= kWordMarkRowEnd; return;
    // Stored one lower than given, so a depth of 1 becomes 0, which recordTableMarks takes as a
    // table that is not nested; a depth of 2 becomes 1, and its rows stay text.
    case 0x6649: state.row.nestingDepth = int32_t(WordU32(operand)) - 1; return;
    case 0x664A: state.row.nestingDepth += int32_t(WordU32(operand)); return;
    case 0x4600: ApplyParagraphStyle(context, WordU16(operand)); return;
    default: break;
    }
    if (!ReadsParagraph(context))
        return;
    ParaProperties &paragraph = context.scratch.props.paraProps;
    switch (sprm) {
    case 0x2403:
    // The engine has the last two alignments the other way round: 2 becomes 3, and 3 or more
    // becomes 2.
    case 0x2461: paragraph.horzAlign = operand[0] == 0 ? 0 : operand[0] == 1 ? 1 : operand[0] == 2 ? 3 : 2; break;
    case 0x2405: paragraph.keepLinesTogether = operand[0] != 0; break;
    case 0x2406: paragraph.keepWithNext = operand[0] != 0; break;
    case 0x2407: paragraph.topOfPage = operand[0] != 0; break;
    // Levels run from 0 to 8; any other value is no level the engine has.
    case 0x260A:
        if (operand[0] < 9)
            paragraph.listLevel = operand[0];
        break;
    // The line count sits in the upper five bits of the low byte: 0x19 gives 3.
    case 0x442C: paragraph.dropCapLineCount = uint8_t((operand[0]) >> 3); break;
    case 0x442D: paragraph.borderInfo.backgroundKolor = _CompactShadingKolor(WordU16(operand)); break;
    case 0x460B: {
        if (context.readingStyleSheet)
            break;
        const uint16_t value = WordU16(operand);
        // Values from 0xF802 up are negative list numbers and lose their sign: 0xFFFF becomes 1.
        // 0xF801 means no list, like 0.
        paragraph.listIndex = value == 0xF801 ? 0 : value >= 0xF802 ? uint16_t(65536 - value) : value;
        // Once a paragraph has a list, this stays set and makes ImportSteps run ConvertWordLists
        // at the end.
        context.listsPresent |= paragraph.listIndex != 0;
        break;
    }
    case 0x6412: {
        const uint16_t line = WordU16(operand);
        const bool multiple = WordU16(operand + 2) != 0;
        // From 0x8440 up the line height is a negative number, tested first so that it wins over
        // the multiple flag: 0xFF10 is -240 twips and keeps its sign in forcedHeight. Each branch
        // clears the height it does not use, or a value from the style would remain beside the new
        // one.
        if (line >= 0x8440) {
            paragraph.forcedHeight = -WordTwipsToEmu(65536 - line);
            paragraph.scaledHeight = 0;
        } else if (multiple) {
            paragraph.forcedHeight = 0;
            // 240 stands for single spacing and gives 12700; 480 gives 25400. The product is taken
            // in 64 bits before the division.
            paragraph.scaledHeight = int32_t(int64_t(line) * 12700 / 240);
        } else {
            paragraph.forcedHeight = WordTwipsToEmu(line);
            paragraph.scaledHeight = 0;
        }
        break;
    }
    case 0x840E:
    case 0x845D: paragraph.rightIndent = WordTwipsToEmu(SignedWord(operand)); break;
    case 0x840F:
    case 0x845E: paragraph.leftIndent = WordTwipsToEmu(SignedWord(operand)); break;
    case 0x8411:
    case 0x8460: paragraph.firstIndent = WordTwipsToEmu(SignedWord(operand)); break;
    case 0xA413: paragraph.spaceBefore = WordTwipsToEmu(WordU16(operand)); break;
    case 0xA414: paragraph.spaceAfter = WordTwipsToEmu(WordU16(operand)); break;
    // The count byte is skipped. OperandSize has included it in size, so size - 1 cannot wrap
    // below zero.
    case 0xC60D: ChangeTabs(&paragraph, operand + 1, size - 1, false, false); break;
    case 0xC615: ChangeTabs(&paragraph, operand + 1, size - 1, true, false); break;
    case 0xC64D:
        // The count byte and ten bytes of shading; a shorter operand leaves the colour as it was.
        if (size >= 11)
            paragraph.borderInfo.backgroundKolor = _ShadingKolor(operand + 1);
        break;
    default: break;
    }
}

// Resolves a toggle operand: 0 and 1 are taken as they are, 128 takes the paragraph style's value
// and 129 its opposite. With a bold style, 129 gives plain text.
uint8_t ToggleValue(const WordImportContext &context, uint8_t operand, uint8_t styleValue)
{
    if (operand == 0 || operand == 1)
        return operand;
    // While styles are being read the style value is not consulted: 128 counts as off and other
    // values as on.
    if (context.readingStyleSheet)
        return operand == 128 ? 0 : 1;
    if (operand == 128)
        return styleValue;
    if (operand != 129)
        BW_ASSERT_FAILED("Unexpected toggle value");
    return styleValue ? 0 : 1;
}

// The character at the run's cp becomes another.
void ReplaceRunCharacter(WordImportContext &context, char16_t unit)
{
    const int32_t cp = RunCp(context);
    if (cp < context.firstCp || cp >= context.insertCp)
        return;
    // One character replaces one, so the cps of the runs still to come do not move.
    ReplaceRangeSimple({context.document, cp, cp + 1}, nullptr, &unit, 1);
}

void ApplyCharacterToggle(WordImportContext &context, uint16_t sprm, uint8_t operand)
{
    CharProperties &characters = context.scratch.props.charProps;
    const CharProperties &style = context.paragraphStyleCharacters.props.charProps;
    switch (sprm) {
    case 0x0802:
    case 0x083C: characters.hidden = ToggleValue(context, operand, style.hidden); break;
    case 0x0835: characters.bold = ToggleValue(context, operand, style.bold); break;
    case 0x0836: characters.italic = ToggleValue(context, operand, style.italic); break;
    case 0x0837:
    case 0x2A53: characters.strikeThrough = ToggleValue(context, operand, style.strikeThrough); break;
    case 0x0838: characters.outline = ToggleValue(context, operand, style.outline); break;
    case 0x0839: characters.shadow = ToggleValue(context, operand, style.shadow); break;
    // Both kinds of capitals share capStyle, 3 for one and 1 for the other, so the style's value
    // is first reduced to yes or no for its kind. The later of the two sprms in a list decides the
    // field, even when it turns its kind off.
    case 0x083A: characters.capStyle = ToggleValue(context, operand, style.capStyle == 3) ? 3 : 0; break;
    case 0x083B: characters.capStyle = ToggleValue(context, operand, style.capStyle == 1) ? 1 : 0; break;
    default: break;
    }
}

int32_t Underline(uint8_t kul)
{
    switch (kul) {
    case 0: return 0;
    case 2: return 2;
    case 3: return 3;
    case 4:
    case 20: return 4;
    case 6: return 6;
    // These line kinds all share the engine's value 5; a kind not named here becomes a plain 1.
    case 7: case 9: case 10: case 11: case 23: case 25: case 26: case 27: case 39: case 43: case 55: return 5;
    default: return 1;
    }
}

// The operand holds a sprm list of its own. It is applied to default properties to build a record
// for comparison, and each field listed below that equals its counterpart there goes back to the
// paragraph style's value; the others keep what the run had.
void ApplyMajority(WordImportContext &context, const uint8_t *operand, size_t size)
{
    BW_ASSERT_FAILED("Untested code");
    const PropertyRecord current = context.scratch;
    SetDefaultProperties(context.document, kPropChar, &context.scratch);
    // This calls back into the list reader, which writes to context.scratch; that is why the run's
    // record was saved above and is put back before the comparison.
    ApplyWordProperties(context, operand + 1, size - 1);
    const CharProperties defaults = context.scratch.props.charProps;
    context.scratch = current;
    CharProperties &characters = context.scratch.props.charProps;
    const CharProperties &style = context.paragraphStyleCharacters.props.charProps;
    // If the list sets bold, a bold run takes the style's bold and a plain run stays plain. A
    // field the list does not set is compared with the engine's default.
    auto restore = [](auto &value, const auto &defaultValue, const auto &styleValue) {
        if (value == defaultValue)
            value = styleValue;
    };
    restore(characters.bold, defaults.bold, style.bold);
    restore(characters.italic, defaults.italic, style.italic);
    restore(characters.strikeThrough, defaults.strikeThrough, style.strikeThrough);
    restore(characters.outline, defaults.outline, style.outline);
    restore(characters.shadow, defaults.shadow, style.shadow);
    restore(characters.hidden, defaults.hidden, style.hidden);
    restore(characters.underline, defaults.underline, style.underline);
    restore(characters.capStyle, defaults.capStyle, style.capStyle);
    restore(characters.expand, defaults.expand, style.expand);
    restore(characters.subscript, defaults.subscript, style.subscript);
    restore(characters.textKolor, defaults.textKolor, style.textKolor);
    restore(characters.fontIndex, defaults.fontIndex, style.fontIndex);
    restore(characters.quarto, defaults.quarto, style.quarto);
}

void ApplyCharacterSprm(WordImportContext &context, uint16_t sprm, const uint8_t *operand, size_t size)
{
    switch (sprm) {
    case 0x0855:
        // The style sheet is imported before the text goes in, so there is no character to look at
        // then. The sprms below that touch the text make the same check.
        if (!ReadsCharacters(context) || context.readingStyleSheet)
            return;
        if (operand[0] == 0 || RunCp(context) >= context.insertCp)
            return;
        // The special character itself says what it stands for.
        switch (CharacterAtCp(context.document, RunCp(context))) {
        case 3:
        // The knot is noted and not inserted here: InsertPendingKnots does that after all the
        // runs, since an insertion now would shift the cps of later runs.
        case 4: RecordWordPendingKnot(RunCp(context), WordPendingKnot{kKnotDivider, 0, 9, 0}); break;
        case 2:
        case 5: ReplaceRunCharacter(context, u' '); break;
        default: break;
        }
        return;
    case 0x6A03:
        if (!ReadsCharacters(context) || context.readingStyleSheet || RunCp(context) >= context.insertCp
            || CharacterAtCp(context.document, RunCp(context)) != kWordPicturePlaceholder)
            return;
        ImportWordPicture(context, RunCp(context), WordU32(operand));
        return;
    case 0x6A09:
        if (!ReadsCharacters(context) || context.readingStyleSheet || size < 4)
            return;
        // Control characters would stand for structure the text has not.
        if (WordU16(operand + 2) >= 0x20)
            ReplaceRunCharacter(context, WordSymbolBullet(WordU16(operand + 2)));
        return;
    case 0x4A30: ApplyCharacterStyle(context, WordU16(operand)); return;
    case 0xCA31: ApplyStylePermutation(context, operand, size); return;
    default: break;
    }
    if (!ReadsCharacters(context))
        return;
    CharProperties &characters = context.scratch.props.charProps;
    switch (sprm) {
    case 0x2A0C:
        if (operand[0] <= 16)
            characters.backgroundKolor = WordIcoKolor(operand[0]);
        break;
    case 0x2A33: {
        MoleculePtr plain(NewMolecule(kPropChar, kAtomPlain, nullptr));
        if (plain)
            ApplyMoleculeToProps(context.document, RunCp(context), &context.scratch, plain.get());
        break;
    }
    case 0x2A3E: characters.underline = Underline(operand[0]); break;
    case 0x2A42:
        // Colour numbers above 16 leave the colour alone, and 0, the automatic colour, becomes
        // black.
        if (operand[0] <= 16)
            characters.textKolor = operand[0] == 0 ? kBlackKolor : WordIcoKolor(operand[0]);
        break;
    case 0x2A48:
        characters.subscript = operand[0] == 2 ? kSuperSubShift : operand[0] == 1 ? -kSuperSubShift : 0;
        if (characters.subscript != 0) {
            // quarto counts quarter points, so 48 is 12 points; part points are dropped, then the
            // size goes down three steps for raised or lowered text.
            int32_t points = characters.quarto / 4;
            for (int step = 0; step < 3; ++step)
                points = StepOffsetFontSize(points, -1);
            characters.quarto = int16_t(points * 4);
        }
        break;
    // The operand counts half points upwards, hence the minus sign: 6 gives -38100, the same shift
    // as superscript.
    case 0x4845: characters.subscript = -(int32_t(SignedWord(operand)) * 12700 / 2); break;
    case 0x4866: characters.backgroundKolor = _CompactShadingKolor(WordU16(operand)); break;
    // Half points become quarter points: 24 gives 48. The clamp comes before the narrowing to 16
    // bits, which a large operand would overflow.
    case 0x4A43: characters.quarto = int16_t(std::clamp<int32_t>(WordU16(operand) * 2, kMinQuarto, kMaxQuarto)); break;
    case 0x4A4F: {
        const uint16_t font = WordU16(operand);
        // The file's font number is looked up in the map built by the import; a number beyond it
        // falls back to font 0.
        characters.fontIndex = font < context.fontMap.size() ? uint16_t(context.fontMap[font]) : 0;
        context.fontSet = true;
        break;
    }
    // A nonzero fourth byte marks the automatic colour, and the three colour bytes are then not
    // used.
    case 0x6870: characters.textKolor = operand[3] != 0 ? kBlackKolor : WordColorRef(operand); break;
    case 0x8840: characters.expand = WordTwipsToEmu(SignedWord(operand)); break;
    case 0xCA47: ApplyMajority(context, operand, size); break;
    case 0xCA71:
        if (size >= 11)
            characters.backgroundKolor = _ShadingKolor(operand + 1);
        break;
    case 0x0802: case 0x0835: case 0x0836: case 0x0837: case 0x0838:
    case 0x0839: case 0x083A: case 0x083B: case 0x083C: case 0x2A53:
        ApplyCharacterToggle(context, sprm, operand[0]);
        break;
    default: break;
    }
}

} // namespace

// Applies the sprms in list order, so a later one overrides an earlier one for the same property.
// What was applied before a damaged operand stays in place.
void ApplyWordProperties(WordImportContext &context, const uint8_t *sprms, size_t length)
{
    size_t at = 0;
    // At least one operand byte must follow the code, which also keeps the length passed below
    // from wrapping; a leftover byte or two at the end is ignored.
    while (at + 2 < length) {
        const uint16_t sprm = WordU16(sprms + at);
        const uint8_t *operand = sprms + at + 2;
        const size_t size = OperandSize(sprm, operand, length - at - 2);
        if (size == 0)
            return;
        // For 0x0835 this gives 2, a character sprm; its operand is one byte, so the next code
        // starts three bytes on.
        switch ((sprm >> 10) & 7) {
        case 1: ApplyParagraphSprm(context, sprm, operand, size); break;
        case 2: ApplyCharacterSprm(context, sprm, operand, size); break;
        case 5: ApplyTableSprm(context, sprm, operand, size); break;
        default: break;  // pictures and sections
        }
        at += 2 + size;
    }
}
