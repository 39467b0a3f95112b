#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

// The text encodings the system reads text in. Unknown (0) names none.
enum class TextEncoding : uint32_t {
    Unknown = 0,
    UTF8,
    UTF16,            // with a byte-order mark (big-endian without one)
    Latin1,           // ISO 8859-1
    WindowsLatin1,    // Windows code page 1252
    ASCII,
    UTF16BigEndian,
    UTF16LittleEndian,
    Latin2,           // ISO 8859-2
    ISO2022JP,
    EUCJP,
    ShiftJIS,
    UTF32,            // with a byte-order mark (big-endian without one)
    UTF32BigEndian,
    UTF32LittleEndian,
    Windows1250,      // Central European
    Windows1251,      // Cyrillic
    Windows1253,      // Greek
    Windows1254,      // Turkish
    MacRoman,
    // The code pages of RTF and Word documents.
    EBCDICUS,                // EBCDIC US (code page 37)
    DOSLatinUS,              // DOS code page 437
    DOSGreek,                // DOS code page 737
    DOSBalticRim,            // DOS code page 775
    DOSLatin1,               // DOS code page 850
    DOSGreek1,               // DOS code page 851
    DOSLatin2,               // DOS code page 852
    DOSCyrillic,             // DOS code page 855
    DOSTurkish,              // DOS code page 857
    DOSPortuguese,           // DOS code page 860
    DOSIcelandic,            // DOS code page 861
    DOSHebrew,               // DOS code page 862
    DOSCanadianFrench,       // DOS code page 863
    DOSArabic,               // DOS code page 864
    DOSNordic,               // DOS code page 865
    DOSRussian,              // DOS code page 866
    DOSGreek2,               // DOS code page 869
    ArabicISO,               // ISO 8859-6
    WindowsThai,             // Windows code page 874
    WindowsJapanese,         // Windows code page 932
    WindowsSimplifiedChinese, // Windows code page 936
    WindowsKorean,           // Windows code page 949
    WindowsTraditionalChinese, // Windows code page 950
    Windows1255,             // Hebrew
    Windows1256,             // Arabic
    Windows1257,             // Baltic
    Windows1258,             // Vietnamese
    Big5,
    MacGreek,
    MacCyrillic,
    MacCentralEurope,
    MacTurkish,
    ISCIIDevanagari,
    ISCIIBengali,
    ISCIIGujarati,
    ISCIIOriya,
    ISCIITamil,
    ISCIITelugu,
    ISCIIKannada,
    ISCIIMalayalam,
};

// The encoding a charset name ("utf-8", "Shift_JIS"...) names, ignoring case;
// Unknown for a name outside the table of 18.
TextEncoding identifyStringEncoding(const QString &self);

// The bytes read as text in the encoding; nothing when they are not valid in it.
std::optional<QString> DecodeText(QByteArrayView bytes, TextEncoding encoding);

// Raw bytes of an imported document decoded into a caller's UTF-16 buffer of
// *capacity units; answers the units written. Bytes that do not decode, or
// decode to nothing, answer 0; a text longer than the buffer answers 0 with
// *capacity set to the units it needs, so the caller can grow it and call again.
int32_t ConvertRawTextToUnicode(const char *bytes, int32_t count, TextEncoding encoding, char16_t *buffer,
                                int32_t *capacity);

// A zero-terminated byte string read as ASCII, or as Mac OS Roman; nothing for
// a null pointer (or, in ASCII, a byte above 127).
std::optional<QString> stringWithASCIIString(const char *bytes);
std::optional<QString> stringWithMacString(const char *bytes);

// Text of unknown encoding: UTF-16 by its byte-order mark (FF FE little-endian,
// FE FF big-endian; the mark is not part of the text), else UTF-8, else
// Mac OS Roman, which reads any bytes. The encoding used goes to encoding.
std::optional<QString> initWithDataInUnknownFormat(QByteArrayView data, TextEncoding *encoding = nullptr);
