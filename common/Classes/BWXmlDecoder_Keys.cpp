/*
 * Turns names into the integer keys readers switch on, and value texts into enumeration indexes.
 * One process-wide table sits behind a mutex and is handed out as a copy, so a reader works on
 * without the lock; a table set on a reader replaces it there. Both string-list decoders end in
 * the static decodeValue.
 */
#include "BWXmlDecoder.h"

#include "bwLog.h"
#include "bwStrings.h"

#include <atomic>
#include <mutex>

namespace {

// The class-wide table is filled at start-up and read by readers on any thread;
// each reader takes its own (implicitly shared) copy when it is created.
std::mutex g_tableMutex;
std::optional<BWXmlKeyTable> g_classTable;
std::atomic<bool> g_allowUnknownValues{false};

} // namespace

std::optional<BWXmlKeyTable> BWXmlDecoder::classKeyDecoder()
{
    std::lock_guard lock(g_tableMutex);
    return g_classTable;
}

void BWXmlDecoder::setClassKeyDecoder(std::optional<BWXmlKeyTable> table)
{
    std::lock_guard lock(g_tableMutex);
    g_classTable = std::move(table);
}

void BWXmlDecoder::addDecoderKey(uint32_t key, const QString &tag)
{
    std::lock_guard lock(g_tableMutex);
    BW_ASSERT(g_classTable.has_value(), "Set the key decoder dictionary first", return);
    BW_ASSERT(!g_classTable->contains(tag), "Duplicate tag");
    g_classTable->insert(tag, int32_t(key));
}

void BWXmlDecoder::allowUnknownValues(bool allow)
{
    g_allowUnknownValues = allow;
}

void BWXmlDecoder::setKeyDecoder(const BWXmlKeyTable &table)
{
    m_keyDecoder = table;
    // The current event gets its key again from the new table, so the change takes effect at once.
    // A text run keeps its reserved key, since a look-up of its name would lose that mark.
    if (m_key != kXmlTextRunKey)
        m_key = keyForName(m_xmlTag);
}

int32_t BWXmlDecoder::decodeValue() const
{
    return m_value.isEmpty() ? 0 : keyForName(m_value);
}

int32_t BWXmlDecoder::decodeValue(const QString &value, const QStringList &values)
{
    if (value.isEmpty())
        return 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (isFuzzyEqualToString(value, values.at(i)))
            return int32_t(i);
    }
    if (!g_allowUnknownValues)
        BW_ASSERT_FAILED("Unknown value string");
    // This is also the index of the first string, so callers cannot tell an unknown value from a
    // match there.
    return 0;
}

int32_t BWXmlDecoder::decodeValueFromValues(const QStringList &values) const
{
    return decodeValue(m_value, values);
}

int32_t BWXmlDecoder::decodeAttribute(QStringView name, const QStringList &values) const
{
    return decodeValue(stringAttributeForTag(name), values);
}
