/*
 * Checks how edits become undo steps: which ones merge, what range an entry keeps, and what undo
 * and redo bring back. Tests reach the records either through gestures such as Type and Backspace,
 * or by pairing SetUndoForRange with CommitUndoForRange around an edit they merely pretend to
 * make. Committing with a null range cancels the record. The fixture's undoHost holds the manager,
 * whose inUseCount gives the number of steps, and the list of reported changes; both outlast a
 * single case, so loops clear the undo stack before making the next document.
 */
#include "BWArrayCP.h"
#include "LogCapture.h"
#include "UndoEditTest.h"
#include "edit/deleteText.h"
#include "panes/display.h"
#include "edit/insertText.h"
#include "properties/property.h"
#include "edit/replaceRange.h"
#include "edit/undoRecord.h"

#include <algorithm>
#include <functional>
#include <type_traits>

// Adds deletions made one call at a time, as repeated key presses would make them, so that merging
// them into one step is left to the undo record. A failed ASSERT_TRUE in these helpers leaves the
// helper but not the test, which goes on to its own checks.
class UndoRecordTest : public UndoEditTest
{
public:
    void Backspace(int times, int32_t descriptor = kUndoNameDeleteBackward)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(DeleteText(document.get(), CurrentPane(document.get()), false, false, descriptor));
    }
    void ForwardDelete(int times)
    {
        for (int i = 0; i < times; ++i)
            ASSERT_TRUE(DeleteText(document.get(), CurrentPane(document.get()), true, false, kUndoNameDeleteForward));
    }
};

TEST_F(UndoRecordTest, EachGestureIsOneStepThatUndoAndRedoRestoreExactly)
{
    struct Case {
        const char *name;
        std::u16string body;
        int32_t first;  // selection, offsets in the body
        int32_t limit;
        std::function<void(UndoRecordTest &)> gesture;
        std::u16string after;
        // The number of steps the gesture must leave in use, and so how often the test undoes and
        // redoes.
        uint32_t steps;
    };
    // Gestures of one kind merge while they stay adjacent. A change from typing to deleting, from
    // backward to forward deletion, or a moved selection starts a new step. For instance, in
    // "Hello" with the caret at 2, Backspace takes the e and the forward delete the l beside it,
    // yet these are two steps.
    const Case cases[] = {
        {"typing", u"Hello\n", 5, 5, [](UndoRecordTest &t) { t.Type(u" there"); }, u"Hello there\n", 1},
        {"typing over a selection", u"Hello world\n", 6, 11,
         [](UndoRecordTest &t) { t.Type(u"you"); }, u"Hello you\n", 1},
        {"typing paragraphs", u"ab\n", 2, 2, [](UndoRecordTest &t) { t.Type(u"c\nd\ne"); },
         u"abc\nd\ne\n", 1},
        {"backspace", u"Hello world\n", 11, 11, [](UndoRecordTest &t) { t.Backspace(3); },
         u"Hello wo\n", 1},
        {"backspace joins paragraphs", u"ab\ncd\n", 4, 4, [](UndoRecordTest &t) { t.Backspace(2); },
         u"abd\n", 1},
        {"forward delete", u"Hello world\n", 0, 0, [](UndoRecordTest &t) { t.ForwardDelete(3); },
         u"lo world\n", 1},
        {"typing then backspace", u"Hello\n", 5, 5,
         [](UndoRecordTest &t) {
             t.Type(u"abc");
             t.Backspace(2);
         },
         u"Helloa\n", 2},
        {"backspace then forward delete", u"Hello\n", 2, 2,
         [](UndoRecordTest &t) {
             t.Backspace(1);
             t.ForwardDelete(1);
         },
         u"Hlo\n", 2},
        {"typing elsewhere", u"Hello\n", 5, 5,
         [](UndoRecordTest &t) {
             t.Type(u"!");
             t.Select(kBodyStart, kBodyStart);
             t.Type(u"<");
         },
         u"<Hello!\n", 2},
    };
    // Zero keeps the usual chunk size; 3 spreads even these short bodies over several pieces, so
    // that undo has to restore text across their borders.
    for (uint32_t chunk : {0u, 3u}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", chunk " << chunk);
            std::unique_ptr<ChunkSize> size = chunk ? std::make_unique<ChunkSize>(chunk) : nullptr;
            // The entries left by the last case belong to the document that MakeDocument is about
            // to replace, so they go first.
            undoHost.manager.clearUndo();
            MakeDocument(c.body);
            Select(kBodyStart + c.first, kBodyStart + c.limit);
            // Taken after Select and just before the gesture, so that nothing but the gesture lies
            // between the two states.
            const DocumentState before = StateOf(document.get());
            c.gesture(*this);
            ASSERT_EQ(Body(), c.after);
            ASSERT_TRUE(DocumentIsConsistent(document.get()));
            const DocumentState after = StateOf(document.get());
            EXPECT_EQ(undoHost.manager.inUseCount(), c.steps);

            for (uint32_t i = 0; i < c.steps; ++i)
                undoHost.manager.undo();
            EXPECT_TRUE(StateOf(document.get()) == before);
            // With the counted steps undone, nothing more may be left on the stack.
            EXPECT_FALSE(undoHost.manager.isUndoAvailable());
            for (uint32_t i = 0; i < c.steps; ++i)
                undoHost.manager.redo();
            // The redo has to reach the state seen after the gesture, not merely the same text.
            EXPECT_TRUE(StateOf(document.get()) == after);
            EXPECT_TRUE(DocumentIsConsistent(document.get()));
        }
    }
}

