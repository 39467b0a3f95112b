/*
 * Feeds fixed tables of names and bytes to the text decoding functions and compares the results
 * with hand-written expectations. The cases go from charset name to encoding, from bytes and a
 * known encoding to text, and from bytes alone to text plus the encoding that was found. The last
 * two tests convert into a buffer owned by the caller, where a capacity variable carries the
 * available size in and the needed size out. One of them takes its expected values from the iconv
 * program, which must therefore be installed where the tests run.
 */
#include "bwTextEncoding.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Builds test data from explicit byte values. A QByteArray made from a plain C string ends at the
// first zero byte, which would cut UTF-16 and UTF-32 samples such as 0, 'A' down to nothing.
QByteArray Bytes(std::initializer_list<uint8_t> bytes)
{
    QByteArray data;
    // The cast to char keeps the bit pattern, so 0xFF stays one byte FF whether or not char is
    // signed.
    for (const uint8_t byte : bytes)
        data += char(byte);
    return data;
}

} // namespace

TEST(TextEncoding, IdentifiesCharsetNamesIgnoringCase)
{
    struct Case {
        const char *name;
        TextEncoding encoding;
    };
    // Case is ignored but the rest of the spelling has to match exactly. A missing hyphen (utf8),
    // a hyphen in place of the underscore (shift-jis) or a leading space all give Unknown, as does
    // the empty name.
    const Case cases[] = {
        {"utf-8", TextEncoding::UTF8},
        {"UTF-16", TextEncoding::UTF16},
        {"iso-8859-1", TextEncoding::Latin1},
        {"Windows-1252", TextEncoding::WindowsLatin1},
        {"US-ASCII", TextEncoding::ASCII},
        {"utf-16be", TextEncoding::UTF16BigEndian},
        {"utf-16LE", TextEncoding::UTF16LittleEndian},
        {"ISO-8859-2", TextEncoding::Latin2},
        {"iso-2022-jp", TextEncoding::ISO2022JP},
        {"EUC-JP", TextEncoding::EUCJP},
        {"Shift_JIS", TextEncoding::ShiftJIS},
        {"utf-32", TextEncoding::UTF32},
        {"UTF-32BE", TextEncoding::UTF32BigEndian},
        {"utf-32le", TextEncoding::UTF32LittleEndian},
        {"windows-1250", TextEncoding::Windows1250},
        {"windows-1251", TextEncoding::Windows1251},
        {"windows-1253", TextEncoding::Windows1253},
        {"WINDOWS-1254", TextEncoding::Windows1254},
        {"utf8", TextEncoding::Unknown},
        {"latin1", TextEncoding::Unknown},
        {"macintosh", TextEncoding::Unknown},
        {"shift-jis", TextEncoding::Unknown},
        {" utf-8", TextEncoding::Unknown},
        {"", TextEncoding::Unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(identifyStringEncoding(QLatin1String(c.name)), c.encoding) << c.name;
}

TEST(TextEncoding, DecodesEachEncoding)
{
    struct Case {
        TextEncoding encoding;
        QByteArray bytes;
        std::optional<QString> text;
    };
    // A byte order mark is consumed and does not appear in the text: FF FE 41 00 3B 04 becomes the
    // two units 0041 and 043B. Bytes 3D D8 00 DE are the surrogates D83D and DE00, which combine
    // to 1F600. In the failing rows, DC00 is a low surrogate with no high one before it, 'a' 0 'b'
    // ends in half a unit, and 00110000 lies one past the last code point, 10FFFF. Empty input is
    // valid and gives empty text, not a missing value.
    const Case cases[] = {
        {TextEncoding::UTF8, QByteArray("caf\xc3\xa9"), QString::fromUtf8("café")},
        {TextEncoding::UTF16, Bytes({0xFF, 0xFE, 'A', 0, 0x3B, 0x04}), QString::fromUtf8("Aл")},
        {TextEncoding::UTF16, Bytes({0, 'A'}), QStringLiteral("A")}, // big-endian without a mark
        {TextEncoding::Latin1, Bytes({0xE9, 0x80}), QString::fromUtf8("é\u0080")},
        {TextEncoding::WindowsLatin1, Bytes({0x80, 0x93, 0xE9}), QString::fromUtf8("€“é")},
        {TextEncoding::ASCII, QByteArray("plain"), QStringLiteral("plain")},
        {TextEncoding::UTF16BigEndian, Bytes({0x26, 0x91}), QString::fromUtf8("⚑")},
        {TextEncoding::UTF16LittleEndian, Bytes({0x3D, 0xD8, 0x00, 0xDE}), QString::fromUtf8("😀")},
        {TextEncoding::Latin2, Bytes({0xA3, 0xB1}), QString::fromUtf8("Łą")},
        {TextEncoding::ISO2022JP, Bytes({0x1B, '$', 'B', 0x24, 0x22, 0x1B, '(', 'B', 'a'}), QString::fromUtf8("あa")},
        {TextEncoding::EUCJP, Bytes({0xA4, 0xA2, 0xB4, 0xC1}), QString::fromUtf8("あ漢")},
        {TextEncoding::ShiftJIS, Bytes({0x82, 0xA0, 0x8A, 0xBF, 'a'}), QString::fromUtf8("あ漢a")},
        {TextEncoding::UTF32, Bytes({0xFF, 0xFE, 0, 0, 0x00, 0xF6, 0x01, 0x00}), QString::fromUtf8("😀")},
        {TextEncoding::UTF32BigEndian, Bytes({0, 0, 0, 'Z'}), QStringLiteral("Z")},
        {TextEncoding::UTF32LittleEndian, Bytes({0xAC, 0x20, 0, 0}), QString::fromUtf8("€")},
        {TextEncoding::Windows1250, Bytes({0x8A, 0x9E}), QString::fromUtf8("Šž")},
        {TextEncoding::Windows1251, Bytes({0xC0, 0xFF}), QString::fromUtf8("Ая")},
        {TextEncoding::Windows1253, Bytes({0xC1, 0xE1}), QString::fromUtf8("Αα")},
        {TextEncoding::Windows1254, Bytes({0xD0, 0xFE}), QString::fromUtf8("Ğş")},
        // Mac OS Roman as the system reads it: the euro at DB, a private-use character at F0.
        {TextEncoding::MacRoman, Bytes({0x8E, 0xDB, 0xF0, 0xC6, 0xFF}), QString::fromUtf8("é€\uF8FF∆ˇ")},
        {TextEncoding::UTF8, QByteArray(), QStringLiteral("")},
        // Bytes the encoding does not define.
        {TextEncoding::UTF8, Bytes({'a', 0xC3, 0x28}), std::nullopt},
        {TextEncoding::UTF8, Bytes({0xC0, 0xAF}), std::nullopt}, // overlong "/"
        {TextEncoding::ASCII, Bytes({'a', 0x80}), std::nullopt},
        {TextEncoding::UTF16LittleEndian, Bytes({'a', 0, 'b'}), std::nullopt},
        {TextEncoding::UTF16BigEndian, Bytes({0xDC, 0x00, 0, 'a'}), std::nullopt},
        {TextEncoding::ShiftJIS, Bytes({0x82}), std::nullopt},
        {TextEncoding::UTF32BigEndian, Bytes({0, 0x11, 0, 0}), std::nullopt},
        {TextEncoding::Unknown, QByteArray("a"), std::nullopt},
    };
    // The rows have no names, so a failure is identified by the number of the encoding and the
    // bytes in hex.
    for (const Case &c : cases)
        EXPECT_EQ(DecodeText(c.bytes, c.encoding), c.text) << uint32_t(c.encoding) << " " << c.bytes.toHex().constData();
}

TEST(TextEncoding, ZeroTerminatedByteStrings)
{
    EXPECT_EQ(stringWithASCIIString("Geneva"), QStringLiteral("Geneva"));
    // Byte 8E is above 7F, so the ASCII reading fails as a whole and does not return the valid
    // start "Caf". The Mac reading below takes the same byte as é.
    EXPECT_EQ(stringWithASCIIString("Caf\x8e"), std::nullopt);
    EXPECT_EQ(stringWithASCIIString(nullptr), std::nullopt);
    EXPECT_EQ(stringWithMacString("Caf\x8e\xa5"), QString::fromUtf8("Café•"));
    EXPECT_EQ(stringWithMacString(""), QStringLiteral(""));
    // A null pointer gives no value, while the empty string above gives an empty text. Callers can
    // tell the two apart.
    EXPECT_EQ(stringWithMacString(nullptr), std::nullopt);
}

TEST(TextEncoding, DataInUnknownFormat)
{
    struct Case {
        QByteArray data;
        std::optional<QString> text;
        TextEncoding encoding;
    };
    // A leading mark decides the byte order, is reported as the specific big- or little-endian
    // encoding, and is left out of the text. In the last row FE FF has already chosen UTF-16, so
    // the odd byte DC makes decoding fail and there is no second attempt as Mac OS Roman. A lone
    // FF is half a mark and does not count as one.
    const Case cases[] = {
        {Bytes({0xFF, 0xFE, 'h', 0, 'i', 0}), QStringLiteral("hi"), TextEncoding::UTF16LittleEndian},
        {Bytes({0xFE, 0xFF, 0, 'h', 0, 'i'}), QStringLiteral("hi"), TextEncoding::UTF16BigEndian},
        {Bytes({0xFF, 0xFE}), QStringLiteral(""), TextEncoding::UTF16LittleEndian},
        {QByteArray("na\xc3\xafve"), QString::fromUtf8("naïve"), TextEncoding::UTF8},
        {QByteArray(), QStringLiteral(""), TextEncoding::UTF8},
        // Not UTF-8: Mac OS Roman, which takes any bytes.
        {QByteArray("na\x95ve"), QString::fromUtf8("naïve"), TextEncoding::MacRoman},
        {Bytes({0xFF}), QString::fromUtf8("ˇ"), TextEncoding::MacRoman},
        {Bytes({0xFE, 0xFF, 0xDC}), std::nullopt, TextEncoding::Unknown},
    };
    for (const Case &c : cases) {
        TextEncoding encoding = TextEncoding::Unknown;
        EXPECT_EQ(initWithDataInUnknownFormat(c.data, &encoding), c.text) << c.data.toHex().constData();
        EXPECT_EQ(encoding, c.encoding) << c.data.toHex().constData();
    }
    // The encoding argument may be left out by callers that want just the text.
    EXPECT_EQ(initWithDataInUnknownFormat(QByteArray("x")), QStringLiteral("x"));
}

// Each byte 0x80-0x9F alone, as the importers pass them, against iconv's reading.
TEST(ConvertRawTextToUnicode, WindowsLatin1AgreesWithIconv)
{
    // These 32 values are where Windows-1252 departs from Latin-1, which has control characters
    // there.
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        const char raw = char(byte);
        QProcess iconv;
        // Naming the byte order keeps iconv from writing a mark first, so a converted byte gives
        // exactly two bytes of output.
        iconv.start(QStringLiteral("iconv"), {"-f", "WINDOWS-1252", "-t", "UTF-16LE"});
        ASSERT_TRUE(iconv.waitForStarted());
        iconv.write(&raw, 1);
        // iconv reads until its input ends. With the channel left open it would go on waiting and
        // waitForFinished would time out.
        iconv.closeWriteChannel();
        ASSERT_TRUE(iconv.waitForFinished());
        const QByteArray expected = iconv.readAllStandardOutput();
        char16_t unit[4] = {};
        // Set afresh for each byte because the call may write to it.
        int32_t capacity = 4;
        const int32_t written = ConvertRawTextToUnicode(&raw, 1, TextEncoding::WindowsLatin1, unit, &capacity);
        ASSERT_EQ(written, 1) << std::hex << byte;
        // iconv exits with an error when it cannot convert its input. For byte 81, for example,
        // the unit expected is 0081.
        if (iconv.exitCode() != 0) {
            // The five bytes the code page leaves undefined pass through as C1 controls.
            EXPECT_EQ(unit[0], char16_t(byte));
            continue;
        }
        // Compares the unit as it lies in memory with little-endian output, so the check assumes a
        // little-endian machine.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(unit), 2), expected) << std::hex << byte;
    }
}

TEST(ConvertRawTextToUnicode, ShortBufferAsksForTheUnitsNeeded)
{
    const QByteArray ten = QByteArrayLiteral("caf\xE9 au l8");
    char16_t buffer[10] = {};
    int32_t capacity = 4;
    // Ten single-byte characters need ten units and four are offered. The call returns 0 and
    // raises capacity to 10, and the next call depends on that new value to succeed.
    EXPECT_EQ(ConvertRawTextToUnicode(ten.data(), 10, TextEncoding::WindowsLatin1, buffer, &capacity), 0);
    EXPECT_EQ(capacity, 10);
    EXPECT_EQ(ConvertRawTextToUnicode(ten.data(), 10, TextEncoding::WindowsLatin1, buffer, &capacity), 10);
    EXPECT_EQ(QString::fromUtf16(buffer, 10), QString::fromUtf8("caf\xC3\xA9 au l8"));
    // Nothing to decode, or bytes the encoding does not hold.
    EXPECT_EQ(ConvertRawTextToUnicode(ten.data(), 0, TextEncoding::WindowsLatin1, buffer, &capacity), 0);
    // C3 opens a two-byte sequence and 28 cannot continue it. The result is 0 here, for empty
    // input and for a short buffer alike, so the return value alone does not say which happened.
    const QByteArray invalid = Bytes({0xC3, 0x28});
    EXPECT_EQ(ConvertRawTextToUnicode(invalid.data(), 2, TextEncoding::UTF8, buffer, &capacity), 0);
}
