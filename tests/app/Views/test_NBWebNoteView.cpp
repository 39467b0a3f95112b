/*
 * Checks how a web note's view talks to its engine, using a fake that writes down requests and
 * lets the test raise navigation events by hand. The fixture installs a maker for the fake before
 * a note is shown; the view then builds its engine from it and registers itself as delegate. A
 * test sets the fake's public fields, calls the delegate or the press handler, and reads the
 * outcome from the view's address text, its flags and the recorded requests. The last test runs on
 * the base fixture, where no maker is set and the note has no web view.
 */
#include "Views/NBWebPageContainerView.h"

#include "WebNoteFixture.h"
#include "WebView.h"

#include <gtest/gtest.h>

#include <optional>

namespace NBWebNoteViewTests {

// A web view that loads nothing: it records what it is asked, and the test
// plays the engine's part through the delegate it was given.
class FakeWebView : public platform::WebView
{
public:
    // The optional belongs to the fixture, because it is written when this object dies and is read
    // after that.
    explicit FakeWebView(std::optional<platform::WebNavigationDelegate *> &delegateAtEnd)
        : m_delegateAtEnd(delegateAtEnd)
    {
    }
    // An empty optional means no engine has been destroyed yet; one that holds null means the
    // delegate was detached before the engine went.
    ~FakeWebView() override { m_delegateAtEnd = delegate; }

    QWidget &widget() override { return view; }
    void setNavigationDelegate(platform::WebNavigationDelegate *newDelegate) override { delegate = newDelegate; }
    void setPressHandler(std::function<void()> handler) override { press = std::move(handler); }
    void load(const QUrl &url) override { loads.append(url.toString()); }
    // Both addresses go into one entry, so a single comparison covers the page and what it may
    // read.
    void loadFile(const QUrl &url, const QUrl &readAccess) override
    {
        loads.append(url.toString() + QStringLiteral(" reading ") + readAccess.toString());
    }
    void goBack() override { loads.append(QStringLiteral("back")); }
    void goForward() override { loads.append(QStringLiteral("forward")); }
    void stopLoading() override { loads.append(QStringLiteral("stop")); }
    void reload() override { loads.append(QStringLiteral("reload")); }
    bool canGoBack() const override { return back; }
    bool canGoForward() const override { return false; }
    double estimatedProgress() const override { return progress; }
    QString title() const override { return pageTitle; }
    QUrl url() const override { return pageUrl; }
    void setMagnification(double value) override { magnification_ = value; }
    double magnification() const override { return magnification_; }
    void copy() override { loads.append(QStringLiteral("copy")); }

    QWidget view;
    platform::WebNavigationDelegate *delegate = nullptr;
    std::function<void()> press;
    // Holds more than loads: back, forward, stop, reload and copy are added in call order too, so
    // last() tells what the latest action did.
    QStringList loads;
    bool back = false;
    // A fraction of one, not a percentage: 0.421 is shown as 42%.
    double progress = 0;
    QString pageTitle;
    QUrl pageUrl;
    double magnification_ = 1;

private:
    std::optional<platform::WebNavigationDelegate *> &m_delegateAtEnd;
};

class WebNoteViewTest : public WebNoteOnPageTest
{
protected:
    void SetUp() override
    {
        WebNoteOnPageTest::SetUp();
        // The lambda captures the fixture and refers to its member, so it must not stay installed
        // after the test; TearDown replaces it with null.
        platform::SetWebViewMaker([this] { return std::make_unique<FakeWebView>(delegateAtEnd); });
    }
    void TearDown() override
    {
        // Cleared also for the sake of the test without an engine, which needs a run with no maker
        // left over.
        platform::SetWebViewMaker(nullptr);
        WebNoteOnPageTest::TearDown();
    }
    // The view must have a web view, which is why tests assert that before calling this. The cast
    // to a reference throws std::bad_cast if the engine is not the fake.
    static FakeWebView &engineOf(NBWebNoteView &view) { return dynamic_cast<FakeWebView &>(view.webView()->page()); }

