#pragma once

#include "EngineTest.h"
#include "SnapshotUndoHost.h"
#include "TestDocuments.h"

#include <string>
#include <vector>

// What undo must give back exactly: the text with its kinks and the
// character, paragraph and knot tables.
struct DocumentState
{
    std::u16string text;
    std::vector<int32_t> charRunCps;
    std::vector<uint32_t> charRunIndexes;
    std::vector<int32_t> paraRunCps;
    std::vector<uint32_t> paraRunIndexes;
    std::vector<int32_t> knotCps;
    bool operator==(const DocumentState &) const = default;
};

DocumentState StateOf(const LumaretDoc *document);

// A started engine whose host records undo steps with snapshots, and a note's
// document shown in a window with the body text.
class UndoEditTest : public StartedEngineTest
{
public:
    void SetUp() override;
    void TearDown() override;

    // A note document in a window; the insertion point at the body's start.
    LumaretDoc *MakeDocument(const std::u16string &body, const std::vector<TestKink> &kinks = {});

    // Sets the current pane's selection as a selection by the unit.
    void Select(int32_t first, int32_t limit, int32_t units = 0);
    // Types the text one unit at a time.
    void Type(const std::u16string &text);
    std::u16string Body() const;

    SnapshotUndoHost undoHost;
    LumaretDocPtr document;
    int window = 0;
};
