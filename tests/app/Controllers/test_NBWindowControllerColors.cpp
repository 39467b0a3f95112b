#include "WindowControllerFixture.h"

#include "FormatPanelControllers/NBColorPanelFlags.h"
#include "LBDocument.h"
#include "LBRulerView.h"
#include "LogCapture.h"
#include "Model/NBUndo.h"
#include "OtherSources/colorPanelClient.h"
#include "Views/NBContainerViews.h"
#include "Views/NBMenuBar.h"
#include "bwSharedPanels.h"

#include <QAction>
#include <QColorDialog>

namespace NBWindowControllerColorsTests {

namespace {

class WindowColorsTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        WindowControllerTest::SetUp();
        notebook = makeNotebookWithPages(QStringLiteral("Colours"), {1});
        ASSERT_TRUE(notebook);
        controller = show(*notebook);
        page = pageAt(*notebook, 0, 0);
        section = std::dynamic_pointer_cast<NBSection>(page->parent());
        manager.selectPage(page);
        ASSERT_EQ(controller->pageView()->page(), page);
    }
    void TearDown() override
    {
        DismissColorPanel();
        WindowControllerTest::TearDown();
    }
    uint32_t steps() const { return notebook->undoManager()->inUseCount(); }
    int32_t lastStepName() const
    {
        int32_t action = 0;
        int32_t descriptor = -1;
        notebook->undoManager()->dataForCurrentUndoAction(&action, &descriptor);
        return descriptor;
    }
    // A drag through the colour panel: each colour one change.
    static void drag(std::initializer_list<QColor> colors)
    {
        for (const QColor &color : colors)
            SharedColorPanel()->setCurrentColor(color);
    }

    std::shared_ptr<NBNotebook> notebook;
    NBWindowController *controller = nullptr;
    std::shared_ptr<NBPage> page;
    std::shared_ptr<NBSection> section;
};

} // namespace

// A drag through the panel for the page's background is one step; a section
// colour afterwards a second. A colour of no opacity stores no colour.
TEST_F(WindowColorsTest, EachDragThroughThePanelIsOneStepOfItsElement)
{
    const uint32_t before = steps();
    controller->setPageBackgroundColor();
    EXPECT_TRUE(SharedColorPanel()->isVisible());
    EXPECT_EQ(g_colorPanelClient, controller);
    EXPECT_EQ(g_colorPanelTag, 1);
    drag({QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)});
    EXPECT_EQ(page->backgroundKolor(), Kolor(0, 0, 255, 100));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(lastStepName(), kUndoNamePageBackgroundColor);

    controller->changeSectionColor(-2);
    EXPECT_EQ(g_colorPanelTag, 5);
    drag({QColor(10, 20, 30), QColor(40, 50, 60)});
    EXPECT_EQ(section->colorIndex(), kSectionColorCustom);
    EXPECT_EQ(section->kolor(), Kolor(40, 50, 60, 100));
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(lastStepName(), kUndoNameSectionColor);

    controller->setPageBackgroundColor();
    drag({QColor(0, 0, 0, 0)});
    EXPECT_EQ(page->backgroundKolor().value(), 0xFFFFFFFFu);

    // A standard section colour changes at once.
    controller->changeSectionColor(3);
    EXPECT_EQ(section->colorIndex(), 3);
    EXPECT_EQ(lastStepName(), kUndoNameSectionColor);
}

// While another client holds the panel (a colour well of the preferences),
// its colours change nothing of the window.
TEST_F(WindowColorsTest, AnotherClientsColoursChangeNothing)
{
    controller->setPageBackgroundColor();
    QObject well;
    ShowColorPanelFor(&well, 0, std::nullopt, [](const QColor &) {});
    const Kolor kolor = page->backgroundKolor();
    const uint32_t before = steps();
    drag({QColor(1, 2, 3)});
    controller->changeColor(QColor(4, 5, 6));
    EXPECT_EQ(page->backgroundKolor(), kolor);
    EXPECT_EQ(steps(), before);
}

// While the panel is shown the selection's colour, its colours are not the
// user's: the page keeps its background until the block is lifted.
TEST_F(WindowColorsTest, BlockedColourChangesChangeNothing)
{
    controller->setPageBackgroundColor();
    const Kolor kolor = page->backgroundKolor();
    const auto block = [](bool on) {
        platform::Center().postNotification(QString::fromLatin1(kBlockColorChangeNotification), nullptr,
                                            {{QStringLiteral("block"), on}});
    };
    block(true);
    drag({QColor(1, 2, 3)});
    EXPECT_EQ(page->backgroundKolor(), kolor);
    block(false);
    drag({QColor(4, 5, 6)});
    EXPECT_EQ(page->backgroundKolor(), Kolor(4, 5, 6, 100));
}

