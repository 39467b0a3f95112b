#include "BWArrayCP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

namespace BWArrayCPDifferentialTests {

// Random operations on a position list, each checked against a plain vector
// of {cp, data} slots that does what the list must do, slot by slot.

namespace {

// Unaligned after the 4-byte cp, and more than one word; y is the shifted
// field of lists that carry geometry, and a multiple of 5 in a marks an entry.
struct Data {
    int16_t a = 0;
    int16_t b = 0;
    int16_t c = 0;
    double y = 0;
    bool operator==(const Data &) const = default;
};

bool IsMarked(const void *data)
{
    Data value;
    std::memcpy(&value, data, sizeof value);
    return value.a % 5 == 0;
}

struct Slot {
    int32_t cp;
    Data data;
};

// The plain model: every slot in one vector, the end entry last.
class ReferenceList
{
public:
    ReferenceList(int32_t maxCp, uint64_t options) : m_options(options) { m_slots.push_back({maxCp, {}}); }

    uint64_t count() const { return m_slots.size() - 1; }
    const Slot &operator[](uint64_t i) const { return m_slots[i]; }
    int32_t maxCp() const { return m_slots.back().cp; }

    // The new slot keeps the data of the slot it pushes up unless data is given.
    void insert(uint64_t index, int32_t cp, const Data *data)
    {
        Slot slot = m_slots[index];
        slot.cp = cp;
        if (data)
            slot.data = *data;
        m_slots.insert(m_slots.begin() + int64_t(index), slot);
    }
    void insertFilled(uint64_t index, const std::vector<Slot> &slots)
    {
        m_slots.insert(m_slots.begin() + int64_t(index), slots.begin(), slots.end());
    }
    void erase(uint64_t index, uint64_t n)
    {
        m_slots.erase(m_slots.begin() + int64_t(index), m_slots.begin() + int64_t(index + n));
    }
    void setData(uint64_t index, const Data &data) { m_slots[index].data = data; }
    void setCp(uint64_t index, int32_t cp) { m_slots[index].cp = cp; }
    void truncate(uint64_t n, int32_t maxCp)
    {
        m_slots.resize(n + 1);
        m_slots[n] = {maxCp, {}};
    }

    // The entry whose run holds cp (cp between the first position and maxCp):
    // of the entries at the greatest position not above cp, the last, whose
    // run is not empty, or with shared cps the first.
    uint64_t indexOfCp(int32_t cp) const
    {
        const bool first = m_options & BWArrayCP::kSharedCps;
        uint64_t found = 0;
        for (uint64_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].cp <= cp && (!first || i == 0 || m_slots[i].cp != m_slots[i - 1].cp))
                found = i;
        }
        return found;
    }
    // The first slot at or after cp; kBWNotFound past maxCp.
    uint64_t indexOfCpAfter(int32_t cp) const
    {
        if (maxCp() < cp)
            return kBWNotFound;
        uint64_t i = 0;
        while (i < count() && m_slots[i].cp < cp)
            ++i;
        return i;
    }
    // The slots a shift moves: the end entry, then backwards while at or after the threshold.
    uint64_t firstShifted(int32_t cp, uint64_t firstIndex) const
    {
        const int64_t threshold = (m_options & BWArrayCP::kShiftAtEdit) ? cp : int64_t(cp) + 1;
        if (firstIndex == kBWNotFound)
            firstIndex = indexOfCpAfter(int32_t(threshold));
        if (firstIndex == kBWNotFound)
            return kBWNotFound;
        uint64_t index = m_slots.size() - 1;
        while (index > firstIndex && m_slots[index - 1].cp >= threshold)
            --index;
        return index;
    }
    void shiftFrom(uint64_t first, int32_t delta)
    {
        for (uint64_t i = first; i < m_slots.size(); ++i)
            m_slots[i].cp += delta;
    }
    void shiftField(uint64_t first, uint64_t limit, double delta)
    {
        for (uint64_t i = first; i < std::min(limit, count()); ++i)
            m_slots[i].data.y += delta;
    }
    uint64_t indexOfMark(uint64_t index) const
    {
        while (index < count() && !IsMarked(&m_slots[index].data))
            ++index;
        return std::min(index, count());
    }

private:
    uint64_t m_options;
    std::vector<Slot> m_slots;
};

struct ListKind {
    uint32_t blockSlots;
    uint64_t options;
    bool geometry = false;  // a shifted field and a mark test
};

