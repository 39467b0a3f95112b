#pragma once

#include "BWArray.h"

// A BWArray of entries keyed by ascending character position (cp), each with
// fixed-size data, always ending with one extra end entry whose cp is maxCp and
// whose data is zero. Entry i covers the text from its cp up to the next entry's,
// so the list describes runs over the whole text.
class BWArrayCP : public BWArray
{
public:
    enum Options : uint64_t {
        // Entries may share a cp; look-ups answer the first of them.
        kSharedCps = 1,
        // Shifting after an edit includes entries that start exactly at the edit.
        kShiftAtEdit = 2,
    };

    // Callback of enumerateEntriesAndCPs: cp, data in place (null when the data
    // size is 0), index, stop flag.
    using CpVisitor = std::function<void(int32_t cp, void *data, uint64_t index, bool &stop)>;

    // Holds only the end entry {maxCp, zero data}. The data size must be even.
    static std::unique_ptr<BWArrayCP> create(uint64_t dataSize, uint64_t initialAllocation,
                                             int32_t maxCp, uint64_t options);

    uint64_t options() const { return m_options; }
    // Entries without the end entry.
    uint64_t count() const override { return usedCount() - 1; }
    // The data size.
    uint64_t entryLength() const override;
    int32_t maxCp() const { return cpOfSlot(usedCount() - 1); }
    void setMaxCp(int32_t cp) { setCpOfSlot(usedCount() - 1, cp); }
    // The cp of entry 0...count; -1 beyond the end entry.
    int32_t cpAtIndex(uint64_t index) const;

    // These and the typed valueAt / setValueAt reach the data part of entries
    // 0...count - 1; the end entry is not one of them.
    void *entryAtIndex(uint64_t index) const override;
    void getEntry(void *destination, uint64_t index) const override;
    // Copies the data and answers the cp; a bad index zero-fills and answers 0.
    int32_t cpGetEntry(void *destination, uint64_t index) const;

    // The index of the entry whose run holds cp (count for maxCp when no entry
    // starts there), with range assertions.
    uint64_t indexOfCp(int32_t cp) const;
    uint64_t indexOfCp(int32_t cp, int32_t *actualCp) const;
    // As indexOfCpCore inside the list, kBWNotFound outside; never asserts.
    uint64_t indexOfCpSafe(int32_t cp) const;
    // The first entry at or after cp (count: the end entry); kBWNotFound past maxCp.
    uint64_t indexOfCpAfter(int32_t cp) const;
    // The cp and index of the first real entry at or after cp; -1 and kBWNotFound when none.
    int32_t cpAfterCp(int32_t cp, uint64_t *index) const;
    // The binary search itself.
    uint64_t indexOfCpCore(int32_t cp) const;

    void enumerateEntries(const EntryVisitor &visitor) override;
    void enumerateEntriesAndCPs(const CpVisitor &visitor);

    // Shifts the positions after an edit of delta characters at cp, from
    // firstIndex (kBWNotFound: found from cp) up to and including the end entry.
    void adjustCpsAfter(int32_t cp, int32_t delta, uint64_t firstIndex);

    uint64_t addEntry(const void *entry) override;
    bool insertEntry(const void *entry, uint64_t index) override;
    // Inserts one entry before index (0...count); null data leaves the data part as it was.
    bool insertEntry(const void *data, uint64_t index, int32_t cp);
    // Opens count slots before index for the caller to fill, cps included.
    bool insertEntries(uint64_t count, uint64_t index);
    void replaceEntryAtIndex(uint64_t index, const void *data) override;
    void replaceCp(int32_t cp, uint64_t index);
    void deleteEntryAtIndex(uint64_t index) override;
    void deleteEntries(uint64_t count, uint64_t index);
    void deleteAllEntries() override;
    void setCount(uint64_t count) override;
    // Truncates to count entries; the entry at count becomes the end entry.
    void setCount(uint64_t count, int32_t maxCp);
    void sortEntriesWithContext(uint64_t context, const EntryComparison &comparison) override;
    // Copies count slots, the end entry included.
    bool copyEntries(const void *source, uint64_t count) override;
    std::unique_ptr<BWArray> copy() const override;

private:
    BWArrayCP() = default;
    // Slots are not aligned for 32-bit access (the data size need only be even).
    int32_t cpOfSlot(uint64_t index) const
    {
        int32_t cp;
        std::memcpy(&cp, slot(index), sizeof cp);
        return cp;
    }
    void setCpOfSlot(uint64_t index, int32_t cp) { std::memcpy(slot(index), &cp, sizeof cp); }
    uint8_t *dataOfSlot(uint64_t index) const { return slot(index) + sizeof(int32_t); }
    void makeEndEntry(uint64_t index, int32_t maxCp);

    uint64_t m_options = 0;
};

// Procedures over position-keyed arrays for procedural code: 32-bit indexes and
// positions, -1 (0xFFFFFFFF) for none.
using DynamicCPArray = std::unique_ptr<BWArrayCP>;

DynamicCPArray CreateDynamicCPArray(uint64_t dataSize, uint64_t initialAllocation, int32_t maxCp,
                                    uint64_t options);
int32_t DynamicCPArrayEntryLength(const BWArrayCP *array);
bool InsertInDynamicCPArray(BWArrayCP *array, int32_t index, int32_t cp, const void *data);
bool ExpandDynamicCPArray(BWArrayCP *array, int32_t index, int32_t count);
void DeleteFromDynamicCPArray(BWArrayCP *array, int32_t index, int32_t count);
int32_t IndexOfCp(const BWArrayCP *array, int32_t cp);
int32_t IndexOfCpReturningCp(const BWArrayCP *array, int32_t cp, int32_t *actualCp);
int32_t IndexOfCpSafe(const BWArrayCP *array, int32_t cp);
int32_t IndexOfCpAfter(const BWArrayCP *array, int32_t cp);
int32_t SizeOfDynamicCPArray(const BWArrayCP *array);
void ClearDynamicCPArray(BWArrayCP *array, int32_t maxCp);
void SetDynamicCPArrayCount(BWArrayCP *array, int32_t count, int32_t maxCp);
void AdjustDynamicCPArray(BWArrayCP *array, int32_t cp, int32_t delta, int32_t firstIndex);
int32_t FetchDynamicCPArrayEntry(const BWArrayCP *array, int32_t index, void *destination);
void ReplaceDynamicCPArrayEntry(BWArrayCP *array, int32_t index, const void *data);
int32_t CpAtIndex(const BWArrayCP *array, int32_t index);
int32_t CpAfterCp(const BWArrayCP *array, int32_t cp, int32_t *index);
int32_t MaxCp(const BWArrayCP *array);
void SetMaxCp(BWArrayCP *array, int32_t cp);
void ReplaceCp(BWArrayCP *array, int32_t index, int32_t cp);
void *DynamicCPArrayEntry(const BWArrayCP *array, int32_t index);
