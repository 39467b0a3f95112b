/*
 * Checks what becomes of text typed or pasted into a document by way of InsertTextOverSel,
 * InsertNewText and the fixture's Type. A case makes a small document, sets its switches, places a
 * selection or range, inserts, and compares the body with the expected text; some also look at
 * runs, typing properties, the caret or undo steps. Positions are offsets added to kBodyStart.
 * Switches on the document must be set after MakeDocument, which sets up the document they belong
 * to.
 */
#include "BWArrayCP.h"
#include "UndoEditTest.h"
#include "edit/deleteText.h"
#include "host/engineState.h"
#include "panes/display.h"
#include "edit/insertText.h"
#include "host/lumaretConfig.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"
#include "edit/replaceRange.h"
#include "styles/style.h"
#include "edit/undoRecord.h"

using namespace std::string_literals;

using InsertTextTest = UndoEditTest;

// A quote opens at the start of the text or after a space, and closes after a letter. Units typed
// in the same call count too: when "b" is typed with both its quotes after a space, the first
// quote sees the space and becomes U+201C, the second sees the b and becomes U+201D.
TEST_F(InsertTextTest, SmartQuotesFollowTheUnitsAroundThem)
{
    struct Case {
        const char *name;
        std::u16string body;
        int32_t at;
        std::u16string typed;
        bool smartQuotes;
        bool suppress;
        std::u16string expected;
    };
    const Case cases[] = {
        {"double after a space", u"say \n", 4, u"\"", true, false, u"say \u201C\n"},
        {"double after a letter", u"say\n", 3, u"\"", true, false, u"say\u201D\n"},
        {"at the start of the text", u"x\n", 0, u"'", true, false, u"\u2018x\n"},
        {"apostrophe in a word", u"don\n", 3, u"'t", true, false, u"don\u2019t\n"},
        {"a quoted word at once", u"a \n", 2, u"\"b\"", true, false, u"a \u201Cb\u201D\n"},
        {"smart quotes off", u"say \n", 4, u"\"", false, false, u"say \"\n"},
        {"document suppresses them", u"say \n", 4, u"\"", true, true, u"say \"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The setting is global, so every case writes it and none depends on what the case before
        // left.
        g_lumaretConfig.smartQuotes = c.smartQuotes;
        MakeDocument(c.body);
        document->docProps.suppressSmartQuotes = c.suppress;
        Select(kBodyStart + c.at, kBodyStart + c.at);
        ASSERT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), c.typed.data(),
                                      int32_t(c.typed.size()),
                                      kUndoNameTyping, true));
        EXPECT_EQ(Body(), c.expected);
    }
}

// "xy\n" goes in as "xy" and makes one undo step. A lone Return or page break leaves nothing to
// insert, so the body stays as it was and no step is recorded, yet the call still returns true.
TEST_F(InsertTextTest, LineEditorsDropTheFinalParagraphEnd)
{
    struct Case {
        const char *name;
        std::u16string typed;
        std::u16string expected;
        uint32_t steps;
    };
    const Case cases[] = {
        {"Return alone", u"\n", u"ab\n", 0},
        {"letters and Return", u"xy\n", u"abxy\n", 1},
        {"page break alone", u"\u000C", u"ab\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last case would still count the step recorded by the one before it.
        undoHost.manager.clearUndo();
        MakeDocument(u"ab\n");
        document->lineEditor = 1;
        Select(kBodyStart + 2, kBodyStart + 2);
        EXPECT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), c.typed.data(),
                                      int32_t(c.typed.size()),
                                      kUndoNameTyping, true));
        EXPECT_EQ(Body(), c.expected);
        EXPECT_EQ(undoHost.manager.inUseCount(), c.steps);
    }
}

// When the selection was made by words, the space picked up behind the word is put back: "Hello "
// replaced by X gives "X world". It is not added when the typed text already ends in a space,
// which would give two, nor before it makes sense after a comma, which gives ",world".
TEST_F(InsertTextTest, TypingOverAWordSelectionKeepsTheSpaceAfterIt)
{
    struct Case {
        const char *name;
        bool smartCopyPaste;
        // The unit the selection was made in: 5 in the rows for words, 0 in the row for
        // characters. The same six positions are selected either way.
        int32_t units;
        std::u16string typed;
        std::u16string expected;
    };
    const Case cases[] = {
        {"smart, word selection", true, 5, u"X", u"X world\n"},
        {"smart, typed text ends in a space", true, 5, u"X ", u"X world\n"},
        {"smart, typed punctuation", true, 5, u",", u",world\n"},
        {"smart off", false, 5, u"X", u"Xworld\n"},
        {"selection by characters", true, 0, u"X", u"Xworld\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_lumaretConfig.smartCopyPaste = c.smartCopyPaste;
        MakeDocument(u"Hello world\n");
        Select(kBodyStart, kBodyStart + 6, c.units);
        ASSERT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), c.typed.data(),
                                      int32_t(c.typed.size()),
                                      kUndoNameTyping, true));
        EXPECT_EQ(Body(), c.expected);
    }
}