void PrintTo(const ListKind &kind, std::ostream *stream)
{
    *stream << "blocks of " << kind.blockSlots << ", options " << kind.options
            << (kind.geometry ? ", geometry" : "");
}

class BWArrayCPDifferentialTest : public ::testing::TestWithParam<ListKind>
{
protected:
    BWArrayCPDifferentialTest()
        : m_list(BWArrayCP::create(sizeof(Data), 0, kStartMaxCp, GetParam().options, GetParam().blockSlots)),
          m_reference(kStartMaxCp, GetParam().options)
    {
        if (GetParam().geometry) {
            m_list->setShiftedField(offsetof(Data, y));
            m_list->setMarkTest(IsMarked);
        }
    }

    bool shared() const { return GetParam().options & BWArrayCP::kSharedCps; }
    uint64_t random(uint64_t bound) { return std::uniform_int_distribution<uint64_t>(0, bound)(m_random); }
    int32_t randomCp(int32_t first, int32_t last)
    {
        return std::uniform_int_distribution<int32_t>(first, last)(m_random);
    }
    Data randomData()
    {
        return {int16_t(random(60000)), int16_t(random(60000)), int16_t(random(60000)),
                double(random(2000000)) - 1000000};
    }
    // The positions a new slot before index may take: after the slot before
    // it, not after the slot it goes before; with distinct positions strictly between.
    std::pair<int32_t, int32_t> roomBefore(uint64_t index, bool distinct) const
    {
        const int32_t low = index ? m_reference[index - 1].cp : m_reference[0].cp - 1000;
        const int32_t high = m_reference[index].cp;
        return distinct ? std::pair(low + 1, high - 1) : std::pair(low, high);
    }
    std::pair<int32_t, int32_t> roomBefore(uint64_t index) const { return roomBefore(index, !shared()); }
    // Widens the room before index (a shift) until n slots fit.
    void makeRoom(uint64_t index, uint64_t n)
    {
        const auto [low, high] = roomBefore(index);
        if (high - low + 1 >= int64_t(n))
            return;
        const int32_t delta = int32_t(n) + 10;
        // Just before the slot, so that it moves whether or not shifts include the edit's position.
        const int32_t cp = m_reference[index].cp - 1;
        m_list->adjustCpsAfter(cp, delta, index);
        m_reference.shiftFrom(m_reference.firstShifted(cp, index), delta);
    }

    void step();
    void checkEverySlot(uint64_t step) const;

    static constexpr int32_t kStartMaxCp = 100000;
    std::unique_ptr<BWArrayCP> m_list;
    ReferenceList m_reference;
    std::mt19937_64 m_random{20260514};
    uint64_t m_lastOp = 0;
};

