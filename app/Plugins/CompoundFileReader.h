#pragma once

#include "BWFileReader.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The plug-ins' reader of a version-2 notebook, a compound file: a 48-byte
// header, a table of string count + 1 file offsets (string i is the UTF-8
// text from offset i to offset i + 1) and a table of 48-byte nodes that form
// a tree of folders and files. Node 0 is the root folder; index 0 never names
// a child or a sibling, so 0 means none. Only the header and the two tables
// are read when the file opens, single strings and files on demand; nothing
// is ever written.
//
// Indices read from the file are checked like those a caller gives: a child
// or sibling index not below the node count ends a walk, a name whose index
// or offsets do not fit the tables and the file, or whose bytes are not UTF-8,
// is no name. Nothing is read outside the tables that were read in.

// An open compound file; closed when destroyed.
struct CompoundFileContext {
    std::unique_ptr<BWFileReader> reader;
    std::vector<uint8_t> nodes;          // node count × 48 bytes
    std::vector<uint64_t> stringOffsets; // string count + 1
    uint8_t header[48] = {};

    uint32_t nodeCount() const { return uint32_t(nodes.size() / 48); }
    uint32_t stringCount() const { return stringOffsets.empty() ? 0 : uint32_t(stringOffsets.size() - 1); }
};

// Opens the file: at least 328 bytes, the magic "2*FH", a version below 4, at
// least 4 strings and 5 nodes, and both tables within the file; else none.
std::unique_ptr<CompoundFileContext> OpenCompoundFile(const QString &path);

// The first child of the folder, or the next sibling of the node, or 0. When
// a node is answered, name receives its name (none when it has no readable
// one) and isFolder whether it is a folder. A parent or node index not below
// the node count, or a parent that is a file, is asserted.
uint32_t FirstCompoundChild(const CompoundFileContext &file, uint32_t parent, std::optional<QString> *name,
                            bool *isFolder);
uint32_t NextCompoundSibling(const CompoundFileContext &file, uint32_t node, std::optional<QString> *name,
                             bool *isFolder);

// The data of a file node; none when it lies past the end of the file or
// cannot be read. A bad index or a folder is asserted.
std::optional<QByteArray> CopyCompoundFileData(const CompoundFileContext &file, uint32_t node);

// The string of the index; none as said above.
std::optional<QString> ExtractString(const CompoundFileContext &file, uint32_t index);
