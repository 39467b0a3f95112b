/*
 * Runs the window controller's commands on the notes of a page, such as deleting, pasting,
 * aligning, merging, converting, tagging and copying links, and checks what they leave in the
 * model, the views, the undo stack and the posted notices. The fixture starts the text engine
 * before a window exists and stops it after the notebook has been let go. A test usually calls
 * open(), selects notes through the model, runs a command on the returned controller, and compares
 * the page's GUIDs with a list taken beforehand. Undo checks depend on the stack being empty at
 * the start, so several tests clear it just before the command. Tests that call open() repeatedly
 * close the earlier controller first.
 */
#include "WindowControllerFixture.h"

#include "ElementNames.h"

#include "Model/NBEngineHost.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBHostViews.h"
#include "Model/NBLinkNote.h"
#include "Model/NBLumaretDocument.h"
#include "Model/NBNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBNoteMaking.h"
#include "Model/NBSection.h"
#include "Model/NBTagManager.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "OtherSources/engineClipboard.h"
#include "SystemBeep.h"
#include "Views/NBNoteTextView.h"
#include "Views/NBTextNoteView.h"
#include "Views/NBNavigationBar.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBNoteView.h"
#include "Views/NBContainerViews.h"
#include "Views/NBFormatDomains.h"
#include "Views/NBTextNoteView.h"
#include "Views/NBTextViewPlaces.h"
#include "Views/NBWorkbenchFormatVC.h"
#include "Views/NBWorkbenchView.h"
#include "BWPropertyView.h"
#include "BWImage.h"
#include "NotificationCenter.h"
#include "document/textFetch.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "panes/paneRecords.h"
#include "links/link.h"
#include "lumx/lumxKeys.h"

#include "EncodedImage.h"
#include "LogCapture.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <algorithm>

namespace NBWindowControllerNoteActionsTests {

// Holds the notebook, its first page and the three text notes made by open(), so a test can still
// read a note's GUID and frame after a command has taken it off the page. SetUp and TearDown
// mirror each other, and a new engine dependency has to be added to both in the matching place.
class NoteActionsTest : public WindowControllerTest
{
protected:
    // Text zidir have their real views: the engine runs on the model's host.
    void SetUp() override
    {
        // The engine gets its host and the provider of views before FinitLumaret() runs, and the
        // base fixture comes last, so that windows are made only once the engine is up.
        SetLumaretHost(&host);
        SetHostViews(&places);
        // The decoder is held in a global that can outlast one test, so it is created only when
        // none exists yet.
        if (!g_documentKeyDecoder)
            CreateLumaretXmlDecoder();
        // A failed start ends SetUp here, before the base fixture is set up. GoogleTest then skips
        // the test body but still calls TearDown.
        ASSERT_TRUE(FinitLumaret());
        InstallEngineClipboard();
        WindowControllerTest::SetUp();
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: windows go first, then the references to the notes,
        // page and notebook, and the engine after them. Stopping the engine earlier would leave
        // notes alive whose documents belong to it.
        WindowControllerTest::TearDown();
        notes.clear();
        page.reset();
        notebook.reset();
        QuitLumaret();
        ResetEngineStateForTests();
        // The two pointers lead to members of this fixture, which GoogleTest destroys after each
        // test. They are cleared so that the engine does not keep addresses of destroyed objects.
        SetHostViews(nullptr);
        SetLumaretHost(nullptr);
    }

    // A notebook of two pages shown in its window, the first page holding
    // three text zidir.
    NBWindowController *open(const QStringList &words = {QStringLiteral("Note"), QStringLiteral("Note"), QStringLiteral("Note")})
    {
        // One section with two pages: the second page is the target for the paste, drop and
        // scratchpad tests. A null result is passed on to the caller, which is why the tests
        // assert the controller before using it.
        notebook = makeNotebookWithPages(QStringLiteral("Notes"), {2});
        if (!notebook)
            return nullptr;
        page = pageAt(*notebook, 0, 0);
        // A test may call open() more than once, so the notes of the previous notebook are dropped
        // before new ones are added. Otherwise notes[0] would still be a note of the old page.
        notes.clear();
        // Expected values in the paste and align tests are worked out from these frames, so
        // changing one means changing those numbers. From top to bottom they lie at y 100, 160 and
        // 300, which makes the index order the reading order as well.
        const QRectF frames[] = {QRectF(100, 100, 120, 40), QRectF(300, 160, 80, 60), QRectF(140, 300, 100, 30)};
        for (size_t index = 0; index < std::size(frames); ++index) {
            auto note = std::static_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
            note->setFrame(frames[index]);
            // QStringList::value() gives an empty string for an index past the end, so a shorter
            // word list still makes three notes. If the text cannot be turned into lumx, the note
            // gets an empty string.
            note->setLumx(NBTextNote::lumxFromString(words.value(qsizetype(index))).value_or(QString()));
            notes.push_back(note);
        }
        // The notes are in the model before the window is shown, and the page is selected
        // afterwards, so the page view starts out with all of them.
        NBWindowController *controller = show(*notebook);
        manager.selectPage(page);
        return controller;
    }
    QStringList noteGuids() const
    {
        // The GUIDs come in the order of page->notes(), so comparing two of these lists checks the
        // stacking order as well as which notes are there.
        QStringList guids;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            guids.append(note->guid());
        return guids;
    }
    int visibleViews(NBWindowController &controller) const
    {
        // QWidget::isVisible() is true only when the ancestors are shown too. The count stays 0
        // until the test has shown the window, even if the views exist.
        int count = 0;
        for (const std::shared_ptr<NBNote> &note : page->notes()) {
            if (NBNoteView *view = controller.pageView()->noteView(note.get()); view && view->isVisible())
                ++count;
        }
        return count;
    }

