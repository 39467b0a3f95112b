#include "Controllers/NBNotebookManager.h"
#include "Core/internalLink.h"
#include "Model/NBLinkNote.h"
#include "Model/NBUndo.h"
#include "Views/NBLinkNoteView.h"

#include "BWUndoManager.h"
#include "PageViewFixture.h"
#include "Workspace.h"
#include "bwTextDrawing.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

namespace test_NBLinkNoteViewTests {

// Where followed links go instead of the windows.
class RecordingLinkShell : public NBLinkShell
{
public:
    bool selectPage(NBNotebook &, const QString &pageGuid) override
    {
        pages.append(pageGuid);
        return true;
    }
    QStringList pages;
};

// Links on a page shown in its window, in the views the application makes;
// web addresses go to a recording opener, links into notebooks to a
// recording shell.
class LinkOnPageTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        FocusedPageViewTest::SetUp();
        SetNoteViewMaker(nullptr);
        SetLinkShell(&shell);
        platform::SetDesktopOpener([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
        NBNotebookManager::sharedInstance().addNotebook(notebook);
        TestPreferences().setOpenFileLinks(false);
    }
    void TearDown() override
    {
        NBNotebookManager::sharedInstance().closeNotebookCore(notebook.get());
        platform::SetDesktopOpener(nullptr);
        SetLinkShell(nullptr);
        FocusedPageViewTest::TearDown();
    }
    std::shared_ptr<NBLinkNote> addLink(const QString &url, const QString &text, QPointF at = QPointF(100, 100))
    {
        auto note = std::dynamic_pointer_cast<NBLinkNote>(page->createNote(QString(), kNoteTypeLink));
        note->setUrl(url);
        note->setDisplayText(text);
        note->setFontSize(12);
        note->setFrame(QRectF(at, QSizeF(0, 0)));
        return note;
    }
    NBLinkNoteView *viewOf(const std::shared_ptr<NBLinkNote> &note) const
    {
        return qobject_cast<NBLinkNoteView *>(pageView->noteView(note.get()));
    }
    // A click at a page point, as the window delivers it to the view under it.
    void clickAt(NBLinkNoteView *view, QPointF pagePoint)
    {
        const QPoint local = view->mapFrom(pageView, (pagePoint * pageView->zoomValue()).toPoint());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, local);
    }

    RecordingLinkShell shell;
    QStringList opened;
};

TEST_F(LinkOnPageTest, AClickOnTheTextFollowsTheLinkAndTheStripDoesNot)
{
    const auto target = addNote(page, QRectF(300, 300, 100, 40));
    const std::optional<QString> internal = NewLinkToElement(*target);
    ASSERT_TRUE(internal);
    const auto inside = addLink(*internal, QStringLiteral("See the note"));
    const auto web = addLink(QStringLiteral("https://example.org/page"), QStringLiteral("Example"), QPointF(100, 200));
    showFocused(page);
    // A link note takes the size of its text.
    EXPECT_EQ(web->frame().size(), SizeOfTextInFont(QStringLiteral("Example"), [] {
                  QFont font = QApplication::font();
                  font.setPointSizeF(12);
                  return font;
              }()));

    clickAt(viewOf(inside), inside->frame().center());
    EXPECT_EQ(shell.pages, QStringList{page->guid()});
    clickAt(viewOf(web), web->frame().center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/page")});

    // The move strip above the text selects the note and follows nothing.
    clickAt(viewOf(web), web->frame().topLeft() + QPointF(5, -6));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(web->isSelected());
    EXPECT_FALSE(inside->isSelected());
}

TEST_F(LinkOnPageTest, EditingTheLinkIsOneStepThatResizesTheNote)
{
    const auto link = addLink(QStringLiteral("https://example.org/"), QStringLiteral("Short"));
    showFocused(page);
    NBLinkNoteView *view = viewOf(link);
    const QRectF before = link->frame();
    BWUndoManager &undo = *notebook->undoManager();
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
    view->validateMenuItem(QStringLiteral("setLinkSize"), &normal);
    EXPECT_FALSE(normal.isChecked());
    TestPreferences().setDefaultLinkSize(12);
}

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
