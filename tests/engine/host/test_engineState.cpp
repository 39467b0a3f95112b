#include "LogCapture.h"
#include "UndoEditTest.h"
#include "clip/clipDocument.h"
#include "edit/editChange.h"
#include "edit/registeredRange.h"
#include "edit/replaceRange.h"
#include "edit/replaceRangeCore.h"
#include "edit/undoRecord.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "host/lumaretConfig.h"
#include "panes/display.h"
#include "panes/select.h"
#include "formatting/brush.h"
#include "properties/fontNames.h"

#include <functional>
#include <thread>

namespace {

void OnSecondThread(const std::function<void()> &work)
{
    std::thread thread(work);
    thread.join();
}

// What an edit from the wrong thread must leave alone.
struct EngineSnapshot
{
    DocumentState document;
    SelectState selection;
    int selectionChanges;
    bool undoPending;
    const LumaretDoc *undoEntryDocument;
    QStringList fontNames;
};

} // namespace

class EngineThreadRuleTest : public UndoEditTest
{
public:
    EngineSnapshot snapshot() const
    {
        return {StateOf(document.get()),
                CurrentPane(document.get())->selectState,
                undoHost.selectionChanges,
                IsUndoPending(),
                CurrentTextUndoEntry()->document,
                *FontNamesSnapshot()};
    }
};

// Each entry point refuses a document that the calling thread neither is the
// main thread for nor owns, and says why.
TEST_F(EngineThreadRuleTest, EditsFromAnotherThreadAreRefusedAndChangeNothing)
{
    struct Case
    {
        const char *name;
        // Runs on the second thread; what the entry point answers, true for
        // those that answer nothing.
        std::function<bool(LumaretDoc *)> edit;
        bool answersNothing = false;
    };
    const LumaretDocPtr own = DocumentWithBody(u"mine\n", {});
    const Case cases[] = {
        {"replacing a range",
         [](LumaretDoc *doc) {
             DocRange range{doc, kBodyStart, kBodyStart + 2};
             return ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, u"xyz", 3, false);
         }},
        {"a raw replacement",
         [](LumaretDoc *doc) {
             DocRange range{doc, 0, 0};
             return ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, u"x", 1, true);
         }},
        {"the replace primitive",
         [](LumaretDoc *doc) { return ReplaceRangeSimple({doc, kBodyStart, kBodyStart + 1}, nullptr, nullptr, 0); }},
        {"opening an undo record",
         [](LumaretDoc *doc) {
             OpenUndoRecord({doc, kBodyStart, kBodyStart + 1, -1}, CurrentPane(doc), kUndoReplaceRange,
                            kUndoNameDelete,
                            nullptr, true, true);
             return true;
         },
         true},
        {"selecting",
         [](LumaretDoc *doc) {
             SelectCpsCore(doc, CurrentPane(doc), kBodyStart + 1, kBodyStart + 3, true, false);
             return true;
         },
         true},
        {"replacing a range of a document another mark owns",
         [&own](LumaretDoc *doc) {
             const ThreadOwnedDocument mark(own.get());
             DocRange range{doc, kBodyStart, kBodyStart};
             return ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, u"x", 1, false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument(u"Hello world\n");
        Select(kBodyStart + 6, kBodyStart + 6);
        const EngineSnapshot before = snapshot();
        LogCapture capture;
        bool answer = true;
        OnSecondThread([&] { answer = c.edit(document.get()); });
        EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Not safe on secondary thread")));
        const EngineSnapshot after = snapshot();
        EXPECT_TRUE(after.document == before.document);
        EXPECT_EQ(after.selection.firstCp, before.selection.firstCp);
        EXPECT_EQ(after.selection.limitCp, before.selection.limitCp);
        EXPECT_EQ(after.selectionChanges, before.selectionChanges);
        EXPECT_EQ(after.undoPending, before.undoPending);
        EXPECT_EQ(after.undoEntryDocument, before.undoEntryDocument);
        EXPECT_EQ(after.fontNames, before.fontNames);
        EXPECT_EQ(answer, c.answersNothing);
    }
}

