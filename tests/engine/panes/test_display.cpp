#include "BWArrayCP.h"
#include "BWArrayString.h"
#include "LogCapture.h"
#include "TestDocuments.h"
#include "EngineTest.h"
#include "host/engineState.h"
#include "panes/display.h"
#include "document/document.h"
#include "edit/editChange.h"
#include "host/lumaretConfig.h"
#include "properties/property.h"
#include "panes/select.h"
#include "styles/style.h"

#include <vector>

namespace {

int g_viewA, g_viewB, g_viewC;  // stand-ins for views: only their addresses count

PropertyRecord SizedCharacters(int16_t quarto, uint16_t styleIndex = 0)
{
    PropertyRecord record;
    SetBaseProperties(kPropChar, &record);
    record.props.charProps.quarto = quarto;
    record.props.charProps.styleIndex = styleIndex;
    return record;
}

// Replaces a pane's display lines: one per start cp, then the end cp.
void SetLines(Pane *pane, const std::vector<int32_t> &starts, int32_t end,
              const std::vector<uint16_t> &pullBacks)
{
    pane->displayLines->setCount(0, end);
    for (size_t i = 0; i < starts.size(); ++i) {
        const DisplayLine line{0, pullBacks[i], 0, 0, {0, 0, 0, 0}};
        pane->displayLines.insertEntry(line, i, starts[i]);
    }
}

std::vector<uint64_t> InvalidLines(const Pane &pane)
{
    std::vector<uint64_t> invalid;
    for (uint64_t i = 0; i < pane.displayLines->count(); ++i) {
        DisplayLine line;
        pane.displayLines.getEntry(&line, i);
        if (line.invalid)
            invalid.push_back(i);
    }
    return invalid;
}

} // namespace

using DisplayTest = EngineTest;

// A document is made with one pane and no view; the first view adopts it with
// its selection, a second view adds one, and when the views let their panes
// go the document is left one pane without a view. Asking for the current
// pane never makes one.
TEST_F(DisplayTest, ADocumentKeepsOnePaneWithoutAViewBetweenItsViews)
{
    LumaretDocPtr document = DocumentWithBody(u"abc def\n", {}, kDocNote);
    LumaretDoc *doc = document.get();
    ASSERT_EQ(doc->paneCount, 1u);
    Pane *first = CurrentPane(doc);
    EXPECT_EQ(first, &doc->panes[0]);
    EXPECT_EQ(first->hostView, nullptr);
    const DisplayLines lines = first->displayLines;
    ASSERT_NE(lines.get(), nullptr);
    first->selectState.firstCp = kBodyStart + 1;
    first->selectState.limitCp = kBodyStart + 3;

    ASSERT_TRUE(SetupPane(doc, &g_viewA));
    EXPECT_EQ(doc->paneCount, 1u);
    EXPECT_EQ(first->hostView, &g_viewA);
    EXPECT_EQ(first->displayLines.get(), lines.get());
    EXPECT_EQ(first->selectState.firstCp, kBodyStart + 1);
    EXPECT_EQ(first->selectState.limitCp, kBodyStart + 3);

    ASSERT_TRUE(SetupPane(doc, &g_viewB));
    EXPECT_EQ(doc->paneCount, 2u);
    EXPECT_EQ(CurrentPane(doc), &doc->panes[1]);
    EXPECT_EQ(doc->panes[1].selectState.firstCp, kBodyStart);  // a new pane starts afresh

    // Freeing the views' panes, in either order, leaves one pane without a view, cleared.
    for (const uint32_t freedFirst : {0u, 1u}) {
        for (Pane &pane : doc->panes)
            pane.selectState.firstCp = pane.selectState.limitCp = kBodyStart + 2;
        FreePane(doc, freedFirst);
        EXPECT_EQ(doc->paneCount, 1u);
        FreePane(doc, 0);
        EXPECT_EQ(doc->paneCount, 1u);
        EXPECT_EQ(doc->panes[0].hostView, nullptr);
        EXPECT_EQ(doc->panes[0].selectState.firstCp, kBodyStart);
        EXPECT_EQ(doc->panes[0].displayLines->maxCp(), doc->userLength);
        EXPECT_EQ(CurrentPane(doc), &doc->panes[0]);
        ASSERT_TRUE(SetupPane(doc, &g_viewA));
        ASSERT_TRUE(SetupPane(doc, &g_viewB));
    }
    FreeAllPanes(doc);
    EXPECT_EQ(doc->paneCount, 1u);
    EXPECT_EQ(doc->panes[0].hostView, nullptr);
    EXPECT_EQ(doc->panes[1].displayLines.get(), nullptr);

    // A look-up: no pane appears from a question, not even for a document whose panes are gone.
    DestroyPanes(doc);
    EXPECT_EQ(CurrentPane(doc), nullptr);
    EXPECT_EQ(doc->paneCount, 0u);
    EXPECT_EQ(CurrentPane(nullptr), nullptr);
}

