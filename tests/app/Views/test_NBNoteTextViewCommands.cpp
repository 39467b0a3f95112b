/*
 * Runs menu, toolbar and panel commands on text notes and checks what ends up in the document, the
 * clipboard, the preferences or the menu items. A test typically takes a note from the fixture,
 * sets a selection through the pane editor, starts the command by its action name and reads the
 * result back from the document. Character and picture properties are read from the current
 * selection, so the helpers and tests select again before reading. Preferences, clipboard, brush
 * and colour panel are shared by the process, so their state can pass from one step or test to the
 * next.
 */
#include "TextActionsFixture.h"

#include "Controllers/NBPrefController.h"
#include "Controllers/Q3FileController.h"
#include "Core/internalLink.h"
#include "FormatPanelControllers/NBPropertyCache.h"
#include "Model/NBTextStyles.h"
#include "LBPaneEditor.h"
#include "Model/NBNoteClipboard.h"
#include "NoticeRecorder.h"
#include "OtherSources/colorPanelClient.h"
#include "PasteboardTypes.h"
#include "bwKolor.h"
#include "bwPasteboard.h"
#include "bwQtColor.h"
#include "bwSharedPanels.h"
#include "document/textFetch.h"
#include "formatting/brush.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "text/visibleText.h"

#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <vector>

// The text's commands beyond formatting, lists and tables: pictures, the shown
// structure and marks, finding, bookmark links, special characters, the
// toolbar's character formats, the brush across texts and the colour panel.
namespace NBNoteTextViewCommandsTests {

// Adds two readers of the current formatting to the shared fixture; both work on the note's pane,
// one from the selection as it stands, the other after moving it.
class TextCommandsTest : public NBNoteTextViewActionsTests::TextActionsTest
{
protected:
    // The character switch of the selection (0 when mixed or off).
    int style(const std::shared_ptr<NBNote> &note, const char *key)
    {
        // A key missing from the map gives an invalid QVariant, which toInt turns into 0, so a
        // missing switch reads like one that is off. The properties are dereferenced unchecked, so
        // call this only with a selection that has some.
        return documentOf(note).characterProperties(textOf(note).pane(), false)->value(QLatin1String(key)).toInt();
    }
    std::optional<QVariantMap> pictureFormat(const std::shared_ptr<NBNote> &note)
    {
        // The last character before userLength closes the text, so a picture inserted at the end
        // sits at userLength - 2. The call leaves the picture selected, which callers also use to
        // aim the next command.
        editorOf(note).setSelection(documentOf(note).userLength() - 2, 1);
        return documentOf(note).pictureProperties(textOf(note).pane());
    }
};

// The cases run in order on one picture, so each starts from the format left by the one before:
// the fit case, for example, has to take the check mark over from 200.
TEST_F(TextCommandsTest, APictureTakesItsSizeAndPlaceOnTheLineWithTheItemChecked)
{
    const auto note = focusedNote(QStringLiteral("A picture: "));
    insertPicture(note);
    struct Case {
        const char *action;
        int64_t tag;
        const char *key;
        QVariant value;
    };
    // A positive scale tag is expected back multiplied by 12700, so 50 gives 635000 and 200 gives
    // 2540000. Tag -1 sets the scale_fit flag instead, and an alignment tag is stored unchanged.
    const Case cases[] = {
        {"scalePicture", 50, "x_scale", 50 * 12700},
        {"scalePicture", 200, "x_scale", 200 * 12700},
        {"scalePicture", -1, "scale_fit", true},
        {"verticalAlign", 1, "x_align", 1},
        {"verticalAlign", 2, "x_align", 2},
    };
    // The items of each submenu: only the one of the picture's value is checked.
    const std::vector<int64_t> scaleTags = {25, 50, 100, 200, -1};
    const std::vector<int64_t> alignTags = {0, 1, 2, 3};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.action << " " << c.tag);
        // Called only to select the picture for the command; the returned format is not needed
        // here.
        pictureFormat(note);
        ASSERT_TRUE(run(note, QLatin1String(c.action), c.tag));
        const std::optional<QVariantMap> format = pictureFormat(note);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->value(QLatin1String(c.key)), c.value);
        // Drops the properties held by the shared cache, so the validation below cannot judge by
        // values from before the command.
        NBPropertyCache::sharedInstance().releaseProperties();
        const QString action = QLatin1String(c.action);
        // After tag 200, for instance, the entries 25, 50, 100 and -1 must come out unchecked and
        // only 200 checked, though each of them stays enabled.
        for (const int64_t tag : action == QLatin1String("scalePicture") ? scaleTags : alignTags) {
            QAction *entry = item(action, tag);
            EXPECT_TRUE(textOf(note).validateMenuItem(action, entry));
            EXPECT_EQ(entry->isChecked(), tag == c.tag) << tag;
        }
    }
    // Text selected: the items are off and show no mark.
    editorOf(note).setSelection(bodyStart(note), 3);
    // Tag 2 is the alignment the last case gave the picture. The entry is made checkable and
    // checked by hand first, so finding it unchecked afterwards proves that validation removed the
    // mark.
    QAction *entry = item(QStringLiteral("verticalAlign"), 2);
    entry->setCheckable(true);
    entry->setChecked(true);
    EXPECT_FALSE(textOf(note).validateMenuItem(QStringLiteral("verticalAlign"), entry));
    EXPECT_FALSE(entry->isChecked());
}