    std::optional<platform::WebNavigationDelegate *> delegateAtEnd;
};

// Plays one navigation from start to finish, then a second one for a page without a title, and
// last a finish that no start came before.
TEST_F(WebNoteViewTest, ANavigationShowsItsProgressThenTheTitleAndAddress)
{
    const QString address = QStringLiteral("http://127.0.0.1:8/a.html");
    auto note = addWeb(address);
    // Stored in the note before the view exists; the engine is expected to have it after the
    // finish event.
    note->setZoomValue(1.5);
    NBWebNoteView *view = show(note);
    ASSERT_TRUE(view && view->webView());
    FakeWebView &engine = engineOf(*view);
    EXPECT_EQ(engine.loads, QStringList{address});
    EXPECT_EQ(view->addressText(), address);

    engine.pageUrl = QUrl(address);
    engine.delegate->webViewDidStartNavigation();
    EXPECT_TRUE(view->loadInProgress());
    EXPECT_EQ(view->addressText(), "Loading...");
    EXPECT_EQ(view->currentUrl(), QUrl(address));
    // Whole percents, cut rather than rounded: 42.9 is still 42.
    for (const auto &[progress, shown] : {std::pair{0.421, "Loading 42%..."}, std::pair{0.429, "Loading 42%..."},
                                          std::pair{0.43, "Loading 43%..."}}) {
        engine.progress = progress;
        // The fake sends no progress event, so the view is told to read the new fraction.
        view->updateProgress();
        EXPECT_EQ(view->addressText(), shown) << progress;
    }
    // The same action has two meanings: it stops a load in progress, and once the page is there it
    // reloads.
    view->performAction(QStringLiteral("takeAction"), nullptr);
    EXPECT_EQ(engine.loads.last(), "stop");

    // The note's magnification applies once the page is there.
    engine.magnification_ = 1;
    engine.pageTitle = QStringLiteral("A");
    engine.delegate->webViewDidFinishNavigation();
    EXPECT_FALSE(view->loadInProgress());
    EXPECT_EQ(view->addressText(), QStringLiteral("A \u2014 ") + address);
    EXPECT_EQ(engine.magnification(), 1.5);
    note->setZoomValue(2);
    // With the page loaded, a changed zoom reaches the engine at once, without another navigation.
    view->zoomChanged();
    EXPECT_EQ(engine.magnification(), 2);
    view->performAction(QStringLiteral("takeAction"), nullptr);
    EXPECT_EQ(engine.loads.last(), "reload");

    // A page without a title shows the address alone; a finish without a
    // start changes nothing.
    engine.pageTitle.clear();
    engine.delegate->webViewDidStartNavigation();
    engine.delegate->webViewDidFinishNavigation();
    EXPECT_EQ(view->addressText(), address);
    // The title changes before the stray finish, so that a view which handled it would show "late"
    // and fail the next check.
    engine.pageTitle = QStringLiteral("late");
    engine.delegate->webViewDidFinishNavigation();
    EXPECT_EQ(view->addressText(), address);
}

TEST_F(WebNoteViewTest, AFailedLoadHidesThePageInItsFrame)
{
    const QString address = QStringLiteral("http://127.0.0.1:9/");
    NBWebNoteView *view = show(addWeb(address));
    ASSERT_TRUE(view && view->webView());
    FakeWebView &engine = engineOf(*view);
    engine.delegate->webViewDidStartNavigation();
    engine.delegate->webViewDidFailNavigation();
    EXPECT_TRUE(view->loadFailed());
    EXPECT_TRUE(view->webView()->isHidden());
    EXPECT_EQ(view->addressText(), address);

    // The view is painted into an image, so the message is checked by counting dark pixels instead
    // of reading a text.
    const QImage shown = view->grab().toImage();
    shown.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/webNoteFailed.png"));
    // The grey frame's text lies in the middle of the white page area.
    const QRect content = view->innerView()->geometry();
    // A band 40 pixels high around the vertical centre, kept 20 pixels away from the left and
    // right edges of the page area.
    const QRect middle(content.left() + 20, content.center().y() - 20, content.width() - 40, 40);
    int grey = 0;
    // QRect::bottom() is top + height - 1, so the inclusive loop covers exactly 40 rows. Red below
    // 230 counts as not white, and more than 500 such pixels are required, which a few stray ones
    // can't reach.
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            grey += shown.pixelColor(x, y).red() < 230;
    EXPECT_GT(grey, 500);

    // A new navigation shows the page again.
    engine.delegate->webViewDidStartNavigation();
    EXPECT_FALSE(view->loadFailed());
    EXPECT_FALSE(view->webView()->isHidden());
}

// Which local files a note's page may read, by its address: a folder's, an
// HTML file's folder, any other file alone.
TEST_F(WebNoteViewTest, LocalPagesReadOnlyTheirGrantedFolder)
{
    // The order matters, as the flags in each case refer to these entries by position. The folder
    // "site-b" shows that a shared beginning of the name is not enough, and "/site/../other" that
    // dots are resolved before comparing. The http address is no local file and stays readable in
    // all cases.
    const QStringList files = {QStringLiteral("file:///site/page.html"), QStringLiteral("file:///site/sub/b.png"),
                               QStringLiteral("file:///site/notes.txt"), QStringLiteral("file:///site-b/c.png"),
                               QStringLiteral("file:///site/../other/d.png"), QStringLiteral("http://host/e.png")};
    struct Case {
        QString address;
        QString readAccess;
        QList<bool> readable;
    };
    // An address in capitals, PAGE.HTML, still counts as HTML and grants its folder. The text file
    // grants itself alone, so besides the http entry just the third flag is true.
    const QList<Case> cases = {
        {"file:///site/", "file:///site/", {true, true, true, false, false, true}},
        {"file:///site/page.html", "file:///site/", {true, true, true, false, false, true}},
        {"file:///site/PAGE.HTML", "file:///site/", {true, true, true, false, false, true}},
        {"file:///site/notes.txt", "file:///site/notes.txt", {false, false, true, false, false, true}},
    };
    for (const Case &row : cases) {
        const QUrl url(row.address);
        EXPECT_EQ(NBWebNoteView::baseUrl(row.address, url), QUrl(row.readAccess)) << row.address.toStdString();
        // Uses the expected grant rather than what baseUrl() returned, so a mistake in one
        // function does not hide one in the other.
        for (qsizetype index = 0; index < files.size(); ++index)
            EXPECT_EQ(platform::MayReadLocally(QUrl(files[index]), QUrl(row.readAccess)), row.readable[index])
                << row.address.toStdString() << " " << files[index].toStdString();
    }
    // No address gives no grant at all, and an empty grant lets no local file be read.
    EXPECT_EQ(NBWebNoteView::baseUrl(QString(), QUrl()), std::nullopt);
    EXPECT_FALSE(platform::MayReadLocally(QUrl(files[0]), QUrl()));

    // The note loads its local page with that folder.
    NBWebNoteView *view = show(addWeb(QStringLiteral("file:///site/page.html")));
    ASSERT_TRUE(view && view->webView());
    // The part after "reading" is written by loadFile(), so this also proves that a local page
    // does not go through load().
    EXPECT_EQ(engineOf(*view).loads, QStringList{"file:///site/page.html reading file:///site/"});
}

TEST_F(WebNoteViewTest, OpenInBrowserOpensThePageShownAndBeepsWithoutOne)
{
    auto empty = addWeb(QString(), QRectF(40, 40, 300, 300));
    auto shown = addWeb(QStringLiteral("https://example.org/a"), QRectF(400, 40, 300, 300));
    show(shown);
    FakeWebView &engine = engineOf(*viewOf(shown));
    // The engine has moved on from the note's own address, /a, to /b; the browser must get the
    // page shown.
    engine.pageUrl = QUrl(QStringLiteral("https://example.org/b"));
    engine.delegate->webViewDidStartNavigation();
    viewOf(shown)->performAction(QStringLiteral("openInBrowser"), nullptr);
    EXPECT_EQ(opened, QList<QUrl>{engine.pageUrl});
    EXPECT_EQ(beeps, 0);

    viewOf(empty)->performAction(QStringLiteral("openInBrowser"), nullptr);
    // Still the one address from before: the empty note beeped and opened nothing.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(beeps, 1);
}

TEST_F(WebNoteViewTest, APressInThePageSelectsTheNoteAndFocusesThePage)
{
    auto other = addNote(page, QRectF(500, 40, 60, 60), kNoteTypeLink);
    auto note = addWeb(QStringLiteral("https://example.org/"));
    NBWebNoteView *view = show(note);
    ASSERT_TRUE(view && view->webView());
    // Another note is selected first, so the press has a selection to change.
    SelectSingleNote(other.get(), kSelectFocusPage);
    engineOf(*view).press();
    EXPECT_EQ(pageView->singleSelectedNote(), note);
    EXPECT_EQ(QApplication::focusWidget(), &engineOf(*view).view);

    // Back follows the page's history; Copy copies from the page.
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("goHome"), nullptr));
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("goBack"), nullptr));
    // Changed with no event sent, so the menu check must ask the engine anew and not keep an
    // earlier answer.
    engineOf(*view).back = true;
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("goBack"), nullptr));
    view->webView()->performAction(QStringLiteral("copy"), nullptr);
    EXPECT_EQ(engineOf(*view).loads.last(), "copy");
}