    // The zidir the page holds beyond the GUIDs given.
    std::vector<std::shared_ptr<NBNote>> newZidir(const QStringList &before) const
    {
        // Notes are matched by GUID, not by address, and returned in page order. The list has to
        // be taken right before the command: notes made between the two moments would count as the
        // command's own.
        std::vector<std::shared_ptr<NBNote>> made;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            if (!before.contains(note->guid()))
                made.push_back(note);
        return made;
    }
    static QString plainText(NBTextNote &note)
    {
        // The document is instantiated first because the text is read from it, and a note that has
        // not been displayed may not have one yet. The function is static so that check lambdas
        // without a capture can call it.
        note.instantiateDocument();
        return note.plainTextString();
    }
    // The text zidir of the page, back to front.
    QStringList texts() const
    {
        QStringList found;
        // The type is tested before the unchecked static_cast. This also leaves out the note a
        // page has besides the texts: a page from open() gives three strings here although it
        // holds four notes.
        for (const std::shared_ptr<NBNote> &note : page->notes())
            if (note->noteType() == kNoteTypeText)
                found.append(plainText(static_cast<NBTextNote &>(*note)));
        return found;
    }

    // The engine is handed the addresses of these two objects. They are declared before the notes,
    // so C++ destroys them after the notes if a test ends with references still held.
    NBEngineHost host;
    NBTextViewPlaces places;
    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBPage> page;
    std::vector<std::shared_ptr<NBNote>> notes;
};

// A double click on a tab stop of the ruler opens the workbench on its
// format pane at the text's paragraph domain, the tab stops' panel open;
// the note the text's focus selected does not turn the pane to its domain.
TEST_F(NoteActionsTest, ADoubleClickOnARulerTabOpensTheTabStopsPanel)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    controller->window()->show();
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    ASSERT_FALSE(controller->workbenchIsOpen());
    auto *view = qobject_cast<NBTextNoteView *>(controller->pageView()->noteView(notes.front().get()));
    ASSERT_TRUE(view);
    // Focus in the text selects its note, and the idle work that follows may react to that
    // selection. Running it now keeps that reaction apart from the one the double click causes.
    view->becomeFirstResponder(0);
    runIdle();

    controller->doubleClickOnRulerTab(controller->pageContainerView()->rulerView());
    ASSERT_EQ(controller->workbenchFunction(), std::optional<int32_t>(kWorkbenchFormat));
    EXPECT_EQ(controller->formatDomain(), kFormatDomainParagraph);
    auto *pane = qobject_cast<NBWorkbenchFormatVC *>(controller->workbench()->currentController());
    ASSERT_TRUE(pane);
    const std::vector<uint32_t> &views = pane->viewIds();
    // The property view addresses its levels by position, not by view id. The place of the tab
    // stops' id in viewIds() is therefore the level to ask about, and the id must be found before
    // the subtraction means anything.
    const auto tabStops = std::find(views.begin(), views.end(), kFormatViewParagraphTabs);
    ASSERT_NE(tabStops, views.end());
    EXPECT_TRUE(pane->propertyView()->isLevelOpen(uint64_t(tabStops - views.begin())));
    // Events run for 200 ms, so that a delayed answer to the selected note would have time to turn
    // the pane to another domain. Checking at once would miss such a late change.
    QTest::qWait(200);
    EXPECT_EQ(controller->formatDomain(), kFormatDomainParagraph);
    EXPECT_FALSE(controller->isColorWellActive());
    // Opening the panel is remembered in the preferences under this key. The entry is removed so
    // that the panel does not start open in a later test of the same run.
    TestPreferences().formatOpenStatus().remove(QStringLiteral("FormatParaTab"));
}

TEST_F(NoteActionsTest, DeletingSelectedZidirIsOneUndoStepThatBringsThemAllBack)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    const QStringList before = noteGuids();
    notes[0]->setSelected(true);
    notes[2]->setSelected(true);
    NBPageView *canvas = controller->pageView();
    // The Delete key goes through the real key handling of the canvas, which needs an active
    // window and the focus. Other tests call the controller directly and can do without both.
    controller->window()->show();
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Delete);
    // The expected list is the old one with two entries taken out, so the check also covers the
    // order of the notes that stay.
    QStringList remaining = before;
    remaining.removeOne(notes[0]->guid());
    remaining.removeOne(notes[2]->guid());
    EXPECT_EQ(noteGuids(), remaining);
    EXPECT_FALSE(canvas->noteView(notes[0].get()));
    EXPECT_FALSE(canvas->noteView(notes[2].get()));
    EXPECT_TRUE(canvas->selectedZidir().empty());
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Delete Zidir"));

    ASSERT_TRUE(UndoEdit(*notebook));
    // Views given to deleteLater() live until a DeferredDelete event reaches them. Sending those
    // events and then the idle notices lets the old views go and the page view catch up before the
    // views are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RunIdleNotices();
    EXPECT_EQ(noteGuids(), before);
    EXPECT_EQ(visibleViews(*controller), before.size());
    // Two notes were deleted and one undo has run. An empty stack now shows that both deletions
    // were in a single step, and that open() had left no step of its own.
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
}

