/*
 * Drives the page view through setPage() and checks what follows: which note views exist and in
 * what order, the zoom, the scroll position, locking, and the notices sent or obeyed. The fixture
 * surrounds the view with recorders: owner notes the calls to the window, maker builds note views
 * or refuses to, and storage lists the saved elements. Notices the view sends are counted after
 * RunIdleNotices(), while those it reacts to take effect within the post itself. Through all
 * changes the overlay has to remain the last child, which in Qt is the topmost one.
 */
#include "PageViewFixture.h"

#include "LogCapture.h"
#include "Views/NBPageOverlayView.h"

#include <QLineEdit>
#include <QTest>

TEST_F(PageViewTest, ShowsEveryNoteOfThePageInItsOrderBelowTheOverlay)
{
    const auto back = addNote(page, {50, 40, 100, 60});
    const auto middle = addNote(page, {80, 70, 100, 60});
    const auto front = addNote(page, {110, 100, 100, 60});
    pageView->setPage(page);

    const QList<NBNoteView *> views = canvasViews();
    ASSERT_EQ(views.size(), 3);
    EXPECT_EQ(views[0]->note(), back.get());
    EXPECT_EQ(views[1]->note(), middle.get());
    EXPECT_EQ(views[2]->note(), front.get());
    EXPECT_EQ(pageView->children().last(), pageView->overlay());
    for (const auto &note : {back, middle, front})
        EXPECT_TRUE(note->isReady());
    // A view lies at its note's casing, a text note's with its text margin.
    EXPECT_EQ(NBNoteHolderView::pageGeometry(*views[0]), QRect(28, 28, 144, 82));
    EXPECT_TRUE(page->isReady());
    EXPECT_EQ(owner.zooms, QList<double>{1.0});
    EXPECT_EQ(owner.visits, QStringList{page->guid()});
    EXPECT_EQ(owner.titleUpdates, 1);
}

TEST_F(PageViewTest, NoPageTakesEveryViewOffAndLeavesZoomAndScrollAlone)
{
    addNote(page, {50, 40, 100, 60});
    page->setSize({600, 3000});
    page->setZoomValue(1.5);
    pageView->setPage(page);
    pageView->scrollToPoint({0, 400});
    const int scrolled = scrollView.verticalScrollBar()->value();

    pageView->setPage(nullptr);
    EXPECT_TRUE(canvasViews().isEmpty());
    EXPECT_EQ(pageView->zoomValue(), 1.5);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), scrolled);
    // Still the one update from showing the page; taking it off reports no title.
    EXPECT_EQ(owner.titleUpdates, 1);
    EXPECT_FALSE(page->isReady());
}

TEST_F(PageViewTest, AReloadRebuildsTheCanvasFromThePage)
{
    const auto staying = addNote(page, {50, 40, 100, 60});
    const auto leaving = addNote(page, {80, 70, 100, 60});
    pageView->setPage(page);

    // The list is changed behind the view's back, so the view can learn of it only from the next
    // setPage().
    auto &children = page->children();
    children.erase(std::find(children.begin(), children.end(), leaving));
    const auto arriving = addNote(page, {110, 100, 100, 60});
    // Showing the same page again without a reload makes no views: the
    // note that left goes, the new one waits for a reload.
    pageView->setPage(page);
    EXPECT_EQ(canvasViews().size(), 1);
    EXPECT_EQ(pageView->noteView(leaving.get()), nullptr);
    EXPECT_EQ(pageView->noteView(arriving.get()), nullptr);

    page->setForceReload(true);
    pageView->setPage(page);
    const QList<NBNoteView *> views = canvasViews();
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0]->note(), staying.get());
    EXPECT_EQ(views[1]->note(), arriving.get());
    EXPECT_EQ(pageView->noteView(leaving.get()), nullptr);
    // The request is used up by the reload, so showing the page once more would not rebuild again.
    EXPECT_FALSE(page->forceReload());
    EXPECT_EQ(pageView->children().last(), pageView->overlay());
}

