#include "Model/NBDrawingNote.h"
#include "Views/NBColorWell.h"
#include "Views/NBWorkbenchDrawingVC.h"
#include "Views/NBWorkbenchOwner.h"
#include "Views/NBWorkbenchView.h"

#include "LogCapture.h"
#include "PageViewFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace test_NBWorkbenchViewTests {

// The window around the workbench: the page view of the page fixture, and
// counts of what the workbench asks of it.
class TestWorkbenchOwner : public NBWorkbenchOwner
{
public:
    explicit TestWorkbenchOwner(TestPageViewOwner &window) : m_window(window) {}
    NBNotebookWindow *notebookWindow() override { return &m_window; }
    NBPageView *pageView() override { return m_window.view; }
    void updateWorkbenchButton() override { ++buttonUpdates; }
    void updateSearchField() override { ++searchFieldUpdates; }
    void selectFormatDomain(int32_t domain, int32_t panel) override { formatDomains.append({domain, panel}); }

    int buttonUpdates = 0;
    int searchFieldUpdates = 0;
    QList<QPair<int32_t, int32_t>> formatDomains;

private:
    TestPageViewOwner &m_window;
};

class WorkbenchTest : public PageViewTest
{
protected:
    void SetUp() override
    {
        PageViewTest::SetUp();
        NBPrefController &preferences = TestPreferences();
        keptFunction = preferences.workbenchFunction();
        keptLine = preferences.lineKolor();
        keptFill = preferences.fillKolor();
        keptWidth = preferences.lineWidth();
        keptArrow = preferences.arrowOnStart();
        keptReset = preferences.resetDrawing();
        workbench.resize(240, 500);
    }
    void TearDown() override
    {
        NBPrefController &preferences = TestPreferences();
        preferences.setWorkbenchFunction(keptFunction);
        preferences.setLineKolor(keptLine);
        preferences.setFillKolor(keptFill);
        preferences.setLineWidth(keptWidth);
        preferences.setArrowOnStart(keptArrow);
        preferences.setResetDrawing(keptReset);
        PageViewTest::TearDown();
    }
    NBWorkbenchDrawingVC *drawingPane() const
    {
        return qobject_cast<NBWorkbenchDrawingVC *>(workbench.currentController());
    }

    TestWorkbenchOwner window{owner};
    NBWorkbenchView workbench{&window};
    int32_t keptFunction = 0;
    Kolor keptLine;
    Kolor keptFill;
    double keptWidth = 1;
    bool keptArrow = false;
    bool keptReset = true;
};

