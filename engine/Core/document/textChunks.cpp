#include "document/textChunks.h"

#include "BWArray.h"
#include "BWArrayCP.h"
#include "bwMemory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Sits before a chunk's units; its size keeps the units aligned as malloc's.
struct alignas(16) ChunkHeader
{
    std::atomic<uint32_t> holders;
};

ChunkHeader *HeaderOf(const char16_t *chunk)
{
    return reinterpret_cast<ChunkHeader *>(const_cast<char16_t *>(chunk)) - 1;
}

bool AnyChunkShared(const LumaretDoc *document)
{
    for (uint64_t i = 0; i < document->chunks->count(); ++i) {
        if (HeaderOf(document->chunks->valueAt<char16_t *>(i))->holders.load(std::memory_order_acquire) > 1)
            return true;
    }
    return false;
}

} // namespace

char16_t *NewTextChunk(uint32_t units)
{
    void *block = AllocateMemory(sizeof(ChunkHeader) + uint64_t{units} * sizeof(char16_t));
    if (!block)
        return nullptr;
    auto *header = new (block) ChunkHeader{};
    header->holders.store(1, std::memory_order_relaxed);
    return reinterpret_cast<char16_t *>(header + 1);
}

void RetainTextChunk(char16_t *chunk)
{
    HeaderOf(chunk)->holders.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseTextChunk(char16_t *chunk)
{
    if (!chunk)
        return;
    ChunkHeader *header = HeaderOf(chunk);
    if (header->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        header->~ChunkHeader();
        free(header);
    }
}

char16_t *AddChunk(LumaretDoc *document, uint32_t units)
{
    char16_t *chunk = NewTextChunk(units);
    if (chunk && document->chunks->addEntry(&chunk) == kBWNotFound) {
        ReleaseTextChunk(chunk);
        return nullptr;
    }
    return chunk;
}

bool ShareText(const LumaretDoc *source, LumaretDoc *copy)
{
    std::unique_ptr<BWArray> chunks = source->chunks->copy();
    std::unique_ptr<BWArray> pieces = source->pieces->copy();
    if (!chunks || !pieces)
        return false;
    copy->chunks = chunks.release();
    copy->pieces = static_cast<BWArrayCP *>(pieces.release());
    for (uint64_t i = 0; i < copy->chunks->count(); ++i)
        RetainTextChunk(copy->chunks->valueAt<char16_t *>(i));
    copy->lastChunkFree = 0;
    copy->textShared = 1;
    // Only the source's owner reads its flag, on the thread that copies it.
    const_cast<LumaretDoc *>(source)->textShared = 1;
    return true;
}

bool TakeOwnText(LumaretDoc *document)
{
    if (!document->textShared)
        return true;
    if (AnyChunkShared(document)) {
        // What the pieces show, which inside an edit may differ from documentLength.
        const int32_t length = document->pieces->maxCp();
        char16_t *own = NewTextChunk(static_cast<uint32_t>(length));
        if (!own)
            return false;
        for (int32_t cp = 0; cp < length;) {
            const uint64_t index = document->pieces->indexOfCp(cp);
            char16_t *text = nullptr;
            const int32_t pieceCp = document->pieces->cpGetEntry(&text, index);
            const int32_t limit = std::min(document->pieces->cpAtIndex(index + 1), length);
            std::memcpy(own + cp, text + (cp - pieceCp), size_t(limit - cp) * sizeof(char16_t));
            cp = limit;
        }
        // Both tables keep their first slot, so nothing here can fail.
        std::vector<char16_t *> older;
        for (uint64_t i = 0; i < document->chunks->count(); ++i)
            older.push_back(document->chunks->valueAt<char16_t *>(i));
        document->chunks->replaceEntryAtIndex(0, &own);
        document->chunks->setCount(1);
        document->pieces->setCount(1, length);
        document->pieces->replaceEntryAtIndex(0, &own);
        for (char16_t *chunk : older)
            ReleaseTextChunk(chunk);
        document->lastChunkLength = static_cast<uint32_t>(length);
        document->lastChunkFree = 0;
    }
    document->textShared = 0;
    return true;
}

void ReleaseAllChunks(LumaretDoc *document)
{
    for (uint64_t i = document->chunks->count(); i-- > 0;)
        ReleaseTextChunk(document->chunks->valueAt<char16_t *>(i));
    document->chunks->deleteAllEntries();
}
