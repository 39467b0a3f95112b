/*
 * Builds and serves the map from Word font numbers to engine fonts. _ReadFontTable feeds each name
 * in the file to _RemapFont, which the formatting steps also call without a name to look a number
 * up. The map stays sorted by ftc, as the binary search needs.
 */
#include "word/word5Steps.h"

#include "bwFonts.h"
#include "bwTextEncoding.h"
#include "properties/fontNames.h"

#include <algorithm>

namespace {

constexpr uint32_t kFontMapAllocation = 20;

// The entry of a name: the installed font the name maps to.
Word5FontEntry NamedEntry(uint32_t ftc, const QString &name)
{
    bool substituted = false;
    const QString installed = MapFontName(name, &substituted);
    return Word5FontEntry{ftc, uint32_t(IndexOfFont(installed)), substituted, false};
}

uint16_t EngineFont(uint32_t fontIndex)
{
    // The mark for no font, 65535, would fit in 16 bits and pass for an index, so it becomes font
    // 0.
    return fontIndex == kNoWord5Font ? 0 : uint16_t(fontIndex);
}

} // namespace

uint16_t _RemapFont(Word5ImportContext *context, uint32_t ftc, const QString *name)
{
    std::vector<Word5FontEntry> &fonts = context->fonts;
    const auto at = std::lower_bound(fonts.begin(), fonts.end(), ftc,
                                     [](const Word5FontEntry &entry, uint32_t value) { return entry.ftc < value; });
    if (at != fonts.end() && at->ftc == ftc) {
        // Only a name can replace a placeholder. An entry made from a name stays as it is, so of
        // two names for one number the first holds.
        if (!name || !at->placeholder)
            return EngineFont(at->fontIndex);
        *at = NamedEntry(ftc, *name);
        return EngineFont(at->fontIndex);
    }
    const Word5FontEntry entry = name ? NamedEntry(ftc, *name) : Word5FontEntry{ftc, kNoWord5Font, false, true};
    // Inserting at the lower bound keeps the order.
    fonts.insert(at, entry);
    return EngineFont(entry.fontIndex);
}

Word5Result _ReadFontTable(Word5ImportContext *context)
{
    const Word5Bytes &file = context->file;
    const Word5Fib &fib = context->fib;
    context->fonts.clear();
    // No font table is not a failure: numbers met later become placeholders.
    if (fib.cbSttbfFfn == 0) {
        context->fonts.reserve(kFontMapAllocation);
        return Word5Result::kDone;
    }
    const uint32_t end = fib.fcSttbfFfn + fib.cbSttbfFfn;
    if (!file.has(fib.fcSttbfFfn, fib.cbSttbfFfn) || fib.cbSttbfFfn < 2)
        return Word5Failure(5031, Word5Result::kWrongStructure);
    const uint32_t count = file.u16(fib.fcSttbfFfn);
    uint32_t at = fib.fcSttbfFfn + 2;
    for (uint32_t i = 0; i < count; ++i) {
        // Each entry: u16 not read, u16 ftc, a length byte and the name.
        if (at + 5 > end)
            return Word5Failure(5031, Word5Result::kWrongStructure);
        const uint32_t ftc = file.u16(at + 2);
        const uint32_t nameLength = file.u8(at + 4);
        // The check above keeps end - at - 5 from wrapping below zero.
        if (nameLength > end - at - 5)
            return Word5Failure(5031, Word5Result::kWrongStructure);
        const std::optional<QString> name =
            DecodeText(QByteArrayView(file.at(at + 5), nameLength), TextEncoding::MacRoman);
        if (!name)
            return Word5Failure(5033, Word5Result::kFailed);
        _RemapFont(context, ftc, &*name);
        // A name of 6 bytes moves on by 11.
        at += 5 + nameLength;
    }
    return Word5Result::kDone;
}
