/*
 * Opens the view's context menu at chosen characters and checks its items, the selection the click
 * leaves, and what triggered items do. The fixture gives the view a document whose spell checker
 * is a small fake, so guesses and learnt words are known. MenuAt() asks for the menu directly,
 * Titles() turns it into strings to compare, and Item() finds an action to trigger. Items act on
 * the document, on the checker or on the test service, which records the calls it gets.
 */
#include "DraftViewTest.h"

#include "LBDocument.h"
#include "LBPaneEditor.h"
#include "LBSpellChecker.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "properties/propertyRecords.h"

#include <QMenu>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace LBDraftViewMenusTests {

// A spell checker that knows a few guesses and keeps the words it learns.
class TestSpellChecker : public LBSpellChecker
{
public:
    QStringList preferredLanguages() override { return {QStringLiteral("en_US")}; }
    bool findMisspelling(const QString &, qsizetype, const QString &, qsizetype *, qsizetype *) override
    {
        // No word is reported from here; the tests mark a word as misspelt through
        // service.spellError instead.
        return false;
    }
    // A word without an entry gives an empty list, which is how the "No Guesses Found" case comes
    // about.
    QStringList guesses(const QString &word, const QString &) override { return guessesByWord.value(word); }
    bool hasLearnedWord(const QString &word) override { return learned.count(word) > 0; }
    void learnWord(const QString &word) override { learned.insert(word); }
    void unlearnWord(const QString &word) override { learned.erase(word); }

    QMap<QString, QStringList> guessesByWord{{QStringLiteral("speling"), {"spelling", "spieling"}}};
    std::set<QString> learned;
};

// A document that differs from its base in the spell checker it hands out.
class SpellingDocument : public LBDocument
{
public:
    static std::unique_ptr<LBDocument> create(TestSpellChecker *checker)
    {
        std::unique_ptr<SpellingDocument> document(new SpellingDocument);
        // The checker is set before init(), so spellChecker() answers it from the start. If init()
        // fails, the document is deleted and the caller gets null.
        document->m_checker = checker;
        if (!document->init())
            return nullptr;
        return document;
    }
    LBSpellChecker *spellChecker() override { return m_checker; }

private:
    // Not owned: the checker belongs to the fixture.
    TestSpellChecker *m_checker = nullptr;
};

class LBDraftViewMenusTest : public DraftViewTest
{
protected:
    std::unique_ptr<LBDocument> MakeDocument() override { return SpellingDocument::create(&checker); }

    LBPaneEditor &editor() { return *view->editor(); }
    // Text that isn't in the body gives -1, since npos is narrowed to 32 bits.
    int32_t OffsetOf(const std::u16string &text) const { return int32_t(Body().find(text)); }
    // The menu of a right click on the character at the body offset.
    QMenu *MenuAt(int32_t offset) { return view->menuForEvent(PointAt(offset)); }
    // The titles of a menu's items, "-" for a separator and "(title)" for a disabled item.
    static std::vector<std::string> Titles(const QMenu *menu)
    {
        std::vector<std::string> titles;
        for (const QAction *item : menu->actions()) {
            const std::string title = item->text().toStdString();
            // Separators are tested first, so they read as "-" whatever their text or state.
            titles.push_back(item->isSeparator() ? "-" : item->isEnabled() ? title : "(" + title + ")");
        }
        return titles;
    }
    static QAction *Item(const QMenu *menu, const QString &title)
    {
        for (QAction *item : menu->actions())
            if (item->text() == title)
                return item;
        // A missing title fails the test without ending it, and the caller gets null. Titles must
        // match in full, quotes included.
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }
    // The offset of a link's shown text, after "see " in a body "see \n".
    int32_t InsertLink(const QString &url)
    {
        // The link goes in after the four characters of "see ". Adding one to the offset found
        // puts the click inside "doc" rather than on its edge.
        editor().setSelection(kBodyStart + 4, 0);
        editor().insertLink(url, QStringLiteral("doc"));
        return OffsetOf(u"doc") + 1;
    }

    TestSpellChecker checker;
};