TEST_F(PageViewTest, APageWithoutItsPasswordShowsNothingAndAsksOnce)
{
    addNote(page, {50, 40, 100, 60});
    section->setPassword(QStringLiteral("hash"));
    page->setZoomValue(1.5);
    NoticeRecorder requests(QStringLiteral("hfquilo.needPassword"));

    pageView->setPage(page);
    // Showing the same locked page a second time must not send a second request.
    pageView->setPage(page);
    RunIdleNotices();
    EXPECT_TRUE(canvasViews().isEmpty());
    // No note view is even built, so nothing of the notes can show through.
    EXPECT_EQ(maker.made, 0);
    EXPECT_EQ(pageView->zoomValue(), 1.5);
    EXPECT_EQ(pageView->size(), QSize(900, 1232));
    ASSERT_EQ(requests.notices.size(), 1);
    EXPECT_EQ(requests.notices[0].object, static_cast<void *>(owner.notebookWindow()));
    EXPECT_EQ(requests.notices[0].userInfo.value(QStringLiteral("guid")).toString(), page->guid());
    // Nothing but the page's white: no background, no rule lines.
    page->setBackgroundKolor(Kolor(200, 0, 0, 100));
    page->setRuleLine(kGrid18);
    const QImage shown = picture();
    EXPECT_EQ(shown.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(44 * 1.5, 300), qRgb(255, 255, 255));

    // Before the application has finished launching nobody is asked.
    owner.launched = false;
    // Taking the page off first makes the next call a fresh showing; a repeated one would stay
    // silent anyway and prove nothing.
    pageView->setPage(nullptr);
    pageView->setPage(page);
    RunIdleNotices();
    EXPECT_EQ(requests.notices.size(), 1);

    // With the password given the page shows its zidir.
    section->setPasswordUnlocked(true);
    pageView->setPage(page);
    EXPECT_EQ(canvasViews().size(), 1);
}

// A notebook locked for a reason other than a password (the help notebook, a
// backup copy, a read-only file) or a section locked by its own option is
// still read: its zidir show.
TEST_F(PageViewTest, ALockWithoutAMissingPasswordStillShowsTheZidir)
{
    addNote(page, {50, 40, 100, 60});
    const struct {
        const char *lock;
        int32_t notebookReason;
        bool sectionLocked;
    } cases[] = {
        {"help notebook", kLockReasonHelpNotebook, false},
        {"backup copy", kLockReasonBackupCopy, false},
        {"locked by the user", kLockReasonUserLocked, false},
        {"no permission", kLockReasonNoPermission, false},
        {"section locked", kLockReasonNone, true},
    };
    // Both kinds of lock are set for each row, so none carries over from the row before, and the
    // page is taken off at the end so that the next row starts from an empty canvas.
    for (const auto &lock : cases) {
        SCOPED_TRACE(lock.lock);
        notebook->setLockReason(lock.notebookReason);
        section->setUserLocked(lock.sectionLocked);
        page->setForceReload(true);
        pageView->setPage(page);
        EXPECT_EQ(canvasViews().size(), 1);
        pageView->setPage(nullptr);
    }
}

TEST_F(PageViewTest, ScrollsToTheStoredPositionOnlyWhenPageOrZoomChanges)
{
    page->setSize({600, 4000});
    const auto other = addPage(QStringLiteral("9A6E0000-0000-4000-8000-000000000002"), QSizeF(600, 4000));
    other->setScrollPosition({0, 900});
    pageView->setPage(page);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), 0);

    // Back to the page just shown at the same zoom: it stays where it is.
    pageView->scrollToPoint({0, 300});
    pageView->setPage(page);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), 300);

    // Another page goes to its stored position; leaving, the page stores its own.
    pageView->setPage(other);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), 900);
    EXPECT_EQ(page->scrollPosition(), QPointF(0, 300));
    EXPECT_TRUE(storage.saved.contains(page->guid()));

    // The same page at another zoom goes to the stored offset over the zoom.
    other->setZoomValue(2.0);
    page->setZoomValue(2.0);
    pageView->setPage(other);
    EXPECT_EQ(pageView->zoomValue(), 2.0);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), 900);

    // Without scrolling on return every page starts at the top.
    TestPreferences().setScrollOnReturn(false);
    pageView->setPage(page);
    EXPECT_EQ(scrollView.verticalScrollBar()->value(), 0);
    EXPECT_EQ(other->scrollPosition(), QPointF(0, 0));
}

