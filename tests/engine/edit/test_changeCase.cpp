/*
 * Checks _ChangeCase from two sides: the text each mode produces, and the undo steps it records.
 * The first fixture installs a RecordingHost, which only lists the steps, so undo IDs can be
 * compared one by one. The second works with a real undo manager and checks what undo and redo
 * bring back. Each call changes the document in place, so a later call on the same document starts
 * from the text the earlier one left.
 */
#include "BWArrayCP.h"
#include "LogCapture.h"
#include "RecordingHost.h"
#include "TestDocuments.h"
#include "TestHost.h"
#include "UndoEditTest.h"
#include "edit/changeCase.h"
#include "edit/undoRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ChangeCaseTests {

namespace {

// Returns the text from kBodyStart on without the document's last character, which follows the
// body passed in. The expected strings therefore end with the body's own newline.
std::u16string Body(const LumaretDoc *document)
{
    const std::u16string text = DocumentText(document);
    return text.substr(kBodyStart, text.size() - kBodyStart - 1);
}

} // namespace

class ChangeCaseTest : public ::testing::Test
{
protected:
    void SetUp() override { SetLumaretHost(&host); }

    DocRange body(LumaretDoc *document) const
    {
        return {document, kBodyStart, document->userLength};
    }

    // GoogleTest builds a new fixture for each test, so the recorded steps and the current undo ID
    // start afresh.
    RecordingHost host;
};

TEST_F(ChangeCaseTest, ModesOverSentencesAndWords)
{
    struct Case
    {
        const char16_t *before;
        int32_t mode;
        const char16_t *after;
    };
    // Title case keeps "and", "of" and "the" small inside a sentence but raises "The" after a full
    // stop. An apostrophe starts no new word, and "3RD" becomes "3rd". Sentence case looks past an
    // opening quote for its first letter, and a full stop followed by a closing quote still ends
    // the sentence.
    for (const Case c : {
             Case{u"hELLO wORLD. the END\n", kCaseLower, u"hello world. the end\n"},
             Case{u"hELLO wORLD. the END\n", kCaseUpper, u"HELLO WORLD. THE END\n"},
             Case{u"of mice AND men. the end of the war\n", kCaseTitle,
                  u"Of Mice and Men. The End of the War\n"},
             Case{u"of mice AND men. the END\n", kCaseSentence, u"Of mice and men. The end\n"},
             Case{u"\"hi THERE\" she said. ok\n", kCaseSentence, u"\"Hi there\" she said. Ok\n"},
             Case{u"don't STOP. 3RD time\n", kCaseTitle, u"Don't Stop. 3rd Time\n"},
             Case{u"Why? \"Because.\" yes\n", kCaseSentence, u"Why? \"Because.\" Yes\n"},
             Case{u"one\nTWO three\n", kCaseSentence, u"One\nTwo three\n"},
             Case{u"MiXeD\n", 17, u"mixed\n"},  // unknown modes are lower case
         }) {
        LumaretDocPtr document = DocumentWithBody(c.before, {});
        _ChangeCase(body(document.get()), CurrentPane(document.get()), c.mode, false);
        EXPECT_EQ(Body(document.get()), c.after)
            << QString::fromUtf16(c.before).toStdString() << " mode " << c.mode;
    }
}

