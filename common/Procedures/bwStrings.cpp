#include "bwStrings.h"

#include "BWArray.h"
#include "bwCharacters.h"
#include "bwLog.h"
#include "bwMemory.h"

#include <QUuid>

#include <algorithm>
#include <utility>

uint64_t nextNonSpace(const QString &self, uint64_t start, char16_t *character)
{
    const uint64_t length = uint64_t(self.size());
    for (uint64_t i = start; i < length; ++i) {
        const char16_t unit = self.at(qsizetype(i)).unicode();
        if (TypeOfChar(unit) != kCharSpace) {
            if (character)
                *character = unit;
            return i;
        }
    }
    if (character)
        *character = u' ';
    return length;
}

uint64_t indexOfString(const QString &self, const QString &string, uint64_t start)
{
    if (string.isEmpty() || start >= uint64_t(self.size()))
        return kBWNotFound;
    const qsizetype found = self.indexOf(string, qsizetype(start), Qt::CaseInsensitive);
    return found < 0 ? kBWNotFound : uint64_t(found);
}

uint64_t numberOfOccurrencesOfString(const QString &self, const QString &string)
{
    // An empty string would match everywhere without advancing.
    if (string.isEmpty())
        return 0;
    uint64_t count = 0;
    for (qsizetype found = self.indexOf(string); found >= 0;
         found = self.indexOf(string, found + string.size()))
        ++count;
    return count;
}

bool isFuzzyEqualToString(const QString &self, const QString &string)
{
    return !string.isNull() && self.compare(string, Qt::CaseInsensitive) == 0;
}

bool hasFuzzyPrefix(const QString &self, const QString &prefix)
{
    return !prefix.isEmpty() && self.startsWith(prefix, Qt::CaseInsensitive);
}

bool hasFuzzySuffix(const QString &self, const QString &suffix)
{
    return !suffix.isEmpty() && self.endsWith(suffix, Qt::CaseInsensitive);
}

QString substringFrom(const QString &self, uint64_t start, uint64_t end)
{
    const uint64_t length = uint64_t(self.size());
    if (end == 0xFFFFFFFF || end == kBWNotFound) {
        end = length;
    } else if (end > length) {
        BW_ASSERT_FAILED("Ending index too large");
        end = length;
    }
    BW_ASSERT(start < length, "Starting index too large", return QString());
    BW_ASSERT(end > start, "Starting index >= ending index", return QString());
    return self.mid(qsizetype(start), qsizetype(end - start));
}

void deleteCharactersFrom(QString &self, uint64_t start, uint64_t end)
{
    const uint64_t length = uint64_t(self.size());
    BW_ASSERT(start < length, "Delete after end of string", return);
    BW_ASSERT(start <= end, "Delete inverted range", return);
    self.remove(qsizetype(start), qsizetype(std::min(end, length) - start));
}

QString numberString(int64_t number)
{
    return QString::number(int32_t(uint32_t(uint64_t(number))));
}

QString longNumberString(int64_t number)
{
    return QString::number(number);
}

namespace {

// Written before other threads run, read on any.
std::function<QString()> g_guidSource;

} // namespace

QString guidString()
{
    if (g_guidSource)
        return g_guidSource();
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void SetGuidSource(std::function<QString()> source)
{
    g_guidSource = std::move(source);
}

char16_t validateFirstUnicodeCharacter(const QString &self)
{
    if (self.size() != 1 || self.at(0).isSurrogate())
        return 0;
    return self.at(0).unicode();
}

namespace {

// The bytes of the text in UTF-8; a surrogate without its partner is written
// as "?", as toUtf8 writes it.
qsizetype Utf8Length(QStringView text)
{
    qsizetype length = 0;
    const qsizetype units = text.size();
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            length += 1;
        } else if (unit < 0x800) {
            length += 2;
        } else if (!QChar::isSurrogate(unit)) {
            length += 3;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < units && text[i + 1].isLowSurrogate()) {
            length += 4;
            ++i;
        } else {
            length += 1;
        }
    }
    return length;
}

} // namespace

QByteArray utf8Bytes(QStringView text)
{
    // Units converted at a time: the piece's block stays in the processor's
    // cache and is reused from one piece to the next.
    constexpr qsizetype kPiece = 16 << 10;
    if (text.size() <= kPiece)
        return text.toUtf8();
    const qsizetype length = Utf8Length(text);
    QByteArray bytes;
    bytes.reserve(length);
    AdviseLargePages(bytes.data(), uint64_t(length));
    for (qsizetype at = 0; at < text.size();) {
        // Each piece ends on a whole character, so that the pieces convert alone.
        qsizetype count = std::min(kPiece, text.size() - at);
        if (at + count < text.size() && text[at + count - 1].isHighSurrogate() && text[at + count].isLowSurrogate())
            --count;
        bytes.append(text.sliced(at, count).toUtf8());
        at += count;
    }
    return bytes;
}
