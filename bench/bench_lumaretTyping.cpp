// Typing under undo: 20,000 units typed one at a time at the end of a note's
// text (a paragraph mark after every 63 letters, every 500 units a Backspace
// run of five), each typed unit and each Backspace one engine edit that opens
// and closes its undo record with an undo manager whose delegate keeps nothing,
// against QTextDocument typing through QTextCursor with its undo stack on.
// Both sides group alike: a typed run is one step, as QTextDocument merges
// typed insertions and the notebook continues a typing step, and a Backspace
// run is one step.
#include "BWUndoManager.h"
#include "document/LumaretDoc.h"
#include "TestHost.h"
#include "edit/deleteText.h"
#include "panes/display.h"
#include "document/document.h"
#include "edit/insertText.h"
#include "edit/undoRecord.h"

#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace LumaretTypingBench {

namespace {

constexpr int64_t kTyped = 20000;

char16_t TypedUnit(int64_t i)
{
    return i % 64 == 63 ? u'\n' : char16_t(u'a' + i % 26);
}

bool BackspaceRunAfter(int64_t i)
{
    return i % 500 == 499;
}

// Records every step with an undo manager, as a notebook would, keeping nothing;
// typing where the previous typing ended continues its step, as in a notebook.
class UndoBenchHost : public TestHost, private BWUndoDelegate
{
public:
    UndoBenchHost()
    {
        manager.setDelegate(this);
        manager.setBufferSize(8);
        manager.setCapacity(100);
    }
    void SetUndo(const UndoRange &range, Pane *pane, int32_t action, int32_t descriptor,
                 uint32_t undoID) override
    {
        OpenUndoRecord(range, pane, action, descriptor, &notebook, true, manager.okToGroup());
        manager.setUndoID(undoID, action, descriptor, 0);
    }
    void *NotebookForOwner(uint64_t) override { return &notebook; }
    BWUndoManager *UndoManagerForNotebook(void *) override { return &manager; }

    BWUndoManager manager;

private:
    bool setUndoAction(int32_t, int32_t, void *, uint64_t) override { return true; }
    bool undoOrRedo(int32_t *, int32_t, void *, bool) override { return true; }
    QString undoActionName(int32_t, const void *) override { return {}; }
    bool coalesceUndoAction(int32_t action, int32_t, void *, uint64_t) override
    {
        TextUndoEntry *current = CurrentTextUndoEntry();
        const TextUndoEntry *previous = PreviousTextUndoEntry();
        if (action != kUndoTyping || previous->action != kUndoTyping || previous->document != current->document
            || current->range.firstCp != current->range.limitCp
            || previous->rangeAfter.limitCp != current->range.firstCp)
            return false;
        *current = *previous;
        current->typingContinues = 1;
        return true;
    }

    int notebook = 0;
};

void BM_LumaretTypingUnderUndo(benchmark::State &state)
{
    UndoBenchHost host;
    LumaretHost *const saved = CurrentLumaretHost();
    SetLumaretHost(&host);
    int window = 0;
    for (auto _ : state) {
        LumaretDocPtr document = NewLumaretDoc(kDocNote);
        document->window = &window;
        for (int64_t i = 0; i < kTyped; ++i) {
            const char16_t unit = TypedUnit(i);
            InsertTextOverSel(document.get(), CurrentPane(document.get()), &unit, 1, kUndoNameTyping, true);
            if (BackspaceRunAfter(i)) {
                for (int k = 0; k < 5; ++k)
                    DeleteText(document.get(), CurrentPane(document.get()), false, false, kUndoNameDeleteBackward);
            }
        }
        benchmark::DoNotOptimize(document->documentLength);
        host.manager.clearUndo();
    }
    SetLumaretHost(saved);
    state.SetItemsProcessed(state.iterations() * kTyped);
}
BENCHMARK(BM_LumaretTypingUnderUndo)->Unit(benchmark::kMillisecond);

void BM_QTextDocumentTypingUnderUndo(benchmark::State &state)
{
    for (auto _ : state) {
        QTextDocument document;
        document.setUndoRedoEnabled(true);
        QTextCursor cursor(&document);
        for (int64_t i = 0; i < kTyped; ++i) {
            const char16_t unit = TypedUnit(i);
            cursor.insertText(QString(QChar(unit)));
            if (BackspaceRunAfter(i)) {
                for (int k = 0; k < 5; ++k)
                    cursor.deletePreviousChar();
            }
        }
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}
BENCHMARK(BM_QTextDocumentTypingUnderUndo)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace LumaretTypingBench
