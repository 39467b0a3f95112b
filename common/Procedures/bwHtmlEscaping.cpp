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
qsizetype ReferenceEnd(const QString &text, qsizetype start)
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

QString ReplacementOf(QStringView reference)
{
    for (const NamedReference &named : kNamedReferences) {
        if (reference == QLatin1String(named.reference))
            return QString(QChar(named.character));
    }
    return QString();
}

// Control characters XML cannot carry; tab, line feed and carriage return are text.
bool BecomesSpace(QChar character)
{
    const char16_t unit = character.unicode();
    return character.category() == QChar::Other_Control && unit != u'\t' && unit != u'\n' &&
           unit != u'\r';
}

} // namespace

void unescapeForHtml(QString &self)
{
    qsizetype at = self.indexOf(u'&');
    while (at >= 0) {
        const qsizetype end = ReferenceEnd(self, at);
        qsizetype next = at + 1;
        if (end > at) {
            const QString replacement = ReplacementOf(QStringView(self).mid(at, end - at + 1));
            self.replace(at, end - at + 1, replacement);
            next = at + replacement.size();
        }
        at = self.indexOf(u'&', next);
    }
}

QString createUnescapedStringForHtml(const QString &string)
{
    QString unescaped = string;
    unescapeForHtml(unescaped);
    return unescaped;
}

QString createEscapedStringForHtml(const QString &string)
{
    QString escaped;
    escaped.reserve(string.size());
    for (const QChar character : string) {
        switch (character.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += BecomesSpace(character) ? QChar(u' ') : character;
        }
    }
    return escaped;
}
