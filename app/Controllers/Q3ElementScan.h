#pragma once

#include "Controllers/Q3ElementLocator.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class BWFileReader;

// Finding a container's elements by their own prefixes, for a file whose
// directory was lost or names blocks wrongly. Every element block begins
// with a 64-byte prefix that carries its tag, type, format, data length and
// GUID, so an element can be found and checked without any directory.

// The data format of the element whose block the entry names, when the
// block begins with an element prefix that agrees with the entry: the
// element tag, the same GUID and data length, extension bytes only for data
// of an unknown format, and no more slack than a block can keep. The block
// must also lie before `end`. None when it does not agree.
std::optional<uint32_t> Q3MatchingElementFormat(BWFileReader &reader, const Q3DBDirectoryEntry &entry, uint64_t end);

// An element found by its prefix.
struct Q3FoundElement {
    QString guid;
    Q3ElementLocator locator;  // location, data length, type and format; no slack
};

// The intact elements whose blocks lie within [from, to), in file order: a
// prefix with a stored type and a format that type can have, a valid GUID,
// and data that ends by `to`. A block found is passed over whole, so that
// the data of an element (a stored notebook file, say) is never taken for
// elements of its own; directories are passed over too. Data of an unknown
// format is left out: only its directory entry knows how many extension
// bytes come before it.
std::vector<Q3FoundElement> Q3ScanElements(BWFileReader &reader, uint64_t from, uint64_t to);