// The section-colour items: the section's own colour checked, standard
// colours with a swatch, all disabled while the section is locked.
TEST_F(WindowColorsTest, SectionColourItemsCheckTheSectionsColour)
{
    const auto item = [](int64_t tag) {
        auto *action = new QAction;
        NBMenuBar::setTag(*action, tag);
        return std::unique_ptr<QAction>(action);
    };
    section->setColorIndex(3);
    const auto third = item(3);
    const auto fourth = item(4);
    const auto custom = item(-2);
    EXPECT_TRUE(controller->handleSectionColorItem(*third));
    EXPECT_TRUE(third->isChecked());
    EXPECT_FALSE(third->icon().isNull());
    controller->handleSectionColorItem(*fourth);
    EXPECT_FALSE(fourth->isChecked());
    controller->handleSectionColorItem(*custom);
    EXPECT_FALSE(custom->isChecked());
    EXPECT_TRUE(custom->icon().isNull());

    section->setColorIndex(kSectionColorCustom);
    controller->handleSectionColorItem(*custom);
    EXPECT_TRUE(custom->isChecked());
    section->setUserLocked(true);
    EXPECT_FALSE(controller->handleSectionColorItem(*third));
    section->setUserLocked(false);
}

// The ruler's questions: the page's zoom, notices of this window only, the
// page view's span without a text view, and the format pane for its tabs.
TEST_F(WindowColorsTest, TheRulerIsAnsweredForThisWindowOnly)
{
    controller->pageContainerView()->setShowRuler(true);
    LBRulerView *ruler = controller->pageContainerView()->rulerView();
    ASSERT_TRUE(ruler);
    EXPECT_EQ(ruler->delegate(), controller);
    controller->setZoomValue(1.5);
    EXPECT_EQ(controller->zoomForRuler(ruler), 1.5);

    const std::shared_ptr<NBNotebook> other = makeNotebookWithPages(QStringLiteral("Other"), {1});
    ASSERT_TRUE(other);
    NBWindowController *otherWindow = show(*other);
    std::unique_ptr<LBDocument> document = LBDocument::create();
    int unknown = 0;
    struct Case {
        void *object;
        QVariantMap userInfo;
        bool handled;
    };
    const Case cases[] = {
        {nullptr, {}, true},
        {notebook.get(), {}, true},
        {nullptr, {{QStringLiteral("notebook"), QVariant::fromValue(static_cast<void *>(notebook.get()))}}, true},
        {other.get(), {}, false},
        {nullptr, {{QStringLiteral("notebook"), QVariant::fromValue(static_cast<void *>(other.get()))}}, false},
        {static_cast<QObject *>(controller->pageView()), {}, true},
        {static_cast<QObject *>(otherWindow->pageView()), {}, false},
        {document.get(), {}, false},
    };
    for (const Case &c : cases) {
        LogCapture capture;
        EXPECT_EQ(controller->shouldHandleNotification(ruler, {QStringLiteral("lmb.tabChange"), c.object, c.userInfo}),
                  c.handled);
        EXPECT_TRUE(capture.assertions().isEmpty());
    }
    LogCapture capture;
    EXPECT_FALSE(controller->shouldHandleNotification(ruler, {QStringLiteral("lmb.tabChange"), &unknown, {}}));
    EXPECT_EQ(capture.assertions(), QStringList{QStringLiteral("Unknown notification object")});

    // Without a text view: the page view's span; the document area reaches
    // to where it reached.
    int32_t width = -1;
    QRectF docArea(0, 0, 800, 20);
    QRectF marginRect(0, 0, 10, 20);
    QRectF marginArea(0, 0, 10, 20);
    controller->getDocumentWidth(ruler, &width, &docArea, &marginRect, &marginArea);
    const double left = controller->pageView()->mapTo(controller->window(), QPoint(0, 0)).x() -
                        ruler->mapTo(controller->window(), QPoint(0, 0)).x();
    EXPECT_EQ(width, 0);
    EXPECT_EQ(marginRect.x(), left);
    EXPECT_EQ(marginArea.width(), controller->pageView()->width());
    EXPECT_EQ(docArea.x(), left);
    EXPECT_EQ(docArea.right(), 800);

    // Tabs are edited in the format pane; no empty workbench opens for it.
    controller->doubleClickOnRulerTab(ruler);
    EXPECT_EQ(controller->workbenchFunction(), NBWorkbenchView::hasPane(kWorkbenchFormat)
                                                   ? std::optional<int32_t>(kWorkbenchFormat)
                                                   : std::nullopt);
}

} // namespace NBWindowControllerColorsTests
