#pragma once

#include "BWArray.h"
#include "properties/propertyRecords.h"

#include <memory>

// The property table of a document: a BWArray of PropertyRecord entries that,
// once it holds more than a few, also keeps a hash index of its records, so
// that finding the equal record of a new one does not walk the table. The index follows every change made
// through the array's operations (appends are indexed when next asked, other
// changes rebuild it); stored records are never changed in place, except for
// the native writer's usedMark, which is not part of a record's identity.
class PropertyTable : public BWArray
{
public:
    static std::unique_ptr<PropertyTable> create(uint64_t initialAllocation);
    ~PropertyTable() override;

    // The highest index whose record equals the given one (as a search from the
    // last entry down would find it); kNoPropertyIndex when none does.
    uint32_t indexOfEqualRecord(const PropertyRecord &record);

    const PropertyRecord &recordAt(uint64_t index) const
    {
        return *static_cast<const PropertyRecord *>(entryAtIndex(index));
    }

    bool insertEntry(const void *entry, uint64_t index) override;
    void replaceEntryAtIndex(uint64_t index, const void *entry) override;
    void deleteEntryAtIndex(uint64_t index) override;
    void deleteAllEntries() override;
    void setCount(uint64_t count) override;
    void sortEntriesWithContext(uint64_t context, const EntryComparison &comparison) override;
    bool copyEntries(const void *source, uint64_t count) override;
    std::unique_ptr<BWArray> copy() const override;

private:
    struct Slot
    {
        uint32_t hash;
        uint32_t indexPlusOne;  // 0: empty
    };

    friend class BWArray;  // makeWithSlots
    PropertyTable() = default;
    bool bringIndexUpToDate();
    bool indexEntry(uint64_t index);
    bool growSlots();
    uint32_t linearSearch(const PropertyRecord &record) const;
    void forgetIndex();

    Slot *m_slots = nullptr;
    uint64_t m_slotCount = 0;  // a power of two, or 0
    uint64_t m_filledSlots = 0;
    uint64_t m_indexedCount = 0;  // entries 0 ... m_indexedCount - 1 are in the index
    bool m_stale = false;
};
