/*
 * Checks how links are inserted, rewritten, turned back into text, recognised, styled and given
 * display texts. A link is a knot of three kinks, with the address between the first two and the
 * shown text between the last two. Most tests build a small document, set the selection in its
 * current pane, make one edit, then compare the raw text, the properties and what the recording
 * host received. The LinkDisplay tests call the address functions directly and need no document.
 */
#include "BWArrayCP.h"
#include "EngineTest.h"
#include "LogCapture.h"
#include "RecordingHost.h"
#include "TestDocuments.h"
#include "edit/deferDisplay.h"
#include "panes/display.h"
#include "knots/knot.h"
#include "links/link.h"
#include "properties/propertyFetch.h"
#include "styles/style.h"
#include "document/textFetch.h"

#include <optional>

using namespace std::string_literals;

namespace LinkTests {

namespace {

// Reads the text between two neighbouring kinks. The + 1 steps over the opening kink, and segment
// + 1 must still be a kink of the knot: for a link, 0 is the address and 1 the shown text.
QString Segment(LumaretDoc *document, const KnotInfo &knot, uint32_t segment)
{
    return RawTextString(document, knot.kinkCps[segment] + 1, knot.kinkCps[segment + 1]);
}

void Select(LumaretDoc *document, int32_t first, int32_t limit)
{
    SelectState &selection = CurrentPane(document)->selectState;
    selection.firstCp = first;
    selection.limitCp = limit;
}

const SelectState &Selection(LumaretDoc *document)
{
    return CurrentPane(document)->selectState;
}

// Each test gets its own recording host, so the steps and changes counted are those of its own
// edits. A test that counts the steps of a later edit must clear them first.
class LinkTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetLumaretHost(&recording);
    }

    RecordingHost recording;
};

struct InsertCase
{
    const char16_t *url;
    // Optional, so that a case can pass no display text at all, as the https one does.
    std::optional<QString> display;
    const char16_t *storedUrl;
    const char16_t *shown;
};

}  // namespace

TEST_F(LinkTest, InsertedLinksStoreTheCleanedAddressAndShowTheirText)
{
    const InsertCase cases[] = {
        {u"www.example.com", QString(u""_qs), u"http://www.example.com", u"www.example.com"},
        {u"  WWW.Example.com/a  b ", QStringLiteral("Example"), u"http://www.Example.com/a b",
         u"Example"},
        {u"https://a.example/c?d", std::nullopt, u"https://a.example/c?d", u""},
        // Text from outside never makes kink characters.
        {u"mailto:x@example.com", QString::fromStdU16String(u"a\0b\1c"s), u"mailto:x@example.com",
         u"a b c"},
    };
    for (const InsertCase &c : cases) {
        // The outcome must not depend on the chunk size; 3 units is shorter than any address here.
        for (const uint32_t units : {4096u, 3u}) {
            SCOPED_TRACE(QString::fromUtf16(c.url).toStdString() + " chunks " + std::to_string(units));
            const ChunkSize chunks(units);
            LumaretDocPtr document = DocumentWithBody(u"ab\n", {});
            LumaretDoc *doc = document.get();
            Select(doc, kBodyStart + 1, kBodyStart + 1);
            ASSERT_TRUE(InsertLink(doc, CurrentPane(doc), QString::fromUtf16(c.url), c.display, false));
            KnotInfo link;
            ASSERT_TRUE(FetchKnot(doc, kBodyStart + 1, &link, kKnotLink));
            EXPECT_EQ(link.firstCp, kBodyStart + 1);
            EXPECT_EQ(Segment(doc, link, 0), QString::fromUtf16(c.storedUrl));
            EXPECT_EQ(Segment(doc, link, 1), QString::fromUtf16(c.shown));
            EXPECT_EQ(CharacterAtCp(doc, link.limitCp), u'b');
            // The selection ends up empty, right behind the link, so that typing would go on after
            // it.
            EXPECT_EQ(Selection(doc).firstCp, link.limitCp);
            EXPECT_EQ(Selection(doc).limitCp, link.limitCp);
            const uint32_t linkStyle = StyleIndexForStyleId(doc, kLinkStyleId, false);
            // Without this check a missing style would be kNoIndex, and the comparisons below
            // would be made against that.
            ASSERT_NE(linkStyle, kNoIndex);
            // The loop covers the whole knot, the kinks and the hidden address as well as the
            // shown text.
            for (int32_t cp = link.firstCp; cp < link.limitCp; ++cp) {
                // In the link colour, underlined: a link never reads as plain text.
                const CharProperties shown = CharsAt(doc, cp);
                EXPECT_EQ(shown.styleIndex, linkStyle) << cp;
                EXPECT_EQ(shown.textKolor, (Kolor{39, 43, 217, 100})) << cp;
                EXPECT_EQ(shown.underline, 1) << cp;
            }
            // The characters on either side, "a" and "b", must not pick up the link's style.
            EXPECT_NE(CharsAt(doc, kBodyStart).styleIndex, linkStyle);
            EXPECT_NE(CharsAt(doc, link.limitCp).styleIndex, linkStyle);
            EXPECT_TRUE(DocumentIsConsistent(doc));
        }
    }
}

