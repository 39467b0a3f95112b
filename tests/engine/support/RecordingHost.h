#pragma once

#include "TestHost.h"

#include <vector>

// A host that records the undo steps that edits open and the changes they report.
class RecordingHost : public TestHost
{
public:
    struct Step
    {
        int32_t firstCp;
        int32_t limitCp;
        int32_t action;
        int32_t descriptor;
        uint32_t undoID;
    };
    std::vector<Step> steps;
    int changes = 0;

    void SetUndo(const UndoRange &range, int32_t action, int32_t descriptor, uint32_t undoID) override
    {
        steps.push_back({range.firstCp, range.limitCp, action, descriptor, undoID});
    }
    void DocumentWasChanged(uint64_t, int32_t) override { ++changes; }
};
