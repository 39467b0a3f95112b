#include "Controllers/NBAppController.h"
#include "Controllers/NBFloatingWindowController.h"
#include "Controllers/NBPrefController.h"
#include "Controllers/NBWindowToolbarItems.h"
#include "LBDocument.h"
#include "ManagerFixture.h"
#include "../Views/PageViewFixture.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBPage.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "SystemBeep.h"
#include "Views/NBNoteTextView.h"
#include "document/textFetch.h"
#include "bwBundleIdentifier.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

// Floating windows over the test's own manager and preferences, with the
// scratchpad open in a window as the application opens it.
class FloaterTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // Floating windows read the application's shared preferences.
        NBPrefController &shared = TestPreferences();
        shared.setNumberFloaters(true);
        shared.setFloatingNoteNumber(0);
        shared.setShowTitle(false);
        scratchpad = manager.openScratchpad();
        ASSERT_TRUE(scratchpad);
        // Its window deletes the floating notes closed empty.
        ASSERT_TRUE(manager.shell().createWindow(*scratchpad));
        runIdle();
    }
    void TearDown() override
    {
        controller.closeAllFloaters();
        runIdle();
        platform::SetBeepHandler(nullptr);
        ManagerTest::TearDown();
    }

    // A new floating note, or null.
    NBFloatingWindowController *newFloater()
    {
        const qsizetype before = NBFloatingWindowController::floaters().size();
        controller.newFloater();
        runIdle();
        const QList<NBFloatingWindowController *> open = NBFloatingWindowController::floaters();
        return open.size() == before + 1 ? NBFloatingWindowController::floaterForNote(newestNoteGuid(open)) : nullptr;
    }
    // The note of the floater not yet seen among those open.
    QString newestNoteGuid(const QList<NBFloatingWindowController *> &open)
    {
        for (NBFloatingWindowController *floater : open)
            if (!seen.contains(floater->noteGuid())) {
                seen.append(floater->noteGuid());
                return floater->noteGuid();
            }
        return QString();
    }
    std::shared_ptr<NBTextNote> noteOf(const QString &guid) const
    {
        return std::dynamic_pointer_cast<NBTextNote>(scratchpad->elementForGuid(guid, kElementNote));
    }
    static QString textOf(NBLumaretDocument &document)
    {
        LumaretDoc *engine = document.lumaretDoc();
        return RawTextString(engine, 0, engine->userLength);
    }
    static void type(NBFloatingWindowController &floater, const QString &text)
    {
        QApplication::setActiveWindow(floater.window());
        floater.lumaretView()->setFocus();
        QTest::keyClicks(floater.lumaretView(), text);
        runIdle();
    }

    NBPrefController preferencesController{preferences};
    NBTagManager tags{preferences};
    NBAppController controller{&manager, &preferencesController, &tags};
    std::shared_ptr<NBNotebook> scratchpad;
    QStringList seen;
};

// A new floating note is numbered on from the last number ever given, names
// its scratchpad page after itself, and shares its text with the page's note.
TEST_F(FloaterTest, ANewFloatingNoteIsNumberedAndSharesItsText)
{
    NBFloatingWindowController *first = newFloater();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("Wenlow Quilo \u2014 Note 1"));
    EXPECT_TRUE(first->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const std::shared_ptr<NBTextNote> note = noteOf(first->noteGuid());
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->floatingNote());
    const auto page = std::dynamic_pointer_cast<NBPage>(note->parent());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->name(), QStringLiteral("Floating note 1"));

    type(*first, QStringLiteral("Milk"));
    ASSERT_TRUE(note->document());
    EXPECT_TRUE(textOf(*note->document()).contains(QStringLiteral("Milk")));
    EXPECT_EQ(first->doc(), note->document()) << "one document for the page and the floater";

    // The second is "Note 2"; deleting the first does not give its number back.
    NBFloatingWindowController *second = newFloater();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->window()->windowTitle(), QStringLiteral("Wenlow Quilo \u2014 Note 2"));
    const QString secondGuid = second->noteGuid();
    second->close();
    runIdle();
    EXPECT_FALSE(noteOf(secondGuid)) << "an empty new note goes with its floater";
    NBFloatingWindowController *third = newFloater();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->window()->windowTitle(), QStringLiteral("Wenlow Quilo \u2014 Note 3"));
    EXPECT_EQ(TestPreferences().floatingNoteNumber(), 3u);

    // One typed character keeps the note.
    const QString firstGuid = first->noteGuid();
    first->close();
    runIdle();
    EXPECT_TRUE(noteOf(firstGuid));
    EXPECT_FALSE(NBFloatingWindowController::floaterForNote(firstGuid));
}

