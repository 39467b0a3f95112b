#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class BWFileReader;

// The index filter's own readers of notebook files, apart from the
// application's storage code: the directory of a version-3 container with one
// element's data, and the compound file of a version-2 notebook. They only
// read, and check every offset, length and index that comes from the file
// before they use it: nothing is read outside the file or the tables read in.

// Reads the directory of a version-3 container. On success fills entries with
// the directory's 64-byte entries, and fileLength and prefix (the file's first
// 64 bytes) where asked, and answers the number of entries; on failure answers
// 0, leaves the outputs alone and puts its reason in error where asked.
uint64_t ReadQ3DBDirectoryAux(BWFileReader &reader, std::vector<uint8_t> &entries, QByteArray *prefix,
                              uint64_t *fileLength, QString *error);

// One directory entry's fields, read from its 64 bytes.
struct Q3DBEntryFields {
    uint32_t type = 0;
    uint64_t location = 0;
    uint64_t dataLength = 0;
};
Q3DBEntryFields Q3DBEntryAt(const std::vector<uint8_t> &entries, uint64_t index);

// Whether the element of the entry (its 64-byte prefix and its data) ends
// within the recorded file length.
bool Q3DBElementFits(const Q3DBEntryFields &entry, uint64_t fileLength);

// The data of the entry's element (the bytes after its 64-byte prefix), or a
// null array when it would end past the recorded file length or can't be read.
QByteArray _CopyQ3DBData(BWFileReader &reader, const Q3DBEntryFields &entry, uint64_t fileLength);

// An open version-2 compound file: its header, string-offset table and node
// table as read, checked against the file's size.
struct CompoundFileContext {
    std::unique_ptr<BWFileReader> reader;
    uint64_t fileSize = 0;
    uint32_t stringCount = 0;
    uint32_t nodeCount = 0;
    std::vector<uint64_t> stringOffsets;  // stringCount + 1 offsets
    std::vector<uint8_t> nodes;           // nodeCount records of 48 bytes

    CompoundFileContext();
    ~CompoundFileContext();
};

// The open file, or none when it can't be opened or its header or tables are
// wrong. Closing is the context's end.
std::unique_ptr<CompoundFileContext> OpenCompoundFile(const QString &path);

// Walking the node tree. Each answers the index of the node found, 0 for none
// (index 0 is the root and never a child or sibling); name and isFolder are
// set only when a node is found. A node whose name can't be read has a null
// name.
uint32_t FirstCompoundChild(const CompoundFileContext &context, uint32_t parent, QString &name, bool &isFolder);
uint32_t NextCompoundSibling(const CompoundFileContext &context, uint32_t node, QString &name, bool &isFolder);

// The data of a file node, or a null array (for a folder, a bad index, data
// outside the file, or a failed read).
QByteArray CopyCompoundFileData(const CompoundFileContext &context, uint32_t node);

// The string of that index, decoded as UTF-8; null for a bad index, offsets
// out of order or past the file, a failed read or bytes that are not UTF-8.
QString _ExtractString(const CompoundFileContext &context, uint32_t index);
