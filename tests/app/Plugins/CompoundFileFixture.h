/*
 * Builds a compound file in memory for tests. A test starts with RootOnly(), hangs files and
 * folders below the root with add(), and calls bytes(), which lays out the tables and appends the
 * strings and data behind them, entering each offset as it goes. The root has to be in place
 * before the first add(), since a node needs its parent's index.
 */
#pragma once

#include "ContainerFixture.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <vector>

// Assembles version-2 compound files byte by byte from the layout of the
// format: the 48-byte header, the string-offset table, the 48-byte nodes,
// then the strings and the files' data.

namespace fixture {

struct CompoundNode {
    QByteArray name;
    bool folder = false;
    QByteArray data;            // a file's
    std::vector<int> children;  // a folder's, by node index
};

struct CompoundFile {
    std::vector<CompoundNode> nodes;  // node 0 is the root
    uint16_t version = 3;

    // Returns an index rather than a pointer, since a later push_back may move the nodes. The
    // parent's index is not checked.
    int add(int parent, const QByteArray &name, bool folder, const QByteArray &data = {})
    {
        nodes.push_back({name, folder, data, {}});
        const int index = int(nodes.size()) - 1;
        nodes[size_t(parent)].children.push_back(index);
        return index;
    }

    QByteArray bytes() const
    {
        constexpr qsizetype kHeader = 48;
        constexpr qsizetype kNode = 48;
        // Nodes outside the tree and spare strings make the smallest counts.
        std::vector<CompoundNode> nodes = this->nodes;
        while (nodes.size() < 5)
            nodes.push_back({"spare", false, "x", {}});
        QList<QByteArray> strings;
        for (const CompoundNode &node : nodes)
            strings.append(node.name);
        while (strings.size() < 4)
            strings.append("spare");
        const qsizetype offsetTable = kHeader;
        // There is one offset more than there are strings: the extra one marks the end of the last
        // string. With 5 strings the nodes start at 48 + 8 × 6 = 96.
        const qsizetype nodeTable = offsetTable + 8 * (strings.size() + 1);
        qsizetype at = nodeTable + kNode * qsizetype(nodes.size());
        QByteArray file(at, '\0');
        file.replace(0, 4, "2*FH");
        PutInteger(file, 4, version, 2);
        PutInteger(file, 8, uint64_t(strings.size()), 4);
        PutInteger(file, 12, uint64_t(nodes.size()), 4);
        PutInteger(file, 16, uint64_t(offsetTable), 8);
        PutInteger(file, 24, uint64_t(nodeTable), 8);
        for (qsizetype index = 0; index < strings.size(); ++index) {
            PutInteger(file, offsetTable + 8 * index, uint64_t(file.size()), 8);
            file += strings[index];
        }
        PutInteger(file, offsetTable + 8 * strings.size(), uint64_t(file.size()), 8);
        for (size_t index = 0; index < nodes.size(); ++index) {
            const CompoundNode &node = nodes[index];
            const qsizetype record = nodeTable + kNode * qsizetype(index);
            if (node.folder) {
                // A folder records its first child; 0 means none, being the root's index, which
                // add() gives to no child.
                PutInteger(file, record + 8, node.children.empty() ? 0 : uint64_t(node.children.front()), 8);
            } else {
                PutInteger(file, record, uint64_t(file.size()), 8);
                PutInteger(file, record + 8, uint64_t(node.data.size()), 8);
                file += node.data;
            }
            // Names were added in node order, so a node's index is also that of its name.
            PutInteger(file, record + 36, index, 4);
        }
        // Links siblings: children 1, 2, 3 give node 1 a next of 2 and node 2 a next of 3. Node 3
        // keeps the 0 of the fill, which ends the chain.
        for (const CompoundNode &node : nodes) {
            for (size_t child = 0; child + 1 < node.children.size(); ++child)
                PutInteger(file, nodeTable + kNode * node.children[child] + 32, uint64_t(node.children[child + 1]), 4);
        }
        // The smallest file a reader opens.
        if (file.size() < 328)
            file += QByteArray(328 - file.size(), '\0');
        return file;
    }
};

inline CompoundFile RootOnly()
{
    CompoundFile file;
    file.nodes.push_back({"", true, {}, {}});
    return file;
}

} // namespace fixture
