#include "Controllers/Q3DirectoryImage.h"

#include <QRandomGenerator>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace {

// A FREE entry's GUID means nothing and is never looked up: a GUID of the
// form of the others, from the fast generator rather than the system's
// source of randomness that every commit would otherwise ask.
QByteArray FreeEntryGuid()
{
    QRandomGenerator &random = *QRandomGenerator::global();
    const quint32 first = random.generate();
    const quint32 second = random.generate();
    const quint64 rest = random.generate64();
    const auto byte = [rest](int index) { return quint8(rest >> (8 * index)); };
    // Version 4, variant 1, as the model's GUIDs are.
    const QUuid uuid(first, quint16(second), quint16(((second >> 16) & 0x0FFF) | 0x4000), quint8((byte(0) & 0x3F) | 0x80),
                     byte(1), byte(2), byte(3), byte(4), byte(5), byte(6), byte(7));
    return uuid.toByteArray(QUuid::WithoutBraces).toUpper();
}

// The entries that share a slot's first 4 KB with the directory's prefix.
constexpr uint64_t kEntriesNearPrefix = 4096 / kQ3RecordSize - 1;

} // namespace

void Q3DirectoryImage::clear()
{
    m_entries.clear();
    m_keys.clear();
    m_elements.clear();
    m_free.clear();
    m_changedMarks.clear();
    m_changedIn.clear();
    m_commit = 0;
    for (std::vector<uint64_t> &changed : m_changed)
        changed.clear();
}

QString Q3DirectoryImage::firstGuid() const
{
    return m_keys.empty() ? QString() : m_keys.front().guid;
}

void Q3DirectoryImage::setElement(const QString &guid, const Q3DBDirectoryEntry &entry)
{
    const auto found = m_elements.constFind(guid);
    if (found != m_elements.cend())
        put(found.value(), entry);
    else
        append(Key{guid, 0}, entry);
}

void Q3DirectoryImage::removeElement(const QString &guid)
{
    const auto found = m_elements.constFind(guid);
    if (found == m_elements.cend())
        return;
    const uint64_t index = found.value();
    m_elements.erase(found);
    removeAt(index);
}

void Q3DirectoryImage::setFreeBlocks(const std::vector<Q3ElementLocator> &blocks)
{
    QSet<uint64_t> wanted;
    wanted.reserve(qsizetype(blocks.size()));
    for (const Q3ElementLocator &block : blocks)
        wanted.insert(block.location);
    std::vector<uint64_t> gone;
    for (auto it = m_free.cbegin(); it != m_free.cend(); ++it)
        if (!wanted.contains(it.key()))
            gone.push_back(it.key());
    for (const Q3ElementLocator &block : blocks) {
        Q3DBDirectoryEntry entry;
        entry.type = kQ3TypeFree;
        entry.location = block.location;
        entry.dataLength = block.length;
        auto found = m_free.constFind(block.location);
        if (found == m_free.cend() && !gone.empty()) {
            // In the place of a block that is no longer free: the entries a
            // commit changes stay where they were instead of one going and
            // another coming at the end.
            const uint64_t index = m_free.take(gone.back());
            gone.pop_back();
            m_keys[index].location = block.location;
            found = m_free.insert(block.location, index);
        }
        if (found != m_free.cend()) {
            // A FREE entry's GUID means nothing: the one there is kept.
            entry.guid = Q3DBDirectoryEntry::unpack(m_entries.data() + found.value() * kQ3RecordSize).guid;
            put(found.value(), entry);
        } else {
            entry.guid = FreeEntryGuid();
            append(Key{QString(), block.location}, entry);
        }
    }
    for (const uint64_t location : gone)
        removeAt(m_free.take(location));
}

std::vector<Q3DirectoryImage::Run> Q3DirectoryImage::changedRuns(int slot) const
{
    std::vector<uint64_t> indices;
    indices.reserve(m_changed[slot].size());
    for (const uint64_t index : m_changed[slot])
        if (index < count())
            indices.push_back(index);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    std::vector<Run> runs;
    for (const uint64_t index : indices) {
        if (!runs.empty() && runs.back().first + runs.back().count == index)
            ++runs.back().count;
        else
            runs.push_back(Run{index, 1});
    }
    return runs;
}

void Q3DirectoryImage::markWritten(int slot)
{
    ++m_commit;
    // The slot now holds every entry; past the end it holds what it held.
    const uint8_t bit = uint8_t(1u << slot);
    std::erase_if(m_changed[slot], [&](uint64_t index) {
        if (index >= count())
            return false;
        m_changedMarks[index] &= uint8_t(~bit);
        return true;
    });
}

void Q3DirectoryImage::markAllChanged(int slot)
{
    m_changed[slot].clear();
    for (uint64_t index = 0; index < m_changedMarks.size(); ++index) {
        m_changedMarks[index] |= uint8_t(1u << slot);
        m_changed[slot].push_back(index);
    }
}

