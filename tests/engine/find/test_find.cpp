/*
 * Checks the find commands through the selection they leave: a find starts from the current
 * selection, selects its match and returns true, or returns false. The find strings and options
 * are global, set by SetFindStrings and SetFindOptions ahead of a search, and the fixture clears
 * them after each test. Repeated calls therefore walk from match to match with no other state to
 * carry. Positions are compared as offsets from kBodyStart, in which a kink or knot takes up a
 * unit like any letter. One test measures the counts against grep.
 */
#include "EngineTest.h"
#include "TestDocuments.h"

#include "BWArrayCP.h"
#include "find/find.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "panes/display.h"
#include "panes/select.h"
#include "properties/propertyFetch.h"

#include <QFile>
#include <QProcess>

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr char kLicence[] = "/usr/share/common-licenses/GPL-3";

int32_t At(int32_t offset)
{
    return kBodyStart + offset;
}

// Turns the selection's cps back into body offsets, the inverse of At, so that expected values can
// be counted off the markup.
std::pair<int32_t, int32_t> Selection(LumaretDoc *document)
{
    const SelectState &selection = CurrentPane(document)->selectState;
    return {selection.firstCp - kBodyStart, selection.limitCp - kBodyStart};
}

void SelectOffsets(LumaretDoc *document, int32_t first, int32_t limit)
{
    SelectCpsCore(document, CurrentPane(document), At(first), At(limit), false, false);
}

// Looks for the find string with the options from the offset on, as the Find
// command does.
bool Find(LumaretDoc *document, const QString &findString, uint32_t options, int32_t from)
{
    SetFindStrings(findString, QString());
    SetFindOptions(options);
    // An empty selection at the offset makes the search start there, whatever an earlier find has
    // selected.
    SelectOffsets(document, from, from);
    return FindNext(document, CurrentPane(document), false, nullptr);
}

// Every match from the top to the end, forward (or from the end, backward):
// the offsets of their first units in the order found.
std::vector<int32_t> AllMatches(LumaretDoc *document, const QString &findString, uint32_t options, bool forward)
{
    SetFindStrings(findString, QString());
    SetFindOptions(options);
    const int32_t start = forward ? kBodyStart : document->userLength;
    SelectCpsCore(document, CurrentPane(document), start, start, false, false);
    std::vector<int32_t> found;
    while (forward ? FindNext(document, CurrentPane(document), false, nullptr) : FindPrevious(document, CurrentPane(document))) {
        const int32_t first = Selection(document).first;
        // Matches must move strictly onward. After 0 and 8, another 0 going forward means the
        // search has wrapped, and a repeated 8 means it is stuck; either would keep the loop
        // running for good.
        if (!found.empty() && (forward ? first <= found.back() : first >= found.back()))
            break;  // went round
        found.push_back(first);
    }
    return found;
}

QString LicenceText()
{
    QFile file(QString::fromLatin1(kLicence));
    // Gives an empty string when the file cannot be opened, which the caller takes as a reason to
    // skip.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

int GrepCount(const QStringList &options, const QString &word)
{
    QProcess grep;
    // With -o grep prints each match on a line of its own, so counting line ends counts matches
    // and not matching lines. The -e keeps the word from being read as an option.
    grep.start(QStringLiteral("grep"),
               options + QStringList{QStringLiteral("-e"), word, QString::fromLatin1(kLicence)});
    // Waits without a time limit; -1 stands for a grep that could not be run and equals no match
    // count, so the comparison fails instead of passing by chance.
    if (!grep.waitForFinished(-1))
        return -1;
    return int(grep.readAllStandardOutput().count('\n'));
}

} // namespace

class FindTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Smart quotes change what matches, so each test starts from the default configuration.
        g_lumaretConfig = LumaretConfig{};
    }
    void TearDown() override
    {
        SetFindStrings(QString(), QString());
        SetFindOptions(0);
        g_lumaretConfig = LumaretConfig{};
    }
};