TEST_F(NoteActionsTest, DeletingNothingOrOnALockedPageLeavesThePageAndNoStep)
{
    // The second case has a selected note, so the lock on the page is the one thing that can stop
    // the deletion there. In the first case the page is unlocked and the selection is empty.
    struct Case {
        const char *what;
        bool select;
        bool lockPage;
    };
    const Case cases[] = {
        {"nothing selected", false, false},
        {"a locked page", true, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        NBWindowController *controller = open();
        ASSERT_TRUE(controller);
        notes[1]->setSelected(test.select);
        page->setLocked(test.lockPage);
        const QStringList before = noteGuids();
        controller->deleteSelection();
        EXPECT_EQ(noteGuids(), before);
        EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
        // The next round opens another notebook and replaces the fixture's page and notes, so this
        // round's window is closed while they still belong to it.
        controller->close();
    }
}

TEST_F(NoteActionsTest, CutZidirPasteOnAnotherPageInTheirArrangementWithTheCornerAtTheClick)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    notes[0]->setSelected(true);
    notes[2]->setSelected(true);
    controller->cutZidir();
    // The page held four notes, the three texts and the one it was made with. Cutting two leaves 4
    // - 2 = 2.
    EXPECT_EQ(page->notes().size(), 2u);

    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    manager.selectPage(second);
    NBPageView *canvas = controller->pageView();
    ASSERT_EQ(canvas->page(), second);
    // Pasted notes are added behind those already on the page, so this count is also the index of
    // the first pasted one. The second page has a note of its own before the paste.
    const size_t before = second->notes().size();
    const QPointF at(400, 250);
    // The click lands on the page point at whatever zoom the page shows.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, (at * canvas->zoomValue()).toPoint());
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clipboard);
    controller->pasteForNote(*clipboard);

    const std::vector<std::shared_ptr<NBNote>> all = second->notes();
    const std::vector<std::shared_ptr<NBNote>> pasted(all.begin() + std::ptrdiff_t(before), all.end());
    ASSERT_EQ(pasted.size(), 2u);
    // The box around the cut notes has its corner at 100,100, which is the first note's own
    // corner, so this note lands exactly on the click.
    EXPECT_EQ(pasted[0]->frame(), QRectF(at, notes[0]->frame().size()));
    // The arrangement is kept: 140,300 less the corner 100,100 is an offset of 40,200. With the
    // click at 400,250 the second note comes to 440,450.
    EXPECT_EQ(pasted[1]->frame(), QRectF(at + QPointF(40, 200), notes[2]->frame().size()));
    for (const std::shared_ptr<NBNote> &note : pasted) {
        // A pasted note gets a GUID of its own even after a cut, when the old GUID is no longer
        // used on the first page.
        EXPECT_NE(note->guid(), notes[0]->guid());
        EXPECT_NE(note->guid(), notes[2]->guid());
        EXPECT_TRUE(note->isSelected());
        EXPECT_TRUE(canvas->noteView(note.get()));
    }
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Add Note"));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(second->notes().size(), before);
}

// What the clipboard holds for zidir comes from outside: data that cannot be
// read leaves the page as it was and no undo step, and is logged.
TEST_F(NoteActionsTest, BadZidirOnTheClipboardChangeNothing)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    QMimeData copied;
    ASSERT_TRUE(CopyZidir({notes[0]->guid()}, &copied, false));
    const QString archive = QString::fromUtf8(copied.data(QLatin1String(kZidirPasteboardType)));
    const QString picture = QStringLiteral("<images><image id=\"%1\" file=\"../x\">iVBORw0KGgo=</image></images>")
                                .arg(QStringLiteral("1A6E0000-0000-4000-8000-000000000001"));
    // The bad records are made by replacing these two strings in a good archive. If either were
    // absent, replace() would change nothing and the case would paste a valid archive.
    ASSERT_TRUE(archive.contains(QLatin1String("</archive>")));
    ASSERT_TRUE(archive.contains(QLatin1String(">text<")));
    struct Case {
        const char *what;
        QString data;
    };
    // The cases are broken in different ways: the first ends in the middle, the second and fourth
    // are complete but hold a value that must be refused, and the last is well formed but empty.
    // The large one loses its closing tag and gets 50 << 20, or 52,428,800, characters in its
    // place.
    const Case cases[] = {
        {"truncated", archive.left(archive.size() / 2)},
        {"an unknown note type", QString(archive).replace(QLatin1String(">text<"), QLatin1String(">hologram<"))},
        {"a 50 MB record", archive.left(archive.indexOf(QLatin1String("</archive>"))) + QString(50 << 20, u'x')},
        {"a picture named ../x", QString(archive).replace(QLatin1String("</archive>"), picture + "</archive>")},
        {"no zidir", QStringLiteral("<archive><zidir></zidir></archive>")},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        const QStringList before = noteGuids();
        // With the stack emptied in each round, any step found after the paste must come from that
        // paste. The log is captured per round for the same reason, so a record from one case
        // cannot satisfy the next.
        notebook->undoManager()->clearUndo();
        QMimeData data;
        data.setData(QLatin1String(kZidirPasteboardType), test.data.toUtf8());
        LogCapture log;
        controller->pasteForNote(data);
        EXPECT_EQ(noteGuids(), before);
        EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
        EXPECT_FALSE(log.records().isEmpty());
    }
}

