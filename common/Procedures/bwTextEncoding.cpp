#include "bwTextEncoding.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <mutex>

namespace {

struct NamedEncoding {
    const char *name; // as charsets name it, compared ignoring case
    TextEncoding encoding;
};

constexpr std::array<NamedEncoding, 18> kEncodingNames = {{
    {"utf-8", TextEncoding::UTF8},
    {"utf-16", TextEncoding::UTF16},
    {"iso-8859-1", TextEncoding::Latin1},
    {"windows-1252", TextEncoding::WindowsLatin1},
    {"us-ascii", TextEncoding::ASCII},
    {"utf-16be", TextEncoding::UTF16BigEndian},
    {"utf-16le", TextEncoding::UTF16LittleEndian},
    {"iso-8859-2", TextEncoding::Latin2},
    {"iso-2022-jp", TextEncoding::ISO2022JP},
    {"euc-jp", TextEncoding::EUCJP},
    {"shift_jis", TextEncoding::ShiftJIS},
    {"utf-32", TextEncoding::UTF32},
    {"utf-32be", TextEncoding::UTF32BigEndian},
    {"utf-32le", TextEncoding::UTF32LittleEndian},
    {"windows-1250", TextEncoding::Windows1250},
    {"windows-1251", TextEncoding::Windows1251},
    {"windows-1253", TextEncoding::Windows1253},
    {"windows-1254", TextEncoding::Windows1254},
}};

// The converter names of the text library.
const char *ConverterName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::UTF8: return "UTF-8";
    case TextEncoding::UTF16: return "UTF-16";
    case TextEncoding::Latin1: return "ISO-8859-1";
    case TextEncoding::WindowsLatin1: return "windows-1252";
    case TextEncoding::ASCII: return "US-ASCII";
    case TextEncoding::UTF16BigEndian: return "UTF-16BE";
    case TextEncoding::UTF16LittleEndian: return "UTF-16LE";
    case TextEncoding::Latin2: return "ISO-8859-2";
    case TextEncoding::ISO2022JP: return "ISO-2022-JP";
    case TextEncoding::EUCJP: return "EUC-JP";
    case TextEncoding::ShiftJIS: return "Shift_JIS";
    case TextEncoding::UTF32: return "UTF-32";
    case TextEncoding::UTF32BigEndian: return "UTF-32BE";
    case TextEncoding::UTF32LittleEndian: return "UTF-32LE";
    case TextEncoding::Windows1250: return "windows-1250";
    case TextEncoding::Windows1251: return "windows-1251";
    case TextEncoding::Windows1253: return "windows-1253";
    case TextEncoding::Windows1254: return "windows-1254";
    case TextEncoding::MacRoman: return "macintosh";
    case TextEncoding::EBCDICUS: return "ibm-37";
    case TextEncoding::DOSLatinUS: return "ibm-437";
    case TextEncoding::DOSGreek: return "ibm-737";
    case TextEncoding::DOSBalticRim: return "ibm-775";
    case TextEncoding::DOSLatin1: return "ibm-850";
    case TextEncoding::DOSGreek1: return "ibm-851";
    case TextEncoding::DOSLatin2: return "ibm-852";
    case TextEncoding::DOSCyrillic: return "ibm-855";
    case TextEncoding::DOSTurkish: return "ibm-857";
    case TextEncoding::DOSPortuguese: return "ibm-860";
    case TextEncoding::DOSIcelandic: return "ibm-861";
    case TextEncoding::DOSHebrew: return "ibm-862";
    case TextEncoding::DOSCanadianFrench: return "ibm-863";
    case TextEncoding::DOSArabic: return "ibm-864";
    case TextEncoding::DOSNordic: return "ibm-865";
    case TextEncoding::DOSRussian: return "ibm-866";
    case TextEncoding::DOSGreek2: return "ibm-869";
    case TextEncoding::ArabicISO: return "ISO-8859-6";
    case TextEncoding::WindowsThai: return "windows-874";
    case TextEncoding::WindowsJapanese: return "windows-31j";
    case TextEncoding::WindowsSimplifiedChinese: return "windows-936";
    case TextEncoding::WindowsKorean: return "windows-949";
    case TextEncoding::WindowsTraditionalChinese: return "windows-950";
    case TextEncoding::Windows1255: return "windows-1255";
    case TextEncoding::Windows1256: return "windows-1256";
    case TextEncoding::Windows1257: return "windows-1257";
    case TextEncoding::Windows1258: return "windows-1258";
    case TextEncoding::Big5: return "Big5";
    case TextEncoding::MacGreek: return "x-mac-greek";
    case TextEncoding::MacCyrillic: return "x-mac-cyrillic";
    case TextEncoding::MacCentralEurope: return "x-mac-centraleurroman";
    case TextEncoding::MacTurkish: return "x-mac-turkish";
    case TextEncoding::ISCIIDevanagari: return "ISCII,version=0";
    case TextEncoding::ISCIIBengali: return "ISCII,version=1";
    case TextEncoding::ISCIIGujarati: return "ISCII,version=3";
    case TextEncoding::ISCIIOriya: return "ISCII,version=4";
    case TextEncoding::ISCIITamil: return "ISCII,version=5";
    case TextEncoding::ISCIITelugu: return "ISCII,version=6";
    case TextEncoding::ISCIIKannada: return "ISCII,version=7";
    case TextEncoding::ISCIIMalayalam: return "ISCII,version=8";
    case TextEncoding::Unknown: break;
    }
    return nullptr;
}

