#include "LoopbackServer.h"
#include "WebNoteFixture.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace NBWebNoteViewLiveTests {

constexpr int kLoadMilliseconds = 30'000;

// Web notes showing pages of the web engine, served on the loopback interface
// or from local files.
class LiveWebNoteTest : public WebNoteOnPageTest
{
protected:
    // Waits until the view has loaded the address, or failed to.
    static bool loaded(NBWebNoteView &view, const QUrl &url)
    {
        const bool done =
            QTest::qWaitFor([&] { return view.currentUrl() == url && !view.loadInProgress(); }, kLoadMilliseconds);
        EXPECT_TRUE(done) << view.currentUrl().toString().toStdString() << " " << view.addressText().toStdString();
        return done;
    }
    static void save(QWidget &view, const QString &name)
    {
        view.grab().save(QStringLiteral(QUILO_TEST_OUTPUT_DIR "/") + name);
    }

    LoopbackServer server;
};

TEST_F(LiveWebNoteTest, ShowsAPageAndAClickSelectsTheNoteAndFollowsTheLink)
{
    server.addPage(QStringLiteral("/a.html"),
                   "<html><head><title>A</title></head><body style='margin:0'><a href='/b.html' "
                   "style='display:block;height:100vh;background:#cfc;font-size:40px'>To B</a></body></html>");
    server.addPage(QStringLiteral("/b.html"),
                   "<html><body>B without a title<script>window.open('/c.html')</script></body></html>");
    auto other = addNote(page, QRectF(500, 40, 60, 60), kNoteTypeLink);
    auto note = addWeb(server.url(QStringLiteral("/a.html")));
    note->setZoomValue(1.25);
    NBWebNoteView *view = show(note);
    ASSERT_TRUE(view && view->webView());
    ASSERT_TRUE(loaded(*view, QUrl(server.url(QStringLiteral("/a.html")))));
    EXPECT_FALSE(view->loadFailed());
    EXPECT_EQ(view->addressText(), QStringLiteral("A \u2014 ") + server.url(QStringLiteral("/a.html")));
    EXPECT_EQ(view->webView()->page().magnification(), 1.25);
    EXPECT_FALSE(view->validateMenuItem(QStringLiteral("goBack"), nullptr));
    save(*view, QStringLiteral("webNoteLoaded.png"));

    // One click into the unselected note selects it, focuses the page and
    // follows the link.
    SelectSingleNote(other.get(), kSelectFocusPage);
    QWidget *pageWidget = view->webView()->page().widget().focusProxy();
    ASSERT_TRUE(pageWidget);
    QTest::mouseClick(pageWidget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(pageView->singleSelectedNote(), note);
    EXPECT_TRUE(view->webView()->isAncestorOf(QApplication::focusWidget()));
    ASSERT_TRUE(loaded(*view, QUrl(server.url(QStringLiteral("/b.html")))));
    EXPECT_TRUE(view->validateMenuItem(QStringLiteral("goBack"), nullptr));
    // A page without a title shows the note's address alone.
    EXPECT_EQ(view->addressText(), server.url(QStringLiteral("/a.html")));
    // The page's window.open opened nothing.
    QTest::qWait(300);
    EXPECT_FALSE(server.requested().contains(QStringLiteral("/c.html"))) << server.requested().join(u' ').toStdString();
}

TEST_F(LiveWebNoteTest, APageThatFailsShowsTheFailureInTheFrame)
{
    quint16 closedPort = 0;
    {
        QTcpServer taken;
        taken.listen(QHostAddress::LocalHost);
        closedPort = taken.serverPort();
    }
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
    NBWebNoteView *view = show(addWeb(address));
    ASSERT_TRUE(view && view->webView());
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->loadFailed(); }, kLoadMilliseconds));
    EXPECT_TRUE(view->webView()->isHidden());
    EXPECT_EQ(view->addressText(), address);
    save(*view, QStringLiteral("webNoteClosedPort.png"));
}

// A local page reads the files of its own folder; a picture outside it stays
// unloaded (the page writes the pictures' widths into its title).
TEST_F(LiveWebNoteTest, ALocalPageReadsOnlyItsFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("site")));
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("site/in.png"))));
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("out.png"))));
    QFile html(root.filePath(QStringLiteral("site/page.html")));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<html><body onload=\"document.title = 'widths ' + document.images[0].naturalWidth + ' ' + "
               "document.images[1].naturalWidth\"><img src='in.png'><img src='../out.png'></body></html>");
    html.close();

    const QUrl url = QUrl::fromLocalFile(html.fileName());
    NBWebNoteView *view = show(addWeb(url.toString()));
    ASSERT_TRUE(view && view->webView());
    ASSERT_TRUE(loaded(*view, url));
    EXPECT_TRUE(QTest::qWaitFor([view] { return view->webView()->page().title().startsWith("widths"); },
                                kLoadMilliseconds));
    EXPECT_EQ(view->webView()->page().title(), "widths 20 0");
}

// While a slow page loads the note shows its progress; leaving the page then
// ends cleanly: the engine's later reports reach no view.
TEST_F(LiveWebNoteTest, LeavingThePageWhileASlowPageLoads)
{
    server.addPage(QStringLiteral("/slow.html"), QByteArray("<html><body>") + QByteArray(40'000, 'x') + "</body></html>",
                   true);
    NBWebNoteView *view = show(addWeb(server.url(QStringLiteral("/slow.html"))));
    ASSERT_TRUE(view && view->webView());
    ASSERT_TRUE(QTest::qWaitFor([view] { return view->loadInProgress(); }, kLoadMilliseconds));
    QTest::qWait(600);
    EXPECT_TRUE(view->loadInProgress());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Loading( \\d+%)?\\.\\.\\.$")).match(view->addressText()).hasMatch())
        << view->addressText().toStdString();

    const QPointer<NBWebNoteView> gone = view;
    pageView->setPage(addPage(QStringLiteral("9A6E0000-0000-4000-8000-000000000002"), QSizeF(600, 800)));
    RunIdleNotices();
    EXPECT_TRUE(gone.isNull());
    QTest::qWait(500);
}

} // namespace NBWebNoteViewLiveTests