// Data other programs put on the clipboard: a picture, text of two
// paragraphs, a web address and formatted HTML each make their note.
TEST_F(NoteActionsTest, PastingFromOtherProgramsMakesTheirZidir)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    // The two sides differ, 8 by 6, so a picture read back with width and height exchanged would
    // fail the size check.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QByteArray png = EncodedImage(picture);
    ASSERT_FALSE(png.isEmpty());
    // Each case pairs a function that fills the clipboard data with one that inspects the
    // resulting note. The type is compared before the check runs, because the checks cast the note
    // without testing it.
    struct Case {
        const char *what;
        std::function<void(QMimeData &)> fill;
        int32_t noteType;
        std::function<void(NBNote &)> check;
    };
    const Case cases[] = {
        {"a PNG", [&png](QMimeData &data) { data.setData(QStringLiteral("image/png"), png); }, kNoteTypeImage,
         [](NBNote &note) {
             // An ASSERT inside this lambda returns from the lambda alone. It prevents the null
             // dereference on the next line, while the loop goes on with the remaining cases.
             const auto fileRef = std::dynamic_pointer_cast<NBFileRef>(note.fileRef());
             ASSERT_TRUE(fileRef && fileRef->image());
             EXPECT_EQ(fileRef->image()->size(), QSizeF(8, 6));
         }},
        {"two paragraphs", [](QMimeData &data) { data.setText(QStringLiteral("First line\nSecond line")); },
         kNoteTypeText,
         [](NBNote &note) {
             EXPECT_EQ(plainText(static_cast<NBTextNote &>(note)), QStringLiteral("First line\nSecond line"));
         }},
        {"a URL", [](QMimeData &data) { data.setUrls({QUrl(QStringLiteral("https://example.org/page"))}); },
         kNoteTypeLink,
         [](NBNote &note) { EXPECT_EQ(static_cast<NBLinkNote &>(note).url(), QStringLiteral("https://example.org/page")); }},
        {"HTML", [](QMimeData &data) { data.setHtml(QStringLiteral("<p><b>Bold</b> and plain</p>")); },
         kNoteTypeText,
         [](NBNote &note) {
             EXPECT_EQ(plainText(static_cast<NBTextNote &>(note)), QStringLiteral("Bold and plain"));
         }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // The notes of earlier cases stay on the page, so the list is taken anew in each round.
        // Otherwise the second case would find two new notes instead of one.
        const QStringList before = noteGuids();
        QMimeData data;
        test.fill(data);
        controller->pasteForNote(data);
        const std::vector<std::shared_ptr<NBNote>> made = newZidir(before);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made.front()->noteType(), test.noteType);
        test.check(*made.front());
    }
}

// Paste as Plain Text keeps the words of formatted text and drops its
// formatting; a link alone still becomes a link note.
TEST_F(NoteActionsTest, PasteAsPlainTextDropsTheFormatting)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    QMimeData html;
    // The data carries HTML without a plain text beside it, so Paste as Plain Text has to get the
    // words out of the HTML itself.
    html.setHtml(QStringLiteral("<p><b>Bold</b> and plain</p>"));
    QStringList before = noteGuids();
    controller->pasteForNote(html);
    ASSERT_EQ(newZidir(before).size(), 1u);
    // The ordinary paste serves as a control. It shows that this HTML does give a <bold> in the
    // lumx, without which the missing <bold> after the plain paste would prove nothing.
    const QString formatted = static_cast<NBTextNote &>(*newZidir(before).front()).lumx();

    before = noteGuids();
    controller->pasteAsPlainText(html);
    const std::vector<std::shared_ptr<NBNote>> plain = newZidir(before);
    ASSERT_EQ(plain.size(), 1u);
    auto &note = static_cast<NBTextNote &>(*plain.front());
    EXPECT_EQ(plainText(note), QStringLiteral("Bold and plain"));
    EXPECT_TRUE(formatted.contains(QLatin1String("<bold>")));
    EXPECT_FALSE(note.lumx().contains(QLatin1String("<bold>")));

    // With smart links, as the preferences have them at first.
    g_lumaretConfig.smartLinks = 1;
    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.org/"))});
    before = noteGuids();
    controller->pasteAsPlainText(link);
    ASSERT_EQ(newZidir(before).size(), 1u);
    EXPECT_EQ(newZidir(before).front()->noteType(), kNoteTypeLink);
}

// Zidir dropped on another page's tab are copied to that page, which shows.
TEST_F(NoteActionsTest, ZidirDroppedOnAPageTabLandOnThatPage)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    const size_t before = second->notes().size();
    auto data = std::make_unique<QMimeData>();
    ASSERT_TRUE(CopyZidir({notes[1]->guid()}, data.get(), false));
    Q4NavigationView *navigator = controller->window()->navigatorView();
    // The section's tab, then its two pages.
    const QPointF tab = navigator->tabRect(2).center();
    // performDragOperation() gets no position, so the target page has to be known from this call.
    // Leaving it out would drop the notes without a tab to drop them on.
    EXPECT_EQ(navigator->draggingEntered(*data, tab), Qt::CopyAction);
    ASSERT_TRUE(navigator->performDragOperation(*data, false, false));
    EXPECT_EQ(controller->pageView()->page(), second);
    ASSERT_EQ(second->notes().size(), before + 1);
    EXPECT_EQ(second->notes().back()->frame().size(), notes[1]->frame().size());
    // The first page still has its three texts, so the drop was a copy and not a move.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Note"), QStringLiteral("Note"), QStringLiteral("Note")}));
}