// The licence text as one document: every count agrees with grep's over the
// same file, forward and backward.
TEST_F(FindTest, CountsInALicenceAgreeWithGrep)
{
    const QString licence = LicenceText();
    if (licence.isEmpty())
        GTEST_SKIP() << kLicence << " is not installed";
    LumaretDocPtr document = DocumentWithBody(licence.toStdU16String(), {}, kDocNote);
    // Whole words leave out words that the licence writes with "'s": an
    // apostrophe inside a word joins it, where grep sees two words.
    for (const char *word : {"the", "license", "copyright", "you", "software", "free", "source", "code",
                             "conveying", "GNU", "a"}) {
        const QString pattern = QString::fromLatin1(word);
        // Without whole words the matches inside longer words count too, as "the" in "other".
        const std::vector<int32_t> anyCase = AllMatches(document.get(), pattern, kFindIgnoreCase, true);
        EXPECT_EQ(int(anyCase.size()), GrepCount({QStringLiteral("-o"), QStringLiteral("-i"), QStringLiteral("-F")},
                                                 pattern))
            << word;
        const std::vector<int32_t> words =
            AllMatches(document.get(), pattern, kFindIgnoreCase | kFindWholeWords, true);
        EXPECT_EQ(int(words.size()), GrepCount({QStringLiteral("-o"), QStringLiteral("-i"), QStringLiteral("-w")},
                                               pattern))
            << word;
        std::vector<int32_t> backward = AllMatches(document.get(), pattern, kFindIgnoreCase | kFindWholeWords, false);
        std::reverse(backward.begin(), backward.end());
        // Compares the offsets themselves and not just how many there are, so each direction has
        // to find the very same matches.
        EXPECT_EQ(backward, words) << word;
    }
    // Without kFindIgnoreCase the case has to agree, so grep runs without -i here.
    const std::vector<int32_t> exact = AllMatches(document.get(), QStringLiteral("GNU"), 0, true);
    EXPECT_EQ(int(exact.size()), GrepCount({QStringLiteral("-o"), QStringLiteral("-F")}, QStringLiteral("GNU")));
}

TEST_F(FindTest, WrapsForwardOnlyWhenAskedAndNeverBackward)
{
    LumaretDocPtr document = DocumentFromMarkup(u"cat one\ndog two\n");
    LumaretDoc *doc = document.get();
    // The single "cat" is at 0, behind the start at 4, so it can be reached only by wrapping.
    EXPECT_FALSE(Find(doc, QStringLiteral("cat"), 0, 4));
    EXPECT_TRUE(Find(doc, QStringLiteral("cat"), kFindWrap, 4));
    EXPECT_EQ(Selection(doc), std::make_pair(0, 3));

    SetFindOptions(kFindWrap);
    SelectOffsets(doc, 0, 0);
    EXPECT_FALSE(FindPrevious(doc, CurrentPane(doc))) << "backward never wraps";
    // From the end, 16, the first backward find selects 0 to 3 and the second has nothing left
    // before it.
    SelectOffsets(doc, 16, 16);
    EXPECT_TRUE(FindPrevious(doc, CurrentPane(doc)));
    EXPECT_EQ(Selection(doc), std::make_pair(0, 3));
    EXPECT_FALSE(FindPrevious(doc, CurrentPane(doc)));
    EXPECT_EQ(Selection(doc), std::make_pair(0, 3)) << "a find that fails leaves the selection";

    // From the start, whatever the selection.
    SetFindStrings(QStringLiteral("two"), QString());
    SetFindOptions(0);
    // The caret is right behind "two" at 12 to 15, so a search from the selection would find
    // nothing; the true passed to FindNext makes it start at the top.
    SelectOffsets(doc, 15, 15);
    EXPECT_TRUE(FindNext(doc, CurrentPane(doc), true, nullptr));
    EXPECT_EQ(Selection(doc), std::make_pair(12, 15));
}

TEST_F(FindTest, MatchesByTheOptions)
{
    LumaretDocPtr document = DocumentFromMarkup(u"Concatenate the CAT; a cat\u2019s don\u2019t \"hi\"\n");
    LumaretDoc *doc = document.get();
    const struct {
        const char16_t *pattern;
        uint32_t options;
        bool smartQuotes;
        // The offset of the first unit alone, with -1 when nothing may be found.
        int32_t first;  // -1 not found
    } cases[] = {
        {u"cat", 0, false, 3},
        {u"CAT", 0, false, 16},
        {u"cat", kFindIgnoreCase, false, 3},
        {u"cat", kFindWholeWords, false, -1},                     // "cat\u2019s" is one word
        {u"cat", kFindWholeWords | kFindIgnoreCase, false, 16},
        {u"don't", 0, false, -1},
        {u"don't", 0, true, 29},                                   // smart quotes find the curly apostrophe
        {u"don\u2019t", 0, false, 29},
        {u"\u201Chi\u201D", 0, false, -1},
        {u"\u201Chi\u201D", 0, true, 35},
        {u"Concatenate the CAT; a cat\u2019s don\u2019t \"hi\"^p", 0, false, 0},
        {u"hi\"^p^p", 0, false, -1},                                // no match across the document's end
    };
    for (const auto &c : cases) {
        // Set before each find because the configuration is global and would otherwise keep the
        // last case's value. With it on, straight and curly quotes match each other: the pattern
        // in curly quotes finds the straight ones at 35.
        g_lumaretConfig.smartQuotes = c.smartQuotes;
        const QString pattern = QString::fromUtf16(c.pattern);
        const bool found = Find(doc, pattern, c.options, 0);
        EXPECT_EQ(found, c.first >= 0) << pattern.toStdString();
        if (found && c.first >= 0)
            EXPECT_EQ(Selection(doc).first, c.first) << pattern.toStdString();
    }
}

