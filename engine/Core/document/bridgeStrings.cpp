#include "document/bridgeStrings.h"

#include "bwLog.h"

#include <algorithm>
#include <cstring>

void AppendCharactersToString(QString *string, const char16_t *units, int64_t count)
{
    if (count > 0 && units)
        string->append(reinterpret_cast<const QChar *>(units), qsizetype(count));
}

void InsertStringIntoString(QString *string, const QString &insert, int64_t index)
{
    BW_ASSERT(index >= 0, "Index out of range", index = 0);
    if (index > string->size()) {
        BW_ASSERT_FAILED("Insert after end of string");
        index = string->size();
    }
    string->insert(qsizetype(index), insert);
}

char16_t CharacterInString(const QString &string, int64_t index)
{
    BW_ASSERT(index >= 0 && index < string.size(), "Index out of range", return u' ');
    return string.at(qsizetype(index)).unicode();
}

int64_t CopyUnicodeFromString(const QString &string, char16_t *buffer, int64_t capacity)
{
    const int64_t count = std::clamp<int64_t>(capacity, 0, string.size());
    if (count > 0)
        std::memcpy(buffer, string.utf16(), size_t(count) * sizeof(char16_t));
    return count;
}
