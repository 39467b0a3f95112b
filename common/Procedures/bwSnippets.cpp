#include "bwSnippets.h"

#include "bwCharacters.h"

#include <algorithm>

namespace {

constexpr uint64_t kDefaultSnippetLength = 100;

bool IsTrimmedAtEnds(char16_t unit)
{
    const CharType type = TypeOfChar(unit);
    return type == kCharSpace || type == kCharControl;
}

bool IsSpace(const QString &text, qsizetype index)
{
    return TypeOfChar(text.at(index).unicode()) == kCharSpace;
}

// The start of the snippet for a key at position (at most the length): the
// start of the key's word, or of the word before it when a single white space
// character separates them.
qsizetype SnippetStart(const QString &text, qsizetype position)
{
    qsizetype start = position;
    while (start > 0 && !IsSpace(text, start - 1))
        --start;
    if (start == 0 || CharIsLineBreak(text.at(start - 1).unicode()))
        return start;
    if (start >= 2 && IsSpace(text, start - 2))
        return start;
    qsizetype previousWord = start - 1;
    while (previousWord > 0 && !IsSpace(text, previousWord - 1))
        --previousWord;
    return previousWord;
}

} // namespace

std::optional<QString> cleanUp(const QString &self, bool keepLines, bool stripPunctuation)
{
    qsizetype begin = 0;
    qsizetype end = self.size();
    while (begin < end && IsTrimmedAtEnds(self.at(begin).unicode()))
        ++begin;
    while (end > begin && IsTrimmedAtEnds(self.at(end - 1).unicode()))
        --end;

    QString result;
    result.reserve(end - begin);
    // A line end turned into a space is not a previous space: line ends are not collapsed.
    char16_t lastWritten = u'a';
    for (qsizetype i = begin; i < end; ++i) {
        const QChar character = self.at(i);
        const char16_t unit = character.unicode();
        const CharType type = TypeOfChar(unit);
        if (CharIsLineBreak(unit)) {
            if (!keepLines) {
                result += u' ';
            } else if (lastWritten != u'\n') {
                result += u'\n';
                lastWritten = u'\n';
            }
        } else if (type == kCharSpace) {
            if (lastWritten != u' ') {
                result += u' ';
                lastWritten = u' ';
            }
        } else if (type == kCharControl || (stripPunctuation && character.isPunct())) {
            continue;
        } else {
            result += character;
            lastWritten = unit;
        }
    }
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

QString extract(const QString &self, uint64_t position, uint64_t keyLength, uint64_t maxLength,
                bool stripPunctuation)
{
    const uint64_t length = uint64_t(self.size());
    if (length == 0 || position > length)
        return QString();
    if (maxLength == 0)
        maxLength = kDefaultSnippetLength;
    const uint64_t keyEnd = std::min(position + keyLength, length);

    const uint64_t start = uint64_t(SnippetStart(self, qsizetype(position)));
    uint64_t end = keyEnd;
    while (end < length && !CharIsLineBreak(self.at(qsizetype(end)).unicode()))
        ++end;

    if (end > start && end - start > maxLength) {
        uint64_t cut = start + maxLength;
        for (uint64_t i = cut; i > start; --i) {
            const char16_t unit = self.at(qsizetype(i - 1)).unicode();
            if (unit == u' ' || unit == u'\t') {
                // A cut inside the key would lose it: cut at the maximum then.
                if (i - 1 > position + keyLength)
                    cut = i - 1;
                break;
            }
        }
        end = cut;
    }
    if (start >= end)
        return QString();
    return cleanUp(self.mid(qsizetype(start), qsizetype(end - start)), false, stripPunctuation)
        .value_or(QString());
}
