#pragma once

#include <cstddef>
#include <cstdint>

// A table field that names its entry type in its declaration:
// `TableOf<KinkEntry, BWArrayCP> knots;` is a BWArrayCP whose entries are
// KinkEntry. MakeTable makes it with that entry's size, so the declaration and
// the made table cannot disagree. Otherwise it is the plain pointer it wraps
// (the record that holds it owns and frees the table), usable wherever an
// Array * is: it stays trivially copyable and zero-initialised as that pointer.
template <typename Entry, typename Array>
class TableOf
{
public:
    using EntryType = Entry;

    TableOf() = default;
    TableOf(std::nullptr_t) {}
    explicit TableOf(Array *table) : m_table(table) {}
    TableOf &operator=(Array *table)
    {
        m_table = table;
        return *this;
    }

    operator Array *() const { return m_table; }
    Array *operator->() const { return m_table; }
    Array *get() const { return m_table; }

private:
    Array *m_table = nullptr;
};

// The entry of a table that keeps only cps, no data.
struct NoEntryData
{
};

template <typename Entry>
inline constexpr uint64_t kTableEntrySize = sizeof(Entry);
template <>
inline constexpr uint64_t kTableEntrySize<NoEntryData> = 0;

// Makes the field's table with its entry's size; the other arguments are those
// of Array::create after the entry size. Answers whether the table was made.
template <typename Entry, typename Array, typename... Arguments>
bool MakeTable(TableOf<Entry, Array> &field, Arguments... arguments)
{
    field = Array::create(kTableEntrySize<Entry>, arguments...).release();
    return field.get() != nullptr;
}
