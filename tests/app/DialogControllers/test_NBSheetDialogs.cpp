/*
 * Opens the small sheets for links, web pages, tables, dates and help, works them as a person
 * would and checks what they answer. The link, web page and table sheets are opened by a static
 * function and answer through a callback with a success flag and the caller's context number; the
 * tests end each one with OK or Cancel. The date sheet answers through the preferences instead,
 * and help runs modally, so its tests queue a timer before they open it. Sheets that have ended
 * are deleted later, and TearDown runs those deletions so that none reaches into the next test.
 */
#include "DialogControllers/NBDateDialog.h"
#include "DialogControllers/NBDialogHelpDialog.h"
#include "DialogControllers/NBLinkDialog.h"
#include "DialogControllers/NBTableDialog.h"
#include "DialogControllers/NBWebPageDialog.h"

#include "BWPreferences.h"
#include "Controllers/NBPrefController.h"
#include "Model/NBDateText.h"
#include "SystemBeep.h"
#include "bwFileSupportCore.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace NBSheetDialogsTests {

const QString kNotebookGuid = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000D000A");
const QString kPageGuid = QStringLiteral("0A1B2C3D-0000-4000-8000-0000000D000B");

// What a sheet's target heard.
struct Heard {
    // Counted, so that a missing answer and a second one both show up, which the flag alone would
    // not tell.
    int calls = 0;
    bool success = false;
    uint32_t context = 0;
    QString address;
    QString name;
};