// Aligning two selected zidir by each tag, a third one locked; a second
// alignment that moves nothing leaves no step; one undo puts them back.
TEST_F(NoteActionsTest, AligningMovesTheUnlockedSelectionOnItsBox)
{
    struct Case {
        int64_t tag;
        QPointF first;
        QPointF second;
    };
    // The selection's box: 100,100 to 380,220.
    const Case cases[] = {
        {0, {100, 100}, {100, 160}}, {1, {260, 100}, {300, 160}}, {2, {180, 100}, {200, 160}},
        {3, {100, 100}, {300, 100}}, {4, {100, 180}, {300, 160}}, {5, {100, 140}, {300, 130}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.tag);
        NBWindowController *controller = open();
        ASSERT_TRUE(controller);
        // The locked note is selected as well and reaches down to y 330. The expected box ends at
        // 220, so the case fails if a locked note is counted in the box, and not just if it is
        // moved.
        notes[2]->setLocked(true);
        const QRectF locked = notes[2]->frame();
        for (const std::shared_ptr<NBNote> &note : notes)
            note->setSelected(true);
        notebook->undoManager()->clearUndo();
        controller->alignZidir(test.tag);
        // For tag 1 the right edges meet at 380: 380 - 120 = 260 for the first note and 380 - 80 =
        // 300 for the second. For tag 5 the middles meet at y 160: 160 - 20 = 140 and 160 - 30 =
        // 130.
        EXPECT_EQ(notes[0]->frame().topLeft(), test.first);
        EXPECT_EQ(notes[1]->frame().topLeft(), test.second);
        EXPECT_EQ(notes[2]->frame(), locked);
        EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Align Zidir"));
        // Text zidir take their heights from their text once laid out:
        // only the widths are sure to stay.
        if (test.tag <= 2) {
            // The notes already lie where this tag puts them. The stack is cleared first, so a
            // step found afterwards could only come from the second, idle alignment.
            notebook->undoManager()->clearUndo();
            controller->alignZidir(test.tag);
            EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
        }
        controller->close();
    }
    NBWindowController *controller = open();
    notes[0]->setSelected(true);
    notes[1]->setSelected(true);
    const QRectF second = notes[1]->frame();
    // Tag 3 lines up the top edges, which moves the second note from y 160 to 100 and leaves the
    // first where it is. The second is therefore the one worth checking after the undo.
    controller->alignZidir(3);
    ASSERT_TRUE(UndoEdit(*notebook));
    // The note is looked up in the notebook by GUID, so the check holds whether undo changes the
    // existing object or puts a new one in its place.
    const auto restored = std::dynamic_pointer_cast<NBNote>(notebook->elementForGuid(notes[1]->guid(), kElementNote));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->frame(), second);
}

// Merging: the first text note in reading order takes the others' text
// after a paragraph break; a locked note stays out; one undo brings all back.
TEST_F(NoteActionsTest, MergingTextZidirLeavesLockedOnesOut)
{
    NBWindowController *controller = open({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    ASSERT_TRUE(controller);
    notes[1]->setLocked(true);
    for (const std::shared_ptr<NBNote> &note : notes)
        note->setSelected(true);
    const QStringList before = noteGuids();
    controller->mergeTextZidir();
    // The first note takes the third one's text after a paragraph break, and the third leaves the
    // page. The locked note lies between them in reading order and is passed over without ending
    // the merge.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("One\nThree"), QStringLiteral("Two")}));
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Merge Text Zidir"));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(noteGuids(), before);
}

// A link note becomes a text note whose link still leads to its address, or
// a web note; zidir become one picture, undone with them in one step.
TEST_F(NoteActionsTest, ConvertingLinksAndZidir)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    // Builds the link directly in the model with no undo step, then reloads the page so that it
    // gets a view. The selection is cleared after the reload, so the link is the single selected
    // note when a conversion runs.
    const auto makeLink = [&](const QString &address) {
        NoteSourceInfo info;
        info.link = address;
        info.text = QStringLiteral("Example");
        const std::shared_ptr<NBNote> link = MakeNoteFromDataOrFile(*notebook, *page, kNoteTypeLink, info, NIL_UNDO_ID, nullptr);
        controller->reloadPage(page->guid(), false);
        controller->pageView()->unselectAll();
        link->setSelected(true);
        return link;
    };
    const QString address = QStringLiteral("https://example.org/a");
    std::shared_ptr<NBNote> link = makeLink(address);
    ASSERT_TRUE(link);
    // Taken after the link was made, so that newZidir() reports the converted note and not the
    // link itself.
    QStringList before = noteGuids();
    controller->convertLinkToText();
    std::vector<std::shared_ptr<NBNote>> made = newZidir(before);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made.front()->noteType(), kNoteTypeText);
    EXPECT_FALSE(noteGuids().contains(link->guid()));
    KnotInfo knot;
    // Filling the knot is a side effect of this test, and the address and text below are read from
    // it. The ASSERT keeps them from being read out of an empty knot.
    ASSERT_TRUE(DocContainsOnlyLink(std::static_pointer_cast<NBTextNote>(made.front())->instantiateDocument()->lumaretDoc(), &knot));
    EXPECT_EQ(LinkAddress(knot), address);
    EXPECT_EQ(LinkText(knot), QStringLiteral("Example"));
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Convert Note"));

    link = makeLink(address);
    before = noteGuids();
    controller->convertLinkToWebPage();
    made = newZidir(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->noteType(), kNoteTypeWeb);
    EXPECT_FALSE(noteGuids().contains(link->guid()));

    controller->pageView()->unselectAll();
    notes[0]->setSelected(true);
    notes[2]->setSelected(true);
    before = noteGuids();
    controller->convertToPicture(0);
    made = newZidir(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front()->noteType(), kNoteTypeImage);
    // The picture covers the box around both notes. Their corners are 100,100 and 140,300, so it
    // starts at 100,100.
    EXPECT_EQ(made.front()->frame().topLeft(), notes[0]->frame().united(notes[2]->frame()).topLeft());
    EXPECT_FALSE(noteGuids().contains(notes[0]->guid()));
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Convert Note"));
    ASSERT_TRUE(UndoEdit(*notebook));
    // The same list as before means that one undo both removed the picture and brought back the
    // two notes in their old stacking places.
    EXPECT_EQ(noteGuids(), before);
}

