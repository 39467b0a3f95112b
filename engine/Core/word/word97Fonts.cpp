/*
 * Turns the document's font table into a list of engine font indexes, held in the import context
 * in table order, so that a font number elsewhere in the document can index it directly.
 * ReadWordFonts walks the variable-length entries, and for each one InstalledNameFor tries several
 * names against the installed fonts before settling for a substitute. A missing or unreadable
 * table gives false and leaves the map untouched.
 */
#include "word/word97Context.h"

#include "bwFonts.h"
#include "layout/fonts.h"
#include "properties/fontNames.h"
#include "word/wordImportState.h"

// The font table (SttbfFfn): one FFN a font, each mapped to an installed
// font and entered in the engine's font names.

namespace {

constexpr uint32_t kFirstEntry = 4;
constexpr uint32_t kAltNameIndex = 5;
constexpr uint32_t kNameOffset = 40;

// The UTF-16 name from unit first of an entry's name, to its first zero unit.
QString EntryName(const uint8_t *entry, uint32_t entryBytes, uint32_t first)
{
    QString name;
    for (uint32_t at = kNameOffset + 2 * first; at + 2 <= entryBytes; at += 2) {
        const char16_t unit = WordU16(entry + at);
        if (unit == 0)
            break;
        name += QChar(unit);
    }
    return name;
}

// A face of the installed family with the traits, when the catalogue has it.
QString FaceWithTraits(const QString &name, bool bold, bool italic)
{
    const QString family = InstalledFamily(name);
    if (family.isEmpty() || (!bold && !italic))
        return name;
    const QString face = family + (bold ? QStringLiteral(" Bold") : QString()) + (italic ? QStringLiteral(" Italic") : QString());
    return FontExists(face) ? MapFontName(face) : name;
}

// Tries the full name, then the entry's alternate name, then the name without its bold and italic
// words. When each of them is substituted, the substitute for the full name is used.
QString InstalledNameFor(const uint8_t *entry, uint32_t entryBytes)
{
    const QString name = EntryName(entry, entryBytes, 0);
    bool substituted = false;
    const QString mapped = MapFontName(name, &substituted);
    const uint32_t alternateAt = entryBytes > kAltNameIndex ? entry[kAltNameIndex] : 0;
    if (substituted && alternateAt != 0) {
        bool altSubstituted = false;
        const QString alternate = MapFontName(EntryName(entry, entryBytes, alternateAt), &altSubstituted);
        if (!altSubstituted)
            return alternate;
    }
    QString withoutBold;
    QString withoutItalic;
    const bool bold = FontNameImpliesBold(name, &withoutBold);
    // Italic is looked for in what the bold test left, so when both hold, withoutItalic has lost
    // both words.
    const bool italic = FontNameImpliesItalic(bold ? withoutBold : name, &withoutItalic);
    if (bold || italic) {
        bool strippedSubstituted = false;
        const QString plain = MapFontName(italic ? withoutItalic : withoutBold, &strippedSubstituted);
        if (!strippedSubstituted)
            return FaceWithTraits(plain, bold, italic);
    }
    return mapped;
}

} // namespace

bool ReadWordFonts(WordImportContext &context)
{
    const uint32_t length = context.fib.lcbOf(FibPair::kSttbfFfn);
    if (length < kFirstEntry)
        return false;
    const std::optional<QByteArray> table =
        FetchWordData(context, WordStream::kTable0, context.fib.fcOf(FibPair::kSttbfFfn), length);
    if (!table)
        return false;
    const auto *bytes = reinterpret_cast<const uint8_t *>(table->constData());
    const uint32_t count = WordU16(bytes);
    context.fontMap.reserve(count);
    uint32_t at = kFirstEntry;
    for (uint32_t font = 0; font < count && at < length; ++font) {
        // The length byte does not count itself, hence the 1 added. An entry is thus at least one
        // byte, so the walk advances, and a last entry that claims too much is cut at the table's
        // end.
        const uint32_t entryBytes = std::min<uint32_t>(uint32_t(bytes[at]) + 1, length - at);
        context.fontMap.push_back(uint32_t(IndexOfFont(InstalledNameFor(bytes + at, entryBytes))));
        at += entryBytes;
    }
    return true;
}
