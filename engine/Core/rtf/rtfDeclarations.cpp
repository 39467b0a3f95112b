/*
 * Reads the font table, the colour table and the colour opacities of an RTF into the parse state,
 * and looks fonts up again by their RTF number. Each reader pulls tokens until its group ends, and
 * passes the codes that end the reading on to its caller. The opacities refer to colours by index,
 * so they take effect only for colours already read. The end of the font table also settles the
 * default font that was waiting for it.
 */
#include "rtf/rtfDeclarations.h"

#include "bwFonts.h"
#include "bwLog.h"
#include "properties/fontNames.h"
#include "rtf/rtfCodePages.h"
#include "rtf/rtfKeys.h"
#include "rtf/rtfTokenizer.h"

#include <QString>

#include <optional>

namespace {

// Font numbers beyond this count as not declared, so that a number never
// makes the table larger than any font table of real input.
constexpr int32_t kMaxRtfFontNumber = 32767;

// Gathers one font's words and text until the next f word or a group end hands it to RecordFont.
struct FontInProgress
{
    int32_t number = 0;
    TextEncoding encoding = TextEncoding::Unknown;
    std::u16string name;
};

// Maps a declared font to an installed one and enters it under its number.
void RecordFont(RtfParseState &state, const FontInProgress &font)
{
    // A number out of range or a font without a name is dropped here, after its tokens were read,
    // so the rest of the table still counts.
    if (font.number < 0 || font.number > kMaxRtfFontNumber || font.name.empty())
        return;
    bool substituted = false;
    const QString name = QString::fromUtf16(font.name.data(), qsizetype(font.name.size()));
    const int32_t index = IndexOfFont(MapFontName(name, &substituted));
    // Font 5 in an empty table makes six entries. A number declared twice keeps the later font.
    if (size_t(font.number) >= state.fonts.size())
        state.fonts.resize(size_t(font.number) + 1);
    state.fonts[size_t(font.number)] = {substituted ? -index : index, font.encoding};
}

} // namespace

RtfCode _BuildFontMapping(RtfParseState &state)
{
    state.semicolonEndsText = true;
    const int32_t tableDepth = state.depth;
    std::optional<FontInProgress> font;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (RtfReadingEnded(code))
            return code;
        if (code == RtfCode::kGroupEnd) {
            if (font)
                RecordFont(state, *font);
            font.reset();
            // The depth has already dropped when the group end arrives. A font's own group inside
            // the table comes back to tableDepth and reading goes on; only the table's own end
            // goes below it.
            if (state.depth >= tableDepth)
                continue;
            if (state.fonts.empty())
                return _Malformed(state);
            state.semicolonEndsText = false;
            _ResolvePendingFormats(state);
            return kRtfContinue;
        }
        if (code == RtfCode::kText) {
            if (!font)
                return _Malformed(state);
            // A name can come in several pieces of text, so they are joined.
            font->name.append(state.tokenText);
            continue;
        }
        if (code != RtfCode::kControlWord)
            continue;
        switch (state.keyRow) {
        case RtfKey("f"):
            if (font)
                RecordFont(state, *font);
            font = FontInProgress{state.parameter, TextEncoding::Unknown, {}};
            break;
        case RtfKey("cpg"):
            if (font)
                font->encoding = _EncodingForCodePage(state.parameter);
            break;
        case RtfKey("fcharset"):
            // A code page wins over a character set in either order: cpg overwrites what is there,
            // while fcharset fills in only an unknown encoding.
            if (font && font->encoding == TextEncoding::Unknown)
                font->encoding = _EncodingForCharSet(state.parameter, state.defaultEncoding);
            break;
        default:
            break;
        }
    }
}

RtfCode _CreateColorTable(RtfParseState &state)
{
    state.semicolonEndsText = true;
    Kolor color = kBlackKolor;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        switch (code) {
        case RtfCode::kGroupEnd:
            state.semicolonEndsText = false;
            return kRtfContinue;
        case RtfCode::kText:
            if (!state.tokenText.empty())
                BW_ASSERT_FAILED("Non-nil color text");
            // One text token closes one colour, even an empty one, which keeps the indexes in
            // step. The exchange starts the next colour from black, so components that are not
            // named stay 0.
            state.colors.push_back(std::exchange(color, kBlackKolor));
            break;
        case RtfCode::kControlWord:
            if (state.keyRow == RtfKey("red"))
                color.red = uint8_t(state.parameter);
            else if (state.keyRow == RtfKey("green"))
                color.green = uint8_t(state.parameter);
            else if (state.keyRow == RtfKey("blue"))
                color.blue = uint8_t(state.parameter);
            break;
        case RtfCode::kEnd:
        case RtfCode::kFailure:
            return code;
        default:
            return _Malformed(state);
        }
    }
}

RtfCode _ReadColorOpacities(RtfParseState &state)
{
    std::optional<int32_t> current;
    for (;;) {
        const RtfCode code = _GetNextRtfToken(state, true, RtfTextMode::kRun);
        if (code == RtfCode::kGroupEnd)
            return kRtfContinue;
        if (RtfReadingEnded(code))
            return code;
        if (code != RtfCode::kControlWord)
            return _ScanToGroupEnd(state);
        // The index stays current until the next cf: cf2 and then lumralpha50 sets colour 2 to 50
        // percent. An index outside the colour table is ignored.
        if (state.keyRow == RtfKey("cf"))
            current = state.parameter;
        else if (state.keyRow == RtfKey("lumralpha") && current && *current >= 0
                 && size_t(*current) < state.colors.size())
            state.colors[size_t(*current)].alphaPercent = uint8_t(state.parameter);
    }
}

void _ResolvePendingFormats(RtfParseState &state)
{
    if (!state.pendingFont)
        return;
    bool substituted = false;
    const uint32_t font = _RemapRtfFont(state, *state.pendingFont, &substituted);
    const uint32_t index = font != kRtfNoFont ? font : 0;
    state.defaultFont = index;
    state.group.charProps.fontIndex = uint16_t(index);
    // The saved groups get the font as well, or closing a group would bring back the earlier one.
    for (RtfGroupState &saved : state.groupStack)
        saved.charProps.fontIndex = uint16_t(index);
    state.pendingFont.reset();
}

uint32_t _RemapRtfFont(const RtfParseState &state, int32_t rtfFont, bool *substituted, TextEncoding *encoding)
{
    *substituted = false;
    // On this early answer encoding is left untouched, so callers must check for kRtfNoFont first.
    if (rtfFont < 0 || size_t(rtfFont) >= state.fonts.size())
        return kRtfNoFont;
    const RtfFontEntry &entry = state.fonts[size_t(rtfFont)];
    if (entry.fontIndex == int32_t(kRtfNoFont))
        return kRtfNoFont;
    *substituted = entry.fontIndex < 0;
    if (encoding)
        *encoding = entry.encoding;
    return uint32_t(entry.fontIndex < 0 ? -entry.fontIndex : entry.fontIndex);
}