// Select All takes every note but the locked ones; a special character
// becomes a text note of that character, each kind of list a text note that
// starts with one.
TEST_F(NoteActionsTest, SelectAllAndInsertingFromTheMenus)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    notes[1]->setLocked(true);
    controller->selectAllZidir();
    EXPECT_TRUE(notes[0]->isSelected());
    EXPECT_FALSE(notes[1]->isSelected());
    EXPECT_TRUE(notes[2]->isSelected());

    const QStringList before = noteGuids();
    // The argument has the form of a menu entry, the character followed by spaces and its name.
    // Only the character itself may reach the note.
    controller->insertSpecialCharacter(QStringLiteral("\u00A9  Copyright"));
    const std::vector<std::shared_ptr<NBNote>> made = newZidir(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(plainText(static_cast<NBTextNote &>(*made.front())), QStringLiteral("\u00A9"));

    // Indexes 0 to 3 are kinds of list. Index 4 lies just past them and must add no note.
    for (int64_t index = 0; index <= 4; ++index) {
        SCOPED_TRACE(index);
        const QStringList guids = noteGuids();
        // The insertion point is set before each list and moves down by 40, from y 400 to 560, so
        // a list is not put where the one before it was.
        controller->pageView()->startInsertionPoint(QPointF(60, 400 + 40 * double(index)));
        controller->insertList(index);
        const std::vector<std::shared_ptr<NBNote>> list = newZidir(guids);
        if (index == 4) {
            EXPECT_TRUE(list.empty());
            continue;
        }
        ASSERT_EQ(list.size(), 1u);
        auto &text = static_cast<NBTextNote &>(*list.front());
        // Edits live in the document until they are saved into the note. Without this call lumx()
        // could still give the text from before the list was inserted.
        text.ensureChangesAreSaved();
        EXPECT_TRUE(text.lumx().contains(QLatin1String("type=\"list\""))) << text.lumx().toStdString();
    }
}

// An empty floating note of the scratchpad, closed: the note leaves its
// page, and the page goes too when only its title would be left, as long as
// its section keeps another page; a user's notebook keeps both.
TEST_F(NoteActionsTest, AnEmptyFloatingNoteOfTheScratchpadLeavesItsPage)
{
    // The notice names the note by its GUID and has no sender. The tests read the page right after
    // posting, so they count on the notice being handled before postNotification() returns.
    const auto closeFloater = [](const NBNote &note) {
        platform::Center().postNotification(QStringLiteral("hfquilo.closeFloater"), nullptr,
                                            {{QStringLiteral("guid"), note.guid()}});
    };
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    closeFloater(*notes[1]);
    EXPECT_EQ(texts().size(), 3) << "a user's notebook";
    controller->close();

    controller = open();
    ASSERT_TRUE(controller);
    notebook->setNotebookType(kNotebookTypeScratchpad);
    const auto section = std::dynamic_pointer_cast<NBSection>(page->parent());
    closeFloater(*notes[1]);
    EXPECT_EQ(texts().size(), 2);
    EXPECT_FALSE(noteGuids().contains(notes[1]->guid()));
    // The page still has two text notes, so it stays although the section has another page it
    // could leave behind.
    EXPECT_EQ(section->pages().size(), 2u);

    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    // This is the one note added to the second page, so closing it leaves nothing but what the
    // page was made with. The page then goes, and the section drops from two pages to one.
    const std::shared_ptr<NBNote> alone = second->createNote(QString(), kNoteTypeText);
    closeFloater(*alone);
    ASSERT_EQ(section->pages().size(), 1u);
    EXPECT_EQ(section->pages().front(), page);

    closeFloater(*notes[0]);
    // Two texts were left before this close, so the count of 2 means that notes[0] stayed. On the
    // last page of the section the note itself is kept, and not just the page.
    EXPECT_EQ(texts().size(), 2) << "the section's last page";
}


// ---- Tags, links and toggles ----

namespace {

// The index of the built-in tag among the ordered tags.
int64_t OrderedIndex(int builtIn)
{
    // assignTag() takes a position in the ordered tags, which need not match the number of the
    // built-in tag, so the GUID links the two. The built-in number has to exist, as the result is
    // dereferenced unchecked; -1 means that the tag is not in the ordered list.
    const QString guid = *NBTagManager::defaultTagForIndex(builtIn);
    const auto &tags = NBTagManager::sharedInstance().orderedTags();
    for (size_t index = 0; index < tags.size(); ++index)
        if (tags[index]->guid() == guid)
            return int64_t(index);
    return -1;
}

} // namespace

// A tag chosen twice in a row comes off again; both changes undo in one
// step. The last tag applied again is a step of its own.
TEST_F(NoteActionsTest, TaggingTwiceRemovesTheTagAndUndoesInOneStep)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    NoticeRecorder notices(QStringLiteral("hfquilo.tagChange"));
    notes[0]->setSelected(true);
    notes[2]->setSelected(true);
    const QString idea = *NBTagManager::defaultTagForIndex(3);
    controller->assignTag(OrderedIndex(3));
    EXPECT_EQ(notes[0]->tagGuid(), idea);
    EXPECT_EQ(notes[2]->tagGuid(), idea);
    EXPECT_TRUE(notes[1]->tagGuid().isEmpty());
    controller->assignTag(OrderedIndex(3));
    EXPECT_TRUE(notes[0]->tagGuid().isEmpty());
    EXPECT_TRUE(notes[2]->tagGuid().isEmpty());
    // Two commands on two selected notes give two notices, so one is posted per command and not
    // per note.
    ASSERT_EQ(notices.notices.size(), 2);
    EXPECT_EQ(notices.notices.front().object, controller->notice());

    controller->assignTag(OrderedIndex(3));
    controller->applyLastTag(0);
    EXPECT_TRUE(notes[0]->tagGuid().isEmpty()) << "the last tag applied again comes off";
    // The stack holds two steps here: the three assignTag() calls together, then applyLastTag().
    // The first undo puts the tag back as the third call had set it, and the second returns to the
    // untagged state before the first call.
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(notes[0]->tagGuid(), idea) << "applying the last tag is a step of its own";
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_TRUE(notes[0]->tagGuid().isEmpty());
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable()) << "the first three changes were one step";
}

