#include "PageViewUnderXFixture.h"

#include "ElementRecords.h"
#include "Model/NBUndo.h"

#include <QMenu>

// For the whole of this test program: the X connection loads the D-Bus
// library, whose buffer lives to the end of the process, and the sound
// server's client library keeps what it allocated for a connection that
// failed (Qt's list of audio devices on a machine without a sound server),
// libspeechd keeps the voice list that Qt's speech back end asks it for, and
// GLib, under the media player, keeps allocations made once per process.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libdbus-1.so\nleak:libpulse.so\nleak:libspeechd.so\nleak:libglib-2.0.so\n";
}

TEST_F(PageViewUnderXTest, ClicksAndDragsOnEmptyPagePlaceTheInsertionPoint)
{
    // At zoom 1.5 the pixel (151, 301) is the page point (100.67, 200.67).
    page->setZoomValue(1.5);
    showPage(page);
    click({151, 301});
    EXPECT_EQ(pageView->insertionRect(), QRectF(100, 187, 1, 16));

    // A drag of three points draws no marquee: the release places the caret.
    const auto picture = addNote(page, {100, 100, 60, 40}, kNoteTypeImage);
    picture->setMoveable(false);
    picture->setResizeable(false);
    page->setZoomValue(1.0);
    page->setForceReload(true);
    showPage(page);
    drag({99, 110}, {102, 110});
    EXPECT_FALSE(picture->isSelected());
    EXPECT_EQ(pageView->insertionRect(), QRectF(102, 97, 1, 16));
    // Over three points the marquee selects what it touches.
    drag({99, 110}, {102, 111});
    EXPECT_TRUE(picture->isSelected());
    EXPECT_TRUE(pageView->insertionRect().isEmpty());
}

TEST_F(PageViewUnderXTest, TenArrowPressesMoveTheNoteAsOneUndoStep)
{
    const auto note = addNote(page, {40, 60, 100, 50});
    showPage(page);
    click({90, 52});  // the move strip
    ASSERT_TRUE(note->isSelected());
    keys(QStringLiteral("Right"), 10);
    EXPECT_EQ(note->frame(), QRectF(50, 60, 100, 50));
    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(note->frame(), QRectF(40, 60, 100, 50));
    EXPECT_FALSE(notebook->undoManager()->isUndoAvailable());
}

TEST_F(PageViewUnderXTest, NothingChangesALockedPage)
{
    TestPreferences().setScrollOnReturn(false);
    const auto note = addNote(page, {40, 60, 100, 50});
    page->setLocked(true);
    showPage(page);
    const std::map<QString, QString> before = NotebookRecords(*notebook);
    click({90, 52});
    drag({20, 20}, {300, 300});
    keys(QStringLiteral("Right"), 3);
    keys(QStringLiteral("Delete"), 1);
    keys(QStringLiteral("x"), 2);
    EXPECT_EQ(NotebookRecords(*notebook), before);
    EXPECT_FALSE(note->isSelected());
    EXPECT_TRUE(pageView->insertionRect().isEmpty());
    TestPreferences().setScrollOnReturn(true);
}

// A right click of the mouse on empty page opens the page's menu where the
// pointer is.
TEST_F(PageViewUnderXTest, ARightClickOnEmptyPageOpensThePagesMenuThere)
{
    QMenu menu;
    menu.addAction(QStringLiteral("New Page"));
    owner.pageMenu = &menu;
    showPage(page);
    xdo(moveTo(pixel({300, 300})) + QStringList{QStringLiteral("click"), QStringLiteral("3")});
    EXPECT_EQ(QApplication::activePopupWidget(), &menu);
    const QPoint pointer = pageView->mapToGlobal(pixel({300, 300}));
    EXPECT_LE((menu.pos() - pointer).manhattanLength(), 2);
    menu.close();
    owner.pageMenu = nullptr;
}
