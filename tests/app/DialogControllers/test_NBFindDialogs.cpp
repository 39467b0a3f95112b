/*
 * Drives the search dialog and the find-on-page panel through their own widgets and checks what
 * reaches the preferences, the page and the listeners. Both work on the one object that
 * TestPreferences() returns, so a value stored by one dialog is there for the next, and each
 * fixture resets in SetUp the values its tests start from. The search dialog hands over its
 * choices together on ok(), while the panel stays in use and hands over a text when its editing
 * ends. Both tell of a change with the notice hfquilo.updateSearch, which the tests count with a
 * recorder built before the action.
 */
#include "DialogControllers/NBFindDialog.h"
#include "DialogControllers/NBFindOnPageDialog.h"

#include "../Views/PageViewFixture.h"
#include "../Views/TextNoteViewFixture.h"

#include "BWPreferences.h"
#include "Model/NBTagManager.h"
#include "NoticeRecorder.h"
#include "SystemBeep.h"
#include "document/textFetch.h"
#include "knots/knot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace NBFindDialogsTests {

class FindDialogTest : public ::testing::Test
{
protected:
    // A date of 0 means no date: with both at 0 the dialog opens with its date range off. Scope,
    // whole words and ignore case are not reset here, so a test that reads them has to set them
    // first.
    void SetUp() override
    {
        NBPrefController &preferences = TestPreferences();
        preferences.setSearchString(QString());
        preferences.setSearchStartDate(0);
        preferences.setSearchEndDate(0);
        preferences.setSearchTags(false);
        preferences.setSearchTagGuid(QString());
    }

    // The tags are built from the store, so the store must stay declared before them: members are
    // built in this order and destroyed in reverse.
    BWPreferences store;
    NBTagManager tags{store};
};

