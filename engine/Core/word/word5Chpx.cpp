/*
 * Decodes a CHPX, the character formatting of a run, and works it into a character record in one
 * of two ways. Both decode through Word5Chpx::From and convert units with the same small helpers.
 * _ApplyChpx lets the flag bits choose what changes, while _ApplyChpxMajority compares values and
 * puts the style's back where they agree. Fonts go through the context's font map, which a lookup
 * can extend.
 */
#include "word/word5Steps.h"

#include "bwLog.h"
#include "properties/property.h"

#include <algorithm>
#include <cstring>

namespace {

// Flag bits of a CHPX's first word.
constexpr uint16_t kChpxBold = 0x8000;
constexpr uint16_t kChpxItalic = 0x4000;
constexpr uint16_t kChpxStrike = 0x2000;
constexpr uint16_t kChpxSmallCaps = 0x0400;
constexpr uint16_t kChpxCaps = 0x0200;
constexpr uint16_t kChpxHidden = 0x0100;
constexpr uint16_t kChpxSpecial = 0x0040;
constexpr uint16_t kChpxColour = 0x0020;
constexpr uint16_t kChpxFont = 0x0010;
constexpr uint16_t kChpxSize = 0x0008;
constexpr uint16_t kChpxUnderline = 0x0004;
constexpr uint16_t kChpxPosition = 0x0002;
constexpr uint16_t kChpxSpacing = 0x0001;

constexpr uint32_t kPictureOffsetMask = 0x00FFFFFF;

// The order is the file's colour index: 0 is the colour fresh records start with, 5 is Kolor(255,
// 0, 0, 100).
constexpr Kolor kWordKolors[] = {
    Kolor(0x64000000u), Kolor(0, 0, 255, 100),   Kolor(0, 255, 255, 100), Kolor(0, 255, 0, 100),
    Kolor(255, 0, 255, 100), Kolor(255, 0, 0, 100), Kolor(255, 255, 0, 100), Kolor(0x64FFFFFFu),
};

} // namespace

Word5Chpx Word5Chpx::From(const uint8_t *bytes, uint32_t length)
{
    // A CHPX may stop after any byte; the zero padding makes the fields it leaves out read as 0.
    uint8_t padded[kWord5MaxChpxBytes] = {};
    std::memcpy(padded, bytes, std::min(length, kWord5MaxChpxBytes));
    Word5Chpx chpx;
    chpx.flags = Word5Bytes::BigEndian16(padded);
    chpx.ftc = Word5Bytes::BigEndian16(padded + 2);
    chpx.halfPoints = padded[4];
    // The byte is signed: 0xFA is -6, a lowered position.
    chpx.position = int8_t(padded[5]);
    chpx.layout = Word5Bytes::BigEndian16(padded + 6);
    chpx.picturePosition = Word5Bytes::BigEndian32(padded + 8) & kPictureOffsetMask;
    chpx.largeHalfPoints = Word5Bytes::BigEndian16(padded + 12);
    return chpx;
}

int16_t Word5Chpx::quarto() const
{
    // A large size other than 0 takes precedence over the one-byte size, which ends at 255.
    return Word5Quarto(largeHalfPoints != 0 ? largeHalfPoints : halfPoints);
}

CharProperties Word5FreshCharacters()
{
    CharProperties record{};
    record.textKolor = kWordKolors[0];
    record.backgroundKolor = kNoKolor;
    return record;
}

int16_t Word5Quarto(int32_t halfPoints)
{
    // Half-points double into quarter-points: 24 gives 48. The clamp comes before the cast, so a
    // large size cannot wrap in 16 bits.
    return int16_t(std::clamp(2 * halfPoints, int32_t(kMinQuarto), int32_t(kMaxQuarto)));
}

// The result has 12,700 units to the point: 6 half-points raised give -38,100, and -6 give 38,100.
int32_t Word5Subscript(int32_t halfPoints)
{
    // Word raises with positive values; the engine lowers with them.
    return -(int32_t(float(halfPoints) * 12700.0f) / 2);
}

// Takes quarter-points and answers in 12,700ths of a point: 6 gives 19,050, and 60 stands for -4
// and gives -12,700.
int32_t Word5Expand(uint32_t spacing)
{
    // Six bits, 57 to 63 standing for -7 to -1.
    const int32_t quarterPoints = spacing >= 57 ? int32_t(spacing) - 64 : int32_t(spacing);
    return int32_t(float(quarterPoints) * 12700.0f) / 4;
}

