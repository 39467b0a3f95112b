/*
 * Reads lists of property modifiers and carries them out on a paragraph or character record.
 * _ApplyPropModifier turns a piece's 16-bit value into such a list, and _ApplyMolecule steps
 * through it, measuring each modifier before it is interpreted. Paragraph lists also carry table
 * modifiers, which write to the row and flags of the current import instead of the record.
 * Modifiers act in list order and later ones overwrite earlier ones, so several results depend on
 * what came before.
 */
#include "word/word5Steps.h"

#include "bwLog.h"
#include "properties/property.h"
#include "word/wordImportState.h"

#include <algorithm>
#include <array>

// Property modifiers: a number byte, then its operand. Each number below 164
// has a fixed length (number byte included) or a variable one, given by the
// byte after the number (the tab changes and cell definitions say it their
// own way); the interpreter reads an operand only when the whole modifier
// lies inside its list.

namespace {

constexpr uint32_t kModifierCount = 164;
// Also the value that the table starts with, so a number not listed below counts as variable.
constexpr uint8_t kVariableLength = 0;

// Evaluated at compile time. Both ends of a range are included: {4, 14} under length 2 gives
// numbers 4 to 14 one operand byte each.
constexpr std::array<uint8_t, kModifierCount> MakeModifierLengths()
{
    std::array<uint8_t, kModifierCount> lengths{};
    const auto set = [&lengths](uint8_t length, std::initializer_list<std::pair<int, int>> ranges) {
        for (const auto &[first, last] : ranges)
            for (int number = first; number <= last; ++number)
                lengths[number] = length;
    };
    set(1, {{0, 0}, {58, 58}});
    set(2, {{2, 2}, {4, 14}, {24, 25}, {29, 29}, {53, 55}, {60, 67}, {69, 69}, {71, 71}, {73, 77}, {94, 94},
            {117, 118}, {121, 122}, {125, 128}, {133, 134}});
    set(3, {{1, 1}, {16, 22}, {26, 28}, {30, 36}, {68, 68}, {119, 120}, {123, 124}, {129, 132}, {135, 136},
            {146, 148}, {153, 153}, {159, 159}, {161, 162}});
    set(4, {{70, 70}});
    set(5, {{158, 158}, {160, 160}});
    set(6, {{163, 163}});
    return lengths;
}

constexpr std::array<uint8_t, kModifierCount> kModifierLengths = MakeModifierLengths();

constexpr uint8_t kTabChanges = 15;
constexpr uint8_t kTabChangesWithTolerance = 23;
constexpr uint8_t kCellDefinitions = 152;
constexpr uint8_t kLongTabChanges = 255;

// The modifier's whole length, or 0 when the list ends before it says.
uint32_t ModifierLength(const uint8_t *modifier, uint32_t available)
{
    // The caller has made sure that at least one byte is there and that the number is below 164,
    // the table's size.
    const uint8_t number = modifier[0];
    if (kModifierLengths[number] != kVariableLength)
        return kModifierLengths[number];
    // This one has a two-byte count: a count of 40 makes 42 bytes in all, number included.
    if (number == kCellDefinitions)
        return available >= 3 ? Word5Bytes::BigEndian16(modifier + 1) + 2u : 0;
    if (available < 2)
        return 0;
    // With 255 in the count byte, the length follows from the two lists. For number 15, 2
    // deletions take 4 bytes and 3 additions take 9; with the number, the 255 and the two counts
    // that makes 17.
    if ((number == kTabChanges || number == kTabChangesWithTolerance) && modifier[1] == kLongTabChanges) {
        if (available < 3)
            return 0;
        const uint32_t deletions = modifier[2];
        const uint32_t deletionBytes = (number == kTabChanges ? 2 : 4) * deletions;
        // The count of additions sits behind the deletions, so it can be read only if the list
        // reaches that far.
        if (available < 4 + deletionBytes)
            return 0;
        const uint32_t additions = modifier[3 + deletionBytes];
        return deletionBytes + 3 * additions + 4;
    }
    // The count leaves out the number and itself: a count of 5 means 7 bytes.
    return modifier[1] + 2u;
}

int32_t SignedWord(const uint8_t *bytes)
{
    // The cast through int16_t brings the sign in: 0xFF38 becomes -200.
    return int16_t(Word5Bytes::BigEndian16(bytes));
}

// Alignment operands 0 to 7; larger ones name no alignment and change nothing.
bool AlignmentOf(uint32_t operand, int32_t *alignment)
{
    // The engine numbers alignments differently: 2 becomes 3 and 3 becomes 2, while 4 to 7 fall
    // back to 0.
    constexpr int32_t kAlignments[] = {0, 1, 3, 2, 0, 0, 0, 0};
    if (operand >= std::size(kAlignments))
        return false;
    *alignment = kAlignments[operand];
    return true;
}

// A view of one modifier. The operand points into the list being read, so it must not be kept
// after the call.
struct Modifier
{
    uint8_t number;
    const uint8_t *operand;
    uint32_t length;  // of the operand
};

class ModifierInterpreter
{
public:
    ModifierInterpreter(Word5ImportContext *context, const Word5Style *style) : m_context(context), m_style(style)
    {
    }

