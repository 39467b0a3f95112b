#include "Controllers/Q3ConversionContext.h"

#include "CompoundFileReader.h"
#include "Core/Q3DB.h"
#include "NotebookFileReader.h"
#include "bwLog.h"

// The version-2 compound file is read with the plug-ins' reader, which checks
// the header and keeps the tables inside the file. The tree is walked here:
// every child and sibling index comes from the file, so each is checked
// before it is followed, and a node is visited once, so that a node that
// names itself (or an earlier node) as child or sibling fails instead of
// looping.

namespace {

constexpr uint64_t kNodeSize = 48;

struct V2Node {
    uint64_t location = 0;  // 0 for a folder
    uint64_t length = 0;    // of the data; of a folder, its first child's index
    uint64_t creationDate = 0;
    uint64_t modificationDate = 0;
    uint32_t nextSibling = 0;
    uint32_t nameIndex = 0;
    bool isFolder() const { return location == 0; }
};

V2Node NodeAt(const CompoundFileContext &compound, uint32_t index)
{
    const uint8_t *record = compound.nodes.data() + uint64_t(index) * kNodeSize;
    V2Node node;
    node.location = RecordField<uint64_t>(record, 0);
    node.length = RecordField<uint64_t>(record, 8);
    node.creationDate = RecordField<uint64_t>(record, 16);
    node.modificationDate = RecordField<uint64_t>(record, 24);
    node.nextSibling = RecordField<uint32_t>(record, 32);
    node.nameIndex = RecordField<uint32_t>(record, 36);
    return node;
}

bool HandleV2Item(ConversionContext &context, const QString &name, const V2Node &node)
{
    Q3ConversionLocator locator;
    locator.filePath = name;
    locator.location = node.location;
    locator.length = node.length;
    locator.creationDate = node.creationDate;
    locator.modificationDate = node.modificationDate;
    const qsizetype dot = name.lastIndexOf(u'.');
    locator.dataFormat = DataFormatForExtension(dot < 0 ? QString() : name.mid(dot + 1), &locator.type);
    return EnterItem(context, name, locator);
}

bool Refuse(const QString &log)
{
    LogString(log);
    return false;
}

} // namespace

bool ConvertV2(ConversionContext &context, const QString &path)
{
    context.compound = OpenCompoundFile(path);
    if (!context.compound)
        return Refuse(QStringLiteral("_ConvertV2: %1 is not a readable compound file").arg(path));
    const CompoundFileContext &compound = *context.compound;
    const uint32_t nodeCount = compound.nodeCount();
    std::vector<bool> visited(nodeCount, false);
    // Depth first, each folder's children in sibling order: a node's
    // sibling waits below its first child.
    std::vector<uint32_t> waiting{0};
    while (!waiting.empty()) {
        const uint32_t index = waiting.back();
        waiting.pop_back();
        if (visited[index])
            return Refuse(QStringLiteral("_HandleV2Node: node %1 is reached twice").arg(index));
        visited[index] = true;
        const V2Node node = NodeAt(compound, index);
        const std::optional<QString> name = ExtractString(compound, node.nameIndex);
        if (!name)
            return Refuse(QStringLiteral("_HandleV2Node: bad name of node %1").arg(index));
        // The root's sibling field is not part of the tree.
        if (index != 0 && node.nextSibling != 0) {
            if (node.nextSibling >= nodeCount)
                return Refuse(QStringLiteral("_HandleV2Node: bad sibling of node %1").arg(index));
            waiting.push_back(node.nextSibling);
        }
        if (node.isFolder()) {
            if (node.length >= nodeCount)
                return Refuse(QStringLiteral("_HandleV2Node: bad child of node %1").arg(index));
            if (node.length != 0)
                waiting.push_back(uint32_t(node.length));
        } else if (!HandleV2Item(context, *name, node)) {
            return false;
        }
    }
    return true;
}

std::optional<QString> GuidForV2File(const QString &path, bool *master)
{
    const std::unique_ptr<CompoundFileContext> compound = OpenCompoundFile(path);
    if (!compound)
        return std::nullopt;
    std::optional<QString> guid = ExtractString(*compound, 0);
    if (guid && master)
        *master = compound->header[6] != 0;
    return guid;
}
