#include "rtf/rtfTokenizer.h"

#include "bwLog.h"
#include "document/textFetch.h"
#include "rtf/rtfDeclarations.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfStructures.h"

#include <optional>
#include <utility>

namespace {

// What scanning a "\" or a character gave: a token, or nothing to answer yet.
using Scanned = std::optional<RtfCode>;

bool IsLetter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

int32_t UnitsLeft(const RtfParseState &state)
{
    return int32_t(state.source.size()) - state.position;
}

char16_t UnitAt(const RtfParseState &state, int32_t offset)
{
    return state.source[size_t(state.position + offset)];
}

RtfCode OneUnit(RtfParseState &state, char16_t unit)
{
    state.single = unit;
    state.tokenText = std::u16string_view(&state.single, 1);
    return RtfCode::kText;
}

RtfCode SpecialCharacter(RtfParseState &state, char16_t unit)
{
    state.single = unit;
    state.tokenText = {};
    return RtfCode::kSpecial;
}

RtfCode EndOfInput(RtfParseState &state)
{
    if (state.textOnly)
        return RtfCode::kEnd;
    BW_ASSERT_FAILED("No terminating }");
    return _Malformed(state);
}

TextEncoding CurrentEncoding(const RtfParseState &state)
{
    return state.group.fontEncoding != TextEncoding::Unknown ? state.group.fontEncoding
                                                             : state.defaultEncoding;
}

// The gathered bytes decoded into the text buffer, as the token's text; bytes
// that do not decode give no text.
RtfCode DecodeRawBytes(RtfParseState &state)
{
    const int32_t count = int32_t(state.rawBytes.size());
    int32_t capacity = count;
    state.textBuffer.resize(size_t(capacity));
    int32_t written = ConvertRawTextToUnicode(state.rawBytes.data(), count, CurrentEncoding(state),
                                              state.textBuffer.data(), &capacity);
    if (written == 0 && capacity > int32_t(state.textBuffer.size())) {
        state.textBuffer.resize(size_t(capacity));
        written = ConvertRawTextToUnicode(state.rawBytes.data(), count, CurrentEncoding(state),
                                          state.textBuffer.data(), &capacity);
    }
    state.tokenText = std::u16string_view(state.textBuffer.data(), size_t(written));
    return RtfCode::kText;
}

void OpenGroup(RtfParseState &state)
{
    ++state.position;
    ++state.depth;
    state.skipCount = 0;
    _ResolvePendingFormats(state);
    state.groupStack.push_back(state.group);
}

// Nothing when the reading goes on past the "}".
Scanned CloseGroup(RtfParseState &state, bool stopAtGroupEnd)
{
    ++state.position;
    if (state.depth-- < 2)
        return RtfCode::kEnd;
    _CloseLinkAtGroupEnd(state);
    if (!state.groupStack.empty()) {
        state.group = state.groupStack.back();
        state.groupStack.pop_back();
    }
    if (stopAtGroupEnd)
        return RtfCode::kGroupEnd;
    return std::nullopt;
}

// After "\'": the two hexadecimal digits. A fallback character is one byte;
// otherwise the bytes of the hexadecimal characters that follow are gathered
// and decoded together, so that a character of two bytes comes whole.
Scanned HexCharacter(RtfParseState &state, bool rawSingle, bool fallback)
{
    ++state.position;
    if (UnitsLeft(state) < 2)
        return std::nullopt;
    const int high = HexValue(UnitAt(state, 0));
    const int low = HexValue(UnitAt(state, 1));
    if (high < 0 || low < 0)
        return std::nullopt;
    state.position += 2;
    const char16_t byte = char16_t(high * 16 + low);
    if (rawSingle)
        return OneUnit(state, byte);
    state.rawBytes.assign(1, char(byte));
    while (!fallback && UnitsLeft(state) > 4 && int32_t(state.rawBytes.size()) < kRtfBufferLimit
           && UnitAt(state, 0) == u'\\' && UnitAt(state, 1) == u'\'' && HexValue(UnitAt(state, 2)) >= 0
           && HexValue(UnitAt(state, 3)) >= 0) {
        state.rawBytes.push_back(char(HexValue(UnitAt(state, 2)) * 16 + HexValue(UnitAt(state, 3))));
        state.position += 4;
    }
    return DecodeRawBytes(state);
}

// A page or column break. In this engine's own RTF a break that follows a
// paragraph mark stands for that mark.
Scanned BreakCharacter(RtfParseState &state, char16_t unit)
{
    // A cell breaks no page or column: there the break only ends its paragraph.
    if (state.group.inTable)
        return SpecialCharacter(state, u'\n');
    LumaretDoc *document = state.document;
    const int32_t before = InsertionCp(state) - 1;
    if (state.origin == RtfOrigin::kLumaret && before >= 0 && before < document->documentLength
        && CharacterAtCp(document, before) == u'\n') {
        StoreCharacterAtCp(document, before, unit);
        return std::nullopt;
    }
    return SpecialCharacter(state, unit);
}

// The words the tokenizer answers as characters.
Scanned TranslateWord(RtfParseState &state)
{
    switch (state.keyRow) {
    case RtfKey("bullet"):
        return OneUnit(state, 0x2022);
    case RtfKey("emdash"):
        return OneUnit(state, 0x2014);
    case RtfKey("endash"):
        return OneUnit(state, 0x2013);
    case RtfKey("emspace"):
        return OneUnit(state, 0x2003);
    case RtfKey("enspace"):
        return OneUnit(state, 0x2002);
    case RtfKey("qmspace"):
        return OneUnit(state, 0x2005);
    case RtfKey("lquote"):
        return OneUnit(state, 0x2018);
    case RtfKey("rquote"):
        return OneUnit(state, 0x2019);
    case RtfKey("ldblquote"):
        return OneUnit(state, 0x201C);
    case RtfKey("rdblquote"):
        return OneUnit(state, 0x201D);
    case RtfKey("tab"):
        state.tabSeen = true;
        return OneUnit(state, u'\t');
    case RtfKey("line"):
        return state.document->docType != kDocClip ? OneUnit(state, 0x2028) : SpecialCharacter(state, u'\n');
    case RtfKey("par"):
    case RtfKey("nestcell"):
    case RtfKey("nestrow"):
        return SpecialCharacter(state, u'\n');
    case RtfKey("cell"):
        return state.textOnly ? SpecialCharacter(state, u'\n') : RtfCode::kControlWord;
    case RtfKey("page"):
        return BreakCharacter(state, 0x000B);
    case RtfKey("column"):
        return BreakCharacter(state, 0x000C);
    case RtfKey("u"): {
        // Negative parameters name the units above U+7FFF.
        char16_t unit = char16_t(uint32_t(state.parameter) & 0xFFFF);
        state.skipCount = state.group.fallbackCount;
        // Symbol fonts put their glyphs there; other programs mean a bullet.
        if (unit >= 0xF020 && unit <= 0xF0FF && state.origin == RtfOrigin::kForeign)
            unit = 0x2022;
        return OneUnit(state, unit);
    }
    default:
        return RtfCode::kControlWord;
    }
}

// The parameter after a word: digits, perhaps after "-", and the one space
// that ends them; without digits the word's default. Digits past the range of
// 32 bits wrap around.
void ReadParameter(RtfParseState &state)
{
    bool negative = false;
    if (UnitsLeft(state) > 0 && UnitAt(state, 0) == u'-') {
        negative = true;
        ++state.position;
    }
    bool digits = false;
    uint32_t value = 0;
    while (UnitsLeft(state) > 0 && IsDigit(UnitAt(state, 0))) {
        value = value * 10 + uint32_t(UnitAt(state, 0) - u'0');
        digits = true;
        ++state.position;
    }
    if (UnitsLeft(state) > 0 && UnitAt(state, 0) == u' ')
        ++state.position;
    state.parameterGiven = digits;
    if (!digits) {
        _SetDefaultKeywordValue(state.keyRow, &state.parameter);
        return;
    }
    state.parameter = int32_t(negative ? 0u - value : value);
}

Scanned ControlWord(RtfParseState &state, bool fallback)
{
    const int32_t start = state.position;
    while (UnitsLeft(state) > 0 && (IsLetter(UnitAt(state, 0)) || UnitAt(state, 0) == u'_'))
        ++state.position;
    state.keyRow = _KeywordFromText(state.source.substr(size_t(start), size_t(state.position - start)));
    ReadParameter(state);
    state.keyIgnorable = std::exchange(state.ignorableNext, false);
    if (state.keyRow == 0) {
        // A destination this reader does not know goes whole.
        if (!state.keyIgnorable || state.skippingGroup)
            return std::nullopt;
        const RtfCode skipped = _ScanToGroupEnd(state);
        if (skipped == kRtfContinue)
            return std::nullopt;
        return skipped;
    }
    if (std::exchange(state.skipNextControlWord, false) || fallback)
        return std::nullopt;
    return TranslateWord(state);
}

// After a "\".
Scanned AfterBackslash(RtfParseState &state, bool rawSingle, bool fallback)
{
    ++state.position;
    if (UnitsLeft(state) == 0)
        return std::nullopt;
    const char16_t unit = UnitAt(state, 0);
    switch (unit) {
    case u'\r':
    case u'\n':
        ++state.position;
        return SpecialCharacter(state, u'\n');
    case u'\'':
        return HexCharacter(state, rawSingle, fallback);
    case u'*':
        ++state.position;
        state.ignorableNext = true;
        return std::nullopt;
    case u'\\':
    case u'{':
    case u'}':
        ++state.position;
        return OneUnit(state, unit);
    case u'_':
        ++state.position;
        return OneUnit(state, 0x2011);
    case u'~':
        ++state.position;
        return OneUnit(state, 0x00A0);
    default:
        if (IsLetter(unit))
            return ControlWord(state, fallback);
        // An optional hyphen, an index entry mark and other symbols.
        ++state.position;
        return std::nullopt;
    }
}

bool EndsText(char16_t unit)
{
    return unit == u'\\' || unit == u'{' || unit == u'}' || unit == u'\r' || unit == u'\n';
}

void SkipSpaces(RtfParseState &state)
{
    while (UnitsLeft(state) > 0 && UnitAt(state, 0) == u' ')
        ++state.position;
}

// Text up to the next "\", "{", "}" or line end, or (for a word) a space;
// fallback characters are dropped. A run longer than the buffer comes as
// several tokens.
RtfCode RunOfText(RtfParseState &state, RtfTextMode mode)
{
    if (mode == RtfTextMode::kWord)
        SkipSpaces(state);
    const int32_t start = state.position;
    state.rawBytes.clear();
    while (UnitsLeft(state) > 0 && int32_t(state.rawBytes.size()) < kRtfBufferLimit) {
        const char16_t unit = UnitAt(state, 0);
        if (EndsText(unit) || (mode == RtfTextMode::kWord && unit == u' ' && state.position > start))
            break;
        ++state.position;
        if (unit == u';' && state.semicolonEndsText)
            break;
        if (state.skipCount > 0) {
            --state.skipCount;
            continue;
        }
        if (unit == u'\t')
            state.tabSeen = true;
        // The input's units are its bytes.
        state.rawBytes.push_back(char(unit & 0xFF));
    }
    return DecodeRawBytes(state);
}

// Letters and underscores, answered as the control word they spell when the
// table holds it; anything else is read as a word.
RtfCode LettersOrWord(RtfParseState &state)
{
    SkipSpaces(state);
    const int32_t start = state.position;
    while (UnitsLeft(state) > 0 && (IsLetter(UnitAt(state, 0)) || UnitAt(state, 0) == u'_'))
        ++state.position;
    if (state.position == start)
        return RunOfText(state, RtfTextMode::kWord);
    const std::u16string_view word = state.source.substr(size_t(start), size_t(state.position - start));
    state.keyRow = _KeywordFromText(word);
    if (state.keyRow == 0) {
        state.tokenText = word;
        return RtfCode::kText;
    }
    _SetDefaultKeywordValue(state.keyRow, &state.parameter);
    state.keyIgnorable = false;
    return RtfCode::kControlWord;
}

} // namespace