    void applyToParagraph(ParaProperties *paragraph, const Modifier &modifier);
    void applyToCharacters(CharProperties *characters, const Modifier &modifier);

private:
    void applyToRow(const Modifier &modifier);
    bool takeStyleParagraph(ParaProperties *paragraph, uint32_t stc) const;
    CharProperties styleCharacters() const;

    Word5ImportContext *m_context;
    // May be null: style modifiers then change only the index, and character modifiers measure
    // against fresh characters.
    const Word5Style *m_style;
};

// Replaces the whole paragraph record, including what earlier modifiers in the list had set. A
// style that is out of range or not yet built leaves the record alone.
bool ModifierInterpreter::takeStyleParagraph(ParaProperties *paragraph, uint32_t stc) const
{
    const uint32_t local = m_context->localIndexOfStc(stc);
    if (local >= m_context->styles.size() || !m_context->styles[local].built)
        return false;
    *paragraph = m_context->styles[local].paragraph;
    return true;
}

CharProperties ModifierInterpreter::styleCharacters() const
{
    if (!m_style || !m_style->built)
        return Word5FreshCharacters();
    return m_style->characters;
}

void ModifierInterpreter::applyToParagraph(ParaProperties *paragraph, const Modifier &modifier)
{
    const uint8_t *operand = modifier.operand;
    const uint32_t length = modifier.length;
    switch (modifier.number) {
    case 2:
        if (m_style)
            takeStyleParagraph(paragraph, operand[0]);
        // Set after the copy, which brings along the index stored in the style.
        paragraph->styleIndex = operand[0];
        break;
    case 3: {
        // A list that maps the current style to another.
        const uint32_t current = paragraph->styleIndex;
        // The first byte bounds the list and the current style picks the entry: style 3 with the
        // operand 5, 1, 2, 7, 4 becomes 7. Style 0 is never mapped, and the check against length
        // keeps the read inside the operand.
        if (current == 0 || current >= operand[0] || current >= length)
            break;
        const uint32_t mapped = operand[current];
        if (m_style)
            takeStyleParagraph(paragraph, mapped);
        paragraph->styleIndex = uint16_t(mapped);
        break;
    }
    case 5: AlignmentOf(operand[0], &paragraph->horzAlign); break;
    case 7: paragraph->keepLinesTogether = operand[0]; break;
    case 8: paragraph->keepWithNext = operand[0]; break;
    case 9: paragraph->topOfPage = operand[0]; break;
    // The leading count byte is skipped, for both kinds of tab change.
    case kTabChanges: ChangeTabs(paragraph, operand + 1, length - 1, false, true); break;
    case kTabChangesWithTolerance: ChangeTabs(paragraph, operand + 1, length - 1, true, true); break;
    case 16: paragraph->rightIndent = std::max(0, WordTwipsToEmu(SignedWord(operand))); break;
    case 17: paragraph->leftIndent = std::max(0, WordTwipsToEmu(SignedWord(operand))); break;
    // A hanging first line may reach back to the margin but not past it: with a left indent of 720
    // twips, -1000 becomes -720. The left indent used is the one in force at this moment, so the
    // order of the two modifiers matters.
    case 19: paragraph->firstIndent = std::max(-paragraph->leftIndent, WordTwipsToEmu(SignedWord(operand))); break;
    case 20: paragraph->forcedHeight = WordTwipsToEmu(SignedWord(operand)); break;
    case 21: paragraph->spaceBefore = WordTwipsToEmu(SignedWord(operand)); break;
    case 22: paragraph->spaceAfter = WordTwipsToEmu(SignedWord(operand)); break;
    // Table membership is not a paragraph property; the flags wait in the import state until the
    // paragraph's table mark is recorded.
    case 24: CurrentWordImport().currentFlags |= kWordMarkInTable; break;
    case 25: CurrentWordImport().currentFlags |= kWordMarkRowEnd; break;
    // The operand starts with its count byte, so the shading word begins at the second byte.
    case 56:
        if (length >= 3)
            paragraph->borderInfo.backgroundKolor = Word5Grey(Word5Bytes::BigEndian16(operand + 1));
        break;
    default: applyToRow(modifier); break;
    }
}

void ModifierInterpreter::applyToRow(const Modifier &modifier)
{
    WordRowRecord &row = CurrentWordImport().row;
    const uint8_t *operand = modifier.operand;
    const uint32_t length = modifier.length;
    // A range of cells [first, limit), within the row's 25.
    const auto cells = [](uint32_t first, uint32_t limit) {
        // An inverted range makes the loops below run zero times, and 20 to 40 is cut to 20 to 25.
        return std::pair<uint32_t, uint32_t>(std::min<uint32_t>(first, kMaxTableColumns),
                                             std::min<uint32_t>(limit, kMaxTableColumns));
    };
    switch (modifier.number) {
    // A negative word turns into a huge unsigned number, which AlignmentOf refuses.
    case 146: AlignmentOf(uint32_t(SignedWord(operand)), &row.table.align); break;
    case 147: row.table.leftMargin = std::max(0, WordTwipsToEmu(SignedWord(operand))); break;
    // The column widths below subtract this gap on both sides, so it takes effect only on widths
    // that are read after it.
    case 148:
        row.gapHalf = WordTwipsToEmu(SignedWord(operand));
        row.table.cellLeft = row.gapHalf;
        row.table.cellRight = row.gapHalf;
        break;
    case kCellDefinitions: {
        if (length < 3)
            break;
        const uint32_t cb = Word5Bytes::BigEndian16(operand);
        const uint32_t itcMac = operand[2];
        // The fixed part is a two-byte count and a cell count, followed by one more edge than
        // there are cells: 3 cells have 4 edges and end at 3 + 8 = 11.
        const uint32_t positionsEnd = 3 + 2 * (itcMac + 1);
        if (positionsEnd > length)
            break;
        const uint32_t n = std::min<uint32_t>(itcMac, kMaxTableColumns);
        for (uint32_t i = 0; i < n; ++i) {
            // A column is the distance between neighbouring edges less the gap on both sides.
            // Edges at 0 and 2000 twips with a half gap of 100 leave 1800.
            const int32_t width = SignedWord(operand + 3 + 2 * (i + 1)) - SignedWord(operand + 3 + 2 * i);
            row.table.columnWidths[i] = WordTwipsToEmu(width) - 2 * row.table.cellLeft;
        }
        // Cell descriptions of 10 bytes follow the edges and may be fewer than the cells. With cb
        // 40 and 3 cells, (40 - 6 - 3) / 10 = 3 are present; cells without one keep their borders.
        const int64_t tcRoom = (int64_t(cb) - 2 * int64_t(itcMac) - 3) / 10;
        const uint32_t tcCount = uint32_t(std::clamp<int64_t>(tcRoom, 0, n));
        for (uint32_t i = 0; i < tcCount && positionsEnd + 10 * (i + 1) <= length; ++i) {
            const uint8_t *tc = operand + positionsEnd + 10 * i;
            // One cell with a nonzero first word marks the whole row as having merged cells.
            if (Word5Bytes::BigEndian16(tc) != 0)
                row.mergedCells = 1;
            for (int side = 0; side < 4; ++side)
                _ConvertBorder(Word5Bytes::BigEndian16(tc + 2 + 2 * side), &row.cellBorders[i][side]);
        }
        break;
    }
    case 153: row.table.rowHeight = WordTwipsToEmu(SignedWord(operand)); break;
    case 154: {
        // The first byte counts bytes, two per cell, so 6 means 3 cells. The operand's real length
        // and the row's capacity limit it further.
        const uint32_t count = std::min<uint32_t>({operand[0] / 2u, (length - 1) / 2, kMaxTableColumns});
        for (uint32_t i = 0; i < count; ++i)
            row.cellKolors[i] = Word5Grey(Word5Bytes::BigEndian16(operand + 1 + 2 * i));
        break;
    }
    case 157:
        if (length >= 5) {
            const auto [first, limit] = cells(operand[1], operand[2]);
            for (uint32_t i = first; i < limit; ++i)
                row.cellKolors[i] = Word5Grey(Word5Bytes::BigEndian16(operand + 3));
        }
        break;
    case 158: InsertWordTableColumns(&row, operand, length, true); break;
    case 159: BW_ASSERT_FAILED("Unimplemented code"); break;
    case 160: {
        const auto [first, limit] = cells(operand[0], operand[1]);
        for (uint32_t i = first; i < limit; ++i)
            row.table.columnWidths[i] = WordTwipsToEmu(SignedWord(operand + 2)) - 2 * row.table.cellLeft;
        break;
    }
    case 163: {
        const auto [first, limit] = cells(operand[0], operand[1]);
        // One bit per side: a value of 5 sets sides 0 and 2, and the other two keep their borders.
        const uint8_t sides = operand[2];
        BorderInfo border;
        _ConvertBorder(Word5Bytes::BigEndian16(operand + 3), &border);
        for (uint32_t i = first; i < limit; ++i)
            for (int side = 0; side < 4; ++side)
                if (sides & (1 << side))
                    row.cellBorders[i][side] = border;
        break;
    }
    default: break;
    }
}

void ModifierInterpreter::applyToCharacters(CharProperties *characters, const Modifier &modifier)
{
    const uint8_t *operand = modifier.operand;
    const uint32_t length = modifier.length;
    // 0 off, 128 the style's, 129 the opposite of the style's, any other on.
    const auto toggle = [](uint8_t operandValue, uint8_t styleValue) -> uint8_t {
        switch (operandValue) {
        case 0: return 0;
        case 128: return styleValue;
        case 129: return styleValue ? 0 : 1;
        default: return 1;
        }
    };
    switch (modifier.number) {
    case 57:
        // Every field cleared; the size a cleared record has in the engine is
        // its fallback, since no size of 0 can be shown.
        *characters = Word5FreshCharacters();
        characters->quarto = kFallbackQuarto;
        characters->backgroundKolor = Kolor(0x64FFFFFFu);
        break;
    case 58: *characters = styleCharacters(); break;
    // The toggle looks at the style's value, not the current one: if the style is bold, 129 turns
    // bold off, even when an earlier modifier had already done so.
    case 60: characters->bold = toggle(operand[0], styleCharacters().bold); break;
    case 61: characters->italic = toggle(operand[0], styleCharacters().italic); break;
    case 62: characters->strikeThrough = operand[0]; break;
    // Shares its field with number 66, so the later of the two decides, and turning either off
    // clears both.
    case 65: characters->capStyle = operand[0] ? 3 : 0; break;
    case 66: characters->capStyle = operand[0] ? 1 : 0; break;
    case 67: characters->hidden = operand[0]; break;
    case 68: characters->fontIndex = _RemapFont(m_context, Word5Bytes::BigEndian16(operand), nullptr); break;
    case 69: characters->underline = operand[0]; break;
    // In the step form, shifting left drops the top bit and shifting back spreads the sign: 0x7F
    // becomes -1 and 0x03 stays 3.
    case 70:
        // A size in half points, or without one a signed 7-bit step count.
        if (operand[0] != 0)
            characters->quarto = Word5Quarto(operand[0]);
        else
            characters->quarto = Word5SteppedQuarto(characters->quarto, int8_t(uint8_t(operand[1] << 1)) >> 1);
        break;
    case 71: characters->expand = Word5Expand(operand[0]); break;
    case 73: Word5KolorOf(operand[0], &characters->textKolor); break;
    case 74: characters->quarto = Word5Quarto(operand[0]); break;
    case 75: characters->quarto = Word5SteppedQuarto(characters->quarto, int8_t(operand[0])); break;
    case 76: characters->subscript = Word5Subscript(int8_t(operand[0])); break;
    case 78:
    case 83:
        // The operand is a whole CHPX behind its length byte; one that claims more bytes than the
        // operand has is ignored.
        if (operand[0] <= length - 1)
            _ApplyChpxMajority(m_context, characters, styleCharacters(), operand + 1, operand[0]);
        break;
    case 79:
        if (length >= 3)
            characters->quarto = Word5Quarto(Word5Bytes::BigEndian16(operand + 1));
        break;
    case 80:
        // The signed byte counts double: 0xFE is -2 and lowers the value by 4, within the allowed
        // limits.
        if (length >= 2)
            characters->quarto = int16_t(std::clamp(characters->quarto + 2 * int32_t(int8_t(operand[1])),
                                                    int32_t(kMinQuarto), int32_t(kMaxQuarto)));
        break;
    default: break;
    }
}

} // namespace

