#include "TextNoteFixture.h"

#include "BWArrayCP.h"
#include "Model/NBHostViews.h"
#include "Model/NBNotebookNotices.h"
#include "NotificationCenter.h"
#include "panes/paneRecords.h"

namespace {

QString Rect(const QRectF &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// The windows of one text view, as the interface would answer for them;
// what the host asks them to do is written down in order.
class RecordingViews : public NBHostViews
{
public:
    WindowType type = WindowType::kNotebook;
    LumaretDoc *document = nullptr;
    QRectF viewBounds{0, 0, 200, 300};
    QRectF ownVisible{0, 40, 200, 100};
    QRectF pageShown;  // V: the part of the page shown
    QRectF inPage;     // T: the view on the page
    QStringList calls;

    WindowType windowTypeForView(void *) override { return type; }
    LumaretDoc *documentOfView(void *) override { return document; }
    QRectF bounds(void *) override { return viewBounds; }
    QRectF visibleRect(void *) override { return ownVisible; }
    bool isFocused(void *) override { return true; }
    void setNeedsDisplay(void *, const QRectF &rect) override { calls << QStringLiteral("display ") + Rect(rect); }
    QRectF pageVisibleRect(void *) override { return pageShown; }
    QRectF boundsInPage(void *) override { return inPage; }
    void invalidateNoteCasing(void *, const NBNote &note) override { calls << QStringLiteral("casing ") + note.guid(); }
    void scrollPageRectToVisible(void *, const QRectF &rect) override { calls << QStringLiteral("page ") + Rect(rect); }
    void scrollPageRectToCenter(void *, const QRectF &rect) override { calls << QStringLiteral("centre ") + Rect(rect); }
    void scrollPageByPage(void *, bool down) override { calls << (down ? QStringLiteral("page down") : QStringLiteral("page up")); }
    void setScrollLimits(void *) override { calls << QStringLiteral("limits"); }
    void scrollToVertical(void *, double position) override { calls << QStringLiteral("vertical %1").arg(position); }
    void autoScrollVertically(void *, int32_t direction) override { calls << QStringLiteral("auto %1").arg(direction); }
};

class HostViewsTest : public TextNoteTest
{
protected:
    void SetUp() override
    {
        TextNoteTest::SetUp();
        SetHostViews(&views);
        note = makeNote(page);
        note->setFrame(QRectF(40, 60, 200, 80));
        note->setLumx(NewTitleLumx(QStringLiteral("Letters")).value());
        document = openForTyping(*note);
        ASSERT_TRUE(document);
        pane = &document->lumaretDoc()->panes[0];
        views.document = document->lumaretDoc();
    }
    void TearDown() override
    {
        SetHostViews(nullptr);
        note.reset();
        TextNoteTest::TearDown();
    }

    // The pane shown by a view.
    void showInView() { pane->hostView = &view; }

    RecordingViews views;
    std::shared_ptr<NBTextNote> note;
    NBLumaretDocument *document = nullptr;
    Pane *pane = nullptr;
    int view = 0;
};

} // namespace

// Without a view a note's text is laid out at the note's size, a text note's
// reaching into the text inset on each side; with one, at the view's bounds.
TEST_F(HostViewsTest, APaneIsLaidOutAtItsViewOrItsNotesSize)
{
    EXPECT_EQ(host.ViewRectForPane(document->lumaretDoc(), pane), QRectF(0, 0, 224, 80));
    std::shared_ptr<NBTitleNote> title = makeNote<NBTitleNote>(page, kNoteTypeTitle);
    title->setFrame(QRectF(0, 0, 200, 30));
    NBLumaretDocument *titleDocument = openForTyping(*title);
    ASSERT_TRUE(titleDocument);
    EXPECT_EQ(host.ViewRectForPane(titleDocument->lumaretDoc(), &titleDocument->lumaretDoc()->panes[0]),
              QRectF(0, 0, 200, 30));
    EXPECT_EQ(host.ViewRectForPane(nullptr, nullptr), QRectF());

    showInView();
    EXPECT_EQ(host.ViewRectForPane(document->lumaretDoc(), pane), views.viewBounds);
}

// In a notebook window only the part of the text the page shows is visible;
// in a floating window, what the view itself shows.
TEST_F(HostViewsTest, TheVisiblePartOfATextIsWhatItsWindowShows)
{
    views.inPage = QRectF(40, 60, 200, 300);
    views.pageShown = QRectF(0, 160, 500, 400);
    EXPECT_EQ(host.VisibleRectForPane(&view, false), QRectF(0, 100, 200, 200));
    EXPECT_EQ(host.VisibleRectForPane(&view, true), views.ownVisible);
    views.pageShown = QRectF();
    EXPECT_EQ(host.VisibleRectForPane(&view, false), QRectF());
    EXPECT_EQ(host.VisibleRectForPane(nullptr, true), QRectF());
}

// A text in a notebook window scrolls the page by 32-point steps while its
// edge lies beyond the part shown, or by pages; in any other window its own
// scroll view scrolls vertically only.
TEST_F(HostViewsTest, AutomaticScrollingMovesThePageOnlyTowardsHiddenText)
{
    showInView();
    const QRectF shown(10, 100, 400, 300);
    const struct {
        const char *name;
        NBHostViews::WindowType type;
        QRectF text;
        int32_t axis;
        int32_t part;
        QStringList calls;
    } cases[] = {
        {"down, bottom hidden", NBHostViews::WindowType::kNotebook, {50, 120, 200, 400}, 1, 0, {QStringLiteral("page 10,400 32x32")}},
        {"down, bottom shown", NBHostViews::WindowType::kNotebook, {50, 120, 200, 200}, 1, 0, {}},
        {"up, top hidden", NBHostViews::WindowType::kNotebook, {50, 60, 200, 200}, 1, 3, {QStringLiteral("page 10,68 32x32")}},
        {"up, top shown", NBHostViews::WindowType::kNotebook, {50, 100, 200, 200}, 1, 3, {}},
        {"right, edge hidden", NBHostViews::WindowType::kNotebook, {300, 120, 200, 100}, 0, 0, {QStringLiteral("page 410,100 32x32")}},
        {"left, edge hidden", NBHostViews::WindowType::kNotebook, {0, 120, 200, 100}, 0, 3, {QStringLiteral("page -22,100 32x32")}},
        {"page down", NBHostViews::WindowType::kNotebook, {50, 120, 200, 100}, 1, 4, {QStringLiteral("page down")}},
        {"page up", NBHostViews::WindowType::kNone, {50, 120, 200, 100}, 1, 5, {QStringLiteral("page up")}},
        {"horizontal page", NBHostViews::WindowType::kNotebook, {300, 120, 200, 100}, 0, 4, {}},
        {"direction 1", NBHostViews::WindowType::kNotebook, {50, 120, 200, 400}, 1, 1, {}},
        {"floating, down", NBHostViews::WindowType::kOther, {50, 120, 200, 400}, 1, 0, {QStringLiteral("auto 0")}},
        {"floating, up", NBHostViews::WindowType::kOther, {50, 120, 200, 400}, 1, 3, {QStringLiteral("auto 3")}},
        {"floating, right", NBHostViews::WindowType::kOther, {300, 120, 200, 400}, 0, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        views.calls.clear();
        views.type = c.type;
        views.pageShown = shown;
        views.inPage = c.text;
        host.AutoScroll(pane, c.axis, c.part);
        EXPECT_EQ(views.calls, c.calls);
    }
}

// A rectangle of a text on a page comes to the middle of the page view, in
// page points; one below the view (a text taller than its note) is taken to
// the view's end, as far as the page can show it. A text on no page has no
// page view to scroll.
TEST_F(HostViewsTest, ARectangleOfATextOnAPageIsCentredByThePageView)
{
    showInView();
    views.viewBounds = QRectF(0, 0, 200, 300);
    views.inPage = QRectF(40, 60, 200, 300);
    host.ScrollRectToCenter(pane, QRectF(10, 250, 2, 15));
    host.ScrollRectToCenter(pane, QRectF(10, 5000, 2, 15));
    views.inPage = QRectF();
    host.ScrollRectToCenter(pane, QRectF(10, 250, 2, 15));
    pane->hostView = nullptr;
    host.ScrollRectToCenter(pane, QRectF(10, 250, 2, 15));
    EXPECT_EQ(views.calls, QStringList({QStringLiteral("centre 50,310 2x15"), QStringLiteral("centre 50,345 2x15")}));
}

// Only a text in its own scroll view follows the engine's scroll position: a
// single tall line scrolled part way counts by the part scrolled out.
TEST_F(HostViewsTest, ANewScrollPositionMovesOnlyTheTextsOwnScrollView)
{
    showInView();
    pane->displayStart = 3;
    pane->partialScroll = 10;
    views.type = NBHostViews::WindowType::kNotebook;
    EXPECT_EQ(host.NoteNewScrollPosition(document->lumaretDoc(), pane), 1);
    EXPECT_TRUE(views.calls.isEmpty());

    views.type = NBHostViews::WindowType::kOther;
    pane->displayLines->deleteAllEntries();
    EXPECT_EQ(host.NoteNewScrollPosition(document->lumaretDoc(), pane), 2);
    DisplayLine line{};
    line.frame[3] = 40;
    ASSERT_TRUE(pane->displayLines.insertEntry(line, 0, 0));
    host.NoteNewScrollPosition(document->lumaretDoc(), pane);
    ASSERT_TRUE(pane->displayLines.insertEntry(line, 1, 5));
    host.NoteNewScrollPosition(document->lumaretDoc(), pane);
    EXPECT_EQ(views.calls, QStringList({QStringLiteral("limits"), QStringLiteral("vertical 3"), QStringLiteral("limits"), QStringLiteral("vertical 3.25"),
                                        QStringLiteral("limits"), QStringLiteral("vertical 3")}));
}

// A floating window redraws the text's view; a notebook window the note's
// casing, so that its border is drawn again too.
TEST_F(HostViewsTest, RedrawingAPaneRedrawsTheViewOrTheNotesCasing)
{
    host.InvalView(pane);
    showInView();
    host.InvalView(pane);
    pane->floater = 1;
    host.InvalView(pane);
    EXPECT_EQ(views.calls, QStringList({QStringLiteral("casing ") + note->guid(), QStringLiteral("display 0,0 200x300")}));
}

// Selection changes of a note's document are announced once per idle moment;
// a document being imported announces none.
TEST_F(HostViewsTest, SelectionChangesAreAnnouncedOncePerIdleMoment)
{
    QList<void *> objects;
    QList<NBNotebook *> notebooks;
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("lmb.selectionPriorityChange"), nullptr,
                       [&](const platform::Notification &notice) {
                           objects << notice.object;
                           notebooks << NotebookOfNotice(notice.userInfo);
                       });
    host.NoteSelectionChanged(document->lumaretDoc());
    host.NoteSelectionChanged(document->lumaretDoc());
    QCoreApplication::processEvents();
    document->lumaretDoc()->docType = kDocMove;
    host.NoteSelectionChanged(document->lumaretDoc());
    QCoreApplication::processEvents();
    document->lumaretDoc()->docType = kDocNote;
    center.removeObserver(this);
    EXPECT_EQ(objects, QList<void *>{document});
    EXPECT_EQ(notebooks, QList<NBNotebook *>{notebook.get()});
}
