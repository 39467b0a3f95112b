#include "document/textFetch.h"

#include "document/textChunks.h"

#include "BWArrayCP.h"
#include "bwLog.h"

#include <algorithm>
#include <cstring>

char16_t *DocumentTextPtr(const LumaretDoc *document, int32_t cp, int32_t *pieceLimit)
{
    BW_ASSERT(cp >= 0 && cp < document->documentLength, "Fetch past end of doc",
              cp = document->documentLength - 1);
    const BWArrayCP *pieces = document->pieces;
    const uint64_t index = pieces->indexOfCp(cp);
    // One read gives the piece's start cp with its text.
    char16_t *start = nullptr;
    const int32_t startCp = pieces->cpGetEntry(&start, index);
    if (pieceLimit)
        *pieceLimit = pieces->cpAtIndex(index + 1);
    return start + (cp - startCp);
}

char16_t CharacterAtCp(const LumaretDoc *document, int32_t cp)
{
    BW_ASSERT(cp >= 0 && cp < document->documentLength, "cp out of range",
              cp = document->documentLength - 1);
    return *DocumentTextPtr(document, cp, nullptr);
}

void StoreCharacterAtCp(LumaretDoc *document, int32_t cp, char16_t unit)
{
    BW_ASSERT(cp >= 0 && cp < document->documentLength, "cp out of range", return);
    // A copy may be reading the same units on another thread.
    if (!TakeOwnText(document))
        return;
    *DocumentTextPtr(document, cp, nullptr) = unit;
}

char16_t *DocumentTextPtrBackward(const LumaretDoc *document, int32_t cp, int32_t *pieceStart)
{
    const BWArrayCP *pieces = document->pieces;
    BW_ASSERT(cp >= 0 && cp <= document->documentLength, "Fetch past end of doc",
              cp = document->documentLength);
    uint64_t index = pieces->indexOfCp(cp);
    // At a piece's start, or at the end of the text, the units below cp belong to the piece before.
    if (index > 0 && (index >= pieces->count() || pieces->cpAtIndex(index) == cp))
        --index;
    char16_t *start = pieces->valueAt<char16_t *>(index);
    const int32_t startCp = pieces->cpAtIndex(index);
    if (pieceStart)
        *pieceStart = startCp;
    return start + (cp - startCp);
}

void VisitTextStretches(const LumaretDoc *document, int32_t first, int32_t limit,
                        const std::function<bool(const char16_t *units, int32_t count)> &visit)
{
    limit = std::min(limit, document->documentLength);
    if (first >= limit)
        return;
    const BWArrayCP *pieces = document->pieces;
    pieces->visitRange(pieces->indexOfCp(first), pieces->count(),
                       [&](int32_t start, void *data, uint64_t index, bool &stop) {
                           char16_t *units;
                           std::memcpy(&units, data, sizeof units);
                           const int32_t from = std::max(first, start);
                           const int32_t end = std::min(limit, pieces->cpAtIndex(index + 1));
                           stop = !visit(units + (from - start), end - from) || end >= limit;
                       });
}

void FetchText(const LumaretDoc *document, const Pane *pane, int32_t first, int32_t limit,
               char16_t *buffer, int32_t *count)
{
    if (limit == kNoCp)
        limit = document->userLength;
    limit = std::min(limit, document->documentLength);
    if (pane && first < limit) {
        int32_t paragraphEnd = first;
        while (paragraphEnd < limit - 1 && !EndsParagraph(CharacterAtCp(document, paragraphEnd)))
            ++paragraphEnd;
        limit = paragraphEnd + 1;
    }
    const int32_t wanted = limit > first ? std::min(limit - first, *count) : 0;
    int32_t copied = 0;
    VisitTextStretches(document, first, first + wanted, [&](const char16_t *units, int32_t length) {
        std::memcpy(buffer + copied, units, size_t(length) * sizeof(char16_t));
        copied += length;
        return true;
    });
    *count = copied;
}

QString RawTextString(const LumaretDoc *document, int32_t first, int32_t limit)
{
    QString text;
    if (limit <= first)
        return text;
    limit = std::min(limit, document->documentLength);
    text.reserve(limit - first);
    VisitTextStretches(document, first, limit, [&](const char16_t *units, int32_t length) {
        text.append(reinterpret_cast<const QChar *>(units), length);
        return true;
    });
    return text;
}
