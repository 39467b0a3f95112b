/*
 * Drives link notes through a page shown in a window: following a link with the mouse, drawing its
 * text, editing it, changing its size and enabling its menu items. The fixture puts a recording
 * opener in place of the desktop's, so a followed address ends up in a list that the tests read.
 * Each test adds its notes first and shows the page afterwards, then looks up the note's view
 * through the page view. The effects are read back from the note, the undo manager, the
 * preferences or a picture of the view.
 */
#include "Model/NBLinkNote.h"
#include "Model/NBUndo.h"
#include "Views/NBLinkNoteView.h"

#include "BWUndoManager.h"
#include "PageViewFixture.h"
#include "Workspace.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace test_NBLinkNoteViewTests {

// Links on a page shown in its window, in the views the application makes;
// web addresses go to a recording opener.
class LinkOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        SetNoteViewMaker(nullptr);
        // The lambda points at this fixture, so it must not outlive it. Returning true reports the
        // address as opened.
        platform::SetDesktopOpener([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
        TestPreferences().setOpenFileLinks(false);
    }
    void TearDown() override
    {
        // Null takes out the lambda before the list it appends to is destroyed with the fixture.
        platform::SetDesktopOpener(nullptr);
        FocusedPageViewTest::TearDown();
    }
    std::shared_ptr<NBLinkNote> addLink(const QString &url, const QString &text, QPointF at = QPointF(100, 100))
    {
        auto note = std::dynamic_pointer_cast<NBLinkNote>(page->createNote(QString(), kNoteTypeLink));
        note->setUrl(url);
        note->setDisplayText(text);
        note->setFontSize(12);
        // Only the position is chosen here. The size starts at zero and is expected to have become
        // the view's best size once the page is shown.
        note->setFrame(QRectF(at, QSizeF(0, 0)));
        return note;
    }
    NBLinkNoteView *viewOf(const std::shared_ptr<NBLinkNote> &note) const
    {
        // The cast gives null when the page view has no view for the note, or has one of another
        // type.
        return qobject_cast<NBLinkNoteView *>(pageView->noteView(note.get()));
    }
    // A click at a page point, given to the window: Qt's hit test picks the
    // widget that gets it.
    void clickAt(QPointF pagePoint)
    {
        // The page point becomes a pixel of the page view, then a position in the scroll view,
        // whose window receives the event.
        QTest::mouseClick(scrollView.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          pageView->mapTo(&scrollView, pixel(pagePoint)));
    }

    QStringList opened;
};

TEST_F(LinkOnPageTest, AClickOnTheTextFollowsTheLinkAndTheStripDoesNot)
{
    const auto other = addLink(QStringLiteral("https://example.org/other"), QStringLiteral("Other"));
    const auto web = addLink(QStringLiteral("https://example.org/page"), QStringLiteral("Example"), QPointF(100, 200));
    showFocused(page);
    // A link note takes the size of its text.
    EXPECT_EQ(web->frame().size(), viewOf(web)->bestSize());

    clickAt(web->frame().center());
    // Comparing the whole list also shows that one click opens one address and that the other note
    // was not followed.
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/page")});

    // The move strip above the text selects the note and follows nothing.
    other->setSelected(true);
    // The note's corner is at (100, 200), so this is the point (105, 194), six above the frame and
    // outside the text.
    clickAt(web->frame().topLeft() + QPointF(5, -6));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(web->isSelected());
    EXPECT_FALSE(other->isSelected());
}

// The text is drawn as it was measured: its underline runs across the
// note from edge to edge, inside it.
TEST_F(LinkOnPageTest, TheUnderlinedTextFillsItsNote)
{
    const auto link = addLink(QStringLiteral("https://example.org/"), QStringLiteral("Example site"));
    showFocused(page);
    for (const double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        pageView->setZoomValue(zoom);
        NBLinkNoteView *view = viewOf(link);
        const QImage shot = view->grab().toImage();
        // The subview's frame is in page units and the grabbed image in device pixels, so the
        // rectangle is converted for the zoom before pixels are read.
        const QRect text = DeviceRectForPageRect(view->subviewFrame(), zoom);
        // White, grey and black have equal red and blue, so they cannot pass the margin of 60. The
        // alpha test leaves out mostly transparent pixels.
        const auto blue = [&shot](int x, int y) {
            const QColor colour = shot.pixelColor(x, y);
            return colour.alpha() > 128 && colour.blue() > colour.red() + 60;
        };
        // A single row has to be blue near both ends at once, which a line shorter than the
        // measured text would not give. The samples sit slightly inside the edges.
        bool underlined = false;
        for (int y = text.top(); y <= text.bottom() && !underlined; ++y)
            underlined = blue(text.left() + 1, y) && blue(text.right() - 2, y);
        EXPECT_TRUE(underlined);
    }
}