// A selection that edits without a view left outside the text does not come
// with the pane to its first view.
TEST_F(DisplayTest, AViewAdoptsNoSelectionOutsideTheText)
{
    LumaretDocPtr document = DocumentWithBody(u"abc\n", {}, kDocNote);
    LumaretDoc *doc = document.get();
    doc->panes[0].selectState.firstCp = kBodyStart;
    doc->panes[0].selectState.limitCp = doc->userLength + 5;
    ASSERT_TRUE(SetupPane(doc, &g_viewA));
    EXPECT_EQ(doc->panes[0].selectState.firstCp, kBodyStart);
    EXPECT_EQ(doc->panes[0].selectState.limitCp, kBodyStart);
}

TEST_F(DisplayTest, ANewPaneShowsTheMainTextFromItsFirstVisibleCp)
{
    LumaretDocPtr document = DocumentWithBody(u"ab\n", {}, kDocNote);
    SetCharRun(document.get(), kBodyStart, SizedCharacters(40));
    ASSERT_TRUE(SetupPane(document.get(), &g_viewA));
    const Pane &pane = document->panes[0];
    EXPECT_EQ(pane.hostView, &g_viewA);
    EXPECT_EQ(pane.zoomValue, 1.0f);
    EXPECT_EQ(pane.displayOptions.paneContents, 1);
    EXPECT_EQ(pane.selectState.firstCp, kBodyStart);
    EXPECT_EQ(pane.selectState.limitCp, kBodyStart);
    EXPECT_EQ(pane.selectState.frameIndex, kTextSelection);
    EXPECT_EQ(pane.selectState.firstColumnIndex, kNoIndex);
    EXPECT_EQ(pane.selectState.limitColumnIndex, kNoIndex);
    EXPECT_EQ(pane.selectState.x, -1.0f);
    EXPECT_EQ(pane.selectState.caretPosition, -1.0f);
    EXPECT_EQ(pane.selectState.charProps.quarto, 40);  // from the text at the insertion point
    EXPECT_EQ(pane.paraCacheStart, kNoCp);
    EXPECT_EQ(pane.paraCacheLimit, kNoCp);
    EXPECT_EQ(pane.displayIndex, kNoIndex);
    EXPECT_EQ(pane.displayLines->count(), 0u);
    EXPECT_EQ(pane.displayLines->maxCp(), document->userLength);
    EXPECT_EQ(pane.displayLines->options(), uint64_t(BWArrayCP::kSharedCps));
    EXPECT_EQ(pane.lineLeftEdge, 12.0f);
}

TEST_F(DisplayTest, TheLeftEdgeFollowsTheTextMargins)
{
    g_lumaretConfig.textMarginWidth = 20.0f;
    struct Case
    {
        uint8_t textMargins;
        uint8_t lineEditor;
        int32_t docType;
        float edge;
    };
    for (const Case c : {Case{1, 0, kDocNote, 20.0f}, Case{1, 0, 1, 12.0f}, Case{1, 1, kDocNote, 0.0f},
                         Case{0, 0, kDocNote, 0.0f}}) {
        g_lumaretConfig.textMargins = c.textMargins;
        LumaretDocPtr document = NewLumaretDoc(kDocNote);
        document->lineEditor = c.lineEditor;
        document->docType = c.docType;
        ASSERT_TRUE(SetupPane(document.get(), nullptr));
        EXPECT_EQ(document->panes[0].lineLeftEdge, c.edge) << int(c.textMargins) << c.docType;
    }
}