void Q3DirectoryImage::put(uint64_t index, const Q3DBDirectoryEntry &entry)
{
    uint8_t record[kQ3RecordSize];
    entry.pack(record);
    if (!store(index, record))
        return;
    m_changedIn[index] = m_commit;
    if (index < kEntriesNearPrefix)
        return;
    if (const uint64_t near = nearPlaceToFree(nullptr))
        swap(index, near);
}

// A new entry that would go far from the prefix takes the place near it
// that nearPlaceToFree gives, and the entry there goes to the end.
void Q3DirectoryImage::append(const Key &key, const Q3DBDirectoryEntry &entry)
{
    uint8_t record[kQ3RecordSize];
    entry.pack(record);
    const uint64_t end = count();
    // The entry that stood last before the directory shrank goes back there,
    // where the slots may still hold it.
    const uint8_t *pastEnd = end < m_changedMarks.size() ? m_entries.data() + end * kQ3RecordSize : nullptr;
    const uint64_t near = end < kEntriesNearPrefix ? 0 : nearPlaceToFree(pastEnd);
    const uint64_t index = near ? near : end;
    if (near) {
        uint8_t moved[kQ3RecordSize];
        std::memcpy(moved, m_entries.data() + near * kQ3RecordSize, kQ3RecordSize);
        const Key movedKey = m_keys[near];
        extend(movedKey, moved, m_changedIn[near]);
        m_keys[near] = key;
        store(near, record);
    } else {
        extend(key, record, m_commit);
    }
    m_changedIn[index] = m_commit;
    setIndex(key, index);
}

void Q3DirectoryImage::extend(const Key &key, const uint8_t *record, uint64_t changedIn)
{
    const uint64_t index = count();
    m_keys.push_back(key);
    m_changedIn.push_back(changedIn);
    setIndex(key, index);
    if (index < m_changedMarks.size()) {
        // Past the end the slots may still hold these very bytes.
        store(index, record);
        return;
    }
    m_entries.insert(m_entries.end(), record, record + kQ3RecordSize);
    m_changedMarks.push_back(0);
    markChanged(index);
}

bool Q3DirectoryImage::store(uint64_t index, const uint8_t *record)
{
    uint8_t *at = m_entries.data() + index * kQ3RecordSize;
    if (std::memcmp(at, record, kQ3RecordSize) == 0)
        return false;
    std::memmove(at, record, kQ3RecordSize);
    markChanged(index);
    return true;
}

// The entry past the new end keeps its bytes and marks: a slot that holds
// them there needs no write of them when the directory grows again.
void Q3DirectoryImage::removeAt(uint64_t index)
{
    const uint64_t last = count() - 1;
    if (index != last) {
        store(index, m_entries.data() + last * kQ3RecordSize);
        m_keys[index] = m_keys[last];
        m_changedIn[index] = m_changedIn[last];
        setIndex(m_keys[index], index);
    }
    m_keys.pop_back();
    m_changedIn.pop_back();
}

void Q3DirectoryImage::markChanged(uint64_t index)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        const uint8_t bit = uint8_t(1u << slot);
        if (m_changedMarks[index] & bit)
            continue;
        m_changedMarks[index] |= bit;
        m_changed[slot].push_back(index);
    }
}

void Q3DirectoryImage::setIndex(const Key &key, uint64_t index)
{
    if (key.guid.isEmpty())
        m_free[key.location] = index;
    else
        m_elements[key.guid] = index;
}

// The lowest place near the prefix whose entry changed in neither this
// commit nor the one before (the other slot's), or one such whose entry is
// the given one: 0 when there is none, so that a large commit does not
// shuffle its own entries nor a working set its own. Trading places costs no
// write of its own: the far index is written for its change anyway, and the
// near one with the prefix.
uint64_t Q3DirectoryImage::nearPlaceToFree(const uint8_t *preferred) const
{
    const uint64_t end = std::min(count(), kEntriesNearPrefix);
    uint64_t lowest = 0;
    for (uint64_t near = 1; near < end; ++near) {
        if (m_changedIn[near] + 1 >= m_commit)
            continue;
        if (!preferred)
            return near;
        if (std::memcmp(m_entries.data() + near * kQ3RecordSize, preferred, kQ3RecordSize) == 0)
            return near;
        lowest = lowest ? lowest : near;
    }
    return lowest;
}

void Q3DirectoryImage::swap(uint64_t first, uint64_t second)
{
    uint8_t record[kQ3RecordSize];
    std::memcpy(record, m_entries.data() + first * kQ3RecordSize, kQ3RecordSize);
    store(first, m_entries.data() + second * kQ3RecordSize);
    store(second, record);
    std::swap(m_keys[first], m_keys[second]);
    std::swap(m_changedIn[first], m_changedIn[second]);
    setIndex(m_keys[first], first);
    setIndex(m_keys[second], second);
}