// The sheet's result is handed straight to linkSheetFinished, whose last argument tells whether it
// was accepted.
TEST_F(LinkOnPageTest, EditingTheLinkIsOneStepThatResizesTheNote)
{
    const auto link = addLink(QStringLiteral("https://example.org/"), QStringLiteral("Short"));
    showFocused(page);
    NBLinkNoteView *view = viewOf(link);
    const QRectF before = link->frame();
    BWUndoManager &undo = *notebook->undoManager();
    // Counted after the note is set up, so that only steps made by the sheet enter the
    // comparisons.
    const uint32_t steps = undo.inUseCount();

    // A cancelled sheet changes nothing.
    view->linkSheetFinished(QStringLiteral("https://other.example/"), QStringLiteral("Other"), false);
    EXPECT_EQ(undo.inUseCount(), steps);
    EXPECT_EQ(link->url(), QStringLiteral("https://example.org/"));

    view->linkSheetFinished(QStringLiteral("https://other.example/"), QStringLiteral("A much longer name"), true);
    EXPECT_EQ(link->url(), QStringLiteral("https://other.example/"));
    EXPECT_EQ(link->displayText(), QStringLiteral("A much longer name"));
    EXPECT_EQ(link->frame().topLeft(), before.topLeft());
    EXPECT_EQ(link->frame().size(), view->bestSize());
    EXPECT_GT(link->frame().width(), before.width());
    EXPECT_EQ(view->toolTipText(link->frame().center()), QStringLiteral("https://other.example/"));
    // Address, text and frame share this one step, which is why the single undo below brings back
    // all three.
    EXPECT_EQ(undo.inUseCount(), steps + 1);
    int32_t action = 0;
    int32_t descriptor = 0;
    undo.dataForCurrentUndoAction(&action, &descriptor);
    EXPECT_EQ(UndoName(descriptor), QStringLiteral("Edit Link"));

    ASSERT_TRUE(UndoEdit(*notebook));
    EXPECT_EQ(link->url(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(link->displayText(), QStringLiteral("Short"));
    EXPECT_EQ(link->frame(), before);
}

// The size travels in the action's tag: performing the item takes 24 from it, and validating
// checks the item whose tag equals the note's present size.
TEST_F(LinkOnPageTest, TheSizeItemSetsTheNoteAndTheDefault)
{
    const auto link = addLink(QStringLiteral("https://example.org/"), QStringLiteral("Example"));
    showFocused(page);
    NBLinkNoteView *view = viewOf(link);
    const QSizeF before = link->frame().size();
    QAction large;
    NBMenuBar::setTag(large, 24);
    QAction normal;
    NBMenuBar::setTag(normal, 12);

    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("setLinkSize"), &normal));
    EXPECT_TRUE(normal.isChecked());
    view->performAction(QStringLiteral("setLinkSize"), &large);
    EXPECT_EQ(link->fontSize(), 24u);
    EXPECT_EQ(TestPreferences().defaultLinkSize(), 24u);
    EXPECT_GT(link->frame().height(), before.height());
    EXPECT_EQ(link->frame().size(), view->bestSize());
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("setLinkSize"), &large));
    EXPECT_TRUE(large.isChecked());
    // Validation must also clear a mark. This item was checked while the note had size 12 and has
    // to lose its mark at 24.
    view->validateMenuItem(QStringLiteral("setLinkSize"), &normal);
    EXPECT_FALSE(normal.isChecked());
    TestPreferences().setDefaultLinkSize(12);
}

// Opening as a file depends on the address, and a lock on the note takes nothing away. A locked
// page disables the size item, while editing the link stays enabled in all four cases.
TEST_F(LinkOnPageTest, MenuItemsByAddressAndLocks)
{
    struct Case {
        const char *name;
        const char *url;
        bool noteLocked;
        bool pageLocked;
        bool openFile;
        bool linkSize;
    } cases[] = {
        {"a file", "file:///tmp/notes.txt", false, false, true, true},
        {"a web page", "https://example.org/", false, false, false, true},
        {"a locked note", "file:///tmp/notes.txt", true, false, true, true},
        {"on a locked page", "https://example.org/", false, true, false, false},
    };
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The page is replaced before addLink, which creates its note on the current page. The
        // counter gives ids ending in 201 to 204, so no case inherits the locks of another.
        page = addPage(QStringLiteral("9A6E0000-0000-4000-8000-00000000020%1").arg(++made), QSizeF(600, 800));
        const auto link = addLink(QString::fromLatin1(c.url), QStringLiteral("Link"));
        link->setLocked(c.noteLocked);
        page->setLocked(c.pageLocked);
        showFocused(page);
        NBLinkNoteView *view = viewOf(link);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->validateMenuItem(QStringLiteral("openNoteFile"), nullptr), c.openFile);
        EXPECT_EQ(view->validateMenuItem(QStringLiteral("setLinkSize"), nullptr), c.linkSize);
        EXPECT_TRUE(view->validateMenuItem(QStringLiteral("editLink"), nullptr));
    }
}

} // namespace test_NBLinkNoteViewTests