// A background operation edits a document it made for itself; its scratch
// state is its own, and names already in the font table are found from any thread.
TEST_F(EngineThreadRuleTest, AThreadEditsTheDocumentItOwns)
{
    MakeDocument(u"Hello\n");
    LumaretDocPtr own = DocumentWithBody(u"abc\n", {});
    const int32_t helvetica = IndexOfFont(QStringLiteral("Helvetica"));
    LogCapture capture;
    int32_t threadPostReplaceCp = kNoCp;
    bool replaced = false;
    int32_t found = -2;
    OnSecondThread([&] {
        const ThreadOwnedDocument mark(own.get());
        DocRange range{own.get(), kBodyStart + 1, kBodyStart + 2};
        EditChange told;
        replaced = ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, u"XY", 2, false, &told);
        threadPostReplaceCp = told.postReplaceCp;
        found = IndexOfFont(QStringLiteral("Helvetica"));
    });
    EXPECT_TRUE(capture.assertions().isEmpty());
    EXPECT_TRUE(replaced);
    EXPECT_EQ(DocumentText(own.get()).substr(kBodyStart), u"aXYc\n\n");
    EXPECT_TRUE(DocumentIsConsistent(own.get()));
    EXPECT_EQ(threadPostReplaceCp, kBodyStart + 3);
    EXPECT_EQ(found, helvetica);
}

// The main thread and a background operation edit their own documents at the
// same time; each follows a plain string of its own.
TEST_F(EngineThreadRuleTest, EditsOnTwoThreadsStayApart)
{
    LumaretDocPtr mainDocument = DocumentWithBody(u"main\n", {});
    LumaretDocPtr ownDocument = DocumentWithBody(u"own\n", {});
    auto editMany = [](LumaretDoc *doc, char16_t unit, std::u16string *model) {
        *model = DocumentText(doc);
        for (int step = 0; step < 400; ++step) {
            const int32_t at = kBodyStart + step % 7;
            DocRange range{doc, at, at + (step % 3 == 0 ? 1 : 0)};
            EditChange told;
            if (!ReplaceRangeCore(&range, CurrentPane(range.lumaretDoc), nullptr, &unit, 1, false, &told))
                return false;
            model->replace(size_t(at), size_t(step % 3 == 0 ? 1 : 0), 1, unit);
            if (told.postReplaceCp != at + 1)
                return false;
        }
        return true;
    };
    LogCapture capture;
    std::u16string ownModel;
    bool ownDone = false;
    std::thread background([&] {
        const ThreadOwnedDocument mark(ownDocument.get());
        ownDone = editMany(ownDocument.get(), u'b', &ownModel);
    });
    std::u16string mainModel;
    const bool mainDone = editMany(mainDocument.get(), u'm', &mainModel);
    background.join();
    EXPECT_TRUE(capture.assertions().isEmpty());
    EXPECT_TRUE(mainDone);
    EXPECT_TRUE(ownDone);
    EXPECT_EQ(DocumentText(mainDocument.get()), mainModel);
    EXPECT_EQ(DocumentText(ownDocument.get()), ownModel);
    EXPECT_TRUE(DocumentIsConsistent(mainDocument.get()));
    EXPECT_TRUE(DocumentIsConsistent(ownDocument.get()));
}

// The reset frees what the engine owns and forgets what it was doing.
TEST_F(EngineThreadRuleTest, TheResetLeavesTheEngineAsAtStart)
{
    MakeDocument(u"Hello\n");
    DocRange clip{};
    ASSERT_TRUE(NewGlobalClipDocument(&clip));
    Select(kBodyStart, kBodyStart + 5);
    SetBrushForDoc(document.get(), CurrentPane(document.get()), 0);
    ASSERT_TRUE(g_brush.isSet);
    SetUndoForRange({document.get(), kBodyStart, kBodyStart + 1}, CurrentPane(document.get()), kUndoReplaceRange, kUndoNameDelete);
    ASSERT_TRUE(IsUndoPending());
    DocRange kept{document.get(), kBodyStart, kBodyStart + 1};
    RegisterRange(&kept, 0);
    g_ephemeralClearFlag = true;
    g_lumaretConfig.smartLinks = 1;
    IndexOfFont(QStringLiteral("Reset Font"));

    ResetEngineStateForTests();
    EXPECT_EQ(g_prefDoc, nullptr);
    EXPECT_EQ(g_clipboardDoc, nullptr);
    EXPECT_FALSE(g_brush.isSet);
    EXPECT_FALSE(IsUndoPending());
    EXPECT_EQ(CurrentTextUndoEntry()->document, nullptr);
    EXPECT_FALSE(IsRangeRegistered(&kept));
    EXPECT_FALSE(g_ephemeralClearFlag);
    EXPECT_EQ(g_lumaretConfig.smartLinks, 0);
    EXPECT_TRUE(FontNamesSnapshot()->isEmpty());
    EXPECT_EQ(g_host, nullptr);
    SetLumaretHost(&undoHost);  // the fixture's document goes after the test
}