// Where the text library's tables of DOS code pages differ from the code
// pages as Windows defines them, Windows' characters.
struct ByteOverride {
    TextEncoding encoding;
    uint8_t byte;
    char16_t unit;
};

constexpr std::array<ByteOverride, 11> kWindowsOverrides = {{
    {TextEncoding::DOSLatinUS, 0xE6, u'\u00B5'},
    {TextEncoding::DOSLatin2, 0xAA, u'\u00AC'},
    {TextEncoding::DOSPortuguese, 0xE6, u'\u00B5'},
    {TextEncoding::DOSIcelandic, 0xE6, u'\u00B5'},
    {TextEncoding::DOSHebrew, 0xE6, u'\u00B5'},
    {TextEncoding::DOSCanadianFrench, 0xE6, u'\u00B5'},
    {TextEncoding::DOSArabic, 0xD7, u'\uFEC1'},
    {TextEncoding::DOSArabic, 0xD8, u'\uFEC5'},
    {TextEncoding::DOSArabic, 0xF1, u'\u0651'},
    {TextEncoding::DOSNordic, 0xE6, u'\u00B5'},
    {TextEncoding::DOSGreek2, 0xEF, u'\u0384'},
}};

bool HasWindowsOverrides(TextEncoding encoding)
{
    return std::any_of(kWindowsOverrides.begin(), kWindowsOverrides.end(),
                       [&](const ByteOverride &entry) { return entry.encoding == encoding; });
}

// The character of every byte of a single-byte encoding with Windows'
// overrides; 0 for a byte that is none (other than byte 0).
using ByteTable = std::array<char16_t, 256>;

ByteTable BuildByteTable(TextEncoding encoding, const char *converterName)
{
    ByteTable table{};
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUConverterPointer converter(ucnv_open(converterName, &status));
    ucnv_setToUCallBack(converter.getAlias(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    for (int byte = 0; byte < 256 && U_SUCCESS(status); ++byte) {
        const char in = char(byte);
        UChar out[2];
        UErrorCode byteStatus = U_ZERO_ERROR;
        if (ucnv_toUChars(converter.getAlias(), out, 2, &in, 1, &byteStatus) == 1 && U_SUCCESS(byteStatus))
            table[size_t(byte)] = char16_t(out[0]);
    }
    for (const ByteOverride &entry : kWindowsOverrides) {
        if (entry.encoding == encoding)
            table[entry.byte] = entry.unit;
    }
    return table;
}

std::optional<QString> DecodeByTable(QByteArrayView bytes, TextEncoding encoding, const char *converterName)
{
    static std::mutex mutex;
    static std::map<TextEncoding, ByteTable> tables;
    ByteTable table;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        auto found = tables.find(encoding);
        if (found == tables.end())
            found = tables.emplace(encoding, BuildByteTable(encoding, converterName)).first;
        table = found->second;
    }
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = uint8_t(bytes[i]);
        if (table[byte] == 0 && byte != 0)
            return std::nullopt;
        out[i] = table[byte];
    }
    return text;
}

