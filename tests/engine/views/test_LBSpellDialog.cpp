/*
 * Drives the spelling panel through real checks and watches what it shows, what happens to the
 * body and the personal word list, and how often it beeps. SetUp points the shared panel at the
 * test's document and counts beeps. A test then fills the body, starts a check and calls the
 * panel's commands directly, typing into its word field where an edit is needed. The panel is one
 * shared instance that outlives a single test, so whatever SetUp hooks up, TearDown has to unhook.
 * Selections are compared as a start and a length.
 */
#include "../BridgeClasses/SpellingBridgeTest.h"

#include "LBSpellDialog.h"
#include "SystemBeep.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace LBSpellDialogTests {

// The panel on a document checked in English, through the engine's own text
// services, which hand the check's words to the panel.
class LBSpellDialogTest : public SpellingBridgeTest
{
protected:
    void SetUp() override
    {
        SpellingBridgeTest::SetUp();
        // A skipped test leaves here with panel still null, which is why TearDown tests it before
        // hiding.
        if (IsSkipped())
            return;
        SetLBTextServices(nullptr);
        // Both callbacks capture this test object, so they may stay installed only until TearDown.
        platform::SetBeepHandler([this] { ++beeps; });
        LBSpellDialog::setDocumentSource([this] { return document.get(); });
        panel = &LBSpellDialog::sharedInstance();
        field = panel->findChild<QLineEdit *>();
    }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        LBSpellDialog::setDocumentSource(nullptr);
        if (panel)
            panel->hide();
        SpellingBridgeTest::TearDown();
    }

    // Checks from the start of the body: the panel shows the first misspelt word.
    void CheckFromStart(const std::u16string &body)
    {
        Make(body);
        document->checkSpelling();
    }

    // Types the text over the whole word field, as the user edits it.
    void TypeWord(const char *text)
    {
        // With the whole text selected a single Backspace empties the field whatever its length,
        // so an empty text leaves it empty.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(text));
    }

    LBSpellDialog *panel = nullptr;
    QLineEdit *field = nullptr;
    int beeps = 0;
};

TEST_F(LBSpellDialogTest, ChangeTakesTheChosenGuessOrTheEditedWord)
{
    // Three misspelt words: two Changes each find a next word, the third runs off the end.
    CheckFromStart(u"I saw teh cat and xqzt here, then zzxq\n");
    EXPECT_EQ(panel->badWord(), "teh");
    EXPECT_TRUE(panel->promptShown());
    ASSERT_FALSE(panel->guesses().isEmpty());
    EXPECT_EQ(panel->guesses().front(), "the");
    panel->change();
    EXPECT_EQ(Body(), u"I saw the cat and xqzt here, then zzxq\n");
    EXPECT_EQ(panel->badWord(), "xqzt") << "Change goes on to the next word";

    // An edit withdraws the prompt, and Change then takes the field's text instead of a guess.
    TypeWord("quartz");
    EXPECT_FALSE(panel->promptShown());
    panel->change();
    EXPECT_EQ(Body(), u"I saw the cat and quartz here, then zzxq\n");

    EXPECT_EQ(panel->badWord(), "zzxq");
    TypeWord("");
    panel->change();
    EXPECT_EQ(Body(), u"I saw the cat and quartz here, then \n") << "an empty word deletes the misspelt one";
    EXPECT_EQ(panel->badWord(), "");
    EXPECT_EQ(beeps, 1);
}

TEST_F(LBSpellDialogTest, LearnWritesThePersonalListAndIgnoreUnlearns)
{
    const QString word = QStringLiteral("blorfk");
    CheckFromStart(u"so blorfk here\n");
    ASSERT_EQ(panel->badWord(), word);
    panel->learn();
    QFile list(TestDictionaryFolder() + QStringLiteral("/en_US.dic"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("blorfk"));
    EXPECT_TRUE(Marked().isEmpty());
    EXPECT_EQ(panel->badWord(), "") << "no other misspelt word";
    // The old marks go first, so the empty result below belongs to the new check.
    document->clearSpelling();
    RunCheck();
    EXPECT_TRUE(Marked().isEmpty()) << "a later check passes the learnt word";

    // Ignore on a learnt word takes it back out of the list instead.
    panel->showBadWord(word);
    EXPECT_TRUE(document->spellChecker()->hasLearnedWord(word));
    panel->ignore();
    EXPECT_FALSE(document->spellChecker()->hasLearnedWord(word));
    EXPECT_TRUE(document->localDictionary().isEmpty());
    // The check runs on from the selection, so the caret goes back ahead of the word.
    Select(kBodyStart, kBodyStart);
    document->checkSpelling();
    EXPECT_EQ(panel->badWord(), word) << "a new check finds the word misspelt again";
}

TEST_F(LBSpellDialogTest, AtTheEndItShowsNoWordBeepsAndDoesNotWrap)
{
    CheckFromStart(u"teh\nfine\n");
    ASSERT_EQ(panel->badWord(), "teh");
    panel->continueCheck();
    EXPECT_EQ(panel->badWord(), "");
    EXPECT_FALSE(panel->promptShown());
    EXPECT_TRUE(panel->guesses().isEmpty());
    EXPECT_EQ(beeps, 1);
    panel->continueCheck();
    EXPECT_EQ(panel->badWord(), "");
    EXPECT_EQ(beeps, 2);
    // The selection is still "teh", 3 characters from the start of the body.
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart, 3));
}

TEST_F(LBSpellDialogTest, ClosingHidesThePanelAndShowingItAgainKeepsItsWord)
{
    CheckFromStart(u"so teh\n");
    LBSpellDialog::showSpelling();
    EXPECT_EQ(LBSpellDialog::spellingPanel(), panel);
    const QStringList guesses = panel->guesses();
    ASSERT_FALSE(guesses.isEmpty());
    panel->close();
    EXPECT_EQ(LBSpellDialog::spellingPanel(), nullptr);
    LBSpellDialog::showSpelling();
    EXPECT_EQ(&LBSpellDialog::sharedInstance(), panel);
    EXPECT_EQ(panel->badWord(), "teh");
    EXPECT_EQ(panel->guesses(), guesses);
}

TEST_F(LBSpellDialogTest, OnALockedNoteEveryCommandDoesNothing)
{
    CheckFromStart(u"so teh here\n");
    ASSERT_EQ(panel->badWord(), "teh");
    // Locked only after the check, so that a word is already showing when the commands are tried.
    document->setLocked(true);
    TypeWord("tea");
    panel->change();
    panel->continueCheck();
    panel->ignore();
    panel->learn();
    EXPECT_EQ(Body(), u"so teh here\n");
    // The panel reports what its field holds, the typed word, while the body keeps "teh".
    EXPECT_EQ(panel->badWord(), "tea");
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(document->localDictionary().isEmpty());
    EXPECT_FALSE(document->spellChecker()->hasLearnedWord(QStringLiteral("tea")));
    EXPECT_EQ(editor().selectionRange(), std::make_pair(kBodyStart + 3, 3));
}

} // namespace LBSpellDialogTests
