#include "bwFormatString.h"

#include "bwCharacters.h"
#include "bwFormatDigits.h"
#include "bwLog.h"
#include "bwMeasureFormat.h"
#include "bwNumberForms.h"
#include "bwTextEncoding.h"

#include <QStringView>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr QStringView kDirectiveLetters = u"@abcCdDfgiIlLmorRsStxXyYz";
// Widths and precisions saturate here, so that a long run of digits in a format
// can neither overflow nor ask for gigabytes of padding.
constexpr int32_t kLargestWidth = 9999;
// Zeros in front fill a number up to at most this many characters.
constexpr qsizetype kMostZeroFilled = 64;
constexpr char16_t kZeros[] = u"0000000000000000000000000000000000000000000000000000000000000000";
static_assert(std::size(kZeros) - 1 == kMostZeroFilled);

constexpr const char *kArgumentDoesNotFit = "Argument does not fit its directive";

enum class CaseMode { None, Lower, Upper };

// What the flags of one directive ask for.
struct Directive {
    int32_t width = 0;
    int32_t precision = 0;
    char16_t pad = u' ';
    bool blankZero = false;
    bool thousands = false;
    bool left = false;
    bool scientific = false;
    CaseMode caseMode = CaseMode::None;
    int32_t unit = kUnitCurrent;
};

// Where a directive's padding goes.
enum class Fill {
    After,             // the pad character after the text
    ZerosInFront,      // a "0" pad in front of the digits (after a minus sign)
    HexDigitsInFront,  // "0" digits in front, whatever the pad character
    None,
};

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int32_t AddDigit(int32_t number, char16_t digit)
{
    return std::min(number * 10 + (digit - u'0'), kLargestWidth);
}

// Hands out the arguments in order. A missing argument, or one of a kind its
// directive cannot read, asserts and reads as 0 or none.
class ArgumentReader
{
public:
    explicit ArgumentReader(std::span<const FormatArgument> arguments) : m_arguments(arguments) {}

    uint64_t number()
    {
        const FormatArgument *argument = next();
        if (!argument || !fits(*argument, FormatArgument::Kind::Number))
            return 0;
        return argument->number();
    }

    // The 64 bits a pointer argument points at; none counts as 0.
    uint64_t wide()
    {
        const void *pointer = pointerOf(FormatArgument::Kind::Wide);
        uint64_t value = 0;
        if (pointer)
            std::memcpy(&value, pointer, sizeof value);
        return value;
    }

    const char *bytes() { return static_cast<const char *>(pointerOf(FormatArgument::Kind::Bytes)); }
    const QString *string() { return static_cast<const QString *>(pointerOf(FormatArgument::Kind::String)); }

    // The text "%@" writes: a string itself, another value's text, "(null)" for none.
    QString description()
    {
        const FormatArgument *argument = next();
        if (!argument)
            return QString();
        switch (argument->kind()) {
        case FormatArgument::Kind::String: return *static_cast<const QString *>(argument->pointer());
        case FormatArgument::Kind::Object: return static_cast<const QVariant *>(argument->pointer())->toString();
        case FormatArgument::Kind::Null: return QStringLiteral("(null)");
        default: BW_ASSERT_FAILED(kArgumentDoesNotFit); return QString();
        }
    }

    void skip() { next(); }

private:
    const FormatArgument *next()
    {
        BW_ASSERT(m_next < m_arguments.size(), "Too few arguments", return nullptr);
        return &m_arguments[m_next++];
    }

    static bool fits(const FormatArgument &argument, FormatArgument::Kind kind)
    {
        BW_ASSERT(argument.kind() == kind, kArgumentDoesNotFit, return false);
        return true;
    }

    // The pointer of an argument of the kind; null for none.
    const void *pointerOf(FormatArgument::Kind kind)
    {
        const FormatArgument *argument = next();
        if (!argument || argument->kind() == FormatArgument::Kind::Null || !fits(*argument, kind))
            return nullptr;
        return argument->pointer();
    }

    std::span<const FormatArgument> m_arguments;
    size_t m_next = 0;
};

