/*
 * Keeps an array of fixed-size slots, each a pointer to a heap QString owned by the array followed
 * by the caller's data bytes. The base class moves slots as raw bytes, so the code here allocates,
 * frees and duplicates the strings around those moves: a string is freed before its slot goes
 * away, and copied slots get strings of their own. Sorting and the sorted search share one
 * case-insensitive order, which sorted insertion needs to find its place. The free procedures at
 * the end wrap the methods for callers that use 32-bit indexes and may pass a null array.
 */
#include "BWArrayString.h"
#include "BWArraySlots.h"

#include "bwLog.h"

namespace {

// Bytes at the front of a slot that hold the string pointer; the data starts right after them.
// With 8-byte pointers and 12 bytes of data, a slot takes 20 bytes.
constexpr uint64_t kStringPartSize = sizeof(QString *);

// Reduces the result to -1, 0 or 1, because the sort tests for exactly 1 and not for any positive
// number.
int CompareIgnoringCase(const QString &a, const QString &b)
{
    const int order = QString::compare(a, b, Qt::CaseInsensitive);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// A null string is stored as a null pointer and costs no allocation, while an empty but non-null
// string gets an object, so the two stay distinct when read back.
QString *CopyOf(const QString &string)
{
    return string.isNull() ? nullptr : new QString(string);
}

} // namespace

std::unique_ptr<BWArrayString> BWArrayString::create(uint64_t dataSize, uint64_t initialAllocation,
                                                     bool useAllEntries)
{
    BW_ASSERT(!useAllEntries, "useAllEntries not supported for string arrays");
    return makeWithSlots<BWArrayString>(dataSize + kStringPartSize, initialAllocation, false);
}

BWArrayString::~BWArrayString()
{
    releaseStrings(0, usedCount());
}

// Frees the strings of slots from up to, but not including, to. The pointers are cleared as well,
// so a second pass over the same slots deletes nothing twice.
void BWArrayString::releaseStrings(uint64_t from, uint64_t to)
{
    for (uint64_t i = from; i < to; ++i) {
        delete stringIn(i);
        setStringIn(i, nullptr);
    }
}

// Answers the size of the caller's data alone; the base class counts the string pointer too.
uint64_t BWArrayString::entryLength() const
{
    return BWArray::entryLength() - kStringPartSize;
}

// Null when the array was created with a data size of 0, since such entries have no data to point
// at.
void *BWArrayString::entryAtIndex(uint64_t index) const
{
    auto *found = static_cast<uint8_t *>(BWArray::entryAtIndex(index));
    return entryLength() ? found + kStringPartSize : nullptr;
}

void BWArrayString::getEntry(void *destination, uint64_t index) const
{
    BW_ASSERT(index < usedCount(), "index >= usedCount",
              std::memset(destination, 0, entryLength());
              return);
    std::memcpy(destination, dataIn(index), entryLength());
}

QString BWArrayString::stringAtIndex(uint64_t index) const
{
    BW_ASSERT(index < usedCount(), "index >= usedCount", return QString());
    const QString *string = stringIn(index);
    return string ? *string : QString();
}

QString BWArrayString::stringAndEntry(void *destination, uint64_t index) const
{
    BW_ASSERT(index < usedCount(), "index >= usedCount",
              if (destination) std::memset(destination, 0, entryLength());
              return QString());
    if (destination)
        std::memcpy(destination, dataIn(index), entryLength());
    const QString *string = stringIn(index);
    return string ? *string : QString();
}

void BWArrayString::enumerateEntries(const EntryVisitor &)
{
    BW_ASSERT_FAILED("Use enumerateEntriesAndStrings instead");
}

// The visitor receives the stored string by reference, so it must not use that reference after
// deleting or replacing the entry. The count is read again at each step, so entries appended
// during the walk are visited too; deleting the current entry makes the walk skip the one that
// moves into its place.
void BWArrayString::enumerateEntriesAndStrings(const StringVisitor &visitor)
{
    bool stop = false;
    const QString none;
    for (uint64_t i = 0; i < usedCount() && !stop; ++i) {
        const QString *string = stringIn(i);
        visitor(string ? *string : none, entryLength() ? dataIn(i) : nullptr, i, stop);
    }
}

uint64_t BWArrayString::appendEntry(const void *data)
{
    return addEntry(data, QString());
}

uint64_t BWArrayString::addEntry(const void *data, const QString &string)
{
    const uint64_t index = usedCount();
    return insertEntry(data, string, index) ? index : kBWNotFound;
}

bool BWArrayString::insertEntry(const void *data, uint64_t index)
{
    return insertEntry(data, QString(), index);
}

// The slot is opened without contents and its string pointer is then set without deleting what was
// there, as a new slot owns no string yet. With null data only the string is written.
bool BWArrayString::insertEntry(const void *data, const QString &string, uint64_t index)
{
    if (!insertSlot(nullptr, index))
        return false;
    setStringIn(index, CopyOf(string));
    if (data && entryLength())
        std::memcpy(dataIn(index), data, entryLength());
    return true;
}

bool BWArrayString::insertEntryWithSortedString(const void *data, const QString &string)
{
    uint64_t index = kBWNotFound;
    findString(string, true, &index);
    return insertEntry(data, string, index);
}

void BWArrayString::replaceEntryAtIndex(uint64_t index, const void *data)
{
    BW_ASSERT(index < usedCount(), "index >= usedCount", return);
    if (entryLength())
        std::memcpy(dataIn(index), data, entryLength());
}

// A null string means deletion, and an index at or past the count becomes an insertion. Otherwise
// the string is replaced, and the data too unless it is null; an empty, non-null string is a
// normal replacement.
bool BWArrayString::replaceEntry(const void *data, const QString &string, uint64_t index)
{
    if (string.isNull()) {
        deleteEntryAtIndex(index);
        return true;
    }
    if (index >= usedCount())
        return insertEntry(data, string, index);
    delete stringIn(index);
    setStringIn(index, CopyOf(string));
    if (data && entryLength())
        std::memcpy(dataIn(index), data, entryLength());
    return true;
}

void BWArrayString::deleteEntryAtIndex(uint64_t index)
{
    BW_ASSERT(index < usedCount(), "index >= usedCount", return);
    // The string must go first: removing the slot discards the only pointer to it.
    delete stringIn(index);
    removeSlots(index, 1);
}

void BWArrayString::deleteAllEntries()
{
    // Must run before the count drops to 0, because the count bounds the release.
    releaseStrings(0, usedCount());
    setUsedCount(0);
}

void BWArrayString::setCount(uint64_t)
{
    BW_ASSERT_FAILED("Not legal for string arrays");
}

void BWArrayString::sortEntriesWithContext(uint64_t, const EntryComparison &)
{
    BW_ASSERT_FAILED("Don't do this on string arrays");
}

// Whole slots move, so each string pointer travels with its data and no string is copied. A null
// comparison selects the case-insensitive order.
void BWArrayString::sortStringEntriesWithContext(uint64_t context,
                                                 const StringComparison &comparison)
{
    // Stands in for null strings. It lives outside the lambda because stringOf returns a reference
    // to it.
    const QString empty(QLatin1String(""));
    auto stringOf = [&](const uint8_t *entrySlot) -> const QString & {
        const QString *string = stringOfSlot(entrySlot);
        return string ? *string : empty;
    };
    const bool hasData = entryLength() != 0;
    // Only an answer of exactly 1 means that a comes after b; any other value leaves the two in
    // their order.
    sortSlots([&](const uint8_t *a, const uint8_t *b) {
        if (!comparison)
            return CompareIgnoringCase(stringOf(a), stringOf(b)) == 1;
        return comparison(stringOf(a), hasData ? a + kStringPartSize : nullptr, stringOf(b),
                          hasData ? b + kStringPartSize : nullptr, context) == 1;
    });
}

// The index receives the match or, on a miss, the place to insert: the end for an unsorted array,
// the sorted position otherwise. An empty search string finds nothing and gives kBWNotFound.
bool BWArrayString::findString(const QString &string, bool isSorted, uint64_t *index) const
{
    uint64_t found = kBWNotFound;
    bool isFound = false;
    if (string.isEmpty()) {
        BW_ASSERT_FAILED("Empty string");
    } else if (!isSorted) {
        found = usedCount();
        for (uint64_t i = 0; i < usedCount(); ++i) {
            const QString *candidate = stringIn(i);
            if (candidate && CompareIgnoringCase(string, *candidate) == 0) {
                found = i;
                isFound = true;
                break;
            }
        }
    } else {
        // Searches the half-open range [lo, hi). For "d" in a, c, e: mid 1 is "c", so lo becomes
        // 2; mid 2 is "e", so hi becomes 2, and the answer is a miss at 2. Among equal strings the
        // hit need not be the first: in a, a, a it is index 1.
        uint64_t lo = 0;
        uint64_t hi = usedCount();
        while (lo < hi) {
            const uint64_t mid = lo + (hi - lo) / 2;
            const QString *candidate = stringIn(mid);
            // A missing string sorts before every search string, matching the sort, which treats
            // it as empty.
            const int order = candidate ? CompareIgnoringCase(string, *candidate) : 1;
            if (order > 0) {
                lo = mid + 1;
            } else if (order < 0) {
                hi = mid;
            } else {
                lo = mid;
                isFound = true;
                break;
            }
        }
        found = lo;
    }
    if (index)
        *index = found;
    return isFound;
}

bool BWArrayString::copyEntries(const void *source, uint64_t count)
{
    // Tested before anything is released, so a refused copy keeps the present strings.
    if (count > allocatedCount())
        return BWArray::copyEntries(source, count);  // refused: asserts, changes nothing
    // The raw copy overwrites the string pointers, so the old strings would leak if they were not
    // freed here.
    releaseStrings(0, usedCount());
    setUsedCount(0);
    if (!BWArray::copyEntries(source, count))
        return false;
    // The slots now point at the source's strings: give each entry its own copy.
    for (uint64_t i = 0; i < count; ++i) {
        if (const QString *shared = stringIn(i))
            setStringIn(i, new QString(*shared));
    }
    return true;
}

std::unique_ptr<BWArray> BWArrayString::copy() const
{
    std::unique_ptr<BWArrayString> array = create(entryLength(), allocatedCount());
    // Asks for the full capacity of this array, since copyEntries refuses more slots than the
    // target has room for.
    if (!array || !array->copyEntries(slot(0), usedCount()))
        return nullptr;
    return array;
}

// Dynamic-string-array procedures.

DynamicStringArray CreateDynamicStringArray(uint64_t dataSize, uint64_t initialAllocation)
{
    return BWArrayString::create(dataSize, initialAllocation);
}

DynamicStringArray CopyDynamicStringArray(const BWArrayString *array)
{
    if (!array)
        return nullptr;
    return DynamicStringArray(static_cast<BWArrayString *>(array->copy().release()));
}

void FreeDynamicStringArray(DynamicStringArray &array)
{
    array.reset();
}

void ClearDynamicStringArray(BWArrayString *array)
{
    if (array)
        array->deleteAllEntries();
}

QString FetchDynamicStringArrayEntry(const BWArrayString *array, int32_t index, void *destination)
{
    // A negative index widens to a huge unsigned one, -1 to 2^64 - 1, and so fails the range check
    // like any index past the end.
    return array ? array->stringAndEntry(destination, static_cast<uint64_t>(index)) : QString();
}

void *DynamicStringArrayEntry(const BWArrayString *array, int32_t index)
{
    return array ? array->entryAtIndex(static_cast<uint64_t>(index)) : nullptr;
}

uint64_t AppendToDynamicStringArray(BWArrayString *array, const QString &string, const void *data)
{
    return array ? array->addEntry(data, string) : kBWNotFound;
}

bool InsertInSortedDynamicArray(BWArrayString *array, const QString &string, const void *data)
{
    return array && array->insertEntryWithSortedString(data, string);
}

bool InsertInDynamicStringArray(BWArrayString *array, int32_t index, const QString &string,
                                const void *data)
{
    return array && array->insertEntry(data, string, static_cast<uint64_t>(index));
}

bool ReplaceDynamicStringArrayEntry(BWArrayString *array, int32_t index, const QString &string,
                                    const void *data)
{
    return array && array->replaceEntry(data, string, static_cast<uint64_t>(index));
}

void ReplaceDynamicStringArrayData(BWArrayString *array, int32_t index, const void *data)
{
    if (array)
        array->replaceEntryAtIndex(static_cast<uint64_t>(index), data);
}

void DeleteFromDynamicStringArray(BWArrayString *array, int32_t index)
{
    if (array)
        array->deleteEntryAtIndex(static_cast<uint64_t>(index));
}

void SortDynamicStringArray(BWArrayString *array, DynamicStringArrayComparison comparison,
                            uint64_t context)
{
    if (!array)
        return;
    // A null function pointer is passed on as an empty comparison; wrapped in the lambda below it
    // would look like a real one and be called.
    if (!comparison) {
        array->sortStringEntriesWithContext(context, nullptr);
        return;
    }
    array->sortStringEntriesWithContext(
        context, [comparison](const QString &a, const void *dataA, const QString &b,
                              const void *dataB, uint64_t ctx) {
            // The bool means "a comes after b". False also covers equal entries, which keep their
            // order because the sort reacts only to 1.
            return comparison(a, dataA, b, dataB, ctx) ? 1 : -1;
        });
}

bool FindInDynamicStringArray(const BWArrayString *array, const QString &string, int32_t *index,
                              bool isSorted)
{
    uint64_t found = kBWNotFound;
    const bool isFound = array && array->findString(string, isSorted, &found);
    // Written even when the array is null or nothing matches, so callers should rely on the
    // returned bool to tell a hit from an insertion place. Only the low 32 bits of the index are
    // kept.
    if (index)
        *index = static_cast<int32_t>(static_cast<uint32_t>(found));
    return isFound;
}

int32_t DynamicStringArrayEntryLength(const BWArrayString *array)
{
    return array ? static_cast<int32_t>(array->entryLength()) : 0;
}