TEST_F(TextCommandsTest, TheStructureShowsKnotsAndMarksAndHidesTheKnotsAgain)
{
    const auto note = focusedNote(QStringLiteral("Marked words"));
    // A reference to the pane's own options, so the checks after each command see the new values
    // without fetching them again.
    const DisplayOptions &options = textOf(note).pane()->displayOptions;
    ASSERT_EQ(options.showEverything, 0);
    ASSERT_EQ(options.showMarks, 0);
    ASSERT_TRUE(run(note, QStringLiteral("showStructure")));
    EXPECT_EQ(options.showEverything, 1);
    EXPECT_EQ(options.showMarks, 1);
    ASSERT_TRUE(run(note, QStringLiteral("showStructure")));
    EXPECT_EQ(options.showEverything, 0);
    // The two switches are not symmetrical: the first run turns both on, the second takes back
    // showEverything only.
    EXPECT_EQ(options.showMarks, 1);
}

TEST_F(TextCommandsTest, InvisibleMarksFollowThePreferenceExceptInTheHelpNotebook)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    // The preference outlives the test, so it is set back to false however the test ends; the
    // first check below relies on that value.
    const auto restore = qScopeGuard([&] { preferences.setShowInvisibles(false); });
    const auto note = focusedNote(QStringLiteral("Some text"));
    const auto shown = [&] { return documentOf(note).showingMarks(textOf(note).pane()); };
    EXPECT_FALSE(shown());
    preferences.setShowInvisibles(true);
    // The text on screen takes up the stored preference when this notification arrives, so it is
    // posted after the value is set.
    platform::Center().postNotification(QStringLiteral("hfquilo.toggleInvisibles"));
    EXPECT_TRUE(shown());
    // A text shown anew takes the preference at once.
    reloadPage();
    EXPECT_TRUE(shown());
    preferences.setShowInvisibles(false);
    platform::Center().postNotification(QStringLiteral("hfquilo.toggleInvisibles"));
    EXPECT_FALSE(shown());

    // The marks are hidden at this point, so they must stay hidden although the preference is
    // turned on and announced just as before.
    notebook->setNotebookType(kNotebookTypeHelp);
    preferences.setShowInvisibles(true);
    platform::Center().postNotification(QStringLiteral("hfquilo.toggleInvisibles"));
    EXPECT_FALSE(shown());
    notebook->setNotebookType(kNotebookTypeUser);
}

TEST_F(TextCommandsTest, TheFindStringIsTheFirstParagraphOfTheSelection)
{
    NBPrefController &preferences = NBPrefController::sharedInstance();
    const QString kept = preferences.searchString();
    const auto restore = qScopeGuard([&] { preferences.setSearchString(kept); });
    const auto note = focusedNote(QStringLiteral("Find me\nnot me"));
    struct Case {
        int32_t first;
        int32_t length;
        // Empty: the string is left as it was, and nobody is told.
        const char *found;
    };
    // "Find me" fills offsets 0 to 6, the break is at 7 and "not me" runs from 8 to 13. A
    // selection of 6 from offset 5 covers "me", the break and "not", and so yields "me"; the break
    // alone yields nothing.
    const Case cases[] = {{0, 14, "Find me"}, {5, 6, "me"}, {8, 6, "not me"}, {7, 1, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.found);
        // Set again in each round, so a string found by an earlier case cannot pass for the result
        // of this one.
        preferences.setSearchString(QStringLiteral("before"));
        NoticeRecorder notices(QStringLiteral("hfquilo.updateSearch"));
        editorOf(note).setSelection(bodyStart(note) + c.first, c.length);
        ASSERT_TRUE(run(note, QStringLiteral("setFindString")));
        const bool found = *c.found != 0;
        EXPECT_EQ(preferences.searchString(), found ? QLatin1String(c.found) : QStringLiteral("before"));
        EXPECT_EQ(notices.notices.size(), found ? 1 : 0);
    }
    // A bare caret has no text to offer, so the command is disabled. That differs from selecting
    // only a break, where it runs but changes nothing.
    editorOf(note).setSelection(bodyStart(note) + 2, 0);
    EXPECT_FALSE(enabled(note, QStringLiteral("setFindString")));
}