TEST_F(PageViewTest, TheZoomComesFromTheGlobalThenTheHelpThenThePage)
{
    struct Case {
        const char *what;
        double globalZoom;
        double helpZoom;
        int32_t notebookType;
        double expected;
    };
    // A zoom of 0 in the preferences means none is set and passes the choice on to the next
    // source. The global zoom wins even in a help notebook, and the help zoom counts in no other
    // kind.
    const Case cases[] = {
        {"the page's own", 0, 0, kNotebookTypeUser, 1.25},
        {"global", 2.0, 0, kNotebookTypeUser, 2.0},
        {"global over help", 2.0, 0.5, kNotebookTypeHelp, 2.0},
        {"help", 0, 0.5, kNotebookTypeHelp, 0.5},
        {"help zoom only in help", 0, 0.5, kNotebookTypeUser, 1.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestPreferences().setGlobalZoom(c.globalZoom);
        TestPreferences().setHelpZoom(c.helpZoom);
        notebook->setNotebookType(c.notebookType);
        page->setZoomValue(1.25);
        // The page is taken off so that each row shows it afresh and works out the zoom again.
        pageView->setPage(nullptr);
        pageView->setPage(page);
        EXPECT_EQ(pageView->zoomValue(), c.expected);
        EXPECT_EQ(owner.zooms.last(), c.expected);
    }
}

TEST_F(PageViewTest, InstalledZidirGoOneBelowTheOtherAndEndSelected)
{
    const auto existing = addNote(page, {45, 30, 200, 100});
    pageView->setPage(page);
    existing->setSelected(true);
    // Added after the page was shown, these notes have no views until they are installed.
    const auto first = addNote(page, {0, 0, 100, 40});
    const auto refused = addNote(page, {0, 0, 100, 40});
    const auto second = addNote(page, {0, 0, 120, 50});
    const auto third = addNote(page, {0, 0, 80, 30});
    maker.refuse.append(refused->guid());
    NoticeRecorder selections(QStringLiteral("hfquilo.selectedZidir"));

    // An unknown guid and a note whose view is refused are passed over, and the notes after them
    // are still installed.
    pageView->installZidir({first->guid(), QStringLiteral("NOT-A-NOTE"), refused->guid(), second->guid(),
                            third->guid()});
    RunIdleNotices();
    // The first where a new note goes: below the last view on the page
    // (its casing's bottom plus 21), 45 right of the visible area's left.
    EXPECT_EQ(first->frame(), QRectF(45, 161, 100, 40));
    // Each further note starts at the bottom of the one before, 161 + 40 = 201 and 201 + 50 = 251,
    // at a fixed left of 9. The refused note leaves no gap.
    EXPECT_EQ(second->frame(), QRectF(9, 201, 120, 50));
    EXPECT_EQ(third->frame(), QRectF(9, 251, 80, 30));
    for (const auto &note : {first, second, third}) {
        EXPECT_TRUE(note->isSelected());
        EXPECT_NE(pageView->noteView(note.get()), nullptr);
    }
    EXPECT_FALSE(existing->isSelected());
    EXPECT_EQ(pageView->noteView(refused.get()), nullptr);
    // One notice covers the whole batch, not one for each selected note.
    EXPECT_EQ(selections.notices.size(), 1);
    EXPECT_EQ(pageView->children().last(), pageView->overlay());
    for (const auto &note : {first, second, third})
        EXPECT_TRUE(storage.saved.contains(note->guid()));
    EXPECT_FALSE(storage.saved.contains(refused->guid()));
}

TEST_F(PageViewTest, ANewNoteViewGoesOnTopSelectedAlone)
{
    const auto old = addNote(page, {45, 30, 100, 40});
    pageView->setPage(page);
    old->setSelected(true);
    const auto made = addNote(page, {500, 780, 100, 40});
    pageView->installNote(new BoxNoteView(made));
    EXPECT_TRUE(made->isSelected());
    EXPECT_FALSE(old->isSelected());
    EXPECT_EQ(canvasViews().last()->note(), made.get());
    EXPECT_EQ(pageView->children().last(), pageView->overlay());
    // The note reaches to 600 across and 820 down, and the page grows to leave 9 beyond it on both
    // sides.
    EXPECT_EQ(page->size(), QSizeF(609, 829));

    // A locked notebook's window stops showing its zidir.
    pageView->obscureZidir();
    EXPECT_TRUE(canvasViews().isEmpty());
}

TEST_F(PageViewTest, ClosingItsNotebookOrWindowEmptiesTheCanvas)
{
    addNote(page, {50, 40, 100, 60});
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    const auto otherNotebook = std::make_shared<NBNotebook>();
    struct Case {
        const char *what;
        QString name;
        void *object;
        bool empties;
    };
    // A notice counts only if its object is the very notebook or window of this view. The other
    // notebook's pointer also serves as a foreign window, since nothing but its address matters.
    const Case cases[] = {
        {"another notebook closes", QStringLiteral("hfquilo.close"), otherNotebook.get(), false},
        {"its notebook closes", QStringLiteral("hfquilo.close"), notebook.get(), true},
        {"its notebook is detached", QStringLiteral("hfquilo.detach"), notebook.get(), true},
        {"another window closes", QStringLiteral("hfquilo.closeWindow"), otherNotebook.get(), false},
        {"its window closes", QStringLiteral("hfquilo.closeWindow"), owner.notebookWindow(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A row before may have emptied the view, so each one shows the page again first.
        pageView->setPage(page);
        center.postNotification(c.name, c.object);
        EXPECT_EQ(pageView->page() == nullptr, c.empties);
        EXPECT_EQ(canvasViews().isEmpty(), c.empties);
    }
}

TEST_F(PageViewTest, DeletingANoteSelectsItAloneAndAsksTheWindow)
{
    const auto title = addNote(page, {45, 18, 300, 30}, kNoteTypeTitle);
    const auto other = addNote(page, {45, 80, 100, 60});
    pageView->setPage(page);
    EXPECT_EQ(pageView->titleNote(), title);
    title->setSelected(true);

    // The view only selects the note and passes the request to its owner. The note itself is still
    // on the page afterwards, and the checks below go on using it.
    pageView->deleteNote(pageView->noteView(other.get()));
    EXPECT_EQ(owner.deletions, 1);
    EXPECT_TRUE(other->isSelected());
    EXPECT_FALSE(title->isSelected());

    EXPECT_TRUE(pageView->mayDeleteZidir());
    // While a note is being tracked deletion is refused; forgetting that note ends the tracking.
    pageView->setTrackingNote(other.get());
    EXPECT_FALSE(pageView->mayDeleteZidir());
    pageView->forgetNote(other.get());
    EXPECT_EQ(pageView->trackingNote(), nullptr);
    // Nothing is tracked any more at this point, so the refusal can come only from the page's
    // lock.
    page->setLocked(true);
    EXPECT_FALSE(pageView->mayDeleteZidir());
}

TEST_F(PageViewTest, FindsThePageViewOfAnElementAndOfAView)
{
    const auto note = addNote(page, {50, 40, 100, 60});
    pageView->setPage(page);
    EXPECT_EQ(NBPageView::pageViewForElement(note.get()), pageView);
    EXPECT_EQ(NBPageView::pageViewForElement(page.get()), pageView);
    EXPECT_EQ(NBPageView::pageViewForView(pageView->noteView(note.get())), pageView);
    // A notebook that is not shown belongs to no page view, and the lookup answers with null; the
    // same holds for a widget outside any page view.
    const auto loose = std::make_shared<NBNotebook>();
    EXPECT_EQ(NBPageView::pageViewForElement(loose.get()), nullptr);
    QWidget elsewhere;
    EXPECT_EQ(NBPageView::pageViewForView(&elsewhere), nullptr);
}
