#include "PageViewFixture.h"

#include "LogCapture.h"
#include "Views/NBPageOverlayView.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>


using PageSelectionTest = FocusedPageViewTest;

TEST_F(PageSelectionTest, AClickOnEmptyPagePlacesTheInsertionPointOnTheLineItTypesOn)
{
    struct Case {
        const char *what;
        bool snap;
        QRectF expected;
    };
    // At zoom 1.5 the pixel (151, 301) is the page point (100.67, 200.67).
    const Case cases[] = {
        {"rounded down, 13 above the line", false, QRectF(100, 187, 1, 16)},
        // The 36-point grid from (45, 18): 117 and 198 are the nearest lines.
        {"snapped to the grid", true, QRectF(117, 198, 1, 16)},
    };
    page->setZoomValue(1.5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        page->setSnapToGrid(c.snap);
        showFocused(page);
        QTest::mouseClick(pageView, Qt::LeftButton, Qt::NoModifier, QPoint(151, 301));
        EXPECT_EQ(pageView->insertionRect(), c.expected);
        EXPECT_TRUE(pageView->insertionPointOn());
        // The caret drawn is one screen pixel wide.
        EXPECT_EQ(pageView->insertionPointDrawRect(),
                  QRectF(c.expected.x(), c.expected.y(), 1 / 1.5, c.expected.height()));
        // A note made now goes to the caret's line, and the caret goes.
        EXPECT_EQ(pageView->insertionPoint(kNoteTypeText), c.expected.topLeft() + QPointF(0, 13));
        EXPECT_TRUE(pageView->insertionRect().isEmpty());
        EXPECT_FALSE(pageView->insertionPointOn());
        EXPECT_TRUE(pageView->insertionPointDrawRect().isEmpty());
    }
}

TEST_F(PageSelectionTest, WithoutAnInsertionPointNewZidirGoBelowTheOthersAndBesideLockedOnes)
{
    struct Case {
        const char *what;
        std::vector<std::pair<QRectF, bool>> zidir;  // frame, locked
        double lastTextX;
        QPointF expected;
    };
    const Case cases[] = {
        {"an empty page", {}, 0, QPointF(45, 72)},
        {"the page's last text x", {}, 120, QPointF(120, 72)},
        // Below the view of the lowest unlocked note: its casing's bottom + 21.
        {"below the zidir", {{QRectF(300, 50, 100, 100), false}}, 0, QPointF(45, 181)},
        // A locked note at x 10 to 150 across y 72 pushes the point to 158.
        {"beside a locked note", {{QRectF(10, 60, 140, 40), true}}, 0, QPointF(158, 72)},
        {"a locked note away from the left edge", {{QRectF(110, 60, 140, 40), true}}, 0, QPointF(45, 72)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto shown = addPage(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), QSizeF(600, 800));
        for (const auto &[frame, locked] : c.zidir)
            addNote(shown, frame, kNoteTypeImage)->setLocked(locked);
        shown->setLastTextX(c.lastTextX);
        showFocused(shown);
        EXPECT_EQ(pageView->insertionPoint(kNoteTypeText), c.expected);
    }
}

TEST_F(PageSelectionTest, SelectionQueriesReadTheZidirInPageOrder)
{
    const auto back = addNote(page, {50, 40, 100, 60});
    const auto middle = addNote(page, {80, 200, 100, 60});
    const auto front = addNote(page, {110, 400, 100, 60});
    showFocused(page);
    front->setSelected(true);
    back->setSelected(true);
    EXPECT_EQ(pageView->firstSelectedNote(), back);
    EXPECT_EQ(pageView->singleSelectedNote(), nullptr);
    EXPECT_EQ(pageView->selectedZidir(), (std::vector<std::shared_ptr<NBNote>>{back, front}));

    // A locked section reports no selection; the flags stay as they are.
    section->setUserLocked(true);
    EXPECT_TRUE(pageView->selectedZidir().empty());
    EXPECT_EQ(pageView->firstSelectedNote(), nullptr);
    EXPECT_EQ(pageView->selectedNoteGuids(), (QStringList{back->guid(), front->guid()}));
    section->setUserLocked(false);

    // Selecting one note alone: one notice, the insertion point gone; the
    // same note again posts nothing.
    pageView->startInsertionPoint({300, 300});
    NoticeRecorder notices(QStringLiteral("hfquilo.selectedZidir"));
    SelectSingleNote(middle.get(), kSelectFocusKeep);
    RunIdleNotices();
    EXPECT_EQ(pageView->singleSelectedNote(), middle);
    EXPECT_TRUE(pageView->insertionRect().isEmpty());
    EXPECT_EQ(notices.notices.size(), 1);
    SelectSingleNote(middle.get(), kSelectFocusPage);
    RunIdleNotices();
    EXPECT_EQ(notices.notices.size(), 1);
    EXPECT_TRUE(pageView->hasFocus());
    // A single selection brings the workbench to the note domain shortly after.
    QTRY_COMPARE(owner.noteDomains, 1);
}

TEST_F(PageSelectionTest, TheCharacterFormatControlShowsTheInsertionPointStyles)
{
    showFocused(page);
    QList<QAction *> segments;
    for (int segment = 0; segment <= 6; ++segment) {
        segments.append(new QAction(pageView));
        segments.last()->setCheckable(true);
        segments.last()->setChecked(true);
    }
    pageView->plain();
    pageView->setBold();
    pageView->setStrike();
    EXPECT_EQ(pageView->insertionPointMask(), NBPageView::kStyleBold | NBPageView::kStyleStrike);
    pageView->updateCharFormatTool(segments);
    const bool expected[] = {true, true, false, false, true, false, false};
    for (int segment = 0; segment <= 6; ++segment)
        EXPECT_EQ(segments[segment]->isChecked(), expected[segment]) << "segment " << segment;

    // Taking the focus starts the insertion point plain again.
    QLineEdit elsewhere(&scrollView);
    elsewhere.show();
    elsewhere.setFocus();
    pageView->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(pageView->insertionPointMask(), 0u);
    EXPECT_EQ(pageView->insertionPointFont(), TestPreferences().defaultFont());
}

TEST_F(PageSelectionTest, TheCaretShowsOnlyInItsBlinkPhaseInTheActiveWindow)
{
    showFocused(page);
    pageView->startInsertionPoint({200, 300});
    ASSERT_FALSE(pageView->insertionPointDrawRect().isEmpty());
    EXPECT_TRUE(pageView->pageTimerRunning());
    EXPECT_TRUE(pageView->canServicePageTimer());
    // While a menu is open the page timer rests.
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(10, 10));
    EXPECT_FALSE(pageView->canServicePageTimer());
    menu.close();
    EXPECT_TRUE(pageView->canServicePageTimer());
    // Another window becomes active.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(pageView->insertionPointDrawRect().isEmpty());
    EXPECT_FALSE(pageView->canServicePageTimer());
}
