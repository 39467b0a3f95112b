#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// The entry of a table that keeps only cps, no data.
struct NoEntryData
{
};

template <typename Entry>
inline constexpr uint64_t kTableEntrySize = sizeof(Entry);
template <>
inline constexpr uint64_t kTableEntrySize<NoEntryData> = 0;

// The entry operations of a table that names its entry type, shared by its two
// forms below (Form answers the table from get()). Each forwards to the array's
// operation of the same name with the entry type filled in, so that an entry
// or a destination of another type does not compile. The array's own untyped
// operations stay reachable through ->.
template <typename Entry, typename Array, typename Form>
class TableEntries
{
public:
    using EntryType = Entry;

    Entry valueAt(uint64_t index) const { return table()->template valueAt<Entry>(index); }
    void setValueAt(uint64_t index, const Entry &value) const { table()->setValueAt(index, value); }
    // In place, valid until the table next changes (as entryAtIndex).
    Entry *entryAt(uint64_t index) const { return static_cast<Entry *>(table()->entryAtIndex(index)); }
    void getEntry(Entry *destination, uint64_t index) const { table()->getEntry(destination, index); }
    void replaceEntryAtIndex(uint64_t index, const Entry &entry) const { table()->replaceEntryAtIndex(index, &entry); }
    // The entry, then the array's own further arguments (an index and a cp, a string).
    template <typename... Rest>
    auto addEntry(const Entry &entry, const Rest &...rest) const
    {
        return table()->addEntry(&entry, rest...);
    }
    template <typename... Rest>
    auto insertEntry(const Entry &entry, const Rest &...rest) const
    {
        return table()->insertEntry(&entry, rest...);
    }

private:
    Array *table() const { return static_cast<const Form *>(this)->get(); }
};

// A table field that names its entry type in its declaration:
// `TableOf<KinkEntry, BWArrayCP> knots;` is a BWArrayCP whose entries are
// KinkEntry. MakeTable makes it with that entry's size, so the declaration and
// the made table cannot disagree. Otherwise it is the plain pointer it wraps
// (the record that holds it owns and frees the table), usable wherever an
// Array * is: it stays trivially copyable and zero-initialised as that pointer.
template <typename Entry, typename Array>
class TableOf : public TableEntries<Entry, Array, TableOf<Entry, Array>>
{
public:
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

// The owning form, for a table that a procedure or an object keeps for itself:
// it frees its table as the std::unique_ptr it wraps does, and lends it to
// callees as the plain form (borrowed()).
template <typename Entry, typename Array>
class OwnedTableOf : public TableEntries<Entry, Array, OwnedTableOf<Entry, Array>>
{
public:
    OwnedTableOf() = default;

    // Makes the table with its entry's size; the arguments are those of
    // Array::create after the entry size. Null when the table could not be made.
    template <typename... Arguments>
    static OwnedTableOf create(Arguments... arguments)
    {
        OwnedTableOf made;
        made.m_table = Array::create(kTableEntrySize<Entry>, arguments...);
        return made;
    }

    explicit operator bool() const { return m_table != nullptr; }
    Array *operator->() const { return m_table.get(); }
    Array *get() const { return m_table.get(); }
    TableOf<Entry, Array> borrowed() const { return TableOf<Entry, Array>(m_table.get()); }

private:
    std::unique_ptr<Array> m_table;
};

// Makes the field's table with its entry's size; the other arguments are those
// of Array::create after the entry size. Answers whether the table was made.
template <typename Entry, typename Array, typename... Arguments>
bool MakeTable(TableOf<Entry, Array> &field, Arguments... arguments)
{
    field = Array::create(kTableEntrySize<Entry>, arguments...).release();
    return field.get() != nullptr;
}