// OK waits for something to search for: a string, a date range, any tag or one tag.
TEST_F(FindDialogTest, OkIsEnabledOnlyWithACriterion)
{
    struct Case {
        const char *name;
        QString text;
        bool dates;
        bool anyTag;
        // Item n of the popup stands for orderedTags()[n - 1], as item 0 is taken.
        int tagItem;  // 0 "No tag"
        bool enabled;
    } cases[] = {
        {"nothing", {}, false, false, 0, false},
        {"a string", QStringLiteral("x"), false, false, 0, true},
        {"a date range", {}, true, false, 0, true},
        {"any tag", {}, false, true, 0, true},
        {"one tag", {}, false, false, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NBFindDialog dialog(TestPreferences(), tags);
        // The last case picks item 1, so the popup needs at least one tag after "No tag".
        ASSERT_GT(dialog.tagPopup()->count(), 1);
        dialog.findField()->setText(c.text);
        dialog.useDatesButton()->setChecked(c.dates);
        dialog.searchTagsButton()->setChecked(c.anyTag);
        dialog.tagPopup()->setCurrentIndex(c.tagItem);
        // The rule and the button are checked apart: the button must have followed the setters
        // above without any further call.
        EXPECT_EQ(dialog.haveSearchCriteria(), c.enabled);
        EXPECT_EQ(dialog.okButton()->isEnabled(), c.enabled);
    }
}

// Each insert-code item puts its code at the caret; "^g" and "^c" replace
// the whole string.
TEST_F(FindDialogTest, InsertCodesPutTheirCodesInTheField)
{
    // The position in this table is the number passed to insertCode(). It ends at 8; 9 and 10
    // replace the whole string and are handled where the expected text is built, so the table is
    // not read for them.
    const QString codes[] = {QStringLiteral("^^"), QStringLiteral("\u2014"), QStringLiteral("\u2013"),
                             QStringLiteral("^l"), QStringLiteral("\u2011"), QStringLiteral("\u00A0"),
                             QStringLiteral("^p"), QStringLiteral("^t"),     QStringLiteral("^-")};
    for (int tag = 0; tag < 11; ++tag) {
        SCOPED_TRACE(tag);
        NBFindDialog dialog(TestPreferences(), tags);
        dialog.findField()->setText(QStringLiteral("abcd"));
        // Selects "bc", so a code has to take the place of the selection and leave the rest: 6
        // turns "abcd" into "a^pd", while 9 leaves just "^g".
        dialog.findField()->setSelection(1, 2);
        dialog.insertCode(tag);
        const QString expected = tag == 9 ? QStringLiteral("^g") : tag == 10 ? QStringLiteral("^c")
                                                                          : QStringLiteral("a") + codes[tag] + "d";
        EXPECT_EQ(dialog.findField()->text(), expected);
        EXPECT_TRUE(dialog.okButton()->isEnabled());
    }
}

// OK stores the choices; the dialog opens with them again.
TEST_F(FindDialogTest, OkStoresTheChoicesAndTheDialogShowsThemAgain)
{
    const std::vector<std::shared_ptr<NBTag>> &ordered = tags.orderedTags();
    // Popup item 3, chosen below, is the third tag, ordered[2], so three tags must exist.
    ASSERT_GT(ordered.size(), 2u);
    NoticeRecorder updates(QStringLiteral("hfquilo.updateSearch"));
    {
        NBFindDialog dialog(TestPreferences(), tags);
        dialog.findField()->setText(QStringLiteral("walrus"));
        dialog.scopePopup()->setCurrentIndex(2);
        dialog.useDatesButton()->setChecked(true);
        dialog.startDateField()->setDate(QDate(2026, 3, 1));
        dialog.endDateField()->setDate(QDate(2026, 3, 31));
        dialog.useModDateButton()->setChecked(true);
        dialog.tagPopup()->setCurrentIndex(3);
        dialog.wholeWordsButton()->setChecked(true);
        dialog.ignoreCaseButton()->setChecked(false);
        dialog.ok();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const NBPrefController &preferences = TestPreferences();
    EXPECT_EQ(preferences.searchString(), QStringLiteral("walrus"));
    EXPECT_EQ(preferences.searchScope(), 2);
    // Dates are stored as one decimal number, year * 10000 + month * 100 + day: 1 March 2026 gives
    // 20260000 + 300 + 1.
    EXPECT_EQ(preferences.searchStartDate(), 20260301u);
    EXPECT_EQ(preferences.searchEndDate(), 20260331u);
    EXPECT_TRUE(preferences.searchUseModDate());
    EXPECT_EQ(preferences.searchTagGuid(), ordered[2]->guid());
    EXPECT_TRUE(preferences.wholeWords());
    EXPECT_FALSE(preferences.ignoreCase());
    // One OK posts one notice, however many of the choices changed.
    EXPECT_EQ(updates.notices.size(), 1);

    // The first dialog is gone by now, so whatever this one shows can only come from the
    // preferences.
    NBFindDialog again(TestPreferences(), tags);
    EXPECT_EQ(again.findField()->text(), QStringLiteral("walrus"));
    EXPECT_EQ(again.scopePopup()->currentIndex(), 2);
    EXPECT_TRUE(again.useDatesButton()->isChecked());
    EXPECT_EQ(again.startDateField()->date(), QDate(2026, 3, 1));
    EXPECT_EQ(again.endDateField()->date(), QDate(2026, 3, 31));
    EXPECT_EQ(again.tagPopup()->currentIndex(), 3);
    EXPECT_TRUE(again.wholeWordsButton()->isChecked());
    EXPECT_FALSE(again.ignoreCaseButton()->isChecked());

    // Without a range the start shows a week before the end.
    TestPreferences().setSearchStartDate(0);
    TestPreferences().setSearchEndDate(0);
    NBFindDialog week(TestPreferences(), tags);
    EXPECT_FALSE(week.useDatesButton()->isChecked());
    // daysTo() is signed: 7 also proves that the start lies before the end, as swapped dates would
    // give -7.
    EXPECT_EQ(week.startDateField()->date().daysTo(week.endDateField()->date()), 7);
}

// The panel lives strictly inside the life of the page view: it is made after the base SetUp and
// dropped before the base TearDown. It gets its page by calling a function, so it works with the
// view the fixture holds at the time of the call.
class FindOnPageTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<FocusedPageViewTest>::SetUp();
        NBPrefController &preferences = TestPreferences();
        preferences.setSearchString(QString());
        preferences.setReplaceString(QString());
        // The search dialog's tests change these two in the same preferences, so the panel's tests
        // set them to known values.
        preferences.setIgnoreCase(true);
        preferences.setWholeWords(false);
        platform::SetBeepHandler([this] { ++beeps; });
        panel = std::make_unique<NBFindOnPageDialog>(TestPreferences(), store, [this] { return pageView; });
    }
    void TearDown() override
    {
        // The order counts: the panel goes while the view it can ask for still exists, and the
        // beep handler, which captures this fixture, goes before the fixture does. Background
        // tasks are stopped before the base class clears up the page.
        panel.reset();
        platform::SetBeepHandler(nullptr);
        pageView->stopBackgroundTasks();
        WithTextNoteViews<FocusedPageViewTest>::TearDown();
    }
    // Shows the page with the note typed in, and the panel active on it.
    void typeIn(const std::shared_ptr<NBNote> &note)
    {
        showFocused(page);
        viewOf(note)->becomeFirstResponder(0);
        ASSERT_EQ(pageView->typingNote(), note);
        // The event is sent straight to the panel, which need not be shown for it. After a change
        // to the page, such as a locked section, calling typeIn() again gives the panel a new
        // activation to set its buttons by.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(panel.get(), &activate);
    }
    QString textOf(const std::shared_ptr<NBNote> &note)
    {
        NBLumaretDocument &document = documentOf(note);
        LumaretDoc *engine = document.lumaretDoc();
        // Reads the engine's own text, not what a view shows. The closing newline is part of it,
        // so a note made from "cat, cat and cat" reads back with "\n" at its end.
        return RawTextString(engine, KnotLimitCp(engine, 0), engine->userLength);
    }

    BWPreferences store;
    std::unique_ptr<NBFindOnPageDialog> panel;
    int beeps = 0;
};