TEST_F(ChangeCaseTest, OnlyTheRangeChangesAndKnotsStay)
{
    LumaretDocPtr document = DocumentWithBody(u"abc def ghi\n", {});
    LumaretDoc *doc = document.get();
    _ChangeCase({doc, kBodyStart + 4, kBodyStart + 7}, CurrentPane(doc), kCaseSentence, false);
    EXPECT_EQ(Body(doc), u"abc Def ghi\n");  // the range starts a sentence of its own

    // Words end at the check box, which is left as it is.
    document = DocumentFromMarkup(u"ab[checkbox]cd ef\n");
    // Taken again because document now holds another document.
    doc = document.get();
    _ChangeCase(body(doc), CurrentPane(doc), kCaseTitle, false);
    // The check box reads as a zero character. It is joined on separately because a zero inside
    // the literal would end the string there.
    EXPECT_EQ(Body(doc), std::u16string(u"Ab") + char16_t(0) + u"Cd Ef\n");
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(ChangeCaseTest, RepeatedChangesOfOneRangeAreOneUndoStep)
{
    LumaretDocPtr document = DocumentWithBody(u"one two. three\n", {}, kDocNote);
    LumaretDoc *doc = document.get();
    const DocRange all = body(doc);
    const DocRange part{doc, kBodyStart, kBodyStart + 3};
    // From 40, the four modes share 41, the part takes 42 and the whole range 43. Adding 5 gives
    // 48, so the next call takes 49 and the last one joins it.
    host.currentUndoID = 40;

    // Cycling through the modes on one range keeps one undo ID.
    for (int32_t mode : {kCaseUpper, kCaseTitle, kCaseSentence, kCaseLower})
        _ChangeCase(all, CurrentPane(doc), mode, true);
    // Another range, then the first again, each start a step.
    _ChangeCase(part, CurrentPane(doc), kCaseUpper, true);
    _ChangeCase(all, CurrentPane(doc), kCaseUpper, true);
    // A step of another kind in between (the notebook's ID moved on) ends the grouping.
    host.currentUndoID += 5;
    _ChangeCase(all, CurrentPane(doc), kCaseLower, true);
    _ChangeCase(all, CurrentPane(doc), kCaseUpper, true);

    std::vector<uint32_t> ids;
    for (const RecordingHost::Step &step : host.steps) {
        ids.push_back(step.undoID);
        EXPECT_EQ(step.action, 7);
        EXPECT_EQ(step.descriptor, 9);
    }
    EXPECT_EQ(ids, std::vector<uint32_t>({41, 41, 41, 41, 42, 43, 49, 49}));
    // Step 4 is the call on part, the fifth one recorded.
    EXPECT_EQ(host.steps[4].firstCp, part.firstCp);
    EXPECT_EQ(host.steps[4].limitCp, part.limitCp);
    EXPECT_EQ(host.steps[0].limitCp, all.limitCp);
    EXPECT_EQ(host.currentUndoID, 49u);
    // Case changes keep no memory of the original capitals; the last mode applied decides the
    // text.
    EXPECT_EQ(Body(doc), u"ONE TWO. THREE\n");

    // Without undo nothing is recorded.
    host.steps.clear();
    _ChangeCase(all, CurrentPane(doc), kCaseLower, false);
    EXPECT_TRUE(host.steps.empty());
}

class ChangeCaseUndoTest : public UndoEditTest
{
};

TEST_F(ChangeCaseUndoTest, CyclingTheCaseOfOneRangeIsUndoneInOneStep)
{
    LumaretDoc *doc = MakeDocument(u"one two. three\n");
    undoHost.currentUndoID = 1000;  // clear of the IDs the undo manager hands out itself
    // The 14 characters of "one two. three", without the newline.
    const DocRange all{doc, kBodyStart, kBodyStart + 14};
    const DocumentState before = StateOf(doc);

    for (int32_t mode : {kCaseUpper, kCaseTitle, kCaseSentence})
        _ChangeCase(all, CurrentPane(doc), mode, true);
    EXPECT_EQ(Body(), u"One two. Three\n");
    EXPECT_FALSE(IsUndoPending());
    // Each call reports its change, although the three make up a single undo step.
    EXPECT_EQ(undoHost.changeReports, std::vector<int32_t>({9, 9, 9}));

    undoHost.manager.undo();
    EXPECT_TRUE(StateOf(doc) == before);
    EXPECT_FALSE(undoHost.manager.isUndoAvailable());
    // Redo goes straight to the result of the last mode, not through upper and title case.
    undoHost.manager.redo();
    EXPECT_EQ(Body(), u"One two. Three\n");
}

TEST_F(ChangeCaseUndoTest, AWithdrawnStepStillReportsTheChange)
{
    LumaretDoc *doc = MakeDocument(u"One Two\n");
    LogCapture capture;
    // Undo is asked for, but this mode leaves no step behind: the text changes, one report arrives
    // and the undo manager stays empty.
    _ChangeCase({doc, kBodyStart, kBodyStart + 7}, CurrentPane(doc), kCaseLowerNoUndo, true);
    EXPECT_EQ(Body(), u"one two\n");
    EXPECT_FALSE(IsUndoPending());
    EXPECT_FALSE(undoHost.manager.isUndoAvailable());
    EXPECT_EQ(undoHost.changeReports.size(), 1u);
    EXPECT_TRUE(capture.assertions().isEmpty()) << capture.assertions().join(", ").toStdString();
}

TEST_F(ChangeCaseUndoTest, TextSpreadOverManyPieces)
{
    const ChunkSize chunks(2);
    LumaretDoc *doc = MakeDocument(u"\n");
    Type(u"of mice. and men");
    // Makes sure the typing really left the text in several pieces; in a single piece the test
    // would show nothing about crossing their borders.
    ASSERT_GT(doc->pieces->count(), 4u);
    _ChangeCase({doc, kBodyStart, kBodyStart + 16}, CurrentPane(doc), kCaseTitle, true);
    // "And" is raised only because a full stop precedes it, so the sentence state has to carry
    // over from piece to piece.
    EXPECT_EQ(Body(), u"Of Mice. And Men\n");
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

} // namespace ChangeCaseTests