Kolor Word5Grey(uint16_t shading)
{
    // Shading runs from 0, white, to 10000, black. A value of 2500 gives 2500 * 255 / 10000 = 63
    // and so a grey of 192.
    const uint8_t grey = uint8_t(255 - int32_t(uint32_t(shading) * 255 / 10000));
    return Kolor(grey, grey, grey, 100);
}

int16_t Word5SteppedQuarto(int16_t quarto, int32_t steps)
{
    // The step function works on a quarter of the stored value, rounded down, and its answer is
    // scaled back up: 50 enters as 12.
    return int16_t(std::clamp(4 * StepOffsetFontSize(quarto / 4, steps), int32_t(kMinQuarto), int32_t(kMaxQuarto)));
}

void _ConvertBorder(uint16_t border, BorderInfo *info)
{
    *info = BorderInfo{};
    info->lineKolor = Kolor(0x64000000u);
    info->innerKolor = kNoKolor;
    info->backgroundKolor = kNoKolor;
    info->borderKind = 9;
    // The word packs a line kind in bits 0 to 2, a weight in bits 6 to 8 and an offset in bits 9
    // to 13. For example, 0x0441 has kind 1, weight 1 and offset 2, which gives a width of 12700
    // EMU, one point, and an offset of 25400.
    const uint32_t weight = (border >> 6) & 7;
    const int32_t width = weight < 6 ? int32_t(weight) * 12700 : weight == 6 ? 12700 : 0;
    info->lineWidth = width;
    info->thickness = width;
    // Weight 6 is not a thickness but selects line style 2 at a width of one point, whatever the
    // kind bits say; weight 7 gives no width.
    info->lineStyle = weight == 6 ? 2 : (border & 7) != 0 ? 1 : 0;
    info->offset = int32_t((border >> 9) & 31) * 12700;
}