// A pattern matches only where every one of its units does, however long.
TEST_F(FindTest, ALongPatternMatchesOnlyWhole)
{
    const std::u16string head(260, u'x');
    LumaretDocPtr document = DocumentWithBody(head + u"a " + head + u"b\n", {});
    LumaretDoc *doc = document.get();
    // At offset 0 the first 260 units agree and only the last one differs, an "a" where the
    // pattern has "b". The search must reject that place and go on to 262, where the match ends at
    // 262 + 261 = 523.
    EXPECT_TRUE(Find(doc, QString::fromStdU16String(head + u"b"), 0, 0));
    EXPECT_EQ(Selection(doc), std::make_pair(262, 523));
    // Both runs of x agree up to their last unit, so a comparison that stopped early would report
    // a match here.
    EXPECT_FALSE(Find(doc, QString::fromStdU16String(head + u"c"), 0, 0));
}

TEST_F(FindTest, CaretCodesChooseWhatIsFound)
{
    LumaretDocPtr document = DocumentFromMarkup(u"a^c[checkbox]b[divider]c[picture]\td[variable]\n");
    LumaretDoc *doc = document.get();
    const struct {
        const char16_t *findString;
        int32_t type;
        int32_t first;
        int32_t limit;
    } cases[] = {
        {u"^c", kFindCheckbox, 3, 4},  {u"^^c", kFindText, 1, 3},   {u"^d", kFindDivider, 5, 6},
        {u"^g", kFindPicture, 7, 8},   {u"^v", kFindVariable, 10, 11}, {u"^t", kFindText, 8, 9},
        {u"^>", kFindLink, -1, -1},
    };
    for (const auto &c : cases) {
        const QString findString = QString::fromUtf16(c.findString);
        const bool found = Find(doc, findString, 0, 0);
        // The type follows from the find string alone, so it is checked even for the link, which
        // this document does not have.
        EXPECT_EQ(CurrentFindType(), c.type) << findString.toStdString();
        EXPECT_EQ(found, c.first >= 0) << findString.toStdString();
        if (found)
            EXPECT_EQ(Selection(doc), std::make_pair(c.first, c.limit)) << findString.toStdString();
    }
    SetFindStrings(QString(), QString());
    EXPECT_EQ(CurrentFindType(), kFindNothing);
    EXPECT_FALSE(FindNext(doc, CurrentPane(doc), true, nullptr));
}

TEST_F(FindTest, KnotFindsGoBothWays)
{
    LumaretDocPtr document = DocumentFromMarkup(u"[divider]a[divider]b[note]x[divider]y[/note]c[divider]\n");
    LumaretDoc *doc = document.get();
    SetFindStrings(QStringLiteral("^d"), QString());
    SelectOffsets(doc, 0, 0);
    std::vector<int32_t> forward;
    while (FindNext(doc, CurrentPane(doc), false, nullptr))
        forward.push_back(Selection(doc).first);
    // The divider inside the note is at 6, between the note's kinks at 4 and 8, and is passed
    // over.
    EXPECT_EQ(forward, (std::vector<int32_t>{0, 2, 10})) << "never inside a note";
    std::vector<int32_t> backward;
    // Goes on from where the forward loop ended. Its failing find left the divider at 10 selected,
    // so the walk back starts before that one and yields 2 and 0.
    while (FindPrevious(doc, CurrentPane(doc)))
        backward.push_back(Selection(doc).first);
    EXPECT_EQ(backward, (std::vector<int32_t>{2, 0}));
}

TEST_F(FindTest, LinksAreFoundByTheirShownTextAndAsKnots)
{
    LumaretDocPtr document = DocumentFromMarkup(u"go [link]target|shown[/link] x[variable]\n");
    LumaretDoc *doc = document.get();
    EXPECT_FALSE(Find(doc, QStringLiteral("target"), 0, 0)) << "the target is never found";
    EXPECT_TRUE(Find(doc, QStringLiteral("shown"), 0, 0));
    // The link's kinks are at 3, 10 and 16 with "shown" at 11 to 16. The match is widened to the
    // whole knot, so the selection runs from 3 to 17.
    EXPECT_EQ(Selection(doc), std::make_pair(3, 17)) << "the whole link";

    // A variable that links to a bookmark is a link too.
    BWArrayCP *knots = doc->knots;
    const uint64_t variable = knots->indexOfCp(At(19));
    // The entry is a local copy, so the changed value takes effect only when it is written back.
    KinkEntry kink = knots->valueAt<KinkEntry>(variable);
    kink.value = 7;
    knots->setValueAt(variable, kink);
    SetFindStrings(QStringLiteral("^>"), QString());
    SelectOffsets(doc, 0, 0);
    ASSERT_TRUE(FindNext(doc, CurrentPane(doc), false, nullptr));
    EXPECT_EQ(Selection(doc), std::make_pair(3, 17)) << "the whole link";
    ASSERT_TRUE(FindNext(doc, CurrentPane(doc), false, nullptr));
    EXPECT_EQ(Selection(doc), std::make_pair(19, 20));
    // The link and the variable are the only two; without wrapping the search ends here.
    EXPECT_FALSE(FindNext(doc, CurrentPane(doc), false, nullptr));
}