int HexValue(char16_t unit)
{
    if (IsDigit(unit))
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

RtfCode _GetNextRtfToken(RtfParseState &state, bool stopAtGroupEnd, RtfTextMode mode)
{
    const bool rawSingle = std::exchange(state.rawSingleByte, false);
    while (UnitsLeft(state) > 0) {
        const char16_t unit = UnitAt(state, 0);
        switch (unit) {
        case u'\r':
        case u'\n':
            ++state.position;
            continue;
        case u'{':
            OpenGroup(state);
            continue;
        case u'}':
            if (const Scanned closed = CloseGroup(state, stopAtGroupEnd))
                return *closed;
            continue;
        case u'\\': {
            // A token that stands in for a \u's character counts as one and is dropped.
            const bool fallback = state.skipCount > 0;
            if (fallback)
                --state.skipCount;
            const Scanned escaped = AfterBackslash(state, rawSingle, fallback);
            if (escaped && !fallback)
                return *escaped;
            if (escaped && (*escaped == RtfCode::kEnd || *escaped == RtfCode::kMalformed))
                return *escaped;
            continue;
        }
        default:
            return mode == RtfTextMode::kLetters ? LettersOrWord(state) : RunOfText(state, mode);
        }
    }
    return EndOfInput(state);
}

RtfCode _ScanToGroupEnd(RtfParseState &state)
{
    BW_ASSERT(state.depth > 0, "Not in a group", return kRtfContinue);
    const int32_t start = state.depth;
    const bool wasSkipping = std::exchange(state.skippingGroup, true);
    RtfCode result = kRtfContinue;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (code == RtfCode::kEnd || code == RtfCode::kMalformed) {
            result = code;
            break;
        }
        if (code == RtfCode::kGroupEnd && state.depth < start)
            break;
        if (code == RtfCode::kControlWord && state.keyRow == RtfKey("bin")) {
            // Binary data: its length is the parameter, and it lies within the input.
            if (state.parameter < 0 || state.parameter > UnitsLeft(state)) {
                result = _Malformed(state);
                break;
            }
            state.position += state.parameter;
        }
    }
    state.skippingGroup = wasSkipping;
    return result;
}