// Opening a floater for a note that has one brings that window forward; the
// note's page locked, or the note deleted, closes it.
TEST_F(FloaterTest, AFloaterFollowsItsNotesLife)
{
    NBFloatingWindowController *floater = newFloater();
    ASSERT_TRUE(floater);
    const std::shared_ptr<NBTextNote> note = noteOf(floater->noteGuid());
    ASSERT_TRUE(note);
    type(*floater, QStringLiteral("x"));
    controller.editNoteInFloater(*note);
    EXPECT_EQ(NBFloatingWindowController::floaters().size(), 1);

    const auto page = std::dynamic_pointer_cast<NBPage>(note->parent());
    ASSERT_TRUE(page);
    page->setLockedForUI(true);
    runIdle();
    EXPECT_FALSE(NBFloatingWindowController::floaterForNote(note->guid()));
    page->setLockedForUI(false);

    controller.editNoteInFloater(*note);
    ASSERT_TRUE(NBFloatingWindowController::floaterForNote(note->guid()));
    EXPECT_TRUE(NBFloatingWindowController::floaterForNote(note->guid())->window()->windowTitle().contains(
        QStringLiteral("Note from")));
    page->deleteNote(note);
    runIdle();
    EXPECT_FALSE(NBFloatingWindowController::floaterForNote(note->guid()));
    EXPECT_FALSE(note->floatingNote());
}

// The Undo segment with nothing to undo beeps and is disabled.
TEST_F(FloaterTest, UndoWithNothingToUndoBeeps)
{
    int beeps = 0;
    platform::SetBeepHandler([&beeps] { ++beeps; });
    // The Undo bar is not among the default tools: the user has added it.
    platform::SetUserDefaultsObject(BundleIdentifier(), BWToolbarView::prefKeyForGuid(kFloaterToolbarGuid),
                                    QVariantMap{{QStringLiteral("TB Item Identifiers"),
                                                 QStringList{QLatin1String(kFloaterUndoGuid)}}});
    NBFloatingWindowController *floater = newFloater();
    ASSERT_TRUE(floater);
    auto *undo = qobject_cast<BWToolbarSegments *>(
        floater->toolbarView()->viewForGuid(QLatin1String(kFloaterUndoGuid)));
    ASSERT_TRUE(undo);
    undo->setEnabledForTab(true, 0);
    floater->tabWasSelected(0, *undo);
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(undo->isTabEnabled(0));
}

// Closing every floater (as quitting does) frees its pane: the note, no
// longer floating, keeps the document its page shows.
TEST_F(FloaterTest, ClosingAllFloatersFreesTheirPanes)
{
    NBFloatingWindowController *floater = newFloater();
    ASSERT_TRUE(floater);
    const QString guid = floater->noteGuid();
    type(*floater, QStringLiteral("Keep me"));
    NBLumaretDocument *document = floater->doc();
    ASSERT_TRUE(document && textOf(*document).contains(QStringLiteral("Keep me")));
    const uint32_t panes = document->lumaretDoc()->paneCount;
    controller.closeAllFloaters();
    runIdle();
    EXPECT_TRUE(NBFloatingWindowController::floaters().isEmpty());
    const std::shared_ptr<NBTextNote> note = noteOf(guid);
    ASSERT_TRUE(note);
    EXPECT_FALSE(note->floatingNote());
    ASSERT_EQ(note->document(), document);
    EXPECT_EQ(document->lumaretDoc()->paneCount, panes - 1);
}
