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

} // namespace

void Q3DirectoryImage::clear()
{
    m_entries.clear();
    m_keys.clear();
    m_elements.clear();
    m_free.clear();
    m_changedMarks.clear();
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
        m_elements.insert(guid, append(Key{guid, 0}, entry));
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
    for (const uint64_t location : gone) {
        const uint64_t index = m_free.take(location);
        removeAt(index);
    }
    for (const Q3ElementLocator &block : blocks) {
        Q3DBDirectoryEntry entry;
        entry.type = kQ3TypeFree;
        entry.location = block.location;
        entry.dataLength = block.length;
        const auto found = m_free.constFind(block.location);
        if (found != m_free.cend()) {
            uint8_t *at = m_entries.data() + found.value() * kQ3RecordSize;
            entry.guid = Q3DBDirectoryEntry::unpack(at).guid;
            put(found.value(), entry);
        } else {
            // A FREE entry's GUID means nothing; a fresh one is only made for a new entry.
            entry.guid = FreeEntryGuid();
            m_free.insert(block.location, append(Key{QString(), block.location}, entry));
        }
    }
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
    const uint8_t mask = uint8_t(~(1u << slot));
    for (const uint64_t index : m_changed[slot])
        if (index < m_changedMarks.size())
            m_changedMarks[index] &= mask;
    m_changed[slot].clear();
}

void Q3DirectoryImage::markAllChanged(int slot)
{
    m_changed[slot].clear();
    for (uint64_t index = 0; index < count(); ++index) {
        m_changedMarks[index] |= uint8_t(1u << slot);
        m_changed[slot].push_back(index);
    }
}

void Q3DirectoryImage::put(uint64_t index, const Q3DBDirectoryEntry &entry)
{
    uint8_t record[kQ3RecordSize];
    entry.pack(record);
    uint8_t *at = m_entries.data() + index * kQ3RecordSize;
    if (std::memcmp(at, record, kQ3RecordSize) == 0)
        return;
    std::memcpy(at, record, kQ3RecordSize);
    markChanged(index);
}

uint64_t Q3DirectoryImage::append(const Key &key, const Q3DBDirectoryEntry &entry)
{
    const uint64_t index = count();
    m_keys.push_back(key);
    m_entries.resize(m_entries.size() + kQ3RecordSize);
    m_changedMarks.push_back(0);
    uint8_t record[kQ3RecordSize];
    entry.pack(record);
    std::memcpy(m_entries.data() + index * kQ3RecordSize, record, kQ3RecordSize);
    markChanged(index);
    return index;
}

void Q3DirectoryImage::removeAt(uint64_t index)
{
    const uint64_t last = count() - 1;
    if (index != last) {
        std::memcpy(m_entries.data() + index * kQ3RecordSize, m_entries.data() + last * kQ3RecordSize,
                    kQ3RecordSize);
        m_keys[index] = m_keys[last];
        if (m_keys[index].guid.isEmpty())
            m_free[m_keys[index].location] = index;
        else
            m_elements[m_keys[index].guid] = index;
        markChanged(index);
    }
    m_keys.pop_back();
    m_entries.resize(last * kQ3RecordSize);
    m_changedMarks.pop_back();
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
