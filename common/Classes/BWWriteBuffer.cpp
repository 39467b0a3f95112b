/*
 * Extends one pending run of bytes while writes continue it and fit, otherwise flushes it and
 * restarts at the new offset.
 */
#include "BWWriteBuffer.h"

bool BWWriteBuffer::writeData(const void *bytes, uint64_t length, uint64_t offset)
{
    const bool continues = offset == m_gatheredOffset + m_gathered.size();
    if (!continues || m_gathered.size() + length > kCapacity) {
        if (!flush())
            return false;
        m_gatheredOffset = offset;
    }
    // Such a length has already forced the flush above, so this direct write cannot overtake
    // gathered bytes.
    if (length > kCapacity)
        return m_file.writeData(bytes, length, offset);
    const auto *first = static_cast<const uint8_t *>(bytes);
    m_gathered.insert(m_gathered.end(), first, first + length);
    return true;
}

bool BWWriteBuffer::flush()
{
    if (m_gathered.empty())
        return true;
    const bool written = m_file.writeData(m_gathered.data(), m_gathered.size(), m_gatheredOffset);
    // After an explicit flush, the next adjoining write still counts as continuing.
    m_gatheredOffset += m_gathered.size();
    m_gathered.clear();
    return written;
}