// With tags on Ctrl and a digit: Ctrl+1 applies the first tag the menus
// show, Ctrl+0 removes it; with no tag shown Ctrl+1 beeps. The keys reach
// the function from any view of the window, also over the zoom's Ctrl+0.
TEST_F(NoteActionsTest, CtrlAndADigitApplyTheTagsShownInMenus)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    int beeps = 0;
    // The handler refers to a local variable of this test, so it is taken away again on the last
    // line. A beep after the test would otherwise write to a variable that is gone.
    platform::SetBeepHandler([&beeps] { ++beeps; });
    NBPrefController &preferences = TestPreferences();
    preferences.setCommandNumFunction(4);
    preferences.setShowDefaultTags(true);
    notes[1]->setSelected(true);
    NBPageView *canvas = controller->pageView();
    // Ctrl+0 is also the key for the zoom. The value is kept to show that, with tags on the
    // digits, the key removes the tag and leaves the zoom alone.
    const double zoom = canvas->page()->zoomValue();
    QString first;
    // The expected tag is worked out from the current order and menu settings instead of being
    // fixed. Once a tag has been found, first is no longer empty and later tags cannot replace it.
    for (const std::shared_ptr<NBTag> &tag : NBTagManager::sharedInstance().orderedTags())
        if (first.isEmpty() && tag->showOnMenu(true))
            first = tag->guid();

    QTest::keyClick(canvas, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(notes[1]->tagGuid(), first);
    QTest::keyClick(canvas, Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(notes[1]->tagGuid().isEmpty());
    EXPECT_EQ(canvas->page()->zoomValue(), zoom);
    EXPECT_EQ(beeps, 0);

    preferences.setShowDefaultTags(false);
    QTest::keyClick(canvas, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(notes[1]->tagGuid().isEmpty());
    preferences.setShowDefaultTags(true);
    // A digit past the shown tags beeps too; with the function off the keys do nothing.
    QTest::keyClick(canvas, Qt::Key_9, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(beeps, 2);
    preferences.setCommandNumFunction(0);
    QTest::keyClick(canvas, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(notes[1]->tagGuid().isEmpty());
    // The count is still 2, so with the function off the key neither tags nor beeps.
    EXPECT_EQ(beeps, 2);
    platform::SetBeepHandler(nullptr);
}

// The last tag goes into the text being typed, as a tag knot whose text is
// its GUID, which the note keeps in its text.
TEST_F(NoteActionsTest, TheLastTagGoesIntoTheTextBeingTyped)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    controller->window()->show();
    auto *view = qobject_cast<NBTextNoteView *>(controller->pageView()->noteView(notes[0].get()));
    ASSERT_TRUE(view);
    view->becomeFirstResponder(0);
    // applyLastTag(1) acts on the text that has the focus, so the focus is confirmed first. The
    // tagging test passes 0 to put the tag on the notes instead.
    ASSERT_EQ(controller->window()->focusWidget(), view->textView());
    const QString important = *NBTagManager::defaultTagForIndex(kImportantTagIndex);
    // The last tag is set directly and not by tagging a note, so that a tag found on the note
    // afterwards could only come from applyLastTag().
    NBTagManager::sharedInstance().setLastTagGuid(important);
    controller->applyLastTag(1);
    EXPECT_TRUE(notes[0]->tagGuid().isEmpty()) << "the note itself stays untagged";
    auto &typed = static_cast<NBTextNote &>(*notes[0]);
    LumaretDoc *text = typed.document()->lumaretDoc();
    KnotInfo knot;
    bool found = false;
    // The place where the knot went in is not assumed: the text is searched from its start. The
    // loop stops at the first hit, which leaves that knot's limits in knot.
    for (int32_t cp = 0; cp < text->userLength && !found; ++cp)
        found = FetchKnot(text, cp, &knot, kKnotTag);
    ASSERT_TRUE(found);
    // The first and last positions of the knot are left out, so that the text between them alone
    // is compared with the GUID.
    EXPECT_EQ(RawTextString(text, knot.firstCp + 1, knot.limitCp - 1), important);
    typed.ensureChangesAreSaved();
    EXPECT_TRUE(typed.lumx().contains(important));
}

// A full save rewrites the file and gives the text being typed its
// selection back.
TEST_F(NoteActionsTest, AFullSaveKeepsTheSelectionOfTheTextBeingTyped)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    controller->window()->show();
    auto *view = qobject_cast<NBTextNoteView *>(controller->pageView()->noteView(notes[0].get()));
    ASSERT_TRUE(view);
    view->becomeFirstResponder(0);
    // Moves the caret to the end of the text, so that a save which put it back at the start would
    // be noticed.
    QTest::keyClick(view->textView(), Qt::Key_End);
    // A copy, not a reference: the save may change the pane's state, and the values from before it
    // are needed for the comparison.
    const SelectState selection = view->textView()->pane()->selectState;
    NoticeRecorder notices(QStringLiteral("hfquilo.selectText"));
    const QDateTime before = QFileInfo(notebook->notebookPath()).lastModified();
    controller->fullSave();
    // Equal times are accepted, since a quick save can fall within the resolution of the file's
    // time stamp. The notice below is the stronger sign that the save ran through.
    EXPECT_GE(QFileInfo(notebook->notebookPath()).lastModified(), before);
    ASSERT_EQ(notices.notices.size(), 1);
    const platform::Notification &notice = notices.notices.front();
    EXPECT_EQ(notice.object, controller->notice());
    EXPECT_EQ(notice.userInfo.value(QStringLiteral("text_note")).toString(), notes[0]->guid());
    // The range is sent as start and length, not as start and end. For a bare caret the length is
    // 0.
    EXPECT_EQ(notice.userInfo.value(QStringLiteral("range")).toList(),
              (QVariantList{selection.firstCp, selection.limitCp - selection.firstCp}));
    EXPECT_EQ(view->textView()->pane()->selectState.firstCp, selection.firstCp);
}

// The links of the notebook, the page's section, the page and the single
// selected note go to the clipboard.
TEST_F(NoteActionsTest, LinksOfTheNotebookSectionPageAndNoteAreCopied)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    notes[1]->setSelected(true);
    // Pairs each command with the GUID its link must contain. The last one depends on notes[1]
    // being the single selected note.
    const struct {
        void (NBWindowController::*command)();
        QString guid;
    } cases[] = {
        {&NBWindowController::copyNotebookLink, notebook->guid()},
        {&NBWindowController::copySectionLink, page->section()->guid()},
        {&NBWindowController::copyPageLink, page->guid()},
        {&NBWindowController::copyNoteLink, notes[1]->guid()},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.guid.toStdString());
        // Cleared in each round, so that a command which copies nothing gives an empty text
        // instead of passing with the link of the command before it.
        QGuiApplication::clipboard()->clear();
        (controller->*test.command)();
        const QString text = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(text.startsWith(QLatin1String("hfquilo:"))) << text.toStdString();
        EXPECT_TRUE(text.contains(test.guid)) << text.toStdString();
    }
}