void BWArrayCPDifferentialTest::step()
{
    BWArrayCP &list = *m_list;
    ReferenceList &reference = m_reference;
    const uint64_t count = reference.count();
    // Keeps the list between a few and a few hundred entries, over many blocks.
    const bool grow = count < 300 || random(2) == 0;
    const uint64_t op = random(15);
    m_lastOp = op;
    switch (op) {
    case 0:
    case 1:
    case 2:
        if (grow) {  // one entry, with or without its data
            const uint64_t index = random(count);
            makeRoom(index, 1);
            // Lists without shared cps come to hold equal ones too, now and then
            // (an entry whose run is empty).
            const auto [low, high] = roomBefore(index, !shared() && random(7) != 0);
            const int32_t cp = randomCp(low, high);
            const Data data = randomData();
            const Data *given = random(3) ? &data : nullptr;
            ASSERT_TRUE(list.insertEntry(given, index, cp));
            reference.insert(index, cp, given);
        }
        break;
    case 3:
        if (grow) {  // a run of slots the caller fills, sometimes longer than a block
            const uint64_t index = random(count);
            const uint64_t n = 1 + random(random(4) ? 6 : 3 * GetParam().blockSlots);
            makeRoom(index, n);
            const auto [low, high] = roomBefore(index);
            ASSERT_TRUE(list.insertEntries(n, index));
            std::vector<Slot> slots;
            for (uint64_t i = 0; i < n; ++i) {
                const Slot slot = {low + int32_t(shared() ? i / 2 : i), randomData()};
                list.replaceCp(slot.cp, index + i);
                list.setValueAt(index + i, slot.data);
                slots.push_back(slot);
            }
            ASSERT_LE(slots.back().cp, high);
            reference.insertFilled(index, slots);
        }
        break;
    case 4:
    case 5:
        if (count > 0) {  // a few entries, or many
            const uint64_t index = random(count - 1);
            const uint64_t n = 1 + random(std::min<uint64_t>(count - index - 1, random(5) ? 3 : 1000));
            if (n == 1 && random(1))
                list.deleteEntryAtIndex(index);
            else
                list.deleteEntries(n, index);
            reference.erase(index, n);
        }
        break;
    case 6:
    case 7: {  // a shift after an edit, found from the position or from an index; op 7
               // edits near the end, where the end entry may move alone
        const int32_t low = op == 7 && count > 0 ? reference[count - 1].cp - 3 : reference[0].cp - 3;
        const int32_t cp = randomCp(low, reference.maxCp() + 3);
        const uint64_t firstIndex = random(2) ? kBWNotFound : random(count + 1);
        const uint64_t first = reference.firstShifted(cp, firstIndex);
        int32_t delta = randomCp(1, 40);
        if (first != kBWNotFound && random(1)) {  // a deletion: no further back than the slot before
            const int32_t gap = first ? reference[first].cp - reference[first - 1].cp - (shared() ? 0 : 1) : 40;
            const int32_t room = std::max(gap, 0);
            delta = -randomCp(0, std::min(room, 40));
        }
        list.adjustCpsAfter(cp, delta, firstIndex);
        if (first != kBWNotFound)
            reference.shiftFrom(first, delta);
        break;
    }
    case 8: {  // look-ups by position
        const int32_t cp = randomCp(reference[0].cp, reference.maxCp());
        EXPECT_EQ(list.indexOfCp(cp), reference.indexOfCp(cp)) << "cp " << cp;
        const int32_t anyCp = randomCp(reference[0].cp - 5, reference.maxCp() + 5);
        EXPECT_EQ(list.indexOfCpAfter(anyCp), anyCp < reference[0].cp ? 0 : reference.indexOfCpAfter(anyCp))
            << "cp " << anyCp;
        const bool inside = anyCp == reference[0].cp || (anyCp > reference[0].cp && anyCp < reference.maxCp());
        const uint64_t safe = anyCp == reference[0].cp ? 0 : reference.indexOfCp(anyCp);
        EXPECT_EQ(list.indexOfCpSafe(anyCp), inside ? safe : kBWNotFound) << "cp " << anyCp;
        break;
    }
    case 9: {  // look-ups by index, the end entry and one past it included
        const uint64_t index = random(count + 1);
        EXPECT_EQ(list.cpAtIndex(index), index <= count ? reference[index].cp : -1);
        if (index < count) {
            Data data;
            EXPECT_EQ(list.cpGetEntry(&data, index), reference[index].cp);
            EXPECT_EQ(data, reference[index].data);
            EXPECT_EQ(list.valueAt<Data>(index), reference[index].data);
        }
        break;
    }
    case 10: {  // walks over a range, and over all entries up to a stop
        const uint64_t first = random(count);
        const uint64_t limit = first + random(count - first + 2);
        uint64_t expected = first;
        list.visitRange(first, limit, [&](int32_t cp, void *data, uint64_t index, bool &) {
            EXPECT_EQ(index, expected);
            EXPECT_EQ(cp, reference[index].cp);
            Data value;
            std::memcpy(&value, data, sizeof value);
            EXPECT_EQ(value, reference[index].data);
            ++expected;
        });
        EXPECT_EQ(expected, std::max(first, std::min(limit, count)));
        const uint64_t stopAt = random(count);
        uint64_t visited = 0;
        list.enumerateEntriesAndCPs([&](int32_t cp, void *, uint64_t index, bool &stop) {
            EXPECT_EQ(cp, reference[index].cp);
            ++visited;
            stop = index == stopAt;
        });
        EXPECT_EQ(visited, std::min(stopAt + 1, count));
        break;
    }
    case 11:
        if (count > 0) {  // new data, a moved position within its neighbours
            const uint64_t index = random(count - 1);
            const Data data = randomData();
            list.replaceEntryAtIndex(index, &data);
            reference.setData(index, data);
            const auto [low, high] = std::pair(roomBefore(index).first, roomBefore(index + 1).second);
            if (low <= high) {
                const int32_t cp = randomCp(low, high);
                list.replaceCp(cp, index);
                reference.setCp(index, cp);
            }
        }
        break;
    case 12:
        if (random(20) == 0) {  // truncation, or a copy that goes on in place of the list
            const uint64_t n = count - random(std::min<uint64_t>(count, 50));
            const int32_t maxCp = (n ? reference[n - 1].cp : reference[0].cp) + randomCp(1, 30);
            list.setCount(n, maxCp);
            reference.truncate(n, maxCp);
        } else if (random(20) == 0) {
            std::unique_ptr<BWArray> copied = list.copy();
            ASSERT_NE(dynamic_cast<BWArrayCP *>(copied.get()), nullptr);
            m_list.reset(static_cast<BWArrayCP *>(copied.release()));
        } else if (random(10) == 0) {
            // The first entries and a new end written over all slots, packed as
            // copyEntries takes them; few of them fit in the list's own memory.
            const uint64_t n = random(1) ? random(std::min<uint64_t>(count, 12)) : count;
            const int32_t maxCp = reference[n].cp;
            std::vector<uint8_t> packed((n + 1) * (sizeof(int32_t) + sizeof(Data)));
            for (uint64_t i = 0; i <= n; ++i) {
                const Slot slot = i < n ? reference[i] : Slot{maxCp, {}};
                uint8_t *place = packed.data() + i * (sizeof(int32_t) + sizeof(Data));
                std::memcpy(place, &slot.cp, sizeof(int32_t));
                std::memcpy(place + sizeof(int32_t), &slot.data, sizeof(Data));
            }
            ASSERT_TRUE(list.copyEntries(packed.data(), n + 1));
            reference.truncate(n, maxCp);
        }
        break;
    case 14:
        if (GetParam().geometry) {  // a whole shift of the field over a range, many blocks long at times
            const uint64_t first = random(count);
            const uint64_t limit = first + random(random(3) ? count - first + 2 : 4);
            const double delta = double(random(2000)) - 1000;
            list.shiftField(first, limit, delta);
            reference.shiftField(first, limit, delta);
        }
        break;
    case 15:
        if (GetParam().geometry) {  // the next marked entry
            const uint64_t index = random(count + 1);
            EXPECT_EQ(list.indexOfMark(index), reference.indexOfMark(index)) << "from " << index;
        }
        break;
    default: {  // a new end position not before the last entry
        const int32_t maxCp = (count ? reference[count - 1].cp : reference[0].cp - 5) + randomCp(1, 30);
        list.setMaxCp(maxCp);
        reference.setCp(count, maxCp);
        break;
    }
    }
}

