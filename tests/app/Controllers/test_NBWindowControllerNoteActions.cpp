#include "WindowControllerFixture.h"

#include "ElementNames.h"

#include "Model/NBEngineHost.h"
#include "Model/NBHostViews.h"
#include "Model/NBNote.h"
#include "Model/NBNoteClipboard.h"
#include "Model/NBTextNote.h"
#include "Model/NBUndo.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBNoteView.h"
#include "Views/NBTextViewPlaces.h"
#include "host/engineState.h"
#include "host/lumaret.h"
#include "lumx/lumxKeys.h"

#include "LogCapture.h"

#include <QClipboard>
#include <QMimeData>

namespace NBWindowControllerNoteActionsTests {

class NoteActionsTest : public WindowControllerTest
{
protected:
    // Text zidir have their real views: the engine runs on the model's host.
    void SetUp() override
    {
        SetLumaretHost(&host);
        SetHostViews(&places);
        if (!g_documentKeyDecoder)
            CreateLumaretXmlDecoder();
        ASSERT_TRUE(FinitLumaret());
        WindowControllerTest::SetUp();
    }
    void TearDown() override
    {
        WindowControllerTest::TearDown();
        notes.clear();
        page.reset();
        notebook.reset();
        QuitLumaret();
        ResetEngineStateForTests();
        SetHostViews(nullptr);
        SetLumaretHost(nullptr);
    }

    // A notebook of two pages shown in its window, the first page holding
    // three text zidir.
    NBWindowController *open()
    {
        notebook = makeNotebookWithPages(QStringLiteral("Notes"), {2});
        if (!notebook)
            return nullptr;
        page = pageAt(*notebook, 0, 0);
        notes.clear();
        for (const QRectF &frame : {QRectF(100, 100, 120, 40), QRectF(300, 160, 80, 60), QRectF(140, 300, 100, 30)}) {
            auto note = std::static_pointer_cast<NBTextNote>(page->createNote(QString(), kNoteTypeText));
            note->setFrame(frame);
            note->setLumx(NBTextNote::lumxFromString(QStringLiteral("Note")).value_or(QString()));
            notes.push_back(note);
        }
        NBWindowController *controller = show(*notebook);
        manager.selectPage(page);
        return controller;
    }
    QStringList noteGuids() const
    {
        QStringList guids;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            guids.append(note->guid());
        return guids;
    }
    int visibleViews(NBWindowController &controller) const
    {
        int count = 0;
        for (const std::shared_ptr<NBNote> &note : page->notes()) {
            if (NBNoteView *view = controller.pageView()->noteView(note.get()); view && view->isVisible())
                ++count;
        }
        return count;
    }

    NBEngineHost host;
    NBTextViewPlaces places;
    std::shared_ptr<NBNotebook> notebook;
    std::shared_ptr<NBPage> page;
    std::vector<std::shared_ptr<NBNote>> notes;
};

TEST_F(NoteActionsTest, DeletingSelectedZidirIsOneUndoStepThatBringsThemAllBack)
{
    NBWindowController *controller = open();
    ASSERT_TRUE(controller);
    const QStringList before = noteGuids();
    notes[0]->setSelected(true);
    notes[2]->setSelected(true);
    NBPageView *canvas = controller->pageView();
    controller->window()->show();
    controller->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Delete);
    QStringList remaining = before;
    remaining.removeOne(notes[0]->guid());
    remaining.removeOne(notes[2]->guid());
    EXPECT_EQ(noteGuids(), remaining);
    EXPECT_FALSE(canvas->noteView(notes[0].get()));
    EXPECT_FALSE(canvas->noteView(notes[2].get()));
    EXPECT_TRUE(canvas->selectedZidir().empty());
    EXPECT_EQ(UndoTitle(*notebook), QStringLiteral("Undo Delete Zidir"));

    ASSERT_TRUE(UndoEdit(*notebook));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RunIdleNotices();
    EXPECT_EQ(noteGuids(), before);
    EXPECT_EQ(visibleViews(*controller), before.size());
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
}

TEST_F(NoteActionsTest, DeletingNothingOrOnALockedPageLeavesThePageAndNoStep)
{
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
    EXPECT_EQ(page->notes().size(), 2u);

    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    manager.selectPage(second);
    NBPageView *canvas = controller->pageView();
    ASSERT_EQ(canvas->page(), second);
    const size_t before = second->notes().size();
    const QPointF at(400, 250);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at.toPoint());
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clipboard);
    controller->pasteForNote(*clipboard);

    const std::vector<std::shared_ptr<NBNote>> all = second->notes();
    const std::vector<std::shared_ptr<NBNote>> pasted(all.begin() + std::ptrdiff_t(before), all.end());
    ASSERT_EQ(pasted.size(), 2u);
    EXPECT_EQ(pasted[0]->frame(), QRectF(at, notes[0]->frame().size()));
    EXPECT_EQ(pasted[1]->frame(), QRectF(at + QPointF(40, 200), notes[2]->frame().size()));
    for (const std::shared_ptr<NBNote> &note : pasted) {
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
    ASSERT_TRUE(archive.contains(QLatin1String("</archive>")));
    ASSERT_TRUE(archive.contains(QLatin1String(">text<")));
    struct Case {
        const char *what;
        QString data;
    };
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

} // namespace NBWindowControllerNoteActionsTests
