#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "document/tableOf.h"

#include <concepts>
#include <type_traits>
#include <utility>

// Checked when this file compiles: a table that names its entry type takes and
// gives only that type, in its field form and in its owning form.
namespace {

struct Item
{
    int32_t firstCp;
    int32_t limitCp;
};

template <typename Table, typename Destination>
concept FetchesInto = requires(const Table &table, Destination *destination) { table.getEntry(destination, 0); };

template <typename Table, typename Argument>
concept InsertsAtCp = requires(const Table &table, Argument argument) {
    table.insertEntry(argument, uint64_t(0), int32_t(0));
};

static_assert(FetchesInto<OwnedTableOf<float, BWArrayCP>, float>);
static_assert(!FetchesInto<OwnedTableOf<float, BWArrayCP>, double>);
static_assert(!FetchesInto<TableOf<Item, BWArrayString>, int32_t>);

// The untyped form of a call, an entry's address, no longer compiles.
static_assert(InsertsAtCp<OwnedTableOf<int32_t, BWArrayCP>, int32_t>);
static_assert(!InsertsAtCp<OwnedTableOf<int32_t, BWArrayCP>, const int32_t *>);
static_assert(!InsertsAtCp<TableOf<Item, BWArrayCP>, int32_t>);

static_assert(std::same_as<decltype(std::declval<const OwnedTableOf<uint32_t, BWArrayCP> &>().valueAt(0)), uint32_t>);
static_assert(std::same_as<decltype(std::declval<TableOf<Item, BWArray>>().entryAt(0)), Item *>);
static_assert(std::same_as<decltype(std::declval<OwnedTableOf<Item, BWArray>>().borrowed()), TableOf<Item, BWArray>>);

// A field stays the plain pointer it wraps: the document record is copied whole.
static_assert(std::is_trivially_copyable_v<TableOf<Item, BWArrayCP>>);
static_assert(sizeof(TableOf<Item, BWArrayCP>) == sizeof(BWArrayCP *));

} // namespace