TEST_F(WebNoteViewTest, LeavingThePageDetachesTheEngineFirst)
{
    auto note = addWeb(QStringLiteral("http://127.0.0.1:8/slow"));
    NBWebNoteView *view = show(note);
    ASSERT_TRUE(view && view->webView());
    // Started and not finished, so the page is left in the middle of a load.
    engineOf(*view).delegate->webViewDidStartNavigation();
    pageView->setPage(addPage(QStringLiteral("9A6E0000-0000-4000-8000-000000000002"), QSizeF(600, 800)));
    RunIdleNotices();
    // Asserted first because reading an empty optional is undefined; it also proves that the
    // engine was destroyed.
    ASSERT_TRUE(delegateAtEnd.has_value());
    EXPECT_EQ(*delegateAtEnd, nullptr);
}

// A new note without a size takes the room to the visible area's right and
// bottom edges less 8 points, at least 300 each way.
TEST_F(WebNoteViewTest, ANewNoteFillsTheRoomToTheVisibleEdges)
{
    // The page has to be shown before its visible area is read.
    const QRectF visible = [this] {
        showFocused(page);
        return pageView->visibleArea();
    }();
    struct Case {
        QPointF at;
        QSizeF size;
    };
    // In the first case 100 - 8 = 92 points are left to the right, so the width is raised to 300,
    // and the height is bottom - 50 - 8. In the second 20 - 8 = 12 points are left below, so the
    // height becomes 300 and the width right - 60 - 8.
    const QList<Case> cases = {
        {QPointF(visible.right() - 100, 50), QSizeF(300, visible.bottom() - 58)},
        {QPointF(60, visible.bottom() - 20), QSizeF(visible.right() - 68, 300)},
    };
    for (const Case &row : cases) {
        auto note = std::dynamic_pointer_cast<NBWebNote>(page->createNote(QString(), kNoteTypeWeb));
        // An empty frame is what marks the note as having no size; making the view then writes the
        // chosen size into the note.
        note->setFrame(QRectF());
        std::unique_ptr<NBNoteView> view(NBNoteView::viewForNote(note, row.at));
        ASSERT_TRUE(view);
        EXPECT_EQ(note->frame().size(), row.size) << row.at.x() << "," << row.at.y();
    }
    // A default size in the preferences goes before filling the room.
    TestPreferences().setDefaultSize(QSizeF(350, 320), kNoteTypeWeb);
    auto sized = std::dynamic_pointer_cast<NBWebNote>(page->createNote(QString(), kNoteTypeWeb));
    sized->setFrame(QRectF());
    std::unique_ptr<NBNoteView> view(NBNoteView::viewForNote(sized, QPointF(30, 30)));
    EXPECT_EQ(sized->frame().size(), QSizeF(350, 320));
}

// Without a web engine the note says so, with its address, in a grey frame.
TEST_F(WebNoteOnPageTest, WithoutAnEngineTheNoteShowsItsAddress)
{
    NBWebNoteView *view = show(addWeb(QStringLiteral("https://example.org/")));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->webView(), nullptr);
    EXPECT_FALSE(view->managesCursor());
    const QImage shown = view->grab().toImage();
    shown.save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/webNoteWithoutEngine.png"));
    int grey = 0;
    // One row of pixels halfway down is enough, since it crosses both the frame's sides and the
    // area of the text.
    for (int x = 0; x < shown.width(); ++x)
        grey += shown.pixelColor(x, shown.height() / 2).red() < 200;
    EXPECT_GT(grey, 10);
    // The note has an address, but no page is shown, so it beeps like an empty note.
    view->performAction(QStringLiteral("openInBrowser"), nullptr);
    EXPECT_EQ(beeps, 1);
}

} // namespace NBWebNoteViewTests