TEST_F(FindTest, CheckBoxParagraphsAreFoundBesideCheckBoxes)
{
    LumaretDocPtr document = DocumentFromMarkup(u"one\ntwo\nthree[checkbox]\nfour\n");
    LumaretDoc *doc = document.get();
    // "two" and "four" show a box as their prefix.
    PropertyRecord plain;
    DocRange paragraph;
    // Properties are fetched from the first paragraph, so that the boxed version differs from the
    // plain one in its prefix alone.
    FetchParaProps(doc, CurrentPane(doc), At(0), &paragraph, &plain);
    PropertyRecord boxed = plain;
    boxed.props.paraProps.prefix[0] = 1;
    boxed.props.paraProps.prefix[1] = 0x0001;
    SetParaRun(doc, At(4), boxed);
    // Puts the plain properties back from "three" on, so that the boxed run begun at "two" ends
    // there. Otherwise "three" would count as a check box paragraph too.
    SetParaRun(doc, At(8), plain);
    SetParaRun(doc, At(15), boxed);
    SetFindStrings(QStringLiteral("^c"), QString());
    SelectOffsets(doc, 0, 0);
    std::vector<std::pair<int32_t, int32_t>> found;
    while (FindNext(doc, CurrentPane(doc), false, nullptr))
        found.push_back(Selection(doc));
    // A boxed paragraph is selected whole with its mark, as 4 to 8 for "two", but a check box knot
    // as its single unit, 13 to 14. Both kinds come in the order of their positions.
    EXPECT_EQ(found, (std::vector<std::pair<int32_t, int32_t>>{{4, 8}, {13, 14}, {15, 20}}));
}

TEST_F(FindTest, BrokenCrossReferencesAreThoseWhoseBookmarkIsGone)
{
    LumaretDocPtr document = DocumentFromMarkup(u"a[variable]b[variable]c[variable]\n");
    LumaretDoc *doc = document.get();
    // The second is a date, which refers to nothing.
    BWArrayCP *knots = doc->knots;
    // The variables are at 1, 3 and 5; changing the value of the middle one makes it the date that
    // the search has to pass over.
    const uint64_t date = knots->indexOfCp(At(3));
    KinkEntry kink = knots->valueAt<KinkEntry>(date);
    kink.value = 4;
    knots->setValueAt(date, kink);
    SelectOffsets(doc, 0, 0);
    std::vector<int32_t> found;
    while (FindBrokenLink(doc, CurrentPane(doc), true, false))
        found.push_back(Selection(doc).first);
    EXPECT_EQ(found, (std::vector<int32_t>{1, 5}));
    // This find sets its own type; no find string was given for it.
    EXPECT_EQ(CurrentFindType(), kFindBrokenLink);
    // The selection is still on the variable at 5 after the last search failed, so going backward
    // passes the date at 3 and reaches 1.
    EXPECT_TRUE(FindBrokenLink(doc, CurrentPane(doc), false, false));
    EXPECT_EQ(Selection(doc).first, 1);
}

// A background find moves only the selection record of the document it is
// given, and stops at once when aborted.
TEST_F(FindTest, BackgroundFindsStopWhenAborted)
{
    LumaretDocPtr document = DocumentFromMarkup(u"one two one\n");
    LumaretDoc *doc = document.get();
    SetFindStrings(QStringLiteral("one"), QString());
    // Starting at 1, inside the first "one", leaves the match at 8 as the next.
    SelectOffsets(doc, 1, 1);
    FindAbortFlag abort{false};
    ASSERT_TRUE(FindNext(doc, CurrentPane(doc), false, &abort));
    EXPECT_EQ(Selection(doc), std::make_pair(8, 11));
    abort = true;
    SelectOffsets(doc, 0, 0);
    // Starting from the top, this search would match at offset 0 at once, so the false result
    // comes from the flag and not from a lack of matches. The selection is expected to stay where
    // it was.
    EXPECT_FALSE(FindNext(doc, CurrentPane(doc), true, &abort));
    EXPECT_FALSE(FindText(doc, CurrentPane(doc), QStringLiteral("one"), 0, true, &abort, true));
    EXPECT_EQ(Selection(doc), std::make_pair(0, 0));
}
