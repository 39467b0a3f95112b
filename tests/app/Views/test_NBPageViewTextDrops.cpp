#include "PageViewFixture.h"
#include "TextNoteViewFixture.h"
#include "TypingOnPage.h"

#include "BWUndoManager.h"
#include "Model/NBUndo.h"
#include "OtherSources/engineClipboard.h"
#include "panes/paneRecords.h"

#include <QDragEnterEvent>
#include <QMimeData>

namespace NBPageViewTextDropsTests {

// Drags over a page with a text note: the note views let the pointer through
// to the page, which must hand a drag over the note's text to its text view.
class PageTextDropTest : public WithTextNoteViews<FocusedPageViewTest>
{
protected:
    void SetUp() override
    {
        WithTextNoteViews<FocusedPageViewTest>::SetUp();
        // The text view reads a drop through the engine's clipboard types.
        InstallEngineClipboard();
        SetTypingPreferences();
    }
    // A point of the page view (pixels) over the middle of the note's text.
    QPoint overTextOf(const std::shared_ptr<NBNote> &note) const
    {
        NBLumaretView *text = viewOf(note)->textView();
        return text->mapTo(pageView, text->rect().center());
    }
    // Drags the data over the page view's points in turn as the window does,
    // the first entering, and drops it at the last; whether the drop was taken.
    bool dragAndDrop(QMimeData &data, const std::vector<QPoint> &points)
    {
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(points.front(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pageView, &enter);
        for (const QPoint &point : points) {
            QDragMoveEvent move(point, offered, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pageView, &move);
        }
        QDropEvent drop(points.back(), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pageView, &drop);
        return drop.isAccepted();
    }
    static QString textOf(const std::shared_ptr<NBNote> &note)
    {
        return static_cast<NBTextNote *>(note.get())->plainTextString();
    }
};

TEST_F(PageTextDropTest, ADropOnANotesTextGoesIntoItAndOnThePageMakesANote)
{
    const auto note = addTextNote({100, 40, 200, 0}, QStringLiteral("Kept words"));
    reloadPage();
    ASSERT_NE(viewOf(note), nullptr);
    const QPoint overText = overTextOf(note);
    const QPoint emptyPage = pixel({150, 400});

    struct Case {
        const char *what;
        std::vector<QPoint> path;
        bool intoNote;
    };
    const Case cases[] = {
        {"over the note's text", {overText}, true},
        {"from the page onto the text", {emptyPage, overText}, true},
        {"from the text onto the page", {overText, emptyPage}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t notesBefore = page->notes().size();
        const QString textBefore = textOf(note);
        QMimeData data;
        data.setText(QStringLiteral("dropped"));
        EXPECT_TRUE(dragAndDrop(data, c.path));
        EXPECT_EQ(page->notes().size(), notesBefore + (c.intoNote ? 0 : 1));
        EXPECT_EQ(textOf(note).count(QStringLiteral("dropped")), textBefore.count(QStringLiteral("dropped")) +
                                                                     (c.intoNote ? 1 : 0));
        // A drop into the text is its own step, named as a drop, not a paste.
        if (c.intoNote) {
            int32_t descriptor = -1;
            notebook->undoManager()->dataForCurrentUndoAction(nullptr, &descriptor);
            EXPECT_EQ(descriptor, kUndoNameDragAndDrop);
        }
        // Whichever view the drag left shows no drop mark and no drop frame.
        EXPECT_EQ(viewOf(note)->textView()->pane()->dragDestination, 0);
        EXPECT_FALSE(pageView->externalDragging());
    }
}

} // namespace NBPageViewTextDropsTests