TEST_F(TextCommandsTest, TheLinkToTheBookmarkAtTheSelectionIsCopiedWithItsName)
{
    const auto note = focusedNote(QStringLiteral("Intro\nChapter one\nMore text"));
    LBPaneEditor &editor = editorOf(note);
    // A bookmark before the chapter's words, selected as a click on it selects it.
    const int32_t marked = bodyStart(note) + 6;
    editor.setSelection(marked, 0);
    editor.createBookmark(QString());
    // The caret stands behind the new bookmark, so after - marked is the number of positions it
    // takes up, and selecting that range selects exactly the bookmark.
    const int32_t after = editor.selectionRange().first;
    ASSERT_GT(after, marked);
    // A caret inside "Intro" is not at a bookmark, so there is no link to copy.
    editor.setSelection(bodyStart(note) + 1, 0);
    EXPECT_FALSE(enabled(note, QStringLiteral("copyBookmarkLink")));
    editor.setSelection(marked, after - marked);
    // Emptied first, so that whatever is found afterwards was put there by the command.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(run(note, QStringLiteral("copyBookmarkLink")));

    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->hasFormat(QLatin1String(kLinkPasteboardType)));
    const QString link = QString::fromUtf8(copied->data(QLatin1String(kLinkPasteboardType)));
    EXPECT_EQ(copied->text(), link);
    // The bookmark was created with a null name, so the name expected with the link is the text of
    // the paragraph that follows the bookmark.
    EXPECT_EQ(QString::fromUtf8(copied->data(QLatin1String(platform::kPasteboardTypeUrlName))), QStringLiteral("Chapter one"));
    // Followed, the link reaches the bookmark.
    InternalLinkInfo info;
    ASSERT_EQ(IdentifyInternalLink(link, info, false), 4);
    EXPECT_EQ(info.targetGuid, note->guid());
    // The link's extra part is the key that leads back to the bookmark; the result is a pair of
    // start and length.
    const auto bookmark = viewOf(note)->rangeOfBookmark(info.extra);
    ASSERT_TRUE(bookmark);
    LumaretDoc *engine = documentOf(note).lumaretDoc();
    // Start plus length is the first position after the bookmark. The text fetched from there runs
    // to the end of the note, "More text" included, hence startsWith rather than equality.
    EXPECT_TRUE(ExtractPlainText({engine, bookmark->first + bookmark->second, engine->userLength}, false)
                    .startsWith(QStringLiteral("Chapter one")));
}