TEST_F(LinkTest, ALinkReplacesTheSelectionAsOneUndoStep)
{
    LumaretDocPtr document = DocumentWithBody(u"one two\n", {});
    LumaretDoc *doc = document.get();
    Select(doc, kBodyStart + 4, kBodyStart + 7);
    ASSERT_TRUE(InsertLink(doc, CurrentPane(doc), QStringLiteral("http://two.example"), QStringLiteral("2"), false));
    // The literal is split before the 2 because "\02" would be read as a single octal escape
    // instead of a null and a digit.
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"one \0http://two.example\0" u"2\0\n\n"s);
    // The link is 22 units long: three kinks, 18 for the address and 1 for the "2".
    EXPECT_EQ(Selection(doc).firstCp, kBodyStart + 4 + 22);
    ASSERT_EQ(recording.steps.size(), 1u);
    EXPECT_EQ(recording.steps[0].action, 7);
    EXPECT_EQ(recording.steps[0].descriptor, 44);
    EXPECT_EQ(recording.changes, 1);
    EXPECT_TRUE(DocumentIsConsistent(doc));

    recording.steps.clear();
    Select(doc, kBodyStart, kBodyStart);
    // With true as the last argument the same kind of insertion records no undo step, so the list
    // cleared above stays empty.
    ASSERT_TRUE(InsertLink(doc, CurrentPane(doc), QStringLiteral("www.one.example"), std::nullopt, true));
    EXPECT_TRUE(recording.steps.empty());
}

TEST_F(LinkTest, ASelectionInALinkRewritesThatLink)
{
    LumaretDocPtr document = DocumentFromMarkup(u"a[link]old|old[/link]b\n");
    LumaretDoc *doc = document.get();
    // Offset 6 is the start of the shown text: "a", a kink, the three units of "old" and another
    // kink come before it. The selection is empty, yet the whole link is rewritten.
    Select(doc, kBodyStart + 6, kBodyStart + 6);
    ASSERT_TRUE(InsertLink(doc, CurrentPane(doc), QStringLiteral("https://new.example"), QStringLiteral("New"), false));
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)),
              u"a\0https://new.example\0New\0b\n\n"s);
    // A document of this kind without a link has 8 entries, as the deactivation test shows. A
    // rewritten link adds its three kinks; a second link beside the old one would add six.
    EXPECT_EQ(doc->knots->count(), 8u + 3u);
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(LinkTest, DeactivatingALinkLeavesItsAddressAsPlainTextThatIsNotALink)
{
    LumaretDocPtr document = DocumentWithBody(u"x\n", {});
    LumaretDoc *doc = document.get();
    Select(doc, kBodyStart + 1, kBodyStart + 1);
    ASSERT_TRUE(InsertLink(doc, CurrentPane(doc), QStringLiteral("http://a.example"), QStringLiteral("Shown"), false));
    KnotInfo link;
    ASSERT_TRUE(FetchKnot(doc, kBodyStart + 1, &link, kKnotLink));
    // The insertion recorded a step of its own, which must not count towards the deactivation.
    recording.steps.clear();

    DeactivateLink(link, CurrentPane(doc));
    // The address stays and the shown text "Shown" is dropped along with the kinks.
    EXPECT_EQ(DocumentText(doc).substr(size_t(kBodyStart)), u"xhttp://a.example\n\n"s);
    EXPECT_EQ(doc->knots->count(), 8u);
    DocRange inside{};
    EXPECT_FALSE(CpIsWithinKnot(doc, kBodyStart + 3, kKnotLink, &inside, false));
    for (int32_t cp = kBodyStart + 1; cp < kBodyStart + 17; ++cp) {
        const CharProperties properties = CharsAt(doc, cp);
        EXPECT_EQ(properties.styleIndex, 0u) << cp;
        // The mark is set on the address alone; the "x" before it stays without.
        EXPECT_EQ(properties.suppressLink, 1u) << cp;
    }
    EXPECT_EQ(CharsAt(doc, kBodyStart).suppressLink, 0u);
    ASSERT_EQ(recording.steps.size(), 1u);
    EXPECT_EQ(recording.steps[0].descriptor, 45);
    EXPECT_TRUE(DocumentIsConsistent(doc));
}