// The display toggles flip their preference and tell the views.
TEST_F(NoteActionsTest, InvisiblesAndPageBreaksToggleAndTell)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    NBPrefController &preferences = TestPreferences();
    const struct {
        void (NBWindowController::*command)();
        bool (NBPrefController::*shown)() const;
        const char *notice;
    } cases[] = {
        {&NBWindowController::toggleInvisibles, &NBPrefController::showInvisibles, "hfquilo.toggleInvisibles"},
        {&NBWindowController::togglePageBreaks, &NBPrefController::showPageBreaks, "hfquilo.pageBreak"},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.notice);
        NoticeRecorder notices(QLatin1String(test.notice));
        // The test works from whatever value the preference has and toggles it twice, so the
        // preference ends as it was found. Two toggles must also give two notices.
        const bool before = (preferences.*test.shown)();
        (controller->*test.command)();
        EXPECT_EQ((preferences.*test.shown)(), !before);
        (controller->*test.command)();
        EXPECT_EQ((preferences.*test.shown)(), before);
        EXPECT_EQ(notices.notices.size(), 2);
    }
}

// Several text zidir copied together give other programs their texts as one
// text in reading order; a single text among other zidir gives only the archive.
TEST_F(NoteActionsTest, CopiedTextZidirGiveTheirTextsInReadingOrder)
{
    NBWindowController *controller =
        open({QStringLiteral("First words"), QStringLiteral("Second words"), QStringLiteral("Third words")});
    ASSERT_TRUE(controller);
    // A drawing is copied only with its shape: a square.
    auto drawing = std::static_pointer_cast<NBDrawingNote>(page->createNote(QString(), kNoteTypeDrawing));
    drawing->setFrame(QRectF(400, 20, 50, 50));
    drawing->setDrawingType(kDrawingRectangle);
    const QList<QPointF> corners{{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    for (qsizetype index = 0; index < corners.size(); ++index)
        drawing->setPoint(corners[index], uint64_t(index));
    drawing->setNativeSize(QSizeF(50, 50));
    drawing->setRotatedRect(QRectF(0, 0, 50, 50));
    QMimeData copied;
    // The notes are named in the opposite of reading order, third before first. The texts can come
    // out right only if they are sorted by where the notes lie, y 100 before y 300.
    ASSERT_TRUE(CopyZidir({notes[2]->guid(), drawing->guid(), notes[0]->guid()}, &copied, false));
    const QString text = copied.text();
    // Checked before the order, because indexOf() gives -1 for a missing text, and -1 would pass
    // as coming before the third one.
    EXPECT_TRUE(text.contains(QStringLiteral("First words"))) << text.toStdString();
    EXPECT_LT(text.indexOf(QStringLiteral("First words")), text.indexOf(QStringLiteral("Third words")))
        << text.toStdString();
    EXPECT_FALSE(copied.data(QLatin1String(kZidirPasteboardType)).isEmpty());

    QMimeData one;
    ASSERT_TRUE(CopyZidir({notes[1]->guid(), drawing->guid()}, &one, false));
    EXPECT_FALSE(one.hasText());
    // The list of formats must match exactly, so no other kind of data may be offered beside the
    // archive when a single text is copied with a drawing.
    EXPECT_EQ(one.formats(), QStringList{QLatin1String(kZidirPasteboardType)});
}

} // namespace NBWindowControllerNoteActionsTests