TEST_F(DisplayTest, PanesAreAddedFreedAndFound)
{
    LumaretDocPtr document = NewLumaretDoc(kDocNote);
    LumaretDoc *doc = document.get();
    ASSERT_TRUE(SetupPane(doc, &g_viewA));
    ASSERT_TRUE(SetupPane(doc, &g_viewB));
    EXPECT_EQ(doc->currentPaneIndex, 1u);
    EXPECT_EQ(PaneIndexForView(doc, &g_viewB), 1u);
    EXPECT_EQ(PaneIndexForView(doc, &g_viewC), kNoIndex);

    LogCapture capture;
    EXPECT_FALSE(SetupPane(doc, &g_viewC));
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Too many panes")));
    EXPECT_EQ(doc->paneCount, 2u);
    EXPECT_EQ(doc->currentPaneIndex, 1u);

    doc->currentPaneIndex = 5;
    EXPECT_EQ(CurrentPane(doc), &doc->panes[0]);
    EXPECT_EQ(doc->currentPaneIndex, 0u);

    // Freeing the first pane moves the second into its place.
    doc->currentPaneIndex = 1;
    FreePane(doc, 0);
    EXPECT_EQ(doc->paneCount, 1u);
    EXPECT_EQ(doc->panes[0].hostView, &g_viewB);
    EXPECT_EQ(doc->panes[1].displayLines.get(), nullptr);
    EXPECT_EQ(doc->currentPaneIndex, 1u);
    FreePane(doc, 1);  // out of range
    FreePane(doc, kNoIndex);
    EXPECT_EQ(doc->paneCount, 1u);

    // Freeing the last pane lowers the current index.
    ASSERT_TRUE(SetupPane(doc, &g_viewC));
    FreePane(doc, 1);
    EXPECT_EQ(doc->currentPaneIndex, 0u);
    EXPECT_EQ(doc->panes[0].hostView, &g_viewB);

    FreeAllPanes(doc);
    EXPECT_EQ(doc->paneCount, 1u);
    EXPECT_EQ(doc->panes[0].hostView, nullptr);
    EXPECT_EQ(doc->currentPaneIndex, 0u);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Too many panes")));
}

TEST_F(DisplayTest, ABadPaneIndexFallsBackToTheFirstPane)
{
    LumaretDocPtr document = NewLumaretDoc(kDocClip);
    LumaretDoc *doc = document.get();
    ASSERT_TRUE(SetupPane(doc, nullptr));
    doc->paneCount = 3;  // damaged
    doc->currentPaneIndex = 2;
    LogCapture capture;
    EXPECT_EQ(CurrentPane(doc), &doc->panes[0]);
    EXPECT_EQ(capture.assertions(), QStringList(QStringLiteral("Invalid pane index")));
    EXPECT_TRUE(capture.records().first().contains(QStringLiteral(", PaneAtIndex line ")));
    doc->paneCount = 2;
}

TEST_F(DisplayTest, OverridingContentsEmptiesTheParagraphCache)
{
    Pane pane{};
    struct Case
    {
        int32_t paneContents;
        int32_t contents;
        bool accepted;
    };
    for (const Case c : {Case{1, 4, true}, Case{4, 1, true}, Case{4, 4, true}, Case{3, 1, false},
                         Case{1, 2, false}}) {
        pane.displayOptions.paneContents = c.paneContents;
        pane.paraCacheStart = 3;
        pane.paraCacheLimit = 9;
        LogCapture capture;
        OverridePaneContents(&pane, c.contents);
        EXPECT_EQ(capture.hasAssertion(QStringLiteral("Bad PaneContents")), !c.accepted);
        EXPECT_EQ(pane.paraCacheStart, kNoCp);
        EXPECT_EQ(pane.paraCacheLimit, kNoCp);
        EXPECT_EQ(pane.displayOptions.paneContents, c.paneContents);
    }
}

TEST(DisplayLines, SafeIndexOfCp)
{
    DynamicCPArray lines = BWArrayCP::create(sizeof(DisplayLine), 0, 40, BWArrayCP::kSharedCps);
    EXPECT_EQ(_SafeIndexOfCp(lines.get(), 5, true), 0u);
    for (int32_t cp : {10, 20, 30}) {
        const DisplayLine line{};
        lines->insertEntry(&line, lines->count(), cp);
    }
    struct Case
    {
        int32_t cp;
        bool clamp;
        uint64_t index;
    };
    for (const Case c : {Case{5, true, 0}, Case{10, false, 0}, Case{15, false, 0}, Case{20, false, 1},
                         Case{25, false, 1}, Case{39, false, 2}, Case{40, false, 0},
                         Case{40, true, 3}, Case{50, true, 3}})
        EXPECT_EQ(_SafeIndexOfCp(lines.get(), c.cp, c.clamp), c.index) << c.cp << c.clamp;
}

