#include "bwByteOrder.h"

#include "bwLog.h"

#include <utility>

namespace {

// Checks one field against its record and the count against a sane total.
// A field that does not fit inside the record, or a bad count, is refused
// outright: swapping anyway would write outside the caller's records. The
// assertions name the swap that asked.
bool FieldCanBeSwapped(const char *swap, int32_t count, uint64_t recordSize, uint64_t fieldOffset,
                       uint64_t fieldSize, uint64_t byteLimit)
{
    bool sound = true;
    if (fieldOffset >= recordSize || recordSize - fieldOffset < fieldSize) {
        LogAssert("offset past end of struct", swap, __FILE__, __LINE__);
        sound = false;
    }
    if (count < 0 || uint64_t(count) * recordSize > byteLimit) {
        LogAssert("bad count", swap, __FILE__, __LINE__);
        sound = false;
    }
    return sound;
}

void Swap16Array(uint8_t *records, int32_t count, uint64_t recordSize, uint64_t fieldOffset)
{
    if (!FieldCanBeSwapped("Swap16Array", count, recordSize, fieldOffset, 2, 2097152))
        return;
    for (uint8_t *field = records + fieldOffset; count > 0; --count, field += recordSize)
        std::swap(field[0], field[1]);
}

} // namespace

void Swap32Array(void *records, int32_t count, uint64_t recordSize, uint64_t fieldOffset)
{
    if (!FieldCanBeSwapped("Swap32Array", count, recordSize, fieldOffset, 4, 4194304))
        return;
    for (uint8_t *field = static_cast<uint8_t *>(records) + fieldOffset; count > 0;
         --count, field += recordSize) {
        std::swap(field[0], field[3]);
        std::swap(field[1], field[2]);
    }
}

void SwapStruct(void *records, int32_t count, uint64_t recordSize, uint64_t fieldTemplate)
{
    auto *bytes = static_cast<uint8_t *>(records);
    uint64_t offset = 0;
    // Each pass handles one field in all records; the walk ends at the record's
    // end or when no non-zero code is left.
    for (uint64_t codes = fieldTemplate; codes != 0 && offset < recordSize; codes >>= 2) {
        switch (codes & 3) {
        case 0:
            offset += 2;
            break;
        case 1:
            Swap16Array(bytes, count, recordSize, offset);
            offset += 2;
            break;
        case 2:
            offset += 4;
            break;
        case 3:
            Swap32Array(bytes, count, recordSize, offset);
            offset += 4;
            break;
        }
    }
}