TEST_F(LBDraftViewMenusTest, TextMenuOffersTheItemsOfWhatLiesUnderTheClick)
{
    using ItemTitles = std::vector<std::string>;
    const ItemTitles linkItems{"-", "Change Link", "Copy Link", "Deactivate Link"};
    const ItemTitles fileLinkItems{"-", "Change Link", "Open Link File", "Copy Link", "Deactivate Link"};
    const ItemTitles tableItems{"-", "Select Entire Table", "Select Whole Table Rows", "-", "Insert Rows Above",
                            "Insert Rows Below", "Delete Rows", "-", "Insert Columns Left", "Insert Columns Right",
                            "Delete Columns"};
    struct Case
    {
        const char *name;
        std::u16string body;
        // Called after the body is shown, because most places edit the text first and can't know
        // the offset until then.
        std::function<int32_t()> place;  // answers the offset clicked
        ItemTitles expected;
    };
    const Case cases[] = {
        {"web link", u"see \n", [this] { return InsertLink(QStringLiteral("https://example.org/")); },
         linkItems},
        {"local file link", u"see \n", [this] { return InsertLink(QStringLiteral("file:///tmp/a.txt")); },
         fileLinkItems},
        {"list", u"one\ntwo\n",
         [this] {
             // The second argument is a length: 7 characters reach from "one" through "two" and
             // leave out the last mark.
             editor().setSelection(kBodyStart, 7);
             PropertyRecord list;
             document->getDefaultProps(&list, u'*');
             editor().insertList(&list);
             return OffsetOf(u"two") + 1;
         },
         {"-", "Change List", "Convert List to Text", "Select Entire List"}},
        {"table", u"\n",
         [this] {
             editor().insertNewTableRows(2, 2, 0);
             editor().insert(QStringLiteral("cell"), true, false);
             // The offset is searched for because the table may put characters of its own before
             // the cell's text.
             return OffsetOf(u"cell") + 1;
         },
         tableItems},
        {"single character", u"caf\u00e9 au lait\n",
         [this] {
             // The accented letter is at offset 3, after "caf", and is the whole selection. Its
             // item shows the code in hexadecimal and is disabled, hence the brackets that
             // Titles() adds.
             Select(3, 4);
             return 3;
         },
         {"(Unicode 00e9)"}},
        {"plain word", u"plain words\n", [] { return 2; }, {}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Show(test.body);
        const int32_t offset = test.place();
        const QMenu *menu = MenuAt(offset);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Titles(menu), test.expected);
    }
}

TEST_F(LBDraftViewMenusTest, FileLinkItemFollowsTheSettingAndLinkItemsActOnTheirLink)
{
    Show(u"see \n");
    const int32_t offset = InsertLink(QStringLiteral("file:///tmp/a.txt"));
    // The setting changes the item's title: the table above expects "Open Link File" for the same
    // kind of link. It is set before the menu is built.
    g_lumaretConfig.openFileLinks = 1;
    QMenu *menu = MenuAt(offset);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(Item(menu, QStringLiteral("Show in Folder")), nullptr);
    DocRange link{doc(), 0, 0};
    // Fills in the range of the link around the clicked character, which the selection is then
    // compared with.
    ASSERT_TRUE(CpIsWithinKnot(doc(), kBodyStart + offset, kKnotLink, &link, false));
    EXPECT_EQ(Selection(), std::make_pair(link.firstCp - kBodyStart, link.limitCp - kBodyStart))
        << "the whole link is selected";

    Item(menu, QStringLiteral("Deactivate Link"))->trigger();
    // Once deactivated, the same place is no longer inside a link, and the address is found in the
    // body.
    EXPECT_FALSE(CpIsWithinKnot(doc(), kBodyStart + offset, kKnotLink, nullptr, false));
    EXPECT_NE(Body().find(u"file:///tmp/a.txt"), std::u16string::npos) << "the address stays as text";
}

TEST_F(LBDraftViewMenusTest, RightClickSelectsTheWordOrKeepsTheSelectionItFallsIn)
{
    Show(u"one two three\n");
    // Offset 5 is the "w" of "two", a word that covers 4 to 7.
    ASSERT_NE(MenuAt(5), nullptr);
    EXPECT_EQ(Selection(), std::make_pair(4, 7)) << "the word";

    Select(2, 10);
    ASSERT_NE(MenuAt(5), nullptr);
    EXPECT_EQ(Selection(), std::make_pair(2, 10)) << "a click into the selection keeps it";
}

