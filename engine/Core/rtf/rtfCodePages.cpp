/*
 * Turns the numbers RTF uses for code pages and character sets into text encodings. Both lookups
 * are binary searches in constant tables sorted by number. A character set is first turned into a
 * code page and then goes through the code page lookup, so the encodings are kept in one table
 * only. Numbers that are not listed give Windows Latin 1, so callers get an encoding for any
 * input.
 */
#include "rtf/rtfCodePages.h"

#include <algorithm>
#include <array>

namespace {

struct CodePageRow
{
    int32_t codePage;
    TextEncoding encoding;
};

// Sorted by code page. Rows whose encoding the platform lacks (Mac Symbol,
// Johab, and Mac Japanese, Korean, Arabic, Hebrew, Chinese and Thai) read as
// Windows Latin 1, as do the ones RTF writers use for Latin 1 text.
constexpr std::array<CodePageRow, 61> kCodePages = {{
    {37, TextEncoding::EBCDICUS},
    {42, TextEncoding::WindowsLatin1},
    {437, TextEncoding::DOSLatinUS},
    {708, TextEncoding::ArabicISO},
    {709, TextEncoding::ArabicISO},
    {710, TextEncoding::ArabicISO},
    {711, TextEncoding::ArabicISO},
    {720, TextEncoding::ArabicISO},
    {737, TextEncoding::DOSGreek},
    {775, TextEncoding::DOSBalticRim},
    {819, TextEncoding::WindowsLatin1},
    {850, TextEncoding::DOSLatin1},
    {851, TextEncoding::DOSGreek1},
    {852, TextEncoding::DOSLatin2},
    {855, TextEncoding::DOSCyrillic},
    {857, TextEncoding::DOSTurkish},
    {860, TextEncoding::DOSPortuguese},
    {861, TextEncoding::DOSIcelandic},
    {862, TextEncoding::DOSHebrew},
    {863, TextEncoding::DOSCanadianFrench},
    {864, TextEncoding::DOSArabic},
    {865, TextEncoding::DOSNordic},
    {866, TextEncoding::DOSRussian},
    {869, TextEncoding::DOSGreek2},
    {874, TextEncoding::WindowsThai},
    {932, TextEncoding::WindowsJapanese},
    {936, TextEncoding::WindowsSimplifiedChinese},
    {949, TextEncoding::WindowsKorean},
    {950, TextEncoding::WindowsTraditionalChinese},
    {1250, TextEncoding::Windows1250},
    {1251, TextEncoding::Windows1251},
    {1252, TextEncoding::WindowsLatin1},
    {1253, TextEncoding::Windows1253},
    {1254, TextEncoding::Windows1254},
    {1255, TextEncoding::Windows1255},
    {1256, TextEncoding::Windows1256},
    {1257, TextEncoding::Windows1257},
    {1258, TextEncoding::Windows1258},
    {1361, TextEncoding::WindowsLatin1},
    {10000, TextEncoding::MacRoman},
    {10001, TextEncoding::WindowsLatin1},
    {10002, TextEncoding::Big5},
    {10003, TextEncoding::WindowsLatin1},
    {10004, TextEncoding::WindowsLatin1},
    {10005, TextEncoding::WindowsLatin1},
    {10006, TextEncoding::MacGreek},
    {10007, TextEncoding::MacCyrillic},
    {10008, TextEncoding::WindowsLatin1},
    {10021, TextEncoding::WindowsLatin1},
    {10029, TextEncoding::MacCentralEurope},
    {10081, TextEncoding::MacTurkish},
    {57002, TextEncoding::ISCIIDevanagari},
    {57003, TextEncoding::ISCIIBengali},
    {57004, TextEncoding::ISCIITamil},
    {57005, TextEncoding::ISCIITelugu},
    {57006, TextEncoding::WindowsLatin1},
    {57007, TextEncoding::ISCIIOriya},
    {57008, TextEncoding::ISCIIKannada},
    {57009, TextEncoding::ISCIIMalayalam},
    {57010, TextEncoding::ISCIIGujarati},
    {57011, TextEncoding::WindowsLatin1},
}};

// Names a code page rather than an encoding, so a change to a row of kCodePages also reaches the
// character sets that point to it.
struct CharSetRow
{
    int32_t charSet;
    int32_t codePage;
};

// Sets 0 and 1 have no row because _EncodingForCharSet answers them before it searches.
constexpr std::array<CharSetRow, 29> kCharSets = {{
    {2, 42},      {77, 10000},  {78, 10001}, {79, 10003},  {80, 10008}, {81, 10002},
    {83, 10005},  {84, 10004},  {85, 10006}, {86, 10081},  {87, 10021}, {88, 10029},
    {89, 10007},  {128, 932},   {129, 949},  {130, 1361},  {134, 936},  {136, 950},
    {161, 1253},  {162, 1254},  {163, 1258}, {177, 1255},  {178, 1256}, {186, 1257},
    {204, 1251},  {222, 874},   {238, 1250}, {254, 437},   {255, 850},
}};

// The binary searches need ascending order, so a row put in the wrong place stops the build. An
// array size larger than the number of rows fails here too, since the unfilled rows at the end
// would hold 0.
static_assert(std::is_sorted(kCodePages.begin(), kCodePages.end(),
                             [](const CodePageRow &a, const CodePageRow &b) { return a.codePage < b.codePage; }));
static_assert(std::is_sorted(kCharSets.begin(), kCharSets.end(),
                             [](const CharSetRow &a, const CharSetRow &b) { return a.charSet < b.charSet; }));

} // namespace

TextEncoding _EncodingForCodePage(int32_t codePage)
{
    // lower_bound gives the first row that is not below the number, which need not be a match.
    // Code page 1000 lands on the row for 1250, and 60000 lands on the end, so both tests below
    // are needed before the row is used, the end test first.
    const auto row = std::lower_bound(kCodePages.begin(), kCodePages.end(), codePage,
                                      [](const CodePageRow &entry, int32_t page) { return entry.codePage < page; });
    return row != kCodePages.end() && row->codePage == codePage ? row->encoding : TextEncoding::WindowsLatin1;
}

TextEncoding _EncodingForCharSet(int32_t charSet, TextEncoding defaultEncoding)
{
    if (charSet == 0)
        return TextEncoding::WindowsLatin1;
    // The answer depends on the document here, so it comes from the caller and not from the table.
    if (charSet == 1)
        return defaultEncoding;
    const auto row = std::lower_bound(kCharSets.begin(), kCharSets.end(), charSet,
                                      [](const CharSetRow &entry, int32_t set) { return entry.charSet < set; });
    // Set 161 gives code page 1253 and so Windows1253. Set 130 is listed as well, but its code
    // page 1361 reads as Windows Latin 1.
    return row != kCharSets.end() && row->charSet == charSet ? _EncodingForCodePage(row->codePage)
                                                             : TextEncoding::WindowsLatin1;
}