// Typing enables Find at once; the search learns the text only when the
// editing ends, and the panel's own notice does not come back to it.
TEST_F(FindOnPageTest, TypedTextIsPendingUntilTheEditingEnds)
{
    panel->show();
    panel->activateWindow();
    // Editing ends when the field loses the focus, and focus moves between fields only in an
    // active window; without this wait the later steps would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    panel->findField()->setFocus();
    NoticeRecorder updates(QStringLiteral("hfquilo.updateSearch"));
    QTest::keyClicks(panel->findField(), QStringLiteral("seal"));
    EXPECT_TRUE(panel->findButton()->isEnabled());
    // Until the editing ends the typed text lives in the panel alone: the preferences are still
    // empty and no notice has gone out.
    EXPECT_EQ(panel->pendingFindString(), QStringLiteral("seal"));
    EXPECT_TRUE(TestPreferences().searchString().isEmpty());
    EXPECT_TRUE(updates.notices.isEmpty());
    // Taking the focus away ends the editing of the find field, which stores the text and posts
    // the one notice.
    panel->replaceField()->setFocus();
    EXPECT_EQ(TestPreferences().searchString(), QStringLiteral("seal"));
    ASSERT_EQ(updates.notices.size(), 1);
    // The panel names itself as the sender, which sets its notice apart from one like the notice
    // posted below without a sender.
    EXPECT_EQ(updates.notices[0].object, static_cast<void *>(panel.get()));

    // A change made by the search across notebooks shows up in the panel.
    TestPreferences().setSearchString(QStringLiteral("walrus\t"));
    platform::Center().postNotification(QStringLiteral("hfquilo.updateSearch"));
    // A tab character in the stored string is shown as its code "^t", so the field holds two
    // visible characters for it.
    EXPECT_EQ(panel->findField()->text(), QStringLiteral("walrus^t"));
}