std::optional<QString> DecodeZeroTerminated(const char *bytes, TextEncoding encoding)
{
    if (!bytes)
        return std::nullopt;
    return DecodeText(QByteArrayView(bytes, qstrlen(bytes)), encoding);
}

} // namespace

TextEncoding identifyStringEncoding(const QString &self)
{
    for (const NamedEncoding &named : kEncodingNames) {
        if (self.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.encoding;
    }
    return TextEncoding::Unknown;
}

std::optional<QString> DecodeText(QByteArrayView bytes, TextEncoding encoding)
{
    const char *converterName = ConverterName(encoding);
    if (!converterName || bytes.size() >= std::numeric_limits<int32_t>::max() / 2)
        return std::nullopt;
    if (HasWindowsOverrides(encoding))
        return DecodeByTable(bytes, encoding, converterName);
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUConverterPointer converter(ucnv_open(converterName, &status));
    // Stop at the first byte sequence the encoding does not define.
    ucnv_setToUCallBack(converter.getAlias(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // No encoding gives more than two UTF-16 units for a byte (ISCII's do give two).
    QString text(bytes.size() * 2 + 1, Qt::Uninitialized);
    const int32_t length =
        ucnv_toUChars(converter.getAlias(), reinterpret_cast<UChar *>(text.data()),
                      int32_t(text.size()), bytes.data(), int32_t(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    text.truncate(length);
    return text;
}

int32_t ConvertRawTextToUnicode(const char *bytes, int32_t count, TextEncoding encoding, char16_t *buffer,
                                int32_t *capacity)
{
    if (!bytes || count <= 0 || !capacity)
        return 0;
    const std::optional<QString> text = DecodeText(QByteArrayView(bytes, count), encoding);
    if (!text || text->isEmpty())
        return 0;
    const auto needed = static_cast<int32_t>(text->size());
    if (!buffer || needed > *capacity) {
        *capacity = needed;
        return 0;
    }
    std::copy_n(reinterpret_cast<const char16_t *>(text->utf16()), needed, buffer);
    return needed;
}

std::optional<QString> stringWithASCIIString(const char *bytes)
{
    return DecodeZeroTerminated(bytes, TextEncoding::ASCII);
}

std::optional<QString> stringWithMacString(const char *bytes)
{
    return DecodeZeroTerminated(bytes, TextEncoding::MacRoman);
}

std::optional<QString> initWithDataInUnknownFormat(QByteArrayView data, TextEncoding *encoding)
{
    TextEncoding used = TextEncoding::UTF8;
    std::optional<QString> text;
    const bool longEnoughForMark = data.size() >= 2;
    if (longEnoughForMark && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xFE) {
        used = TextEncoding::UTF16LittleEndian;
        text = DecodeText(data.sliced(2), used);
    } else if (longEnoughForMark && uint8_t(data[0]) == 0xFE && uint8_t(data[1]) == 0xFF) {
        used = TextEncoding::UTF16BigEndian;
        text = DecodeText(data.sliced(2), used);
    } else {
        text = DecodeText(data, used);
        if (!text) {
            used = TextEncoding::MacRoman;
            text = DecodeText(data, used);
        }
    }
    if (text && encoding)
        *encoding = used;
    return text;
}
