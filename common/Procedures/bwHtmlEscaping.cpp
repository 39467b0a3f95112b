#include "bwHtmlEscaping.h"

#include "bwCharacters.h"

#include <algorithm>
#include <array>

namespace {

constexpr qsizetype kLongestReference = 14; // "&" to ";" inclusive

struct NamedReference {
    const char *reference;
    char16_t character;
};

constexpr std::array<NamedReference, 6> kNamedReferences = {{
    {"&quot;", u'"'},
    {"&lt;", u'<'},
    {"&gt;", u'>'},
    {"&apos;", u'\''},
    {"&nbsp;", u' '},
    {"&amp;", u'&'},
}};

// The index of the ";" that ends a reference starting at the "&" at start, or -1.
qsizetype ReferenceEnd(QStringView text, qsizetype start)
{
    const qsizetype limit = std::min(text.size(), start + kLongestReference);
    for (qsizetype i = start + 1; i < limit; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit == u';')
            return i;
        if (unit == u'<' || unit == u'>' || TypeOfChar(unit) == kCharSpace)
            return -1;
    }
    return -1;
}

char16_t ReplacementOf(QStringView reference)
{
    for (const NamedReference &named : kNamedReferences) {
        if (reference == QLatin1String(named.reference))
            return named.character;
    }
    return 0;
}

// Control characters XML cannot carry (general category Cc); tab, line feed
// and carriage return are text.
bool BecomesSpace(char16_t unit)
{
    return (unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r') ||
           (unit >= 0x7F && unit <= 0x9F);
}

// Units the escaping may change: markup, controls, surrogates, U+FFFE and U+FFFF.
bool MayChange(char16_t unit)
{
    return unit < 0x20 || unit == u'&' || unit == u'<' || unit == u'>' || unit == u'"' ||
           (unit >= 0x7F && unit <= 0x9F) || (unit >= 0xD800 && unit <= 0xDFFF) || unit >= 0xFFFE;
}

} // namespace

qsizetype NamedReferenceAt(QStringView text, qsizetype at, char16_t *replacement)
{
    const qsizetype end = ReferenceEnd(text, at);
    if (end < 0)
        return 0;
    *replacement = ReplacementOf(text.mid(at, end - at + 1));
    return end - at + 1;
}

void unescapeForHtml(QString &self)
{
    qsizetype at = self.indexOf(u'&');
    if (at < 0)
        return;
    // One pass, copying what stays behind a write position, so that a text
    // full of references costs no more than its length.
    QChar *units = self.data();
    qsizetype written = at;
    while (at < self.size()) {
        char16_t replacement = 0;
        const qsizetype length = units[at] == u'&' ? NamedReferenceAt(self, at, &replacement) : 0;
        if (length > 0) {
            if (replacement)
                units[written++] = QChar(replacement);
            at += length;
        } else {
            units[written++] = units[at++];
        }
    }
    self.truncate(written);
}

QString createUnescapedStringForHtml(const QString &string)
{
    QString unescaped = string;
    unescapeForHtml(unescaped);
    return unescaped;
}


namespace {

// What the escaping loop writes for the units the markup entities leave.
enum class Escaping {
    Value,          // controls become spaces, the carriage return a reference
    Attribute,      // as Value, and tab and line feed references too
    KeepingControls // every unit the others would replace becomes a reference
};

// Appends the string escaped: runs of units that stay are copied whole.
void AppendEscaped(QString &escaped, QStringView string, Escaping escaping)
{
    const qsizetype count = string.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = string[i].unicode();
        if (!MayChange(unit))
            continue;
        escaped += string.sliced(runStart, i - runStart);
        runStart = i + 1;
        switch (unit) {
        case u'&':
            escaped += QLatin1String("&amp;");
            continue;
        case u'>':
            escaped += QLatin1String("&gt;");
            continue;
        case u'<':
            escaped += QLatin1String("&lt;");
            continue;
        case u'"':
            escaped += QLatin1String("&quot;");
            continue;
        case u'\t':
        case u'\n':
            // A reader normalises white space in attribute values to spaces.
            if (escaping == Escaping::Attribute) {
                escaped += unit == u'\t' ? QLatin1String("&#9;") : QLatin1String("&#10;");
                continue;
            }
            break;
        case u'\r':
            // A reader turns a carriage return into a line feed.
            if (escaping != Escaping::KeepingControls) {
                escaped += QLatin1String("&#13;");
                continue;
            }
            break;
        default:
            break;
        }
        const bool pairedHigh = QChar::isHighSurrogate(unit) && i + 1 < count && string[i + 1].isLowSurrogate();
        const bool unreadable = !pairedHigh && (QChar::isSurrogate(unit) || unit >= 0xFFFE);
        if (pairedHigh) {
            // The pair stays: it goes out with the next run.
            runStart = i;
            ++i;
        } else if (escaping == Escaping::KeepingControls
                   && (unreadable || BecomesSpace(unit) || unit == u'\r')) {
            escaped += QString::asprintf("&#x%X;", unsigned(unit));
        } else if (unreadable) {
            escaped += QChar(QChar::ReplacementCharacter);
        } else {
            escaped += BecomesSpace(unit) ? QChar(u' ') : QChar(unit);
        }
    }
    escaped += string.sliced(runStart);
}

// The string escaped; the string itself, not a copy, when nothing changes.
QString EscapedString(const QString &string, Escaping escaping)
{
    if (std::none_of(string.cbegin(), string.cend(), [](QChar unit) { return MayChange(unit.unicode()); }))
        return string;
    QString escaped;
    escaped.reserve(string.size() + string.size() / 8);
    AppendEscaped(escaped, string, escaping);
    return escaped;
}

} // namespace

QString createEscapedStringForHtml(const QString &string)
{
    return EscapedString(string, Escaping::Value);
}

QString createEscapedAttributeForHtml(const QString &string)
{
    return EscapedString(string, Escaping::Attribute);
}

QString createEscapedStringKeepingControls(const QString &string)
{
    return EscapedString(string, Escaping::KeepingControls);
}

void appendEscapedStringForHtml(QString &out, QStringView string)
{
    AppendEscaped(out, string, Escaping::Value);
}

void appendEscapedAttributeForHtml(QString &out, QStringView string)
{
    AppendEscaped(out, string, Escaping::Attribute);
}