class SheetDialogTest : public ::testing::Test
{
protected:
    // The handler captures this fixture, so TearDown must take it off before the fixture is
    // destroyed.
    void SetUp() override { platform::SetBeepHandler([this] { ++beeps; }); }
    void TearDown() override
    {
        platform::SetBeepHandler(nullptr);
        // Sheets that ended go after the current event.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    NBLinkDialog::Finished linkRecorder()
    {
        // Address and name are copied while the callback runs, as the sheet does not outlast the
        // test. The old count is read before the assignment replaces the record, so a second
        // answer makes it 2.
        return [this](NBLinkDialog &dialog, bool success, uint32_t context) {
            heard = {heard.calls + 1, success, context, dialog.address(), dialog.name()};
        };
    }

    // Types into the field as a person does, replacing its text.
    static void type(QLineEdit *field, const QString &text)
    {
        // The first key replaces the selected text. An empty text would press no key and leave the
        // field as it was.
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    Heard heard;
    int beeps = 0;
};

// ---- Link and e-mail link ----

struct LinkCase {
    const char *what;
    QString address;         // given when the sheet opens
    QString name;
    // Without a value the field is left as the sheet filled it.
    std::optional<QString> typedAddress;
    QString expectedAddress;  // after OK
    QString expectedName;
};

TEST_F(SheetDialogTest, TheLinkSheetAnswersTheFinalLink)
{
    // An internal link carries a guid and a percent-encoded name for the notebook and again for
    // the page, each pair joined by "=".
    const QString internal = "hfquilo://" + kNotebookGuid + "=Work%20Log/" + kPageGuid + "=Plans";
    const LinkCase cases[] = {
        {"a web address typed in capitals", {}, "word", "WWW.example.org", "http://www.example.org", "word"},
        {"no name: the address names it", "www.example.org/a", {}, {}, "http://www.example.org/a",
         "www.example.org/a"},
        {"a file in the home folder", "file://localhost" + HomeFolderPath() + "/Notes/plan.txt", "plan", {},
         "file:~/Notes/plan.txt", "plan"},
        {"an address of another kind", "mailto:someone@example.org", "mail", {}, "mailto:someone@example.org",
         "mail"},
        {"an internal link keeps its address", internal, {}, {}, internal, "Work Log/Plans"},
    };
    for (const LinkCase &test : cases) {
        heard = {};
        NBLinkDialog *dialog = NBLinkDialog::editLink(test.address, test.name, nullptr, linkRecorder(), 7);
        if (test.typedAddress)
            type(dialog->addressField(), *test.typedAddress);
        // A click on a disabled button does nothing, so the single call expected next also proves
        // that OK was enabled.
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_EQ(heard.calls, 1) << test.what;
        EXPECT_TRUE(heard.success) << test.what;
        EXPECT_EQ(heard.context, 7u) << test.what;
        EXPECT_EQ(heard.address, test.expectedAddress) << test.what;
        EXPECT_EQ(heard.name, test.expectedName) << test.what;
    }
}

TEST_F(SheetDialogTest, AnInternalLinkShowsItsPathAndCannotBeEdited)
{
    const QString internal = "hfquilo://" + kNotebookGuid + "=Work%20Log/" + kPageGuid + "=Plans";
    NBLinkDialog *dialog = NBLinkDialog::editLink(internal, QStringLiteral("plans"), nullptr, linkRecorder(), 0);
    EXPECT_TRUE(dialog->isInternalLink());
    // The field shows just the two names, decoded and without their guids. That text could not be
    // turned back into the link, which is why the field is disabled.
    EXPECT_EQ(dialog->addressField()->text(), QStringLiteral("Work Log/Plans"));
    EXPECT_FALSE(dialog->addressField()->isEnabled());
    // The file button is looked up by the start of its label, so a change to that label must be
    // made here too.
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    const auto file = std::find_if(buttons.begin(), buttons.end(),
                                   [](const QPushButton *button) { return button->text().startsWith("Choose File"); });
    ASSERT_NE(file, buttons.end());
    EXPECT_FALSE((*file)->isEnabled());
    dialog->cancel();
}

TEST_F(SheetDialogTest, AChosenFileInTheHomeFolderComesBackRelativeAndNamed)
{
    NBLinkDialog *dialog = NBLinkDialog::editLink(QString(), QString(), nullptr, linkRecorder(), 0);
    // Hands the path over as a file panel would, without opening one.
    dialog->fileChosen(HomeFolderPath() + QStringLiteral("/Reports/2026 summary.final.pdf"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // The space is percent-encoded in the address but kept in the name. The name loses only its
    // last extension: "2026 summary.final.pdf" becomes "2026 summary.final".
    EXPECT_EQ(heard.address, QStringLiteral("file:~/Reports/2026%20summary.final.pdf"));
    EXPECT_EQ(heard.name, QStringLiteral("2026 summary.final"));
}

TEST_F(SheetDialogTest, AnEmptyAddressCannotBeConfirmed)
{
    NBLinkDialog *dialog = NBLinkDialog::editLink(QString(), QStringLiteral("word"), nullptr, linkRecorder(), 0);
    // A name alone is not enough to confirm; the button follows the address through each edit, in
    // both directions.
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    type(dialog->addressField(), QStringLiteral("x"));
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    QTest::keyClick(dialog->addressField(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    dialog->cancel();
}

TEST_F(SheetDialogTest, TheEmailSheetShowsTheBareIdentifierAndAnswersTheMessageLink)
{
    const struct {
        const char *what;
        QString address;
        std::optional<QString> typed;
        QString shown;
        QString expected;
    } cases[] = {
        {"a message link", "message://%3cid@x%3e", {}, "id@x", "message://%3cid@x%3e"},
        {"upper-case escapes", "MESSAGE://%3Cid@x%3E", {}, "id@x", "message://%3cid@x%3e"},
        {"an identifier in angle brackets", {}, "<id@x>", {}, "message://%3cid@x%3e"},
        {"a bare identifier", {}, "id@x", {}, "message://%3cid@x%3e"},
    };
    for (const auto &test : cases) {
        heard = {};
        NBLinkDialog *dialog = NBEmailLinkDialog::editLink(test.address, QString(), nullptr, linkRecorder(), 0);
        // "%3c" and "%3e" are the escaped angle brackets. The field leaves them out, and the
        // answer puts them back in lower case, whichever way the identifier was given.
        EXPECT_EQ(dialog->addressField()->text(), test.shown) << test.what;
        if (test.typed)
            type(dialog->addressField(), *test.typed);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_EQ(heard.address, test.expected) << test.what;
        // With no name given, the link is called "Message" and not after its address, as a web
        // link would be.
        EXPECT_EQ(heard.name, QStringLiteral("Message")) << test.what;
    }
}

TEST_F(SheetDialogTest, CancelStillReachesTheTargetButNotOneThatWent)
{
    NBLinkDialog *dialog = NBLinkDialog::editLink(QStringLiteral("www.example.org"), QString(), nullptr,
                                                  linkRecorder(), 42);
    // Escape counts as Cancel: the target hears it once, with success false and its own context
    // number.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(heard.calls, 1);
    EXPECT_FALSE(heard.success);
    EXPECT_EQ(heard.context, 42u);

    heard = {};
    auto target = std::make_unique<QObject>();
    NBLinkDialog *orphan = NBLinkDialog::editLink(QString(), QString(), target.get(), linkRecorder(), 0);
    // The target dies while the sheet is still open. The recorder itself would still work, so a
    // count of 0 shows that the sheet held the answer back.
    target.reset();
    orphan->cancel();
    EXPECT_EQ(heard.calls, 0);
}

// ---- Web page ----

TEST_F(SheetDialogTest, TheWebPageSheetAnswersTheAddressAndOffersOnlyWebPageFiles)
{
    std::optional<QString> address;
    const auto recorder = [&address](NBWebPageDialog &dialog, bool success, uint32_t) {
        if (success)
            address = dialog.address();
    };
    NBWebPageDialog *dialog = NBWebPageDialog::getWebPageLink(nullptr, nullptr, recorder, 0);
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    dialog->chooseFile();
    // chooseFile() returns with the panel still open, as a child of the sheet, so the test can
    // look at it and then dismiss it.
    auto *panel = dialog->findChild<QFileDialog *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->nameFilters(), QStringList{QStringLiteral("Web pages (*.html)")});
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFile);
    panel->reject();
    type(dialog->addressField(), QStringLiteral("Www.Example.org/page"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    // Only the leading "Www" is put in lower case; "Example" keeps its capital.
    EXPECT_EQ(address, QStringLiteral("http://www.Example.org/page"));

    // Emptied so that the first sheet's answer cannot pass for the second's.
    address.reset();
    dialog = NBWebPageDialog::getWebPageLink(nullptr, nullptr, recorder, 0);
    dialog->fileChosen(HomeFolderPath() + QStringLiteral("/Site/index.html"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_EQ(address, QStringLiteral("file:~/Site/index.html"));
}

// ---- Table ----

// The process starts with 3 by 3; other tests may have confirmed a size since.
TEST_F(SheetDialogTest, TheTableSheetOffersTheSizeLastConfirmed)
{
    std::optional<std::pair<uint64_t, uint64_t>> size;
    const auto recorder = [&size](NBTableDialog &dialog, bool success, uint32_t) {
        // A cancelled sheet empties the size, so after the earlier 6 by 2 an empty value proves
        // that the callback ran.
        size = success ? std::optional(std::make_pair(dialog.rowCount(), dialog.columnCount())) : std::nullopt;
    };
    NBTableDialog *first = NBTableDialog::getTableSize(nullptr, recorder, 0);
    first->rowField()->setValue(5);
    first->columnField()->setValue(2);
    QTest::mouseClick(first->okButton(), Qt::LeftButton);
    // One row more: the builder takes the heading row off when the look has none.
    EXPECT_EQ(size, std::make_pair(uint64_t(6), uint64_t(2)));

    NBTableDialog *next = NBTableDialog::getTableSize(nullptr, recorder, 0);
    // The field shows the 5 that was entered, not the 6 that was answered: the extra row is added
    // to the answer alone and does not grow from sheet to sheet.
    EXPECT_EQ(next->rowField()->value(), 5);
    EXPECT_EQ(next->columnField()->value(), 2);
    next->rowField()->setValue(9);
    next->cancel();
    EXPECT_EQ(size, std::nullopt);

    NBTableDialog *third = NBTableDialog::getTableSize(nullptr, recorder, 0);
    EXPECT_EQ(third->rowField()->value(), 5) << "a cancelled size is not remembered";
    third->cancel();
}

// ---- Insert date ----

TEST_F(SheetDialogTest, TheDateSheetShowsAndStoresTheChoicesOnlyOnOK)
{
    BWPreferences store;
    NBPrefController preferences(store);
    DateTextOptions stored;
    // The formats differ from one another, so a value shown in the wrong group of buttons would be
    // noticed. The time format is set although the time is off, to show that it is kept all the
    // same.
    stored.insertDay = true;
    stored.dayFormat = 1;
    stored.dateFormat = 5;
    stored.insertTime = false;
    stored.timeFormat = 4;
    preferences.setDateTextOptions(stored);

    // The test owns both date dialogs and deletes them at its end, so ok() and cancel() must leave
    // them alive.
    auto *shown = new NBDateDialog(preferences);
    EXPECT_TRUE(shown->useDayButton()->isChecked());
    EXPECT_EQ(shown->dayMatrix()->checkedId(), 1);
    EXPECT_EQ(shown->dateMatrix()->checkedId(), 5);
    EXPECT_EQ(shown->timeMatrix()->checkedId(), 4);
    EXPECT_FALSE(shown->useTimeButton()->isChecked());

    shown->useTimeButton()->setChecked(true);
    shown->upperMeridiemButton()->setChecked(true);
    shown->timeMatrix()->button(2)->setChecked(true);
    shown->cancel();
    EXPECT_FALSE(preferences.dateTextOptions().insertTime) << "Cancel stores nothing";

    // A new dialog starts from the stored options again, without the choices cancelled above.
    auto *confirmed = new NBDateDialog(preferences);
    confirmed->useTimeButton()->setChecked(true);
    confirmed->upperMeridiemButton()->setChecked(true);
    // The button's id is the format number, so button 2 is stored as timeFormat 2.
    confirmed->timeMatrix()->button(2)->setChecked(true);
    confirmed->useDayButton()->setChecked(false);
    confirmed->ok();
    const DateTextOptions after = preferences.dateTextOptions();
    EXPECT_FALSE(after.insertDay);
    // Switching the day off leaves its format at 1, ready for when it is switched on again.
    EXPECT_EQ(after.dayFormat, 1);
    EXPECT_TRUE(after.insertDate);
    EXPECT_EQ(after.dateFormat, 5);
    EXPECT_TRUE(after.insertTime);
    EXPECT_EQ(after.timeFormat, 2);
    EXPECT_TRUE(after.upperTime);
    delete shown;
    delete confirmed;
}

// ---- Help ----

TEST_F(SheetDialogTest, HelpWithoutATopicBeepsAndShowsNoWindow)
{
    bool windowShown = false;
    // Queued first, because a modal help window would hold giveHelp() until it is closed. Should
    // one appear, the timer runs inside its event loop, notes it and closes it, so the test cannot
    // hang.
    QTimer::singleShot(0, [&windowShown] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            windowShown = true;
            modal->close();
        }
    });
    NBDialogHelpDialog::giveHelp(QStringLiteral("HelpNothing"), QStringLiteral("Nothing"));
    // With no window the timer has not run yet; it runs here, while windowShown still exists.
    QCoreApplication::processEvents();
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(windowShown);
}

TEST_F(SheetDialogTest, EveryDialogsHelpKeyHasATopicShownUnderItsName)
{
    for (const char *key : {"HelpLink", "HelpEmailLink", "HelpWebPage", "HelpTable", "HelpDate", "HelpPageDate",
                            "HelpSort", "HelpStyle", "HelpSpelling"})
        EXPECT_TRUE(NBDialogHelpDialog::topicText(QString::fromLatin1(key))) << key;

    QString title;
    QString text;
    QTimer::singleShot(0, [&title, &text] {
        auto *help = qobject_cast<NBDialogHelpDialog *>(QApplication::activeModalWidget());
        // For any other window, or none, both strings stay empty and the checks below fail.
        if (!help)
            return;
        // Title and text are read before the window is closed, and giveHelp() returns after that,
        // so they are filled in when they are checked.
        title = help->windowTitle();
        text = help->textView()->toPlainText();
        help->close();
    });
    NBDialogHelpDialog::giveHelp(QStringLiteral("HelpLink"), QStringLiteral("Links"));
    EXPECT_EQ(title, QStringLiteral("Help for Links"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Links"))) << text.toStdString();
    EXPECT_EQ(beeps, 0);
}

} // namespace NBSheetDialogsTests