TEST_F(DisplayTest, InvalidationFlagsTheLinesAnEditMayAffect)
{
    // Paragraphs "aaaa bbbb cccc" and "dddd", laid out as four lines.
    LumaretDocPtr document = DocumentWithBody(u"aaaa bbbb cccc\ndddd\n", {});
    LumaretDoc *doc = document.get();
    Pane *pane = CurrentPane(doc);
    const int32_t b = kBodyStart;
    struct Case
    {
        int32_t first;
        int32_t limit;
        bool paraStart;
        std::vector<uint64_t> invalid;
    };
    const Case cases[] = {
        {b + 7, b + 8, false, {1}},
        {b + 11, b + 12, false, {1, 2}},  // within the pull-back of the line before
        {b + 11, b + 12, true, {0, 1, 2}},
        {b + 16, b + 17, false, {3}},
        {b + 5, b + 5, false, {0, 1}},  // deleting the first character of a line
    };
    doc->window = &g_viewA;
    pane->hostView = &g_viewB;
    for (const Case &c : cases) {
        SetLines(pane, {b, b + 5, b + 10, b + 15}, b + 20, {1, 3, 0, 0});
        FollowEdit(RelayChange({doc, c.first, c.limit}, c.paraStart));
        EXPECT_EQ(InvalidLines(*pane), c.invalid) << c.first << " " << c.paraStart;
    }
    // Lines out of view, panes without a view and documents without a window are left alone.
    SetLines(pane, {b, b + 5}, b + 10, {0, 0});
    FollowEdit(RelayChange({doc, b + 16, b + 17}, false));
    EXPECT_EQ(InvalidLines(*pane), std::vector<uint64_t>{});
    SetLines(pane, {b, b + 5}, b + 10, {0, 0});
    pane->hostView = nullptr;
    FollowEdit(RelayChange({doc, b + 1, b + 2}, false));
    EXPECT_EQ(InvalidLines(*pane), std::vector<uint64_t>{});
    pane->hostView = &g_viewB;
    doc->window = nullptr;
    FollowEdit(RelayChange({doc, b + 1, b + 2}, false));
    EXPECT_EQ(InvalidLines(*pane), std::vector<uint64_t>{});
}

TEST_F(DisplayTest, InsertionPropertiesAreThoseOfTheTextBefore)
{
    // "xx" link{"u" | "tx"} "yy\n"; the link's text carries the style "link".
    LumaretDocPtr document = DocumentFromMarkup(u"xx[link]u|tx[/link]yy\n");
    LumaretDoc *doc = document.get();
    const StyleEntry link{kLinkStyleId, kPropChar, 0, kNoStyle, kNoStyle, 2, kNoPropertyIndex};
    const uint16_t linkStyle = static_cast<uint16_t>(doc->styles->addEntry(&link, QStringLiteral("link")));
    const int32_t b = kBodyStart;
    SetCharRun(doc, b, SizedCharacters(40));
    SetCharRun(doc, b + 2, SizedCharacters(44, linkStyle));
    SetCharRun(doc, b + 8, SizedCharacters(52));
    SetCharRun(doc, b + 9, SizedCharacters(56, linkStyle));  // "link" text outside a link
    SetCharRun(doc, b + 10, SizedCharacters(60));
    Pane *pane = CurrentPane(doc);
    pane->displayOptions.paneContents = 1;
    struct Case
    {
        int32_t cp;
        int16_t quarto;
    };
    for (const Case c : {Case{b + 1, 40}, Case{b + 8, 40}, Case{b + 9, 52}, Case{b + 10, 48},
                         Case{b, 40}}) {
        pane->selectState.firstCp = c.cp;
        pane->selectState.limitCp = c.cp;
        SetInsertionPropsFromText(doc, pane);
        EXPECT_EQ(pane->selectState.charProps.quarto, c.quarto) << c.cp;
    }
    pane->selectState.limitCp = b + 10;  // a range keeps its insertion properties
    pane->selectState.charProps.quarto = 99;
    SetInsertionPropsFromText(doc, pane);
    EXPECT_EQ(pane->selectState.charProps.quarto, 99);
}
