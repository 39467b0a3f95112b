/*
 * Turns titles into display capitals and sort keys, and splits joined words at their inner
 * capitals. Every character test goes through the classes of bwCharacters, and the scans walk
 * UTF-16 units by index. Title casing and sort keys share one stop list: the first leaves its
 * words in lower case, the second drops them. The functions keep no state between calls; only the
 * camel-case split changes its argument in place.
 */
#include "bwTitleStrings.h"

#include "bwCharacters.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Sorted, for a binary search.
constexpr std::array<const char *, 48> kStopWords = {
    "a",       "above",      "after",   "against",    "along",  "amid",   "among",   "an",
    "and",     "as",         "at",      "behind",     "below",  "beneath", "beside", "besides",
    "between", "but",        "by",      "despite",    "down",   "during", "except",  "for",
    "from",    "in",         "into",    "nor",        "of",     "on",     "onto",    "or",
    "over",    "per",        "since",   "than",       "the",    "throughout", "to",  "toward",
    "towards", "underneath", "unlike",  "until",      "upon",   "versus", "via",     "with",
};

// After an apostrophe these stay in lower case: "Don't", "They're".
bool IsContractionEnding(const QString &lowerWord)
{
    // The lookup is case-sensitive, so the word must arrive already lower-cased.
    static const QStringList endings = {
        QStringLiteral("d"),  QStringLiteral("m"),  QStringLiteral("s"), QStringLiteral("t"),
        QStringLiteral("ll"), QStringLiteral("re"), QStringLiteral("ve"),
    };
    return endings.contains(lowerWord);
}

bool IsWordChar(char16_t unit)
{
    return CharIsLetterOrNumber(unit);
}

bool IsPunctuation(QChar character)
{
    return TypeOfChar(character.unicode()) == kCharPunctuation;
}

qsizetype CountPunctuation(const QString &word)
{
    return std::count_if(word.begin(), word.end(), IsPunctuation);
}

// A word of a sort key, or nothing when the word is left out.
QString SortWord(QString word)
{
    // A word with no punctuation, or just one mark at its end, is looked up in the stop list:
    // "the," becomes "the" and is dropped. Any other word is stripped and kept without the lookup,
    // so "A.S." gives "AS" although "as" is a stop word.
    const qsizetype punctuation = CountPunctuation(word);
    if (punctuation == 0 || (punctuation == 1 && IsPunctuation(word.back()))) {
        if (punctuation == 1)
            word.chop(1);
        return isOnStopList(word) ? QString() : word;
    }
    word.removeIf(IsPunctuation);
    return word;
}

} // namespace

bool isOnStopList(const QString &self)
{
    const auto precedes = [](const char *word, const QString &string) {
        return QString::compare(QLatin1String(word), string, Qt::CaseInsensitive) < 0;
    };
    // Finds the first entry not less than self, which may be a different word, hence the equality
    // test after it. Both comparisons ignore case, as the search needs the same order throughout.
    const auto found = std::lower_bound(kStopWords.begin(), kStopWords.end(), self, precedes);
    return found != kStopWords.end() &&
           QString::compare(QLatin1String(*found), self, Qt::CaseInsensitive) == 0;
}

QString titleCaseString(const QString &self)
{
    QString result = self;
    bool firstWord = true;
    qsizetype i = 0;
    while (i < self.size()) {
        if (!IsWordChar(self.at(i).unicode())) {
            ++i;
            continue;
        }
        // Characters are read from self and written to result, one unit for one, so an index means
        // the same place in both. "O'REILLY" gives "O'Reilly", since "reilly" is no contraction
        // ending, while the "T" of "DON'T" stays lower.
        const qsizetype start = i;
        for (; i < self.size() && IsWordChar(self.at(i).unicode()); ++i)
            result[i] = QChar(LowerCaseChar(self.at(i).unicode()));
        const QString lowerWord = result.mid(start, i - start);
        const bool afterApostrophe =
            start > 0 && (self.at(start - 1) == u'\'' || self.at(start - 1) == u'\u2019');
        const bool staysLower = (!firstWord && isOnStopList(lowerWord)) ||
                                (afterApostrophe && IsContractionEnding(lowerWord));
        if (!staysLower)
            result[start] = QChar(UpperCaseChar(self.at(start).unicode()));
        firstWord = false;
    }
    return result;
}

QString sortTitleString(const QString &self)
{
    // A colon wins even when a "[" stands before it. "The Art of War: Notes" is cut to "The Art of
    // War" and gives "art war".
    qsizetype mark = self.indexOf(u':');
    if (mark < 0)
        mark = self.indexOf(u'[');
    if (mark == 0)
        return self;
    // White space before the mark is dropped with the splitting into words.
    const QString part = mark < 0 ? self : self.left(mark);

    QStringList words;
    qsizetype i = 0;
    while (i < part.size()) {
        const CharType type = TypeOfChar(part.at(i).unicode());
        if (type == kCharSpace || type == kCharPunctuation) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        // Only white space ends a word here, so inner and trailing punctuation reaches SortWord,
        // which decides by it.
        while (i < part.size() && TypeOfChar(part.at(i).unicode()) != kCharSpace)
            ++i;
        const QString word = SortWord(part.mid(start, i - start));
        if (!word.isEmpty())
            words.append(word);
    }
    if (words.isEmpty())
        return self;
    return LowerCaseString(words.join(u' '));
}

bool removeCamelCase(QString &self, bool lowerFollowing, uint64_t *firstSpace)
{
    std::optional<uint64_t> first;
    bool inserted = false;
    // Starts at 1 because each step looks at the character before; this also leaves 0 free to mean
    // that no space was found.
    for (qsizetype i = 1; i < self.size(); ++i) {
        const char16_t unit = self.at(i).unicode();
        const CharType type = TypeOfChar(unit);
        if (type == kCharSpace) {
            if (!first)
                first = uint64_t(i);
        } else if (type == kCharUpper && TypeOfChar(self.at(i - 1).unicode()) == kCharLower) {
            // The letter is lowered before the insertion, while i still points at it. With
            // lowerFollowing "noteBook" becomes "note book", but "noteBOOK" becomes "note BOOK";
            // firstSpace is 4 for both.
            if (lowerFollowing && i + 1 < self.size() &&
                TypeOfChar(self.at(i + 1).unicode()) == kCharLower)
                self[i] = QChar(LowerCaseChar(unit));
            self.insert(i, u' ');
            if (!first)
                first = uint64_t(i);
            inserted = true;
            ++i; // past the letter, now at i + 1
        }
    }
    if (firstSpace)
        *firstSpace = first.value_or(0);
    return inserted;
}