TEST_F(LinkTest, ADocumentOfOnlyALinkIsRecognised)
{
    LumaretDocPtr only = DocumentFromMarkup(u"[link]u|d[/link]\n");
    KnotInfo link;
    EXPECT_TRUE(DocContainsOnlyLink(only.get(), &link));
    EXPECT_EQ(link.firstCp, kBodyStart);
    // Three kinks, "u" and "d" make 5 units. The newline behind the link does not stop the
    // document from counting as only a link.
    EXPECT_EQ(link.limitCp, kBodyStart + 5);
    EXPECT_TRUE(DocContainsOnlyLink(only.get(), nullptr));

    LumaretDocPtr more = DocumentFromMarkup(u"[link]u|d[/link]x\n");
    EXPECT_FALSE(DocContainsOnlyLink(more.get(), nullptr));
    LumaretDocPtr text = DocumentWithBody(u"plain\n", {});
    EXPECT_FALSE(DocContainsOnlyLink(text.get(), nullptr));
    EXPECT_FALSE(DocContainsOnlyLink(nullptr, nullptr));
}

TEST(LinkDisplay, AddressesBecomeShortDisplayTexts)
{
    // Without plain, the scheme, query and fragment go, escapes are decoded and a file address
    // leaves its last path part; "%zz" is no valid escape and stays. With plain, an address that
    // has a scheme keeps it, while the query or fragment still goes. A "bm" part gives the word
    // "bookmark", not its value.
    struct Case
    {
        const char *url;
        bool plain;
        const char *display;  // null: no display text
    } const cases[] = {
        {"https://Www.example.com/path/page?q=1#top", false, "www.example.com/path/page"},
        {"HTTP://example.com/a#frag", false, "example.com/a"},
        {"http://example.com/caf%C3%A9", false, "example.com/caf\xC3\xA9"},
        {"http://example.com/100%zz", false, "example.com/100%zz"},
        {"file:///Users/me/My%20Notes.txt", false, "My Notes.txt"},
        {"file:///Users/me/folder/", false, "folder"},
        {"file://", false, nullptr},
        {"hfquilo://nb=1/sec=2/pg=Page%20One", false, "Page One"},
        {"hfquilo://nb=1/sec=2/pg=3/nt=4/bm=Mark", false, "bookmark"},
        {"mailto:someone@example.com", false, "someone@example.com"},
        {"ftp://host.example/file", false, "host.example/file"},
        {"mailto:", false, nullptr},
        {"https://example.com/x?y", true, "https://example.com/x"},
        {"Www.example.com#z", true, "www.example.com"},
    };
    for (const Case &c : cases) {
        const QString display = _CleanLinkDisplayString(QString::fromUtf8(c.url), c.plain);
        if (c.display)
            EXPECT_EQ(display, QString::fromUtf8(c.display)) << c.url;
        else
            EXPECT_TRUE(display.isNull()) << c.url;
    }
}

TEST(LinkDisplay, UrlCharactersAreAsciiLettersDigitsAndTheListedMarks)
{
    for (char16_t unit : std::u16string(u"azAZ09!#$%&'()*+,-./:;=?@_"))
        EXPECT_TRUE(_IsValidUrlChar(unit)) << int(unit);
    // The null unit is appended by itself, so that it is tested like the others. The accented
    // letter shows that letters outside ASCII are refused too.
    for (char16_t unit : std::u16string(u" \"<>[]{}~^`\\|\t\u00E9\u0001"s + u'\0'))
        EXPECT_FALSE(_IsValidUrlChar(unit)) << int(unit);
}

// The link style reaches the URL that the shown pane hides, and leaves that
// pane's display options alone, deferred display or not.
TEST_F(LinkTest, TheLinkStyleReachesTheHiddenUrlAndLeavesTheShownPaneAlone)
{
    for (const bool deferred : {false, true}) {
        LumaretDocPtr document = DocumentFromMarkup(u"[link]u|d[/link]\n");
        LumaretDoc *doc = document.get();
        int view = 0;
        // The pane gets a host view that is not null, here just the address of a local int.
        CurrentPane(doc)->hostView = &view;
        DocRange range{doc, kBodyStart, kBodyStart + 5};
        LogCapture capture;
        if (deferred)
            DeferDisplay();
        EXPECT_TRUE(ForceRangeToStyleId(&range, nullptr, kLinkStyleId)) << deferred;
        // The deferral ends before the checks, so they see the state after it in both rounds.
        if (deferred)
            UndeferDisplay(0);
        EXPECT_EQ(capture.assertions(), QStringList()) << deferred;
        EXPECT_EQ(CurrentPane(doc)->displayOptions.showEverything, 0u) << deferred;
        PropertyRecord url;
        // Offset 1 is the "u" of the address, behind the first kink.
        FetchCharProps(doc, kBodyStart + 1, nullptr, &url);
        EXPECT_TRUE(HasLinkStyle(doc, url.props.charProps)) << deferred;
        // The document was declared before the view and so outlives it; the pane must not keep a
        // pointer to the ended int while the document is torn down.
        CurrentPane(doc)->hostView = nullptr;
    }
}

}  // namespace LinkTests
