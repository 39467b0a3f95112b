/*
 * Checks the stacking order of notes on a page: moving them back, backward, forward and to the
 * front, the undo step and save that go with a move, and which view a point hits. A page is
 * written as a string of letters, lowest note first, so a move reads as one string turning into
 * another. makeZidir must run first, since it fills the two maps that translate between letters
 * and notes. The widget order is compared with the page's order, because both have to change
 * together.
 */
#include "PageViewFixture.h"

#include "Model/NBUndo.h"
#include "Views/NBNoteHolderView.h"
#include "Views/NBPageOverlayView.h"

#include "BWUndoManager.h"

namespace {

enum class Move { Back, Backward, Forward, Front };

} // namespace

class PageViewOrderTest : public FocusedPageViewTest
{
protected:
    // Shows a new page with the zidir named by the letters, lowest first;
    // lower-case ones are locked.
    void makeZidir(const QString &letters)
    {
        // The maps describe one page at a time. Old entries would let a letter lead to a note of
        // the page before.
        names.clear();
        byName.clear();
        // The counter fills the last two digits of the id, 01 for the first page, so each page of
        // a test gets its own id up to 99 pages.
        page = addPage(QStringLiteral("9A6E0000-0000-4000-8000-0000000001%1").arg(++pages, 2, 10, QLatin1Char('0')),
                       QSizeF(600, 800));
        // Notes are 40 wide and start 50 apart: A at x 20 to 60, B at 70 to 110. They do not
        // overlap unless a test moves one.
        double x = 20;
        for (const QChar letter : letters) {
            auto note = addNote(page, QRectF(x, 40, 40, 30), kNoteTypeImage);
            x += 50;
            names.insert(note.get(), letter);
            byName.insert(letter, note);
            if (letter.isLower())
                note->setLocked(true);
        }
        showFocused(page);
    }
    // Keeps the order of the letters, which matters as back and front stack the notes in the order
    // given. A letter that is not on the page gives a null pointer.
    std::vector<std::shared_ptr<NBNote>> zidir(const QString &letters) const
    {
        std::vector<std::shared_ptr<NBNote>> found;
        for (const QChar letter : letters)
            found.push_back(byName.value(letter));
        return found;
    }
    QString pageOrder() const
    {
        QString order;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            order += names.value(note.get());
        return order;
    }
    // The widgets of the canvas, back to front: the note views in their
    // holder, then the page view's children above the holder.
    QList<QWidget *> childWidgets() const
    {
        QList<QWidget *> widgets = pageView->noteHolder()->noteViews();
        const QObjectList &above = pageView->children();
        // Qt lists child widgets in stacking order, so what follows the holder lies above it. The
        // cast drops children that are not widgets, such as actions or timers.
        for (qsizetype index = above.indexOf(pageView->noteHolder()) + 1; index < above.size(); ++index) {
            if (auto *widget = qobject_cast<QWidget *>(above.at(index)))
                widgets.append(widget);
        }
        return widgets;
    }
    // Built from the page's own order with the overlay on top; a widget out of place, missing or
    // extra makes the comparison fail.
    QList<QWidget *> expectedWidgets() const
    {
        QList<QWidget *> widgets;
        for (const std::shared_ptr<NBNote> &note : page->notes())
            widgets.append(pageView->noteView(note.get()));
        widgets.append(pageView->overlay());
        return widgets;
    }
    // setUndo reaches back and front alone; backward and forward are called without it.
    void move(Move how, const QString &letters, bool setUndo = true)
    {
        switch (how) {
        case Move::Back:
            pageView->orderBack(zidir(letters), setUndo);
            break;
        case Move::Backward:
            pageView->orderBackward(zidir(letters));
            break;
        case Move::Forward:
            pageView->orderForward(zidir(letters));
            break;
        case Move::Front:
            pageView->orderFront(zidir(letters), setUndo);
            break;
        }
    }

    int pages = 0;
    QHash<const NBNote *, QChar> names;
    QHash<QChar, std::shared_ptr<NBNote>> byName;
};