// Replace All tells how many it replaced, and nothing when it replaced none;
// the replace buttons stay off on a page of a locked section.
TEST_F(FindOnPageTest, ReplaceAllCountsAndALockedSectionReplacesNothing)
{
    const auto note = addTextNote({50, 60, 300, 16}, QStringLiteral("cat, cat and cat"));
    typeIn(note);
    panel->setFindString(QStringLiteral("cat"));
    panel->setReplaceString(QStringLiteral("dog"));
    EXPECT_TRUE(panel->replaceAllButton()->isEnabled());
    // No Find has run yet, so there is no match for Replace to act on; Replace All needs none and
    // is already on.
    EXPECT_FALSE(panel->replaceButton()->isEnabled());
    panel->replace(NBFindOnPageDialog::kReplaceAll);
    EXPECT_EQ(panel->countField()->text(), QStringLiteral("3 replaced"));
    EXPECT_EQ(textOf(note), QStringLiteral("dog, dog and dog\n"));
    // No "cat" is left after the first pass. The count field is emptied, so neither "0 replaced"
    // nor the old "3 replaced" stays in it.
    panel->replace(NBFindOnPageDialog::kReplaceAll);
    EXPECT_TRUE(panel->countField()->text().isEmpty());

    section->setLockedForUI(true);
    // The lock alone is not what the buttons are checked after: the panel is activated once more,
    // with the section now locked.
    typeIn(note);
    EXPECT_FALSE(panel->replaceAllButton()->isEnabled());
    EXPECT_FALSE(panel->replaceButton()->isEnabled());
    EXPECT_FALSE(panel->replaceFindButton()->isEnabled());
    section->setLockedForUI(false);
}

// "^g" stands for the whole find text and means nothing as a replacement.
TEST_F(FindOnPageTest, PictureCodeReplacesTheFindTextOnly)
{
    panel->show();
    panel->setFindString(QStringLiteral("walrus"));
    panel->setReplaceString(QStringLiteral("seal"));
    panel->replaceField()->setFocus();
    // A code goes to the field that has the focus. Here that is the replace field, which must keep
    // "seal" unchanged.
    panel->insertCode(9);
    EXPECT_EQ(panel->replaceField()->text(), QStringLiteral("seal"));
    panel->findField()->setFocus();
    panel->insertCode(9);
    EXPECT_EQ(panel->findField()->text(), QStringLiteral("^g"));
    // An inserted code is stored at once, though the find field still has the focus; typed text
    // would wait for the editing to end.
    EXPECT_EQ(TestPreferences().searchString(), QStringLiteral("^g"));
    panel->replaceField()->setFocus();
    // Puts the caret before "seal" with nothing selected, so the code is added in front and
    // replaces nothing.
    panel->replaceField()->setCursorPosition(0);
    panel->insertCode(6);
    EXPECT_EQ(panel->replaceField()->text(), QStringLiteral("^pseal"));
    EXPECT_EQ(TestPreferences().replaceString(), QStringLiteral("^pseal"));
}

// From the top: the first Find after a change starts at the page's top, the
// next goes on; a failing Find beeps and the next one starts anew. Closing
// hides the panel with its texts.
TEST_F(FindOnPageTest, FindStartsAtTheTopAfterAChangeAndGoesOnAfterwards)
{
    const auto top = addTextNote({50, 60, 300, 16}, QStringLiteral("a walrus"));
    const auto below = addTextNote({50, 200, 300, 16}, QStringLiteral("another walrus"));
    // Typing starts in the lower note, so reaching the upper one first shows that the search began
    // at the page's top and not at the caret.
    typeIn(below);
    panel->fromStartButton()->setChecked(true);
    // setChecked() does not emit clicked(), so the test has the panel take over the option by an
    // explicit call.
    panel->updateSearchOption();
    panel->setFindString(QStringLiteral("walrus"));
    panel->find();
    // A match moves the typing to its note, so typingNote() tells where the search has got to.
    EXPECT_EQ(pageView->typingNote(), top);
    EXPECT_FALSE(panel->newFind());
    panel->find();
    EXPECT_EQ(pageView->typingNote(), below);
    EXPECT_EQ(beeps, 0);
    // Each note holds one match, so the third Find has nothing left: it beeps and sets newFind(),
    // and the fourth is back at the upper note.
    panel->find();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(panel->newFind());
    panel->find();
    EXPECT_EQ(pageView->typingNote(), top);

    panel->show();
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->findField()->text(), QStringLiteral("walrus"));
}

} // namespace NBFindDialogsTests
