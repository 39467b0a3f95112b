#include "BWXmlDecoder.h"

#include "bwHtmlEscaping.h"

namespace {

constexpr int64_t kLastCodePoint = 0x10FFFF;

// The value of the digits of a character reference. Characters other than
// digits are folded in as stored texts have always been read (as upper-case
// letters in hexadecimal, by their code in decimal); a value that leaves the
// Unicode range is answered as -1.
int64_t ReferenceValue(QStringView digits, bool hexadecimal)
{
    int64_t value = 0;
    for (const QChar character : digits) {
        const char16_t unit = character.unicode();
        int64_t digit;
        if (!hexadecimal || (unit >= u'0' && unit <= u'9'))
            digit = int64_t(unit) - u'0';
        else if (unit >= u'a' && unit <= u'f')
            digit = int64_t(unit) - u'a' + 10;
        else
            digit = int64_t(unit) - u'A' + 10;
        value = value * (hexadecimal ? 16 : 10) + digit;
        if (value < 0 || value > kLastCodePoint)
            return -1;
    }
    return value;
}

void AppendCodePoint(QString &out, int64_t value)
{
    if (value < 0) {
        out += QChar(QChar::ReplacementCharacter);
    } else if (value <= 0xFFFF) {
        // One unit as it stands: a surrogate pair written as two references
        // still comes back whole.
        out += QChar(char16_t(value));
    } else {
        out += QChar(QChar::highSurrogate(char32_t(value)));
        out += QChar(QChar::lowSurrogate(char32_t(value)));
    }
}

} // namespace

void BWXmlDecoder::appendDecoded(QStringView text, QString &out)
{
    qsizetype ampersand = text.indexOf(u'&');
    if (ampersand < 0) {
        out += text;
        return;
    }
    out.reserve(out.size() + text.size());
    const qsizetype size = text.size();
    // Where the next character reference ends (a space or ";"), found once
    // for all references before it, so that unterminated ones cost no rescan.
    qsizetype terminator = -1;
    qsizetype done = 0;
    while (ampersand >= 0) {
        out += text.sliced(done, ampersand - done);
        const bool numeric = ampersand + 1 < size && text[ampersand + 1] == u'#';
        if (numeric) {
            const bool hexadecimal = ampersand + 2 < size && text[ampersand + 2] == u'x';
            const qsizetype digits = ampersand + (hexadecimal ? 3 : 2);
            if (terminator < digits) {
                terminator = digits;
                while (terminator < size && text[terminator] != u' ' && text[terminator] != u';')
                    ++terminator;
            }
            if (terminator < size) {
                AppendCodePoint(out, ReferenceValue(text.sliced(digits, terminator - digits),
                                                    hexadecimal));
                done = terminator + 1;
            } else {
                // Cut off by the end of the text: only "&#" or "&#x" goes.
                done = digits;
            }
        } else {
            char16_t replacement = 0;
            const qsizetype length = NamedReferenceAt(text, ampersand, &replacement);
            if (length > 0) {
                if (replacement)
                    out += QChar(replacement);
                done = ampersand + length;
            } else {
                out += u'&';
                done = ampersand + 1;
            }
        }
        ampersand = text.indexOf(u'&', done);
    }
    out += text.sliced(done);
}

QString BWXmlDecoder::decodeEscapes(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString decoded;
    appendDecoded(text, decoded);
    return decoded;
}