// The selection "ab\n" takes in the paragraph mark. Typing X must not join the paragraph to "cd",
// so the mark stays; "X\n" brings a mark of its own, so the selected one goes, or the body would
// read "X\n\ncd\n".
TEST_F(InsertTextTest, ASelectedParagraphKeepsItsMarkUnlessTheTextEndsAParagraph)
{
    struct Case {
        std::u16string typed;
        std::u16string expected;
    };
    for (const Case &c : {Case{u"X", u"X\ncd\n"}, Case{u"X\n", u"X\ncd\n"}}) {
        MakeDocument(u"ab\ncd\n");
        Select(kBodyStart, kBodyStart + 3);
        ASSERT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), c.typed.data(),
                                      int32_t(c.typed.size()),
                                      kUndoNameTyping, true));
        EXPECT_EQ(Body(), c.expected);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

// A short knot is hidden text inside a paragraph: the character before it is
// replaced like any other, and the new text goes where the caret may stand,
// after the hidden text; a paragraph mark before it is kept.
TEST_F(InsertTextTest, TextBeforeAHiddenStretchIsReplaced)
{
    struct Case {
        const char *name;
        std::u16string markup;
        bool overSelection;
        std::u16string expected;
        int32_t caret;
    };
    // The s suffix is needed: the expected texts hold a null unit, and a plain literal turned into
    // a string would stop there. In the first row a, the hidden stretch and Z fill offsets 0 to 4,
    // which puts the caret at 5.
    const Case cases[] = {
        {"typed over a letter", u"ab[short]x[/short]c\n", true, u"a\0x\1Zc\n"s, 5},
        {"inserted over a letter", u"ab[short]x[/short]c\n", false, u"a\0x\1Zc\n"s, 5},
        {"inserted over a paragraph mark", u"a\n[short]x[/short]c\n", false, u"aZ\n\0x\1c\n"s, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DocumentMarkup> markup = ParseDocumentMarkup(c.markup);
        ASSERT_TRUE(markup);
        MakeDocument(markup->body, markup->kinks);
        Pane *pane = CurrentPane(document.get());
        Select(kBodyStart + 1, kBodyStart + 2);
        // The same positions go through both entry points, once as the pane's selection and once
        // as an explicit range, and the two rows for the letter must agree.
        if (c.overSelection) {
            ASSERT_TRUE(InsertTextOverSel(document.get(), pane, u"Z", 1, kUndoNameTyping, true));
        } else {
            DocRange range{document.get(), kBodyStart + 1, kBodyStart + 2};
            PropertyRecord plain;
            SetDefaultProperties(document.get(), kPropChar, &plain);
            ASSERT_TRUE(InsertNewText(&range, pane, u"Z", 1, plain.props.charProps, kUndoNameTyping, true));
        }
        EXPECT_EQ(Body(), c.expected);
        EXPECT_EQ(pane->selectState.firstCp, kBodyStart + c.caret);
        EXPECT_TRUE(DocumentIsConsistent(document.get()));
    }
}

// Return at the end of the heading leaves "Title\n" in its style, while the new empty paragraph at
// offset 6 gets style 0 and typing goes on with the default character properties.
TEST_F(InsertTextTest, ReturnStartsAParagraphOfTheNextStyle)
{
    MakeDocument(u"Title\n");
    PropertyRecord paragraph;
    PropertyRecord characters;
    SetDefaultProperties(document.get(), kPropPara, &paragraph);
    SetDefaultProperties(document.get(), kPropChar, &characters);
    paragraph.props.paraProps.spaceBefore = 50800;
    characters.props.charProps.bold = 1;
    const uint32_t heading = CreateStyle(document.get(), QStringLiteral("Heading"), kUserStyleId, 0,
                                         0, paragraph, characters);
    ASSERT_NE(heading, kNoIndex);
    const StyleEntry style = StyleEntryAt(document.get(), heading);
    DocRange title{document.get(), kBodyStart, kBodyStart + 6};
    // The style's paragraph and character formatting are separate stored records and each call
    // applies one, so the title needs two calls.
    ASSERT_TRUE(ApplyPropsToRange(&title, CurrentPane(title.lumaretDoc), StoredRecordAt(document.get(), style.firstFormatting)));
    title = {document.get(), kBodyStart, kBodyStart + 6};
    ASSERT_TRUE(ApplyPropsToRange(&title, CurrentPane(title.lumaretDoc), StoredRecordAt(document.get(), style.secondFormatting)));

    Select(kBodyStart + 5, kBodyStart + 5);
    // Typing starts out bold so that the comparison at the end can tell whether Return put the
    // defaults back.
    CurrentPane(document.get())->selectState.charProps = characters.props.charProps;
    Type(u"\n");
    ASSERT_EQ(Body(), u"Title\n\n");
    ASSERT_TRUE(DocumentIsConsistent(document.get()));

    PropertyRecord first, second, normal;
    FetchParaProps(document.get(), CurrentPane(document.get()), kBodyStart, nullptr, &first);
    FetchParaProps(document.get(), CurrentPane(document.get()), kBodyStart + 6, nullptr, &second);
    EXPECT_EQ(first.props.paraProps.styleIndex, heading);
    EXPECT_EQ(second.props.paraProps.styleIndex, 0);
    SetDefaultProperties(document.get(), kPropChar, &normal);
    PropertyRecord typing;
    typing.propType = kPropChar;
    typing.props.charProps = CurrentPane(document.get())->selectState.charProps;
    EXPECT_TRUE(PropertyRecordsEqual(typing, normal));
    EXPECT_EQ(CurrentPane(document.get())->selectState.firstCp, kBodyStart + 6);
}

// The caret stands on the border of two runs, and the typing properties decide which one grows. A
// bare ReplaceRangeSimple at a run's start puts the text in the run that starts there, here the
// plain one, so the insertion must see to the properties as well.
TEST_F(InsertTextTest, TypedTextJoinsTheRunOfItsProperties)
{
    // "ab" bold, "cd" plain: bold typing after "b" extends the bold run.
    MakeDocument(u"abcd\n");
    PropertyRecord bold;
    SetDefaultProperties(document.get(), kPropChar, &bold);
    bold.props.charProps.bold = 1;
    PropertyRecord plain;
    SetDefaultProperties(document.get(), kPropChar, &plain);
    SetCharRun(document.get(), kBodyStart, bold);
    SetCharRun(document.get(), kBodyStart + 2, plain);
    const std::vector<int32_t> runsBefore = TableCps(document->charRuns);

    Select(kBodyStart + 2, kBodyStart + 2);
    CurrentPane(document.get())->selectState.charProps = bold.props.charProps;
    Type(u"XY");
    ASSERT_EQ(Body(), u"abXYcd\n");
    // The table must keep the same number of entries, those from offset 2 on moved by the two
    // typed units. The plain run now starts at 4, so Y at 3 is bold and c at 4 is plain.
    std::vector<int32_t> expected = runsBefore;
    for (int32_t &cp : expected)
        if (cp >= kBodyStart + 2)
            cp += 2;
    EXPECT_EQ(TableCps(document->charRuns), expected);
    PropertyRecord at;
    FetchCharProps(document.get(), kBodyStart + 3, nullptr, &at);
    EXPECT_TRUE(PropertyRecordsEqual(at, bold));
    FetchCharProps(document.get(), kBodyStart + 4, nullptr, &at);
    EXPECT_TRUE(PropertyRecordsEqual(at, plain));
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

// The host hears of the caret after typing once it has the properties it goes
// on typing with, even where the text before it took others (typed link text
// goes in plain).
TEST_F(InsertTextTest, TheHostToldOfTheCaretAfterTypingSeesItsProperties)
{
    // Notes the style index the pane holds at the moment of each notice, which is what a host
    // would read from inside the callback.
    struct CaretHost : TestHost
    {
        void NoteSelectionChanged(LumaretDoc *doc) override
        {
            told.push_back(CurrentPane(doc)->selectState.charProps.styleIndex);
        }
        std::vector<uint32_t> told;
    };
    MakeDocument(u"ab\n");
    Select(kBodyStart + 2, kBodyStart + 2);
    const uint32_t link = kBuiltinStyleBase + kLinkStyleId;
    CurrentPane(document.get())->selectState.charProps.styleIndex = uint16_t(link);
    CaretHost caretHost;
    SetLumaretHost(&caretHost);
    const bool typed = InsertTextOverSel(document.get(), CurrentPane(document.get()), u"x", 1, 0, false);
    // Put back before the assertion, because a failed ASSERT_TRUE leaves the test and the engine
    // would keep a pointer to caretHost, a local.
    SetLumaretHost(&undoHost);
    ASSERT_TRUE(typed);
    PropertyRecord x;
    FetchCharProps(document.get(), kBodyStart + 2, nullptr, &x);
    EXPECT_FALSE(HasLinkStyle(document.get(), x.props.charProps));
    EXPECT_EQ(CurrentPane(document.get())->selectState.charProps.styleIndex, link);
    ASSERT_FALSE(caretHost.told.empty());
    // Only the last notice is checked; the rule is about the state the host is left with.
    EXPECT_EQ(caretHost.told.back(), link);
}

// The units 0 and 1 stand for kinks in the text, so typed ones must not get in. Each becomes one
// space, which keeps the length: four units typed, four stored.
TEST_F(InsertTextTest, KinkCharactersAreNeverInserted)
{
    MakeDocument(u"ab\n");
    Select(kBodyStart + 1, kBodyStart + 1);
    const std::u16string typed{u'x', u'\0', u'\u0001', u'y'};
    ASSERT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), typed.data(), int32_t(typed.size()),
                                  kUndoNameInsert, false));
    EXPECT_EQ(Body(), u"ax  yb\n");
    EXPECT_TRUE(DocumentIsConsistent(document.get()));
}