// Reads the flags at the start of a piece. Answers the index of the first
// other character, or -1 when the piece is no directive ("-" after the start).
qsizetype ReadFlags(QStringView piece, Directive *directive)
{
    qsizetype i = 0;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (IsDigit(c)) {
            if (c == u'0' && directive->width == 0)
                directive->pad = u'0';
            directive->width = AddDigit(directive->width, c);
            continue;
        }
        switch (c) {
        case u'.':
            directive->precision = 0;
            while (i + 1 < piece.size() && IsDigit(piece[i + 1].unicode()))
                directive->precision = AddDigit(directive->precision, piece[++i].unicode());
            break;
        case u'-':
            if (i != 0)
                return -1;
            directive->left = true;
            break;
        case u'!':
            directive->blankZero = true;
            directive->unit = kUnitCentimetres;
            break;
        case u',':
            directive->thousands = true;
            directive->unit = kUnitPoints;
            break;
        case u'"': directive->unit = kUnitInches; break;
        case u'#': directive->pad = u'\u2007'; break;  // figure space
        case u'=': directive->pad = u'\u00A0'; break;  // no-break space
        case u'<': directive->caseMode = CaseMode::Lower; break;
        case u'>': directive->caseMode = CaseMode::Upper; break;
        case u'^': directive->scientific = true; break;
        default: return i;
        }
    }
    return i;
}

void ChangeCase(QString &text, qsizetype start, CaseMode mode)
{
    if (mode == CaseMode::None || start == text.size())
        return;
    const QString written = text.sliced(start);
    text.truncate(start);
    text += mode == CaseMode::Upper ? UpperCaseString(written) : LowerCaseString(written);
}

void AppendMacRoman(QString &text, const char *bytes, qsizetype count)
{
    // Every byte is a Mac OS Roman character, so decoding cannot fail.
    text += DecodeText(QByteArrayView(bytes, count), TextEncoding::MacRoman).value_or(QString());
}

// The four bytes of a code from the most significant, up to a zero byte.
void AppendFourCharCode(QString &text, uint32_t code)
{
    char bytes[4];
    qsizetype count = 0;
    for (int shift = 24; shift >= 0 && ((code >> shift) & 0xFF) != 0; shift -= 8)
        bytes[count++] = char((code >> shift) & 0xFF);
    AppendMacRoman(text, bytes, count);
}

uint64_t Magnitude(int64_t value)
{
    return value < 0 ? 0 - uint64_t(value) : uint64_t(value);
}

Fill WriteDirective(QString &text, char16_t letter, const Directive &directive, ArgumentReader &arguments)
{
    const qsizetype start = text.size();
    const bool upper = directive.caseMode == CaseMode::Upper;
    switch (letter) {
    case u'@': text += arguments.description(); break;
    case u'a': FormatTextNumber(text, arguments.number(), false, upper); break;
    case u'I': FormatTextNumber(text, arguments.number(), true, upper); break;
    case u'b': AppendAllDigits(text, arguments.number(), 32, 1); break;
    case u'o': AppendAllDigits(text, arguments.number(), 11, 3); break;
    case u'c': {
        const char byte = char(arguments.number() & 0xFF);
        if (byte != 0)
            AppendMacRoman(text, &byte, 1);
        ChangeCase(text, start, directive.caseMode);
        break;
    }
    case u'C': {
        const char16_t unit = char16_t(arguments.number() & 0xFFFF);
        if (unit != 0)
            text += QChar(unit);
        ChangeCase(text, start, directive.caseMode);
        break;
    }
    case u'd': {
        const int32_t value = int32_t(uint32_t(arguments.number()));
        FormatInteger(text, Magnitude(value), value < 0, directive.thousands, directive.blankZero);
        return Fill::ZerosInFront;
    }
    case u'D': {
        const int64_t value = int64_t(arguments.wide());
        FormatInteger(text, Magnitude(value), value < 0, directive.thousands, directive.blankZero);
        return Fill::ZerosInFront;
    }
    case u'f': {
        FloatLayout layout;
        layout.precision = directive.precision;
        layout.width = directive.width;
        layout.thousands = directive.thousands;
        layout.blankZero = directive.blankZero;
        layout.scientific = directive.scientific;
        const bool fixed = AppendFloat(text, std::bit_cast<float>(uint32_t(arguments.number())), layout);
        return fixed ? Fill::ZerosInFront : Fill::After;
    }
    case u'g': AppendFourCharCode(text, uint32_t(arguments.number())); break;
    case u'i': {
        const uint64_t value = arguments.number();
        const int32_t digits = int32_t(uint32_t(value));
        FormatInteger(text, Magnitude(digits), digits < 0, true, false);
        AppendOrdinalSuffix(text, value);
        break;
    }
    case u'l':
    case u'L': AppendLetters(text, arguments.number(), letter == u'L'); break;
    case u'm':
        text += FormatMeasureCore(int32_t(uint32_t(arguments.number())), directive.precision, false, true,
                                  directive.unit);
        break;
    case u'r':
    case u'R': AppendRomanNumeral(text, arguments.number(), letter == u'R'); break;
    case u's':
        if (const char *bytes = arguments.bytes())
            AppendMacRoman(text, bytes, qsizetype(std::strlen(bytes)));
        ChangeCase(text, start, directive.caseMode);
        break;
    case u'S':
        if (const QString *string = arguments.string())
            text += *string;
        ChangeCase(text, start, directive.caseMode);
        break;
    case u't': arguments.skip(); return Fill::None;
    // "X" upper-cases digits that are upper-case already: the same as "x".
    case u'x':
    case u'X': AppendHexadecimal(text, arguments.number()); return Fill::HexDigitsInFront;
    case u'y':
    case u'Y': AppendHexadecimal(text, arguments.wide()); return Fill::HexDigitsInFront;
    case u'z': AppendFootnoteSymbols(text, int64_t(arguments.number())); break;
    default: BW_ASSERT_FAILED("Unknown directive"); break;
    }
    return Fill::After;
}

