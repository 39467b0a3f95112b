#pragma once

#include "BWArray.h"

#include <QString>

// A BWArray whose entries pair a string with fixed-size caller data. The array
// keeps its own copy of each string; a null QString is kept as no string. "Entry" operations move only the data part;
// look-ups compare strings case-insensitively, linearly or by binary search.
class BWArrayString : public BWArray
{
public:
    // Callback of enumerateEntriesAndStrings: string (a null QString when none),
    // data in place (null when the data size is 0), index, stop flag.
    using StringVisitor =
        std::function<void(const QString &string, void *data, uint64_t index, bool &stop)>;
    // Answers exactly 1 when entry a must come after entry b.
    using StringComparison = std::function<int(const QString &a, const void *dataA, const QString &b,
                                               const void *dataB, uint64_t context)>;

    // The data size must be even (0 allowed: strings only); useAllEntries is not supported.
    static std::unique_ptr<BWArrayString> create(uint64_t dataSize, uint64_t initialAllocation = 0,
                                                 bool useAllEntries = false);
    ~BWArrayString() override;

    uint64_t entryLength() const override;
    void *entryAtIndex(uint64_t index) const override;
    void getEntry(void *destination, uint64_t index) const override;
    // The stored string at the index (null when none; a bad index as entryAtIndex).
    QString stringAtIndex(uint64_t index) const;
    // The string, and the data copied out when destination is given; a bad index
    // asserts, zero-fills the destination and answers a null string.
    QString stringAndEntry(void *destination, uint64_t index) const;
    void enumerateEntries(const EntryVisitor &visitor) override;
    void enumerateEntriesAndStrings(const StringVisitor &visitor);

    using BWArray::addEntry;
    uint64_t addEntry(const void *data, const QString &string);
    bool insertEntry(const void *data, uint64_t index) override;
    bool insertEntry(const void *data, const QString &string, uint64_t index);
    // Inserts at the sorted position of the string: before an equal entry.
    bool insertEntryWithSortedString(const void *data, const QString &string);
    void replaceEntryAtIndex(uint64_t index, const void *data) override;
    // A null string deletes the entry; index == count inserts.
    bool replaceEntry(const void *data, const QString &string, uint64_t index);
    void deleteEntryAtIndex(uint64_t index) override;
    void deleteAllEntries() override;
    void setCount(uint64_t count) override;
    void sortEntriesWithContext(uint64_t context, const EntryComparison &comparison) override;
    // Stable, as BWArray's sort; without a comparison, ascending by
    // case-insensitive comparison of the strings.
    void sortStringEntriesWithContext(uint64_t context, const StringComparison &comparison);
    // True when found; index receives the match or, not found, the insertion
    // point (sorted) or count (unsorted).
    bool findString(const QString &string, bool isSorted, uint64_t *index) const;
    bool copyEntries(const void *source, uint64_t count) override;
    std::unique_ptr<BWArray> copy() const override;

private:
    friend class BWArray;  // makeWithSlots
    BWArrayString() : BWArray(Append::BySubclass) {}
    uint64_t appendEntry(const void *data) override;
    // Slots are only 2-byte aligned (the data size need only be even).
    static QString *stringOfSlot(const uint8_t *entrySlot)
    {
        QString *string;
        std::memcpy(&string, entrySlot, sizeof string);
        return string;
    }
    QString *stringIn(uint64_t index) const { return stringOfSlot(slot(index)); }
    void setStringIn(uint64_t index, QString *string) const
    {
        std::memcpy(slot(index), &string, sizeof string);
    }
    uint8_t *dataIn(uint64_t index) const { return slot(index) + sizeof(QString *); }
    void releaseStrings(uint64_t from, uint64_t to);
};

// Procedures over string arrays for procedural code (32-bit indexes).
using DynamicStringArray = std::unique_ptr<BWArrayString>;
// Answers true when entry a must come after entry b.
using DynamicStringArrayComparison = bool (*)(const QString &a, const void *dataA, const QString &b,
                                              const void *dataB, uint64_t context);

DynamicStringArray CreateDynamicStringArray(uint64_t dataSize, uint64_t initialAllocation);
DynamicStringArray CopyDynamicStringArray(const BWArrayString *array);
void FreeDynamicStringArray(DynamicStringArray &array);
void ClearDynamicStringArray(BWArrayString *array);
QString FetchDynamicStringArrayEntry(const BWArrayString *array, int32_t index,
                                            void *destination);
void *DynamicStringArrayEntry(const BWArrayString *array, int32_t index);
uint64_t AppendToDynamicStringArray(BWArrayString *array, const QString &string, const void *data);
bool InsertInSortedDynamicArray(BWArrayString *array, const QString &string, const void *data);
bool InsertInDynamicStringArray(BWArrayString *array, int32_t index, const QString &string,
                                const void *data);
bool ReplaceDynamicStringArrayEntry(BWArrayString *array, int32_t index, const QString &string,
                                    const void *data);
void ReplaceDynamicStringArrayData(BWArrayString *array, int32_t index, const void *data);
void DeleteFromDynamicStringArray(BWArrayString *array, int32_t index);
void SortDynamicStringArray(BWArrayString *array, DynamicStringArrayComparison comparison,
                            uint64_t context);
bool FindInDynamicStringArray(const BWArrayString *array, const QString &string, int32_t *index,
                              bool isSorted);
int32_t DynamicStringArrayEntryLength(const BWArrayString *array);