// A bare document, and a view whose service may not respond, show no menu.
TEST_F(LBDraftViewMenusTest, NoMenuForABareDocumentOrAServiceThatMayNotRespond)
{
    Show(u"one two three\n");
    const int32_t kind = doc()->docType;
    doc()->docType = kDocBare;
    EXPECT_EQ(MenuAt(5), nullptr);
    // The type is put back first, so the next null menu comes from the service alone.
    doc()->docType = kind;
    service.responding = false;
    EXPECT_EQ(MenuAt(5), nullptr);
    service.responding = true;
    // The same click gives a menu again, which shows that the two settings caused the nulls and
    // not the place clicked.
    EXPECT_NE(MenuAt(5), nullptr);
}

TEST_F(LBDraftViewMenusTest, RightClickBesideALineSelectsTheParagraph)
{
    Show(u"one two\nthree\n");
    // Offset 9 is in "three", and the click is two pixels from the view's right edge at the height
    // of that line, clear of the text.
    const QRectF line = LineFrame(9);
    ASSERT_NE(view->menuForEvent(QPointF(view->width() - 2, line.center().y())), nullptr);
    // The paragraph runs from 8 to 13 and its mark brings the end to 14.
    EXPECT_EQ(Selection(), std::make_pair(8, 14));
    EXPECT_EQ(pane()->selectState.units, 3) << "by paragraphs";
}

TEST_F(LBDraftViewMenusTest, SpellingItemsOfferGuessesOrTakingALearntWordBack)
{
    Show(u"a speling here\n");
    // The flag makes the service report a spelling error, whichever word is clicked; offset 4
    // falls inside "speling".
    service.spellError = true;
    QMenu *menu = MenuAt(4);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Titles(menu), (std::vector<std::string>{"spelling", "spieling", "-", "Ignore \"speling\"",
                                                      "Learn \"speling\"", "-"}));
    Item(menu, QStringLiteral("spieling"))->trigger();
    // The chosen guess reaches the service, which notes it. The text still holds "speling", as the
    // titles of the next menus show.
    EXPECT_EQ(service.corrected, QStringLiteral("spieling"));

    menu = MenuAt(4);
    Item(menu, QStringLiteral("Ignore \"speling\""))->trigger();
    EXPECT_EQ(service.remembered, QStringLiteral("speling"));

    menu = MenuAt(4);
    Item(menu, QStringLiteral("Learn \"speling\""))->trigger();
    // Learning goes to the checker, not the service. From then on the menu offers just the way
    // back, though the error flag is still set.
    EXPECT_TRUE(checker.hasLearnedWord(QStringLiteral("speling")));
    menu = MenuAt(4);
    EXPECT_EQ(Titles(menu), (std::vector<std::string>{"Unlearn \"speling\"", "-"}));
    Item(menu, QStringLiteral("Unlearn \"speling\""))->trigger();
    EXPECT_FALSE(checker.hasLearnedWord(QStringLiteral("speling")));

    // A word without guesses says so, and a word spelt right offers nothing.
    EXPECT_EQ(Titles(MenuAt(10)), (std::vector<std::string>{"(No Guesses Found)", "-", "Ignore \"here\"",
                                                             "Learn \"here\"", "-"}));
    service.spellError = false;
    // Offset 10 is the start of "here". Without an error the menu has no items, but it still
    // exists, since Titles() reads from it.
    EXPECT_TRUE(Titles(MenuAt(10)).empty());
}

TEST_F(LBDraftViewMenusTest, TheCaretHoldsStillWhileAMenuShowsAndAnUnresponsiveHostGivesNone)
{
    Show(u"one two\n");
    QMenu *menu = MenuAt(1);
    ASSERT_NE(menu, nullptr);
    // The signals are sent by hand, so the blinking can be checked without a menu opening on
    // screen.
    Q_EMIT menu->aboutToShow();
    EXPECT_TRUE(service.blinkBlocked);
    Q_EMIT menu->aboutToHide();
    EXPECT_FALSE(service.blinkBlocked);

    service.responding = false;
    EXPECT_EQ(MenuAt(1), nullptr);
}

} // namespace LBDraftViewMenusTests