TEST_F(WorkbenchTest, ChoosingAFunctionMakesItsPaneOnlyWhenItChanges)
{
    struct Case
    {
        const char *name;
        int32_t shown;
        int32_t chosen;
        bool stopsSearch;
        bool newPane;
        int32_t code;  // afterwards
        QString header;
        QString assertion;
    } cases[] = {
        {"the function shown", kWorkbenchDrawing, kWorkbenchDrawing, false, false, kWorkbenchDrawing,
         "Drawing Tools", {}},
        {"closing keeps the header", kWorkbenchDrawing, kWorkbenchClosed, true, false, kWorkbenchClosed,
         "Drawing Tools", {}},
        {"opening", kWorkbenchClosed, kWorkbenchDrawing, true, true, kWorkbenchDrawing, "Drawing Tools", {}},
        {"search results stop no search", kWorkbenchDrawing, kWorkbenchSearch, false, false, kWorkbenchDrawing,
         "Drawing Tools", "Workbench view not loaded"},
        {"a pane not there keeps the old one", kWorkbenchDrawing, kWorkbenchFavorites, true, false,
         kWorkbenchDrawing, "Drawing Tools", "Workbench view not loaded"},
        {"an unknown code", kWorkbenchDrawing, 9, true, false, kWorkbenchDrawing, "Drawing Tools",
         "Unknown workbench"},
        {"closed again", kWorkbenchClosed, kWorkbenchClosed, false, false, kWorkbenchClosed, "Drawing Tools", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
        workbench.setWorkbenchFunction(c.shown, false);
        const QPointer<QWidget> before = workbench.currentController();
        const int searchFieldUpdates = window.searchFieldUpdates;
        NoticeRecorder stops(QStringLiteral("hfquilo.stopSearch"));
        LogCapture log;

        workbench.setWorkbenchFunction(c.chosen, false);

        EXPECT_EQ(stops.notices.size(), c.stopsSearch ? 1 : 0);
        EXPECT_EQ(window.searchFieldUpdates - searchFieldUpdates, c.chosen == kWorkbenchSearch ? 1 : 0);
        EXPECT_EQ(workbench.workbenchFunction(), c.code);
        EXPECT_EQ(workbench.headerText(), c.header);
        EXPECT_EQ(log.assertions(), c.assertion.isEmpty() ? QStringList() : QStringList{c.assertion});
        if (c.newPane) {
            EXPECT_NE(workbench.currentController(), before.data());
        } else {
            // The old pane, or none, stays.
            EXPECT_EQ(workbench.currentController(), before.data());
        }
        EXPECT_EQ(drawingPane() != nullptr, c.code == kWorkbenchDrawing);
    }
}

TEST_F(WorkbenchTest, ThePaneFillsTheWorkbenchBelowItsHeader)
{
    workbench.show();
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    ASSERT_NE(workbench.currentController(), nullptr);
    EXPECT_EQ(workbench.currentController()->geometry(), QRect(1, 20, 239, 480));
    workbench.resize(300, 600);
    EXPECT_EQ(workbench.currentController()->geometry(), QRect(1, 20, 299, 580));
}

TEST_F(WorkbenchTest, OnlyARecordedChoiceBecomesThePreference)
{
    NBPrefController &preferences = TestPreferences();
    preferences.setWorkbenchFunction(kWorkbenchFormat);
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    EXPECT_EQ(preferences.workbenchFunction(), kWorkbenchFormat);
    // A password given rebuilds the pane and records nothing.
    const QPointer<QWidget> before = workbench.currentController();
    platform::Center().postNotification(QStringLiteral("hfquilo.notebookPassword"));
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(drawingPane(), nullptr);
    EXPECT_EQ(preferences.workbenchFunction(), kWorkbenchFormat);

    workbench.setWorkbenchFunction(kWorkbenchClosed, true);
    EXPECT_EQ(preferences.workbenchFunction(), kWorkbenchFormat);
    // A closed workbench stays closed when a password is given.
    platform::Center().postNotification(QStringLiteral("hfquilo.notebookPassword"));
    EXPECT_EQ(workbench.workbenchFunction(), kWorkbenchClosed);
    EXPECT_EQ(workbench.currentController(), nullptr);

    workbench.setWorkbenchFunction(kWorkbenchDrawing, true);
    EXPECT_EQ(preferences.workbenchFunction(), kWorkbenchDrawing);
}

TEST_F(WorkbenchTest, TheInitialFunctionComesFromThePreferencesWhileNoneIsShown)
{
    TestPreferences().setWorkbenchFunction(kWorkbenchDrawing);
    NBWorkbenchView fresh(&window);
    EXPECT_EQ(fresh.workbenchFunction(), kWorkbenchNoneYet);
    QApplication::processEvents();
    EXPECT_EQ(fresh.workbenchFunction(), kWorkbenchDrawing);

    // A window that gave a function first keeps it.
    NBWorkbenchView given(&window);
    given.setWorkbenchFunction(kWorkbenchClosed, false);
    QApplication::processEvents();
    EXPECT_EQ(given.workbenchFunction(), kWorkbenchClosed);
}

// The drawing pane: what it sets is what new drawings get, in every window.
TEST_F(WorkbenchTest, TheDrawingPaneKeepsTheColoursOfNewDrawings)
{
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    NBWorkbenchDrawingVC *pane = drawingPane();
    ASSERT_NE(pane, nullptr);
    NBWorkbenchDrawingVC other(&window);
    NoticeRecorder draws(QStringLiteral("hfquilo.globalDraw"));

    pane->outlineColorSwatch()->chooseKolor(Kolor(200, 10, 10, 100));
    EXPECT_EQ(TestPreferences().lineKolor(), Kolor(200, 10, 10, 100));
    EXPECT_EQ(other.outlineColorSwatch()->kolor(), Kolor(200, 10, 10, 100));
    // A transparent colour is no colour, and the well shows none.
    pane->fillColorSwatch()->chooseKolor(Kolor(10, 200, 10, 0));
    EXPECT_EQ(TestPreferences().fillKolor(), kNoKolor);
    EXPECT_EQ(pane->fillColorSwatch()->kolor(), kNoKolor);
    ASSERT_EQ(draws.notices.size(), 2);
    EXPECT_EQ(draws.notices.front().object, pane);

    pane->arrowStartButton()->click();
    EXPECT_TRUE(TestPreferences().arrowOnStart());
    EXPECT_TRUE(other.arrowStartButton()->isChecked());
    const bool reset = TestPreferences().resetDrawing();
    pane->resetButton()->click();
    EXPECT_EQ(TestPreferences().resetDrawing(), !reset);
    EXPECT_EQ(other.resetButton()->isChecked(), !reset);
}

TEST_F(WorkbenchTest, AWidthTypedInTheFieldIsStoredOnceWhenTheEditEnds)
{
    TestPreferences().setLineWidth(1);
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    workbench.show();
    NBWorkbenchDrawingVC *pane = drawingPane();
    ASSERT_NE(pane, nullptr);
    QLineEdit *field = pane->thicknessField();
    NoticeRecorder draws(QStringLiteral("hfquilo.globalDraw"));

    // Left without an edit, the field stores nothing.
    Q_EMIT field->editingFinished();
    EXPECT_TRUE(draws.notices.isEmpty());

    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2.6"));
    Q_EMIT field->editingFinished();
    Q_EMIT field->editingFinished();
    ASSERT_EQ(draws.notices.size(), 1);
    // Widths go in half points.
    EXPECT_EQ(TestPreferences().lineWidth(), 2.5);
    EXPECT_EQ(pane->thicknessSlider()->value(), 3);

    pane->thicknessSlider()->setValue(7);
    EXPECT_EQ(TestPreferences().lineWidth(), 7);
    EXPECT_EQ(draws.notices.size(), 2);
}

TEST_F(WorkbenchTest, TheDrawingPaneFollowsTheWindowsSelection)
{
    const auto drawing = addNote(page, QRectF(100, 100, 50, 50), kNoteTypeDrawing);
    const auto text = addNote(page, QRectF(300, 100, 50, 50));
    pageView->setPage(page);
    workbench.setWorkbenchFunction(kWorkbenchDrawing, false);
    NBWorkbenchDrawingVC *pane = drawingPane();
    ASSERT_NE(pane, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(pane->drawingSelected());

    for (const auto &[selected, expected] : {std::pair{text, false}, std::pair{drawing, true}}) {
        pageView->unselectAll();
        selected->setSelected(true);
        pageView->postSelectionNotification();
        RunIdleNotices();
        EXPECT_EQ(pane->drawingSelected(), expected);
        EXPECT_EQ(pane->formatButton()->isEnabled(), expected);
    }
    pane->formatButton()->click();
    EXPECT_EQ(window.formatDomains, (QList<QPair<int32_t, int32_t>>{{3, 4}}));
}

} // namespace test_NBWorkbenchViewTests
