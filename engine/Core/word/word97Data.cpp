/*
 * Reads byte ranges from the streams of the compound file and builds position lists from the PLCs
 * in them. FetchWordCPArray chains the two: FetchWordData checks the length and allocates,
 * FetchWordDataCore reads, and _CreateCPArray validates and copies the entries. A failure is
 * logged where it is found and passed up as an empty result, so callers need not log it again.
 */
#include "word/word97Context.h"

#include "bwLog.h"
#include "word/wordImportState.h"


std::optional<QByteArray> FetchWordData(WordImportContext &context, WordStream stream, uint64_t offset,
                                        uint64_t length)
{
    if (length == 0) {
        LogWordImportFailure(kWord97ZeroRead);
        return std::nullopt;
    }
    // Nothing longer than the file can be in it.
    if (length > uint64_t(context.file.size())) {
        // Refusing the length here keeps a damaged record from causing a huge allocation before
        // the read has a chance to fail.
        BW_ASSERT_FAILED("Bad data location or length");
        LogWordImportFailure(kWord97ReadPastStream);
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    if (!FetchWordDataCore(context, stream, offset, length, reinterpret_cast<uint8_t *>(bytes.data())))
        return std::nullopt;
    return bytes;
}

bool FetchWordDataCore(WordImportContext &context, WordStream stream, uint64_t offset, uint64_t length,
                       uint8_t *buffer)
{
    if (!context.streams.read(stream, offset, length, buffer)) {
        BW_ASSERT_FAILED("Bad data location or length");
        LogWordImportFailure(kWord97ReadPastStream);
        return false;
    }
    return true;
}

DynamicCPArray _CreateCPArray(const uint8_t *bytes, uint32_t lcb, uint32_t entrySize)
{
    // One position is the least a PLC can hold, and a smaller lcb would wrap around in the
    // subtraction below.
    if (lcb < 4) {
        LogWordImportFailure(kWord97PlcArray);
        return nullptr;
    }
    // A PLC is count + 1 positions of four bytes followed by count entries. With lcb 22 and
    // entrySize 2 that is 18 / 6 = 3 entries: four positions fill 16 bytes and the entries the
    // last 6. Leftover bytes are ignored.
    const uint32_t count = (lcb - 4) / (entrySize + 4);
    auto cpAt = [&](uint32_t index) { return int64_t(int32_t(WordU32(bytes + 4 * index))); };
    // Two entries at one cp, or a first position of -100, call for the kSharedCps flag, which must
    // be known when the array is created.
    bool shared = cpAt(0) == -100;
    for (uint32_t index = 1; index < count && !shared; ++index)
        shared = cpAt(index) == cpAt(index - 1);
    // Positions run forward from -100 at the lowest; a list that goes back is damaged.
    for (uint32_t index = 0; index <= count; ++index) {
        if (cpAt(index) < (index == 0 ? -100 : cpAt(index - 1))) {
            LogWordImportFailure(kWord97PlcEntry);
            return nullptr;
        }
    }
    DynamicCPArray array = CreateDynamicCPArray(entrySize, count, int32_t(cpAt(count)),
                                                shared ? BWArrayCP::kSharedCps : 0);
    if (!array) {
        LogWordImportFailure(kWord97PlcArray);
        return nullptr;
    }
    const uint8_t *data = bytes + 4 * (uint64_t(count) + 1);
    for (uint32_t index = 0; index < count; ++index) {
        if (!array->insertEntry(data + uint64_t(index) * entrySize, index, int32_t(cpAt(index)))) {
            LogWordImportFailure(kWord97PlcEntry);
            return nullptr;
        }
    }
    return array;
}

DynamicCPArray FetchWordCPArray(WordImportContext &context, uint32_t fc, uint32_t lcb, uint32_t entrySize)
{
    const std::optional<QByteArray> bytes = FetchWordData(context, WordStream::kTable0, fc, lcb);
    if (!bytes)
        return nullptr;
    return _CreateCPArray(reinterpret_cast<const uint8_t *>(bytes->constData()), lcb, entrySize);
}