void Pad(QString &text, qsizetype start, const Directive &directive, Fill fill)
{
    const qsizetype length = text.size() - start;
    const qsizetype zeroWidth = std::min<qsizetype>(directive.width, kMostZeroFilled);
    switch (fill) {
    case Fill::None: return;
    case Fill::HexDigitsInFront:
        if (length < zeroWidth)
            text.insert(start, QStringView(kZeros, zeroWidth - length));
        return;
    case Fill::ZerosInFront:
        if (directive.pad == u'0' && !directive.left) {
            // After the sign: "-0042".
            const qsizetype at = length > 0 && text.at(start) == u'-' ? start + 1 : start;
            if (length < zeroWidth)
                text.insert(at, QStringView(kZeros, zeroWidth - length));
            return;
        }
        break;
    case Fill::After: break;
    }
    // Zeros after a number would change it: a "0" pad that cannot go in front
    // pads with spaces, so "%-05d" of 42 is "42" and three spaces.
    const QChar pad = directive.pad == u'0' ? QChar(u' ') : QChar(directive.pad);
    if (length < directive.width)
        text.resize(start + directive.width, pad);
}

// A piece that follows a "%": flags, a directive letter and text, or just text.
void WritePiece(QString &text, QStringView piece, ArgumentReader &arguments)
{
    Directive directive;
    const qsizetype at = ReadFlags(piece, &directive);
    if (at < 0 || at == piece.size() || !kDirectiveLetters.contains(piece[at])) {
        text += piece;
        return;
    }
    const qsizetype start = text.size();
    const Fill fill = WriteDirective(text, piece[at].unicode(), directive, arguments);
    Pad(text, start, directive, fill);
    text += piece.sliced(at + 1);
}

}  // namespace

QString FormatStringCore(const QString &format, std::span<const FormatArgument> arguments)
{
    const QStringView view(format);
    qsizetype percent = view.indexOf(u'%');
    if (percent < 0)
        return format;
    ArgumentReader reader(arguments);
    QString text;
    text.reserve(format.size() + 16);
    text += view.first(percent);
    while (percent >= 0) {
        const qsizetype next = view.indexOf(u'%', percent + 1);
        const QStringView piece = view.sliced(percent + 1, (next < 0 ? view.size() : next) - percent - 1);
        // "%%" writes "%"; a "%" that ends the format writes nothing.
        if (!piece.isEmpty())
            WritePiece(text, piece, reader);
        else if (next >= 0)
            text += u'%';
        percent = next;
    }
    return text;
}