TEST_F(TextCommandsTest, ASpecialCharacterIsTypedFromTheItemsTitle)
{
    struct Case {
        QString title;
        QString typed;
    };
    // Only the character before the spaces is typed, not the description after them. The clef
    // takes two UTF-16 units, so taking just the first unit of the title would insert half a
    // character. An empty title types nothing and leaves "ab".
    const Case cases[] = {
        {QStringLiteral("\u00A9  Copyright"), QStringLiteral("\u00A9")},
        // A character beyond 16 bits is typed whole.
        {QStringLiteral("\U0001D11E  Clef"), QStringLiteral("\U0001D11E")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const auto note = focusedNote(QStringLiteral("ab"));
        editorOf(note).setSelection(bodyStart(note) + 1, 0);
        QAction *sender = item(QStringLiteral("insertSpecialCharacter"));
        sender->setText(c.title);
        ASSERT_TRUE(textOf(note).validateMenuItem(QStringLiteral("insertSpecialCharacter"), sender));
        // The sender is passed on directly because the command reads the character from its title.
        textOf(note).performAction(QStringLiteral("insertSpecialCharacter"), sender);
        EXPECT_EQ(plainText(note), u'a' + c.typed + u'b');
        // Each case gets a fresh note, so the deleted one is also taken off the screen before the
        // next is added.
        page->deleteNote(note);
        reloadPage();
    }
}

TEST_F(TextCommandsTest, AParagraphGoesBeforeTheTableAsOneStep)
{
    const auto note = focusedNote(QStringLiteral("Table:"));
    ASSERT_TRUE(CreateTable(documentOf(note), 2, 2));
    KnotInfo table{};
    LumaretDoc *engine = documentOf(note).lumaretDoc();
    // "Table:" takes offsets 0 to 5, so offset 7 is probed as a place in the table. The lookup
    // must succeed before firstCp can be used as the table's real start.
    ASSERT_TRUE(FetchKnot(engine, bodyStart(note) + 7, &table, kKnotTable));
    const int32_t tableStart = table.firstCp;
    editorOf(note).setSelection(tableStart + 1, 0);
    ASSERT_TRUE(run(note, QStringLiteral("insertBeforeTable")));
    EXPECT_EQ(undoTitle(), QStringLiteral("Insert"));
    // The caret stands in the new empty paragraph where the table began.
    EXPECT_EQ(editorOf(note).selectionRange(), std::make_pair(tableStart, 0));
    EXPECT_EQ(CharacterAtCp(engine, tableStart), u'\n');
    // The new paragraph is a single character, so the same table must now start exactly one
    // position later.
    ASSERT_TRUE(FetchKnot(engine, tableStart + 1, &table, kKnotTable));
    EXPECT_EQ(table.firstCp, tableStart + 1);
}

TEST_F(TextCommandsTest, TheCharacterFormatControlSwitchesStylesOrMakesThemPlain)
{
    const auto note = focusedNote(QStringLiteral("styled words"));
    std::vector<std::unique_ptr<QAction>> owned;
    QList<QAction *> segments;
    // One checkable action stands for each segment: 0 is plain and 1 to 6 match the keys below,
    // hence keys[segment - 1]. The vector owns the actions, while the list passed to the control
    // holds plain pointers to them.
    for (int segment = 0; segment < 7; ++segment) {
        owned.push_back(std::make_unique<QAction>());
        owned.back()->setCheckable(true);
        segments.append(owned.back().get());
    }
    const char *keys[] = {"bold", "italic", "under", "strike", "outline", "shadow"};
    const int32_t start = bodyStart(note);
    for (qsizetype segment = 1; segment <= 6; ++segment) {
        SCOPED_TRACE(keys[segment - 1]);
        editorOf(note).setSelection(start, 6);
        textOf(note).setCharFormat(segments, segment);
        // "styled" is selected again before the check, so the reading does not depend on where the
        // command left the selection. The styles add up over the rounds.
        editorOf(note).setSelection(start, 6);
        EXPECT_NE(style(note, keys[segment - 1]), 0);
    }
    editorOf(note).setSelection(start, 6);
    // Segment 2 is italic, which is already on, so choosing it a second time must switch it off.
    textOf(note).setCharFormat(segments, 2);
    editorOf(note).setSelection(start, 6);
    EXPECT_EQ(style(note, "italic"), 0);
    // Segment 0 makes the text plain, and is no lasting choice.
    segments.first()->setChecked(true);
    textOf(note).setCharFormat(segments, 0);
    editorOf(note).setSelection(start, 6);
    // Five styles were still on after italic was removed, so this shows that plain clears them
    // together.
    for (const char *key : keys)
        EXPECT_EQ(style(note, key), 0) << key;
    EXPECT_FALSE(segments.first()->isChecked());
}

// A brush that painted a text as it took the focus is armed again when a click
// takes the focus on to another text, which it paints too; cleared, it is not.
TEST_F(TextCommandsTest, AClickFromAPaintedTextToAnotherPaintsThatOneTooUntilTheBrushIsCleared)
{
    const auto source = addTextNote({40, 20, 300, 0}, QStringLiteral("Bold words"));
    const auto first = addTextNote({40, 160, 300, 0}, QStringLiteral("first target"));
    const auto second = addTextNote({40, 300, 300, 0}, QStringLiteral("second target"));
    reloadPage();
    focus(source);
    editorOf(source).setSelection(bodyStart(source), 4);
    documentOf(source).applyCharacterFormat(textOf(source).pane(), QStringLiteral("bold"), true);
    ASSERT_TRUE(run(source, QStringLiteral("loadBrush"), 0));
    // Each note's last word is what its selection holds when it takes the focus.
    const auto aim = [&](const std::shared_ptr<NBNote> &note) {
        // These texts end in "target", six letters before the closing character, so the selection
        // starts at userLength - 7 and has length 6.
        editorOf(note).setSelection(documentOf(note).userLength() - 7, 6);
    };
    const auto painted = [&](const std::shared_ptr<NBNote> &note) {
        aim(note);
        return style(note, "bold") != 0;
    };
    // A click on a note's first word, away from its last.
    const auto clickInto = [&](const std::shared_ptr<NBNote> &note) {
        // The point near the top left corner falls in the first word. The brush has to paint the
        // last word, selected beforehand, as the focus arrives and before the click moves the
        // selection.
        QTest::mouseClick(&textOf(note), Qt::LeftButton, Qt::NoModifier, QPoint(3, 6));
        QApplication::processEvents();
    };
    aim(first);
    aim(second);
    // Takes the focus away from the texts, so that focusing the first one below is a real change
    // of focus and sets off the painting.
    pageView->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // Nothing may touch the first text's selection before the click: a
    // change of selection empties the brush.
    g_brushArmed = true;
    focus(first);
    // Painting uses up the armed state, so the second text can be painted only if the click arms
    // the brush again.
    EXPECT_FALSE(g_brushArmed);
    clickInto(second);
    EXPECT_TRUE(painted(second));
    EXPECT_TRUE(painted(first));

    // Cleared while a painted text has the focus, the brush stays unarmed.
    const auto third = addTextNote({40, 440, 300, 0}, QStringLiteral("third target"));
    const auto fourth = addTextNote({40, 580, 300, 0}, QStringLiteral("fourth target"));
    reloadPage();
    aim(third);
    aim(fourth);
    g_brushArmed = true;
    focus(third);
    ClearBrush();
    clickInto(fourth);
    EXPECT_FALSE(g_brushArmed);
    EXPECT_FALSE(painted(fourth));
    // The third text shows that the brush did paint before it was cleared, so the unpainted fourth
    // is due to ClearBrush and not to an idle brush.
    EXPECT_TRUE(painted(third));
}

TEST_F(TextCommandsTest, ThePanelsColourReachesTheTextUnlessAWorkbenchWellTakesIt)
{
    const auto note = focusedNote(QStringLiteral("coloured words"));
    const int32_t start = bodyStart(note);
    const auto colourOfWord = [&] {
        editorOf(note).setSelection(start, 8);
        return documentOf(note).characterProperties(textOf(note).pane(), false)->value(QStringLiteral("color")).toUInt();
    };
    const auto pick = [&](const QColor &colour) {
        editorOf(note).setSelection(start, 8);
        // Changing the panel's colour makes the dialog emit its change signal, as a choice by the
        // user would; the events are then run so the colour can reach the text.
        SharedColorPanel()->setCurrentColor(colour);
        QApplication::processEvents();
    };
    // The panel is shared, so it is closed even when a failed assertion leaves the test early.
    const auto closePanel = qScopeGuard([] { DismissColorPanel(); });
    editorOf(note).setSelection(start, 8);
    ASSERT_TRUE(run(note, QStringLiteral("showColors")));
    pick(Qt::red);
    EXPECT_EQ(colourOfWord(), KolorFromColorCore(ColorFromQColor(QColor(Qt::red))).value());

    // While a well of the workbench is active the colour is meant for it, so the word must keep
    // its red although the panel turns blue.
    owner.colorWellActive = true;
    pick(Qt::blue);
    EXPECT_EQ(colourOfWord(), KolorFromColorCore(ColorFromQColor(QColor(Qt::red))).value());
    owner.colorWellActive = false;
}

// Alt and a letter give the focus to the menu bar while its menus are walked:
// the text keeps editing, so a new empty note is not taken for abandoned.
TEST_F(TextCommandsTest, AnEmptyNoteSurvivesTheMenuBarTakingTheFocus)
{
    const auto note = focusedNote(QStringLiteral("x"));
    // Deleting the only letter gives an empty note that is still being edited, the state in which
    // losing the focus could remove it.
    editorOf(note).setSelection(bodyStart(note), 1);
    ASSERT_TRUE(run(note, QStringLiteral("delete")));
    ASSERT_EQ(plainText(note), QString());
    pageView->setFocus(Qt::MenuBarFocusReason);
    EXPECT_EQ(note->parent(), page);
    ASSERT_NE(viewOf(note), nullptr);
    // The page view already has the focus, so the text must take it back first; otherwise the next
    // setFocus would change nothing and end no editing.
    focus(note);
    pageView->setFocus(Qt::OtherFocusReason);
    // Losing the focus for another reason does end the editing, and the empty note is taken off
    // its page. The shared pointer held here keeps the object alive, so its parent can still be
    // asked for.
    EXPECT_EQ(note->parent(), nullptr);
}

} // namespace NBNoteTextViewCommandsTests
