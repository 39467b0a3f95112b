#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// Assembles version-2 notebook files (compound files) byte by byte from the
// format's layout, without the project's reader code: the 48-byte header,
// the string-offset table, the node table, the names, then the files' data
// in the order of the tree, so that the last file's data ends the file.

namespace compound {

// A folder (no data) or a file, with its children in order.
struct Item {
    QByteArray name;
    std::optional<QByteArray> data;  // none: a folder
    std::vector<Item> children = {};
};

inline void Put(QByteArray &bytes, qsizetype offset, uint64_t value, int width)
{
    for (int byte = 0; byte < width; ++byte)
        bytes[offset + byte] = char(uint8_t(value >> (8 * byte)));
}

struct Layout {
    QByteArray bytes;
    uint64_t stringTable = 0;
    uint64_t nodeTable = 0;
    uint32_t nodeCount = 0;

    qsizetype nodeOffset(uint32_t index) const { return qsizetype(nodeTable + 48 * index); }
    void setNodeField(uint32_t index, int fieldOffset, uint64_t value, int width)
    {
        Put(bytes, nodeOffset(index) + fieldOffset, value, width);
    }
};

namespace detail {

struct Flat {
    const Item *item;
    uint32_t firstChild = 0;
    uint32_t nextSibling = 0;
};

inline uint32_t Flatten(const Item &item, std::vector<Flat> &flat)
{
    const uint32_t index = uint32_t(flat.size());
    flat.push_back({&item});
    uint32_t previous = 0;
    for (const Item &child : item.children) {
        const uint32_t childIndex = Flatten(child, flat);
        if (previous == 0)
            flat[index].firstChild = childIndex;
        else
            flat[previous].nextSibling = childIndex;
        previous = childIndex;
    }
    return index;
}

} // namespace detail

// The file of the tree under the root folder, each node named by the string
// of its index; empty strings and unlinked empty folders named by string 0
// make up the format's minimum of 4 strings and 5 nodes, and zeros at the
// end a size of minimumSize bytes.
inline Layout Build(const Item &root, uint16_t version = 3, qsizetype minimumSize = 328)
{
    std::vector<detail::Flat> flat;
    detail::Flatten(root, flat);
    const uint32_t strings = std::max<uint32_t>(uint32_t(flat.size()), 4);
    const uint32_t named = uint32_t(flat.size());
    static const Item spare{"", std::nullopt};
    while (flat.size() < 5)
        flat.push_back({&spare});

    Layout layout;
    layout.nodeCount = uint32_t(flat.size());
    layout.stringTable = 48;
    layout.nodeTable = layout.stringTable + 8 * (uint64_t(strings) + 1);
    const uint64_t namesStart = layout.nodeTable + 48 * uint64_t(flat.size());
    QByteArray names;
    std::vector<uint64_t> stringOffsets;
    for (uint32_t index = 0; index <= strings; ++index) {
        stringOffsets.push_back(namesStart + uint64_t(names.size()));
        if (index < named)
            names += flat[index].item->name;
    }

    QByteArray &bytes = layout.bytes;
    bytes = QByteArray(qsizetype(namesStart), '\0');
    bytes.replace(0, 4, "2*FH");
    Put(bytes, 4, version, 2);
    Put(bytes, 8, strings, 4);
    Put(bytes, 12, layout.nodeCount, 4);
    Put(bytes, 16, layout.stringTable, 8);
    Put(bytes, 24, layout.nodeTable, 8);
    for (uint32_t i = 0; i <= strings; ++i)
        Put(bytes, qsizetype(layout.stringTable + 8 * i), stringOffsets[i], 8);
    bytes += names;
    for (uint32_t index = 0; index < flat.size(); ++index) {
        const Item &item = *flat[index].item;
        const qsizetype node = layout.nodeOffset(index);
        if (item.data) {
            Put(bytes, node, uint64_t(bytes.size()), 8);
            Put(bytes, node + 8, uint64_t(item.data->size()), 8);
            bytes += *item.data;
        } else {
            Put(bytes, node + 8, flat[index].firstChild, 8);
        }
        Put(bytes, node + 32, flat[index].nextSibling, 4);
        Put(bytes, node + 36, index < named ? index : 0, 4);
    }
    if (bytes.size() < minimumSize)
        bytes += QByteArray(minimumSize - bytes.size(), '\0');
    return layout;
}

// A version-2 notebook as the application wrote them: a section file, the
// folder "Media" and the folder "QuickLook" with both pictures.
inline Item Notebook(const QByteArray &thumbnail, const QByteArray &preview = "preview")
{
    return {"",
            std::nullopt,
            {{"0A1B2C3D-0000-4000-8000-00000000000B.zidir_section", QByteArray("<section/>")},
             {"Media", std::nullopt, {{"picture.png", QByteArray("png")}}},
             {"QuickLook", std::nullopt, {{"Preview.jpg", preview}, {"Thumbnail.jpg", thumbnail}}}}};
}

} // namespace compound