// The range runs to documentLength and so covers the last paragraph mark, which InsertNewText
// leaves in place. The range and the caret both end up collapsed behind the z, at offset 1, and a
// single undo reverses deletion and insertion together.
TEST_F(InsertTextTest, TheFinalParagraphMarkIsNeverReplaced)
{
    MakeDocument(u"ab\n");
    DocRange all{document.get(), kBodyStart, document->documentLength};
    PropertyRecord plain;
    SetDefaultProperties(document.get(), kPropChar, &plain);
    ASSERT_TRUE(InsertNewText(&all, CurrentPane(document.get()), u"z", 1, plain.props.charProps, kUndoNamePaste, true));
    EXPECT_EQ(Body(), u"z\n");
    EXPECT_EQ(all.firstCp, kBodyStart + 1);
    EXPECT_EQ(all.limitCp, kBodyStart + 1);
    EXPECT_EQ(CurrentPane(document.get())->selectState.firstCp, kBodyStart + 1);
    undoHost.manager.undo();
    EXPECT_EQ(Body(), u"ab\n");
}

// Null text of length 0 is a valid call: offsets 1 to 3, "el", go and nothing takes their place.
TEST_F(InsertTextTest, InsertingNothingDeletesTheRangeAsOneStep)
{
    MakeDocument(u"Hello\n");
    DocRange range{document.get(), kBodyStart + 1, kBodyStart + 3};
    PropertyRecord plain;
    SetDefaultProperties(document.get(), kPropChar, &plain);
    ASSERT_TRUE(InsertNewText(&range, CurrentPane(document.get()), nullptr, 0, plain.props.charProps,
                              kUndoNameDelete, true));
    EXPECT_EQ(Body(), u"Hlo\n");
    EXPECT_EQ(undoHost.manager.inUseCount(), 1u);
    undoHost.manager.undo();
    EXPECT_EQ(Body(), u"Hello\n");
}

// It takes both a descriptor and text that really goes in to hide the pointer. A dropped Return
// has the descriptor but inserts nothing, so the count stays 0 although the call succeeds.
TEST_F(InsertTextTest, NamedInsertionsHideThePointer)
{
    struct Case {
        const char *name;
        std::u16string typed;
        int32_t descriptor;
        bool lineEditor;
        int hides;
    };
    const Case cases[] = {
        {"typing", u"x", kUndoNameTyping, false, 1},
        {"an unnamed insertion", u"x", 0, false, 0},
        {"a Return a line editor drops", u"\n", kUndoNameTyping, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument(u"ab\n");
        document->lineEditor = c.lineEditor;
        Select(kBodyStart + 1, kBodyStart + 1);
        undoHost.pointerHides = 0;
        ASSERT_TRUE(InsertTextOverSel(document.get(), CurrentPane(document.get()), c.typed.data(),
                                      int32_t(c.typed.size()),
                                      c.descriptor, false));
        EXPECT_EQ(undoHost.pointerHides, c.hides);
    }
}