bool Word5KolorOf(uint32_t index, Kolor *kolor)
{
    // Indexes past the eight colours name none: the colour stays.
    if (index >= std::size(kWordKolors))
        return false;
    *kolor = kWordKolors[index];
    return true;
}

void _ApplyChpx(Word5ImportContext *context, CharProperties *record, const uint8_t *bytes, uint32_t length,
                Word5Special *special)
{
    // Nothing of an oversized CHPX is applied.
    if (length > kWord5MaxChpxBytes) {
        BW_ASSERT_FAILED("CHPX larger than CharProperties");
        return;
    }
    const Word5Chpx chpx = Word5Chpx::From(bytes, length);
    const uint16_t flags = chpx.flags;
    // These bits toggle what the record already holds: a set bold bit on a bold record turns bold
    // off. Applying the same CHPX twice therefore undoes them, and the record must hold its base
    // values first.
    record->bold ^= (flags & kChpxBold) ? 1 : 0;
    record->italic ^= (flags & kChpxItalic) ? 1 : 0;
    record->strikeThrough ^= (flags & kChpxStrike) ? 1 : 0;
    record->hidden ^= (flags & kChpxHidden) ? 1 : 0;
    record->capStyle = (flags & kChpxCaps) ? 1 : 0;
    // From here a field counts only when its flag is set; without the test, a zero from a field
    // left out would overwrite the record.
    if (flags & kChpxUnderline)
        record->underline = chpx.underline();
    if (flags & kChpxColour)
        Word5KolorOf(chpx.colourIndex(), &record->textKolor);
    if (flags & kChpxFont)
        record->fontIndex = _RemapFont(context, chpx.ftc, nullptr);
    if (flags & kChpxSize)
        record->quarto = chpx.quarto();
    if (flags & kChpxPosition)
        record->subscript = Word5Subscript(chpx.position);
    if (flags & kChpxSpacing)
        record->expand = Word5Expand(chpx.spacing());
    if (flags & kChpxSpecial) {
        // Checked last, so the other changes are already in the record when a caller that passed
        // no special is turned back.
        if (!special) {
            BW_ASSERT_FAILED("Unexpected isSpecial");
            return;
        }
        special->special = true;
        special->picturePosition = chpx.picturePosition;
    }
}

// Flags do not choose the fields here, so a value left out takes part as 0. With a record and CHPX
// both bold and a style that is not, bold becomes 0; if record and CHPX differ, the record stays.
void _ApplyChpxMajority(Word5ImportContext *context, CharProperties *record, const CharProperties &style,
                        const uint8_t *bytes, uint32_t length)
{
    if (length > kWord5MaxChpxBytes)
        return;
    const Word5Chpx chpx = Word5Chpx::From(bytes, length);
    // A value the CHPX gives, met again, falls back to the style's.
    const auto revert = [](auto &current, auto given, auto styleValue) {
        if (current == given)
            current = styleValue;
    };
    revert(record->bold, uint8_t((chpx.flags & kChpxBold) ? 1 : 0), style.bold);
    revert(record->italic, uint8_t((chpx.flags & kChpxItalic) ? 1 : 0), style.italic);
    revert(record->underline, int32_t(chpx.underline()), style.underline);
    revert(record->capStyle, (chpx.flags & kChpxSmallCaps) ? 3 : (chpx.flags & kChpxCaps) ? 1 : 0, style.capStyle);
    revert(record->strikeThrough, uint8_t((chpx.flags & kChpxStrike) ? 1 : 0), style.strikeThrough);
    revert(record->hidden, uint8_t((chpx.flags & kChpxHidden) ? 1 : 0), style.hidden);
    // An index that names no colour is compared as colour 0, since Word5KolorOf then leaves the
    // variable alone.
    Kolor colour = kWordKolors[0];
    Word5KolorOf(chpx.colourIndex(), &colour);
    revert(record->textKolor, colour, style.textKolor);
    // The size may stand in either field, so both are tried in turn; the second test sees the
    // result of the first.
    revert(record->quarto, int16_t(2 * chpx.halfPoints), style.quarto);
    revert(record->quarto, int16_t(2 * chpx.largeHalfPoints), style.quarto);
    revert(record->subscript, Word5Subscript(chpx.position), style.subscript);
    revert(record->expand, Word5Expand(chpx.spacing()), style.expand);
    // Without a name, a font number not met before adds a placeholder to the map and is compared
    // as font 0.
    revert(record->fontIndex, _RemapFont(context, chpx.ftc, nullptr), style.fontIndex);
}
