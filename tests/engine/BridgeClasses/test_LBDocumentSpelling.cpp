/*
 * Checks the spelling marks of whole documents, from a background check to correcting, ignoring
 * and learning words. A test makes a document with its languages, lets RunCheck carry a check
 * through, and compares the marked words, in text order, with those expected. What has been
 * checked is kept in the document's proof runs, which clearSpelling resets so that a later check
 * reads the text again. The services object counts requests, beeps and reported words. The caret
 * matters as well, since a word it touches is held back.
 */
#include "SpellingBridgeTest.h"

#include "LBSpellCheckOperation.h"
#include "TestDocuments.h"
#include "knots/knot.h"
#include "links/proofState.h"
#include "properties/property.h"
#include "properties/propertyFetch.h"

#include <QFile>

namespace LBDocumentSpellingTests {

class LBDocumentSpellingTest : public SpellingBridgeTest
{
};

// Joins count copies of the piece; a count of zero or less gives an empty text.
std::u16string Repeated(std::u16string_view piece, int count)
{
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST_F(LBDocumentSpellingTest, MarksTheWordsEveryLanguageRejects)
{
    struct Case
    {
        const char *what;
        std::u16string body;
        QStringList languages;
        QStringList marked;
    };
    // A word is marked only when each language with a dictionary rejects it, so "Hund" passes by
    // German and "saw" by English. The long bodies put the one wrong word behind 14,000 × 5 =
    // 70,000 units of a single paragraph, and behind 6,000 × 16 = 96,000 units in many short ones.
    const Case cases[] = {
        {"English", u"I saw teh cat\n", {kEnglish}, {"teh"}},
        {"a word only one language rejects stays unmarked", u"Der Hund saw the xqzt and teh\n", {kEnglish, kGerman},
         {"xqzt", "teh"}},
        {"a paragraph of 70,000 units is read to its end", Repeated(u"word ", 14000) + u"teh end\n", {kEnglish},
         {"teh"}},
        {"paragraphs far past one fetch", Repeated(u"many words here\n", 6000) + u"the teh\n", {kEnglish},
         {"teh"}},
        {"no language with a dictionary", u"I saw teh cat\n", {QStringLiteral("xx_XX")}, {}},
    };
    for (const Case &c : cases) {
        Make(c.body, c.languages);
        RunCheck();
        EXPECT_EQ(Marked(), c.marked) << c.what;
    }
}

// Body: "a teh " then a link whose shown text is "teh", " teh"; a second
// paragraph "teh" that is not to be checked.
TEST_F(LBDocumentSpellingTest, LinksAndUncheckedParagraphsAreNeverMarked)
{
    AdoptDocument(DocumentFromMarkup(u"a teh [link]http://teh|teh[/link] teh\nteh\n", kDocNote),
                  SpellingDocument::create({kEnglish}));
    LumaretDoc *doc = document->lumaretDoc();
    // The record starts from the default paragraph properties, so the run set below differs from
    // them in noSpellCheck alone. End() stands before the closing newline, which makes End() - 3
    // the start of the last "teh".
    PropertyRecord paragraph;
    SetDefaultProperties(doc, kPropPara, &paragraph);
    paragraph.props.paraProps.noSpellCheck = 1;
    SetParaRun(doc, End() - 3, paragraph);
    RunCheck();
    // Of the four times "teh" occurs, the one in the link and the one in the unchecked paragraph
    // are passed over.
    EXPECT_EQ(Marked(), (QStringList{"teh", "teh"}));
    EXPECT_FALSE(document->spellingErrorAt(End() - 2));

    // A word found inside a link marks nothing: the link counts as checked.
    DocRange link{doc, 0, 0};
    // "a teh " takes 6 units, so kBodyStart + 7 lies just past the link's start kink. The range
    // recorded below leaves out the kinks at both ends.
    ASSERT_TRUE(CpIsWithinKnot(doc, kBodyStart + 7, kKnotLink, &link, false));
    document->recordSpellingError({doc, link.firstCp + 1, link.limitCp - 1}, false);
    EXPECT_EQ(Marked(), (QStringList{"teh", "teh"}));
}

// The items of a list, nested lists and the cells of a table are text like
// any other: their words are checked.
TEST_F(LBDocumentSpellingTest, ListItemsAndTableCellsAreChecked)
{
    // Each text holds exactly one wrong word, inside the structure, so a single mark shows that
    // the check went into it.
    const struct {
        const char *what;
        std::u16string_view markup;
    } cases[] = {
        {"a list item", u"fine\n[list]an teh item\n[/list]end\n"},
        {"a nested list", u"[list]one\n[list]a teh\n[/list]two\n[/list]"},
        {"a table cell", u"[table][row]a teh cell|fine[/row][/table]\n"},
    };
    for (const auto &c : cases) {
        AdoptDocument(DocumentFromMarkup(c.markup, kDocNote), SpellingDocument::create({kEnglish}));
        RunCheck();
        EXPECT_EQ(Marked(), QStringList{"teh"}) << c.what;
    }
}

TEST_F(LBDocumentSpellingTest, AWordTouchingTheCaretWaitsUntilTheCaretLeaves)
{
    Make(u"I saw teh\n");
    // The caret stands right behind "teh", where the word may still be unfinished. The check keeps
    // the word's first cp as the candidate instead of marking it.
    Select(End(), End());
    RunCheck();
    EXPECT_TRUE(Marked().isEmpty());
    EXPECT_EQ(document->spellCandidate(), kBodyStart + 6);

    // Moving the caret only asks the services for a check and counts it; RunCheck below does the
    // work. Once the word is marked the candidate goes back to 0, meaning none.
    const int before = services.spellChecks;
    Select(kBodyStart, kBodyStart);
    EXPECT_EQ(services.spellChecks, before + 1) << "moving the caret away asks for a new check";
    RunCheck();
    EXPECT_EQ(Marked(), QStringList{"teh"});
    EXPECT_EQ(document->spellCandidate(), 0);
}

TEST_F(LBDocumentSpellingTest, AutomaticCorrectionSparesNamesLoneWordsAndContractions)
{
    struct Case
    {
        const char *what;
        std::u16string body;
        int32_t caret;  // from the body's start
        std::u16string corrected;
        QStringList marked;
    };
    const Case cases[] = {
        {"inside a sentence", u"I saw teh cat\n", 13, u"I saw the cat\n", {}},
        {"with a capital", u"I saw Teh cat\n", 13, u"I saw Teh cat\n", {"Teh"}},
        {"the whole paragraph", u"teh\nfine\n", 8, u"teh\nfine\n", {"teh"}},
        {"before an apostrophe with the caret after it", u"I saw teh' cat\n", 10, u"I saw teh' cat\n", {"teh"}},
    };
    for (const Case &c : cases) {
        Make(c.body, {kEnglish}, true);
        Select(kBodyStart + c.caret, kBodyStart + c.caret);
        RunCheck();
        EXPECT_EQ(Body(), c.corrected) << c.what;
        EXPECT_EQ(Marked(), c.marked) << c.what;
        // The document reports background changes only where the correction really altered the
        // text.
        EXPECT_EQ(document->backgroundChanges(), c.body != c.corrected) << c.what;
    }
}

TEST_F(LBDocumentSpellingTest, IgnoringAWordClearsItsMarksEverywhereAtOnce)
{
    Make(u"so teh and Teh and teh\n");
    RunCheck();
    ASSERT_EQ(Marked(), (QStringList{"teh", "Teh", "teh"}));
    Select(kBodyStart + 3, kBodyStart + 6);
    // The spaces around the word are trimmed before it is stored. Clearing the marks disregards
    // case and takes "Teh" too, but the stored word matches exactly, so the next check marks "Teh"
    // again.
    document->rememberWord(QStringLiteral(" teh "));
    EXPECT_TRUE(Marked().isEmpty());
    EXPECT_EQ(document->localDictionary(), QStringList{"teh"});

    // A new check passes the ignored word; the locked document ignores no more.
    document->clearSpelling();
    RunCheck();
    EXPECT_EQ(Marked(), QStringList{"Teh"});
    document->setLocked(true);
    document->rememberWord(QStringLiteral("Teh"));
    EXPECT_EQ(document->localDictionary(), QStringList{"teh"});
    EXPECT_EQ(Marked(), QStringList{"Teh"});
}

TEST_F(LBDocumentSpellingTest, ClearingTheSpellingChecksTheWholeBodyAgain)
{
    Make(u"a teh cat\nxqzt\n");
    RunCheck();
    ASSERT_EQ(Marked(), (QStringList{"teh", "xqzt"}));
    // Taken before the clearing and read again after it, so the cleared state must show through
    // the same runs.
    const ProofRuns runs = document->lumaretDoc()->proofScanStates;
    EXPECT_EQ(runs.valueAt(runs->indexOfCp(kBodyStart + 6)).spelling, 1) << "text found right counts as checked";

    document->clearSpelling();
    EXPECT_TRUE(Marked().isEmpty());
    // A single run with spelling 0 means that the whole text counts as unchecked.
    ASSERT_EQ(runs->count(), 1u);
    EXPECT_EQ(runs.valueAt(0).spelling, 0);
    RunCheck();
    EXPECT_EQ(Marked(), (QStringList{"teh", "xqzt"}));
}

TEST_F(LBDocumentSpellingTest, AFindingOfAnOlderCheckChangesNothing)
{
    Make(u"teh cat\n");
    RunCheck();
    document->clearSpelling();
    // The report is built by hand as a check would deliver it: "teh" is the wrong word, and the
    // text from behind it to the end was found right.
    LBSpellReport report;
    report.clean = {{kBodyStart + 3, End()}};
    report.wordFirst = kBodyStart;
    report.wordLimit = kBodyStart + 3;
    report.word = QStringLiteral("teh");
    // With an outdated sequence number the whole report is dropped, its clean range included, so
    // the proof table keeps its single run. The same report with the current number is accepted
    // below.
    document->processSpelling(report, document->spellSequenceID() - 1);
    EXPECT_TRUE(Marked().isEmpty());
    EXPECT_EQ(document->lumaretDoc()->proofScanStates->count(), 1u);

    document->processSpelling(report, document->spellSequenceID());
    EXPECT_EQ(Marked(), QStringList{"teh"});
}

TEST_F(LBDocumentSpellingTest, TheInteractiveCheckStepsToTheEndWithoutWrapping)
{
    Make(u"teh cat xqzt\nfine\n");
    // Each call selects the next wrong word behind the selection and marks it. Past the last one
    // it reports an empty word, beeps and leaves the selection where it was.
    document->checkSpelling();
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart, 3));
    document->checkSpelling();
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 8, 4));
    EXPECT_EQ(Marked(), (QStringList{"teh", "xqzt"}));
    document->checkSpelling();
    document->checkSpelling();
    EXPECT_EQ(services.badWords, (QStringList{"teh", "xqzt", "", ""}));
    EXPECT_EQ(services.beeps, 2);
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 8, 4));

    document->setLocked(true);
    Select(kBodyStart, kBodyStart);
    document->checkSpelling();
    // A locked document reports nothing, not even the empty word, so the list keeps its four
    // entries.
    EXPECT_EQ(services.badWords.size(), 4);

    // Without a dictionary the check finds nothing and beeps.
    Make(u"teh cat\n", {QStringLiteral("xx_XX")});
    services.badWords.clear();
    document->checkSpelling();
    EXPECT_EQ(services.badWords, QStringList{""});
    // The beeps are not reset with the words: two from the first document and one from this check,
    // so the locked call added none.
    EXPECT_EQ(services.beeps, 3);
}