TEST_F(PageViewOrderTest, MovesKeepLockedZidirAtTheBottomAndTheViewsInStep)
{
    struct Case {
        const char *name;
        const char *page;  // lower case: locked
        Move move;
        const char *moved;
        const char *expected;
    };
    // Backward with "BD" looks under the highest, D, finds C and puts both below it: klABDC.
    // Forward with "AC" looks over the lowest, A, finds B and puts both above it: klBACD. Back and
    // backward stop above the locked notes, whereas forward and front treat a locked note like the
    // rest.
    const Case cases[] = {
        {"back: just above the locked zidir", "klABCD", Move::Back, "C", "klCABD"},
        {"back: two together in the order given", "klABCD", Move::Back, "DB", "klDBAC"},
        {"back: only locked ones left below", "klA", Move::Back, "A", "klA"},
        {"back: none locked", "ABC", Move::Back, "C", "CAB"},
        {"backward: directly above a locked note stays", "klABCD", Move::Backward, "A", "klABCD"},
        {"backward: below the next note", "klABCD", Move::Backward, "C", "klACBD"},
        {"backward: non-adjacent below the next under the highest", "klABCD", Move::Backward, "BD", "klABDC"},
        {"backward: nothing given", "klABCD", Move::Backward, "", "klABCD"},
        {"backward: the lowest reaches the bottom", "ABC", Move::Backward, "A", "ABC"},
        {"forward: above the next note", "klABCD", Move::Forward, "A", "klBACD"},
        {"forward: passes over a locked note like any other", "AkBC", Move::Forward, "A", "kABC"},
        {"forward: non-adjacent above the next over the lowest", "klABCD", Move::Forward, "AC", "klBACD"},
        {"forward: the top stays on top", "klABCD", Move::Forward, "D", "klABCD"},
        {"front: two non-adjacent stack on top in the order given", "klABCD", Move::Front, "CA", "klBDCA"},
        {"front: a locked note too", "klABCD", Move::Front, "k", "lABCDk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeZidir(QLatin1String(c.page));
        move(c.move, QLatin1String(c.moved));
        EXPECT_EQ(pageOrder(), QLatin1String(c.expected));
        EXPECT_EQ(childWidgets(), expectedWidgets());
        EXPECT_EQ(childWidgets().last(), pageView->overlay());
    }
}

TEST_F(PageViewOrderTest, EachMoveIsOneUndoStepOfItsName)
{
    makeZidir(QStringLiteral("ABC"));
    BWUndoManager &undo = *notebook->undoManager();
    struct Case {
        Move move;
        bool setUndo;
        int32_t descriptor;  // -1: no step
    };
    // The rows run on the same page and build on each other: ABC, BAC, BAC, ABC, ACB, BAC, ACB. In
    // the second row B is already lowest, so the order stays as it is, yet a step is still
    // expected.
    const Case cases[] = {
        {Move::Back, true, kUndoNameSendToBack},     {Move::Backward, true, kUndoNameSendBackward},
        {Move::Forward, true, kUndoNameBringForward}, {Move::Front, true, kUndoNameBringToFront},
        {Move::Back, false, -1},                      {Move::Front, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.descriptor);
        const uint32_t before = undo.inUseCount();
        // Copied before the move, because a save is expected in every row, including those without
        // an undo step. The page comes last in the list, as it is the page that holds the order.
        const QStringList saves = storage.saved;
        move(c.move, QStringLiteral("B"), c.setUndo);
        if (c.descriptor < 0) {
            EXPECT_EQ(undo.inUseCount(), before);
        } else {
            // Exactly one more step: the move is neither split up nor joined to the step of the
            // row before.
            EXPECT_EQ(undo.inUseCount(), before + 1);
            int32_t action = 0;
            int32_t descriptor = 0;
            undo.dataForCurrentUndoAction(&action, &descriptor);
            EXPECT_EQ(descriptor, c.descriptor);
            EXPECT_EQ(action, kUndoElement);
        }
        EXPECT_GT(storage.saved.size(), saves.size());
        EXPECT_EQ(storage.saved.last(), page->guid());
    }
}

TEST_F(PageViewOrderTest, HitTestingFindsTheTopmostOfStackedNoteViews)
{
    makeZidir(QStringLiteral("AB"));
    // B over A where they overlap; a point in A alone finds A.
    byName.value(u'B')->setFrame(QRectF(40, 50, 40, 30));
    pageView->noteView(byName.value(u'B').get())->layoutForZoom(pageView->zoomValue());
    const QPointF overlap(50, 60);
    const QPointF onlyA(25, 45);
    EXPECT_EQ(pageView->subviewAtPoint(overlap), pageView->noteView(byName.value(u'B').get()));
    EXPECT_EQ(pageView->subviewAtPoint(onlyA), pageView->noteView(byName.value(u'A').get()));
    EXPECT_EQ(pageView->subviewAtPoint(QPointF(500, 500)), nullptr);
    // The frames stay the same from here on; only the order changes, so the different hit comes
    // from the stacking alone.
    move(Move::Back, QStringLiteral("B"));
    EXPECT_EQ(pageView->subviewAtPoint(overlap), pageView->noteView(byName.value(u'A').get()));
    move(Move::Front, QStringLiteral("B"));
    EXPECT_EQ(pageView->subviewAtPoint(overlap), pageView->noteView(byName.value(u'B').get()));
}
