#include "BWAppUpdater.h"
#include "BWNewsUpdater.h"
#include "LoopbackPageServer.h"
#include "bwCalendar.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace BWAppUpdaterTests {

// The shared domain and the application's user defaults in a folder of the test.
class CheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        // The library kernel sets it in the application.
        EnsureCalendar();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
    }
    void TearDown() override
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString());
    }
    static void setShared(const QString &key, const QVariant &value)
    {
        SharedDomainSettings()->setValue(key, value);
    }
    // Waits for the checker to settle: its window open on the pane, or, for
    // none (-1), the server asked and the window still closed.
    template <typename Checker>
    static void expectOutcome(Checker &checker, const LoopbackPageServer &server, int pane)
    {
        if (pane < 0) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests > 0; }, 5000));
            QTest::qWait(300);
            EXPECT_FALSE(checker.isVisible());
            return;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return checker.isVisible() && checker.currentPane() == pane; }, 5000))
            << "pane " << checker.currentPane();
    }

private:
    QTemporaryDir m_folder;
};

const QByteArray kDownloads = R"(<html><body><a href="quilo_321.dmg">3.2.1</a>
<A HREF="quilo_3210.zip">3.2.10</A><a href="downloads/quilo_400.dmg">x</a></body></html>)";

TEST_F(CheckerTest, NewerVersionIsShownWithItsAddress)
{
    LoopbackPageServer server(kDownloads);
    setShared(BWAppUpdater::kDownloadsPageKey, server.address());
    BWAppUpdater updater;
    updater.setApplication(QStringLiteral("Wenlow Quilo"), QStringLiteral("3.2.1"));
    updater.startCheck(false);
    expectOutcome(updater, server, BWAppUpdater::AvailablePane);
    EXPECT_EQ(updater.updatePath(), server.address() + QStringLiteral("/quilo_3210.zip"));
    EXPECT_TRUE(updater.availableText().contains(QStringLiteral("Version 3.2.10 of ")))
        << updater.availableText().toStdString();
    ASSERT_TRUE(updater.lastCheckDate());
    EXPECT_EQ(ApplicationUserDefaults()->value(BWAppUpdater::kLastCheckKey).toString(),
              QString::number(updater.lastCheckDate()->toSecsSinceEpoch()));
    updater.reject();
}

TEST_F(CheckerTest, SameVersionIsUpToDateOnlyWhenAsked)
{
    for (const bool asked : {true, false}) {
        LoopbackPageServer server(kDownloads);
        setShared(BWAppUpdater::kDownloadsPageKey, server.address());
        BWAppUpdater updater;
        updater.setApplication(QStringLiteral("Wenlow Quilo"), QStringLiteral("3.2.10"));
        updater.startCheck(asked);
        expectOutcome(updater, server, asked ? BWAppUpdater::UpToDatePane : -1);
        EXPECT_TRUE(updater.updatePath().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return updater.lastCheckDate().has_value(); }, 2000));
        updater.reject();
    }
}

TEST_F(CheckerTest, ServerThatNeverAnswersFailsAloudOnlyWhenAskedAndIsRetried)
{
    LoopbackPageServer server({}, true);
    setShared(BWAppUpdater::kDownloadsPageKey, server.address());
    setShared(BWAppUpdater::kAutoUpdateKey, true);
    {
        BWAppUpdater updater;
        updater.setPageTimeout(300);
        updater.startCheck(true);
        expectOutcome(updater, server, BWAppUpdater::CheckFailPane);
        updater.reject();
    }
    server.requests = 0;
    BWAppUpdater updater;
    updater.setPageTimeout(300);
    // Automatic: the first tick fires at once; nothing is shown, the last
    // check stays unset, so the next tick asks again.
    updater.startAutoCheck();
    expectOutcome(updater, server, -1);
    EXPECT_FALSE(updater.lastCheckDate());
    QTest::qWait(500);
    QMetaObject::invokeMethod(&updater, [&] { updater.startCheck(false); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests == 2; }, 5000)) << server.requests;
    EXPECT_FALSE(updater.isVisible());
}

TEST_F(CheckerTest, OnlyHttpsOrLoopbackAddressesAreFetched)
{
    struct Case {
        const char *text;
        bool allowed;
    };
    const Case cases[] = {
        {"https://downloads.example.invalid/quilo", true},
        {"http://127.0.0.1:8080/page", true},
        {"http://localhost/page", true},
        {"http://[::1]/page", true},
        {"http://downloads.example.invalid/quilo", false},
        {"ftp://downloads.example.invalid/quilo", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BWUpdateFetch::pageAddress(QStringLiteral("key"), QString::fromUtf8(c.text)).has_value(), c.allowed)
            << c.text;

    // Without an address no request is made; a check the user asked for fails.
    BWAppUpdater updater;
    updater.startCheck(true);
    EXPECT_TRUE(updater.isVisible());
    EXPECT_EQ(updater.currentPane(), BWAppUpdater::CheckFailPane);
    updater.reject();
}

const QByteArray kNews = R"(<html><body><h1>Harrowfen News</h1>
<p>3/15/21: Version 4 is out.</p><p>2/28/21: A fix.</p>
<p><a href="https://example.invalid/old">Older news</a></p><p>footer</p></body></html>)";

TEST_F(CheckerTest, NewsNewerThanTheLastSeenIsShownOnceThenUpToDate)
{
    LoopbackPageServer server(kNews);
    setShared(BWNewsUpdater::kNewsPageKey, server.address("/news"));
    setShared(BWNewsUpdater::kLastNewsDateKey, 20210301);
    BWNewsUpdater news;
    // Automatic: news opens the window.
    news.startCheck(false);
    expectOutcome(news, server, BWNewsUpdater::NewsDisplayPane);
    EXPECT_EQ(news.newsText(), QStringLiteral("3/15/21: Version 4 is out."));
    EXPECT_EQ(SharedDomainSettings()->value(BWNewsUpdater::kLastNewsDateKey).toInt(), 20210315);
    EXPECT_EQ(SharedDomainSettings()->value(BWNewsUpdater::kLastNewsCheckKey).toInt(),
              DayIndexForDate(QDateTime::currentDateTime()));
    news.reject();

    // The same page again: nothing for an automatic check.
    server.requests = 0;
    news.startCheck(false);
    expectOutcome(news, server, -1);
}

TEST_F(CheckerTest, AutomaticNewsCheckWaitsForTheNextDay)
{
    LoopbackPageServer server(kNews);
    setShared(BWNewsUpdater::kNewsPageKey, server.address("/news"));
    setShared(BWNewsUpdater::kAutoNewsKey, true);
    setShared(BWNewsUpdater::kLastNewsCheckKey, DayIndexForDate(QDateTime::currentDateTime()));
    BWNewsUpdater news;
    news.startAutoCheck();
    QTest::qWait(300);
    EXPECT_EQ(server.requests, 0);
}

}  // namespace BWAppUpdaterTests