TEST_F(LBDocumentSpellingTest, CorrectingReplacesOrDeletesTheSelectedWord)
{
    Make(u"I saw teh cat xqzt\n");
    RunCheck();
    Select(kBodyStart + 6, kBodyStart + 9);
    document->correctWord(QStringLiteral("the"));
    EXPECT_EQ(Body(), u"I saw the cat xqzt\n");
    EXPECT_EQ(Marked(), QStringList{"xqzt"});
    // "the" is as long as "teh", so the later offsets still hold: 13 to 18 covers the space and
    // "xqzt". The null string then deletes the selection.
    Select(kBodyStart + 13, kBodyStart + 18);
    document->correctWord(QString());
    EXPECT_EQ(Body(), u"I saw the cat\n");
    EXPECT_TRUE(Marked().isEmpty());

    document->setLocked(true);
    Select(kBodyStart, kBodyStart + 1);
    document->correctWord(QStringLiteral("We"));
    EXPECT_EQ(Body(), u"I saw the cat\n");
}

TEST_F(LBDocumentSpellingTest, LearntWordsGoToThePersonalListAndPassLaterChecks)
{
    // This checker is separate from the document's own check, so the document passes the word only
    // if both read the same personal list.
    LBSystemSpellChecker english({kEnglish});
    const QString word = QStringLiteral("zqxw");
    Make(u"a zqxw here\n");
    RunCheck();
    ASSERT_EQ(Marked(), QStringList{word});
    english.learnWord(word);
    EXPECT_TRUE(english.hasLearnedWord(word));
    QFile list(TestDictionaryFolder() + QStringLiteral("/en_US.dic"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains(word.toUtf8()));

    // The text already counts as checked, so it has to be cleared before a new check can take the
    // learnt word into account.
    document->clearSpelling();
    RunCheck();
    EXPECT_TRUE(Marked().isEmpty());
    // Unlearning also takes the word off the list again, so it is not left there for later checks.
    english.unlearnWord(word);
    EXPECT_FALSE(english.hasLearnedWord(word));
    document->clearSpelling();
    RunCheck();
    EXPECT_EQ(Marked(), QStringList{word});
}

// A word learnt in several languages at once goes only to the lists of
// those whose dictionary lacks it, so unlearning it never takes a word from
// a dictionary that knew it.
TEST_F(LBDocumentSpellingTest, UnlearningKeepsWhatADictionaryKnows)
{
    LBSystemSpellChecker both({kEnglish, kGerman});
    const QString word = QStringLiteral("Hund");
    // German knows "Hund" and English does not, so only the English list takes it. After
    // unlearning, German must still accept the word and English must reject it again.
    both.learnWord(word);
    EXPECT_TRUE(both.hasLearnedWord(word));
    both.unlearnWord(word);
    Make(u"der Hund bellt\n", {kGerman});
    RunCheck();
    EXPECT_TRUE(Marked().isEmpty()) << Marked().join(u' ').toStdString();
    Make(u"the Hund\n", {kEnglish});
    RunCheck();
    EXPECT_EQ(Marked(), QStringList{word});
}

} // namespace LBDocumentSpellingTests