Word5Result _ApplyMolecule(Word5ImportContext *context, PropertyRecord *record, const uint8_t *modifiers,
                           uint32_t length, const Word5Style *style)
{
    ModifierInterpreter interpreter(context, style);
    uint32_t at = 0;
    while (at < length) {
        const uint8_t number = modifiers[at];
        // The length of an unknown number cannot be told, so nothing after it could be found; the
        // list is refused. Modifiers already carried out stay in the record.
        if (number >= kModifierCount)
            return Word5Failure(5018, Word5Result::kWrongStructure);
        const uint32_t modifierLength = ModifierLength(modifiers + at, length - at);
        // A modifier that runs past its list is not read.
        if (modifierLength == 0 || modifierLength > length - at)
            break;
        const Modifier modifier{number, modifiers + at + 1, modifierLength - 1};
        // Numbers 0 and 58 are the ones with no operand: 58 still acts, while 0 is stepped over.
        if (modifier.length > 0 || number == 58 || number == 159) {
            if (record->propType == kPropPara)
                interpreter.applyToParagraph(&record->props.paraProps, modifier);
            else if (record->propType == kPropChar)
                interpreter.applyToCharacters(&record->props.charProps, modifier);
        }
        // At least 1 here, so the loop always moves on.
        at += modifierLength;
    }
    return Word5Result::kDone;
}

Word5Result _ApplyPropModifier(Word5ImportContext *context, PropertyRecord *record, uint16_t prm,
                               const Word5Style *style)
{
    if (prm & 0x8000) {
        const uint32_t index = prm & 0x7FFF;
        // The top bit makes the rest an index: 0x8003 names list 3. An index with no list leaves
        // the record unchanged and is no failure.
        if (index >= context->propertyLists.size())
            return Word5Result::kDone;
        const Word5PropertyList &list = context->propertyLists[index];
        // Word5Bytes::at does not check, so a list's range must have been tested before it was put
        // in propertyLists.
        return _ApplyMolecule(context, record, context->file.at(list.offset), list.length, style);
    }
    // One modifier of a one-byte operand, its two bytes in file order.
    const uint8_t modifier[2] = {uint8_t(prm >> 8), uint8_t(prm & 0xFF)};
    // Numbers with a longer fixed length cannot be held in two bytes and are passed over. 0x3C01
    // is number 60 with operand 1, which turns bold on.
    if (modifier[0] < kModifierCount && kModifierLengths[modifier[0]] > 2)
        return Word5Result::kDone;
    return _ApplyMolecule(context, record, modifier, 2, style);
}
