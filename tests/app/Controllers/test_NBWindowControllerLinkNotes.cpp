/*
 * Checks that a click on a link note's text leads to the linked page, from the window's mouse
 * handling down to the change of page. The test builds a link from the second page's address,
 * places it on the first page and sends the gesture to the native window. The followed link comes
 * back through the link shell, which asks the notebook manager to select the page. The shell and
 * the beep handler are global, so the fixture installs them after the base set-up and removes them
 * before the base tear-down.
 */
#include "WindowControllerFixture.h"

#include "Controllers/NBNotebookManager.h"
#include "Core/internalLink.h"
#include "Model/NBLinkNote.h"
#include "Model/NBNotebook.h"
#include "Model/NBPage.h"
#include "SystemBeep.h"
#include "Views/NBPageView.h"

#include <QPoint>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// Following a link shows its page in the notebook's window, as the
// application does.
class WindowLinkShell : public NBLinkShell
{
public:
    bool selectPage(NBNotebook &notebook, const QString &pageGuid) override
    {
        // A GUID that isn't found or isn't a page leaves the pointer null, and the answer is then
        // false without a selection.
        const auto page = std::dynamic_pointer_cast<NBPage>(notebook.elementForGuid(pageGuid, kElementPage));
        return page && NBNotebookManager::sharedInstance().selectPage(page);
    }
};

} // namespace

// A link note made from a copied page link, clicked in its window as a
// person clicks it: the window's hit test, not the test, picks the view.
class LinkNoteInWindowTest : public WindowControllerTest
{
protected:
    void SetUp() override
    {
        WindowControllerTest::SetUp();
        SetLinkShell(&shell);
        platform::SetBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The handler captures this test object and the shell is one of its members, so neither
        // may stay registered once the object is gone.
        platform::SetBeepHandler({});
        SetLinkShell(nullptr);
        WindowControllerTest::TearDown();
    }

    WindowLinkShell shell;
    int beeps = 0;
};

TEST_F(LinkNoteInWindowTest, AClickOrDoubleClickOnTheTextShowsTheLinkedPage)
{
    using Gesture = std::function<void(QWindow *, QPoint)>;
    const struct {
        const char *name;
        Gesture gesture;
    } cases[] = {
        {"a click", [](QWindow *window, QPoint at) { QTest::mouseClick(window, Qt::LeftButton, {}, at); }},
        {"a double click", [](QWindow *window, QPoint at) { QTest::mouseDClick(window, Qt::LeftButton, {}, at); }},
    };
    std::shared_ptr<NBNotebook> notebook = makeNotebookWithPages(QStringLiteral("Linked"), {2});
    ASSERT_TRUE(notebook);
    const std::shared_ptr<NBPage> first = pageAt(*notebook, 0, 0);
    const std::shared_ptr<NBPage> second = pageAt(*notebook, 0, 1);
    const std::optional<QString> address = NewLinkToElement(*second);
    ASSERT_TRUE(address);
    const auto link = std::dynamic_pointer_cast<NBLinkNote>(first->createNote(QString(), kNoteTypeLink));
    ASSERT_TRUE(link);
    link->setUrl(*address);
    link->setDisplayText(DisplayTextForInternalLink(*address));
    link->setFontSize(14);
    // The frame gives only a position; the note has to size itself to its text, which is checked
    // before each gesture.
    link->setFrame(QRectF(120, 150, 0, 0));

    NBWindowController *controller = show(*notebook);
    controller->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    QWindow *window = controller->window()->windowHandle();
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        // The gesture before left the second page showing, so each case starts from the first
        // again.
        ASSERT_TRUE(manager.selectPage(first));
        ASSERT_EQ(controller->shownPageGuid(), first->guid());
        NBPageView *pageView = controller->pageView();
        ASSERT_FALSE(link->frame().isEmpty()) << "the note was not sized to its text";
        // The frame is in page units and the view is zoomed: at a zoom of 1.5 a centre at (200,
        // 160) lies at (300, 240) in the view.
        const QPoint onText = (link->frame().center() * pageView->zoomValue()).toPoint();
        test.gesture(window, pageView->mapTo(controller->window(), onText));
        EXPECT_EQ(controller->shownPageGuid(), second->guid());
        EXPECT_EQ(beeps, 0);
    }
}