void BWArrayCPDifferentialTest::checkEverySlot(uint64_t step) const
{
    ASSERT_EQ(m_list->count(), m_reference.count()) << "after step " << step << " op " << m_lastOp;
    for (uint64_t i = 0; i <= m_reference.count(); ++i) {
        ASSERT_EQ(m_list->cpAtIndex(i), m_reference[i].cp) << "slot " << i << " after step " << step;
        if (i < m_reference.count()) {
            Data data;
            m_list->getEntry(&data, i);
            ASSERT_EQ(data, m_reference[i].data) << "slot " << i << " after step " << step;
        }
    }
    ASSERT_EQ(m_list->maxCp(), m_reference.maxCp());
}

const ListKind kKinds[] = {
    {2, 0},
    {3, BWArrayCP::kShiftAtEdit},
    {16, BWArrayCP::kSharedCps},
    {64, BWArrayCP::kSharedCps | BWArrayCP::kShiftAtEdit},
    {2, 0, true},
    {5, BWArrayCP::kSharedCps, true},
    {64, BWArrayCP::kShiftAtEdit, true},
};

INSTANTIATE_TEST_SUITE_P(BlockSizes, BWArrayCPDifferentialTest, ::testing::ValuesIn(kKinds),
                         [](const auto &info) {
                             return "Blocks" + std::to_string(info.param.blockSlots) + "Options"
                                    + std::to_string(info.param.options)
                                    + (info.param.geometry ? "Geometry" : "");
                         });

} // namespace

TEST_P(BWArrayCPDifferentialTest, RandomOperationsMatchAPlainList)
{
    constexpr uint64_t kSteps = 25000;  // per list kind
    for (uint64_t i = 0; i < kSteps; ++i) {
        step();
        checkEverySlot(i);
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
}

} // namespace BWArrayCPDifferentialTests