TEST_F(UndoRecordTest, MergedDeletionsCoverEveryDeletedCharacter)
{
    struct Case {
        const char *name;
        bool forward;
        int32_t start;  // offset of the insertion point in "Hello world"
        int32_t first;  // of the step's range
        int32_t limit;
    };
    // An entry's range is in the cps from before the step. Three Backspaces from 11 move the first
    // end down to 8. Three forward deletes happen at 2 each time, so there the limit has to grow
    // to 5 although the caret stays put.
    const Case cases[] = {
        {"backspace", false, 11, 8, 11},
        {"forward delete", true, 2, 2, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        undoHost.manager.clearUndo();
        MakeDocument(u"Hello world\n");
        Select(kBodyStart + c.start, kBodyStart + c.start);
        for (int i = 0; i < 3; ++i) {
            if (c.forward)
                ForwardDelete(1);
            else
                Backspace(1);
            // Checked after each deletion, so a step that starts too early is caught where it
            // happens.
            EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
        }
        const TextUndoEntry *entry = CurrentTextUndoEntry();
        EXPECT_EQ(entry->range.firstCp, kBodyStart + c.first);
        EXPECT_EQ(entry->range.limitCp, kBodyStart + c.limit);
        // A deletion leaves no new text, so the range after it is empty.
        EXPECT_EQ(entry->rangeAfter.firstCp, entry->rangeAfter.limitCp);
        EXPECT_EQ(undoHost.changeReports.back(), c.forward ? kUndoNameDeleteForward : kUndoNameDeleteBackward);
    }
}

TEST_F(UndoRecordTest, ABookmarkInTheDeletedRangeStartsANewStep)
{
    // "a" "b" [bookmark start] "c" [middle] "d" [end] "e" "f": Backspace at the
    // end, then deleting from "b" to "e" would merge, but for the bookmark.
    struct Case {
        const char *name;
        bool bookmark;
        uint32_t steps;
    };
    const Case cases[] = {{"with a bookmark", true, 2}, {"without", false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        undoHost.manager.clearUndo();
        std::vector<TestKink> kinks;
        // Without the bookmark the X's stay plain letters, so both cases delete the same offsets.
        if (c.bookmark)
            kinks = {{2, kKnotBookmark, kKinkStart}, {4, kKnotBookmark, kKinkMiddle},
                     {6, kKnotBookmark, kKinkEnd}};
        MakeDocument(u"abXcXdXef\n", kinks);
        Select(kBodyStart + 9, kBodyStart + 9);
        Backspace(1);
        // The first Backspace took "f" at 8, so this range ends exactly where that deletion began.
        // Being adjacent and backward, it would join the step if no bookmark lay inside.
        Select(kBodyStart + 1, kBodyStart + 8);
        // The state between the two deletions, with the bookmark still whole; undoing the second
        // step alone has to bring it back.
        const DocumentState middle = StateOf(document.get());
        Backspace(1);
        ASSERT_EQ(Body(), u"a\n");
        EXPECT_EQ(undoHost.manager.inUseCount(), c.steps);
        if (c.steps == 2) {
            undoHost.manager.undo();
            EXPECT_TRUE(StateOf(document.get()) == middle);
        }
    }
}

TEST_F(UndoRecordTest, ACancelledRecordLeavesTheStackAndTheEntryAsTheyWere)
{
    MakeDocument(u"Hello world\n");
    Select(kBodyStart + 11, kBodyStart + 11);
    Backspace(1);
    // A copy, since the pending record below works on the current entry and a pointer would show
    // the changed values.
    const TextUndoEntry kept = *CurrentTextUndoEntry();
    const uint32_t reports = uint32_t(undoHost.changeReports.size());

    // Offsets 9 to 10 touch the deletion already recorded at 10, and the name is the same, so this
    // record could extend that entry. Cancelling must then take the extension back.
    const DocRange nothing{document.get(), kBodyStart + 9, kBodyStart + 10};
    SetUndoForRange(nothing, CurrentPane(document.get()), kUndoReplaceRange, kUndoNameDeleteBackward);
    EXPECT_TRUE(IsUndoPending());
    CommitUndoForRange(nullptr);
    EXPECT_FALSE(IsUndoPending());
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    EXPECT_EQ(CurrentTextUndoEntry()->range.firstCp, kept.range.firstCp);
    // A cancelled record changed nothing, so no change may be reported for it either.
    EXPECT_EQ(undoHost.changeReports.size(), reports);

    // The restored entry still takes the next deletion.
    Backspace(1);
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    // The range now starts at 9 rather than 10, so the new deletion went into the old entry.
    EXPECT_EQ(CurrentTextUndoEntry()->range.firstCp, kBodyStart + 9);
}

TEST_F(UndoRecordTest, ARefusedTypingStepLeavesTheEarlierTyping)
{
    MakeDocument(u"Hello\n");
    Select(kBodyStart + 5, kBodyStart + 5);
    Type(u"ab");
    // The caret is at 7 after "ab" was typed at 5, so typing here continues the step already on
    // the stack instead of opening one.
    const DocRange at{document.get(), kBodyStart + 7, kBodyStart + 7};
    SetUndoForRange(at, CurrentPane(document.get()), kUndoTyping, kUndoNameTyping);
    ASSERT_TRUE(CurrentTextUndoEntry()->typingContinues);
    // Cancelling must drop just the continuation; removing the whole entry would lose the undo of
    // "ab".
    CommitUndoForRange(nullptr);
    ASSERT_TRUE(undoHost.manager.isUndoAvailable());
    EXPECT_EQ(undoHost.undoTitle(), "Undo Typing");
    undoHost.manager.undo();
    EXPECT_EQ(Body(), u"Hello\n");
}

TEST_F(UndoRecordTest, TheRangeAfterReachesTheNextParagraphRun)
{
    // Two paragraphs with runs of their own; an edit of the first one ending
    // at the second's run start whose result ends earlier.
    MakeDocument(u"abc\ndef\n");
    PropertyRecord paragraph;
    SetDefaultProperties(document.get(), kPropPara, &paragraph);
    paragraph.props.paraProps.spaceBefore = 25400;
    DocRange second{document.get(), kBodyStart + 4, kBodyStart + 8};
    ASSERT_TRUE(ApplyPropsToRange(&second, CurrentPane(second.lumaretDoc), paragraph));
    const std::vector<int32_t> runStarts = TableCps(document->paraRuns);
    // The test rests on a paragraph run starting at offset 4, so it stops here if the new spacing
    // did not make one.
    ASSERT_NE(std::find(runStarts.begin(), runStarts.end(), kBodyStart + 4), runStarts.end());

    const DocRange edited{document.get(), kBodyStart + 1, kBodyStart + 4};
    SetUndoForRange(edited, CurrentPane(document.get()), kUndoReplaceRange, kUndoNamePaste);
    EXPECT_TRUE(CurrentTextUndoEntry()->endsAtParaRun);
    // No text is really changed; the record is just told that the result ends at 2. As the edited
    // range ended at the run start, the range after it is stretched from 2 to 4.
    const DocRange result{document.get(), kBodyStart + 1, kBodyStart + 2};
    CommitUndoForRange(&result);
    EXPECT_EQ(CurrentTextUndoEntry()->rangeAfter.firstCp, kBodyStart + 1);
    EXPECT_EQ(CurrentTextUndoEntry()->rangeAfter.limitCp, kBodyStart + 4);
    EXPECT_EQ(undoHost.changeReports.back(), kUndoNamePaste);
}

TEST_F(UndoRecordTest, StructureStepsKeepTheirRangeAndTakeTheExtraField)
{
    MakeDocument(u"Hello\n");
    // The fourth member of an UndoRange is the extra field: -1 going in, replaced by the 7 of the
    // committed result.
    undoHost.SetUndo({document.get(), kBodyStart, kBodyStart + 5, -1}, CurrentPane(document.get()), kUndoFormat,
                     kUndoNameInsertList, kNewUndoID);
    const UndoRange result{document.get(), kBodyStart + 1, kBodyStart + 2, 7};
    CommitUndo(&result);
    const TextUndoEntry *entry = CurrentTextUndoEntry();
    EXPECT_EQ(entry->range.limitCp, kBodyStart + 5);
    // The committed range 1 to 2 is not stored for this kind of action: the entry keeps 0 to 5 and
    // its range after stays unset.
    EXPECT_EQ(entry->rangeAfter.lumaretDoc, nullptr);
    EXPECT_EQ(entry->extra, 7);
    EXPECT_TRUE(document->dirty);
    // The entry remembers the flag from before the step, while the document itself is dirty by
    // now.
    EXPECT_FALSE(entry->wasDirty);
}

TEST_F(UndoRecordTest, LockedAndInternalDocumentsGetNoStepButTheChangeIsReported)
{
    struct Case {
        const char *name;
        bool locked;
        int32_t docType;
        QStringList assertions;
    };
    const Case cases[] = {
        {"locked note", true, kDocNote, {}},
        {"clip document", false, kDocClip, {"Undo for internal doc"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        undoHost.manager.clearUndo();
        // Emptied so that the list compared below holds what this case reported and nothing from
        // the one before.
        undoHost.changeReports.clear();
        undoHost.locked = c.locked;
        MakeDocument(u"Hello\n");
        document->docType = c.docType;
        Select(kBodyStart + 5, kBodyStart + 5);
        // Made after the setup, so only assertions raised by the typing are caught.
        LogCapture capture;
        Type(u"!");
        EXPECT_EQ(Body(), u"Hello!\n");
        EXPECT_FALSE(undoHost.manager.isUndoAvailable());
        // One report with descriptor 0 is expected: the text did change, but no named step exists
        // for it.
        EXPECT_EQ(undoHost.changeReports, std::vector<int32_t>{0});
        EXPECT_EQ(capture.assertions(), c.assertions);
        // The host serves the next case too, so the lock has to be lifted here.
        undoHost.locked = false;
    }
}

TEST_F(UndoRecordTest, UnbalancedRecordsAssert)
{
    MakeDocument(u"Hello\n");
    const DocRange range{document.get(), kBodyStart, kBodyStart + 1};
    LogCapture capture;
    SetUndoForRange(range, CurrentPane(document.get()), kUndoReplaceRange, kUndoNameDelete);
    // A second record opened before the first is committed gives the "Missing CommitUndo" message.
    // The log is compared as a list, so the order of the two messages counts too.
    SetUndoForRange(range, CurrentPane(document.get()), kUndoReplaceRange, kUndoNameDelete);
    CommitUndoForRange(&range);
    SetUndoForRange(range, CurrentPane(document.get()), kUndoReplaceRange, kUndoNameNone);
    CommitUndoForRange(&range);
    EXPECT_EQ(capture.assertions(), (QStringList{"Missing CommitUndo", "CommitUndo without SetUndo"}));
    EXPECT_FALSE(IsUndoPending());
}

TEST_F(UndoRecordTest, UndoMenuTitlesNameTheEngineSteps)
{
    MakeDocument(u"Hello\n");
    Select(kBodyStart + 5, kBodyStart + 5);
    Type(u"ab");
    EXPECT_EQ(undoHost.undoTitle(), "Undo Typing");
    Backspace(1);
    EXPECT_EQ(undoHost.undoTitle(), "Undo Delete");
    // Undoing the deletion moves it to the redo side, where its title has to follow it.
    undoHost.manager.undo();
    QString redo;
    EXPECT_TRUE(undoHost.manager.validateState(false, &redo));
    EXPECT_EQ(redo, "Redo Delete");
}

TEST_F(UndoRecordTest, ADestroyedDocumentLeavesNoEntryBehind)
{
    MakeDocument(u"Hello\n");
    Select(kBodyStart + 5, kBodyStart + 5);
    Backspace(1);
    undoHost.manager.clearUndo();
    document.reset();
    // Both entries can still be read after the stack is cleared and the document is gone, so they
    // must hold null rather than a pointer to the destroyed document.
    EXPECT_EQ(CurrentTextUndoEntry()->document, nullptr);
    EXPECT_EQ(PreviousTextUndoEntry()->document, nullptr);
}

// Actions and descriptors overlap in value (7 is replacing a range and the
// sort's name); as two types, one passed for the other does not compile.
using SetUndo = decltype(&SetUndoForRange);
// The accepted order comes first as a control: without it the two refusals below could hold merely
// because the argument list is wrong. All five arguments are spelled out since a function pointer
// type carries no default arguments.
static_assert(std::is_invocable_v<SetUndo, const DocRange &, Pane *, UndoAction, UndoDescriptor, uint32_t>);
static_assert(!std::is_invocable_v<SetUndo, const DocRange &, Pane *, UndoDescriptor, UndoAction, uint32_t>);
// Plain integers convert to neither type, so an untyped number cannot slip in for either of them.
static_assert(!std::is_invocable_v<SetUndo, const DocRange &, Pane *, int32_t, int32_t, uint32_t>);
