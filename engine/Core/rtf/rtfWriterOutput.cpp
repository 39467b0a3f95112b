#include "rtf/rtfWriterState.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "rtf/rtfKeys.h"

#include <charconv>

namespace {

void AppendNumber(std::string &output, int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    output.append(digits, size_t(end - digits));
}

void AppendHex(std::string &output, uint32_t byte)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    output += "\\'";
    output += kDigits[(byte >> 4) & 0xF];
    output += kDigits[byte & 0xF];
}

// The word a character stands for in RTF text; 0 for none.
uint32_t WordForUnit(char16_t unit)
{
    switch (unit) {
    case u'\t': return RtfKey("tab");
    case 0x2013: return RtfKey("endash");
    case 0x2014: return RtfKey("emdash");
    case 0x2018: return RtfKey("lquote");
    case 0x2019: return RtfKey("rquote");
    case 0x201C: return RtfKey("ldblquote");
    case 0x201D: return RtfKey("rdblquote");
    case 0x2022: return RtfKey("bullet");
    case 0x2028: return RtfKey("line");
    default: return 0;
    }
}

bool IsPlain(char16_t unit)
{
    return unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'{' && unit != u'}';
}

// RTF readers take \u as a signed 16-bit number: units above U+7FFF,
// surrogate halves among them, go out negative. The "?" is the fallback the
// header's \uc1 announces (some readers skip one character after \u whatever
// \uc says); it stands apart, after the word's space, where every reader
// finds it.
void EmitUnicodeWord(RtfWriterState &state, char16_t unit)
{
    _EmitControlAndValue(state, RtfKey("u"), int16_t(unit));
    _EmitStructure(state, " ?");
}

} // namespace

void _EmitControlWord(RtfWriterState &state, uint32_t row)
{
    BW_ASSERT(row != 0 && row < kRtfKeyCount, "nilRtfKey control word", return);
    _EmitControlWord(state, g_rtfKeyInfos[row].keyword);
}

void _EmitControlWord(RtfWriterState &state, std::string_view keyword)
{
    state.output += '\\';
    state.output += keyword;
    state.needSpace = true;
}

void _EmitControlAndValue(RtfWriterState &state, uint32_t row, int32_t value)
{
    BW_ASSERT(value != 0x7fffffff, "Uninitialized value");
    _EmitControlWord(state, row);
    AppendNumber(state.output, value);
}

uint32_t _RowOfWord(const char *keyword)
{
    return keyword ? RtfKeyOrder::Find(std::string_view(keyword)) : 0;
}

void _EmitStructure(RtfWriterState &state, std::string_view text)
{
    state.output += text;
    state.needSpace = false;
}

void _EmitParagraphMark(RtfWriterState &state)
{
    // \par rather than a backslash before the line end, which some readers
    // take for a line break.
    _EmitControlWord(state, RtfKey("par"));
    _EmitStructure(state, "\n");
}

void _EmitTextRun(RtfWriterState &state, const char16_t *units, int32_t count)
{
    std::string &output = state.output;
    for (int32_t i = 0; i < count;) {
        if (IsPlain(units[i])) {
            // Plain ASCII goes out a run at a time.
            if (state.needSpace)
                output += ' ';
            state.needSpace = false;
            const int32_t first = i;
            while (i < count && IsPlain(units[i]))
                ++i;
            output.append(units + first, units + i);
            continue;
        }
        const char16_t unit = units[i++];
        if (const uint32_t row = WordForUnit(unit)) {
            _EmitControlWord(state, row);
        } else if (unit == u'\\' || unit == u'{' || unit == u'}') {
            output += '\\';
            output += char(unit);
            state.needSpace = false;
        } else if (unit == 0x00A0) {
            _EmitStructure(state, "\\~");
        } else if (unit == 0x2011) {
            _EmitStructure(state, "\\_");
        } else if (unit == u'\n') {
            BW_ASSERT_FAILED("PARA_BREAK written as text");
            _EmitParagraphMark(state);
        } else if (unit == kKinkInLine || unit == kKinkParaEnd) {
            // Kinks are the knots' business.
        } else if (unit < 0x20) {
            AppendHex(output, unit);
            state.needSpace = false;
        } else {
            EmitUnicodeWord(state, unit);
        }
    }
}

void _EmitHexCharacter(RtfWriterState &state, uint32_t byte)
{
    AppendHex(state.output, byte);
    state.needSpace = false;
}

void _EmitCharPossiblyUnicode(RtfWriterState &state, char16_t unit)
{
    if (unit >= 0x20 && unit <= u'~' && unit != u';' && IsPlain(unit)) {
        _EmitTextRun(state, &unit, 1);
        return;
    }
    EmitUnicodeWord(state, unit);
}

int32_t _EmuToTwips(int32_t emu)
{
    return int32_t(float(emu) / 12700.0f * 20.0f);
}

void _EmitTextRunString(RtfWriterState &state, const QString &text)
{
    _EmitTextRun(state, reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

void _EmitDocText(RtfWriterState &state, int32_t firstCp, int32_t limitCp)
{
    VisitTextStretches(state.range.lumaretDoc, firstCp, limitCp, [&](const char16_t *units, int32_t count) {
        _EmitTextRun(state, units, count);
        return true;
    });
}

namespace {

// The text escaped as body text, except the units that pass the test, which
// go out as hexadecimal characters.
template <typename AsHex>
void EmitWithHexUnits(RtfWriterState &state, const QString &text, AsHex asHex)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    const int32_t count = int32_t(text.size());
    int32_t from = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (!asHex(units[i]))
            continue;
        _EmitTextRun(state, units + from, i - from);
        _EmitHexCharacter(state, units[i]);
        from = i + 1;
    }
    _EmitTextRun(state, units + from, count - from);
}

} // namespace

void _EmitTableName(RtfWriterState &state, const QString &name)
{
    if (state.needSpace && !name.isEmpty())
        state.output += ' ';
    state.needSpace = false;
    // A name is no document text: its control characters are characters,
    // not kinks or tabs, and ";" would end it.
    EmitWithHexUnits(state, name, [](char16_t unit) { return unit == u';' || unit < 0x20; });
}

void _EmitOneWord(RtfWriterState &state, const QString &text)
{
    // Readers take a space as the end of the word.
    EmitWithHexUnits(state, text, [](char16_t unit) { return unit == u' '; });
}
