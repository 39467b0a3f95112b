#include "BWAboutController.h"
#include "BWActionHandler.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace BWActionHandlerTests {

TEST(NextWindow, BackmostEligibleWindowBeforeTheMainOne)
{
    QWidget a, b, c, panel(nullptr, Qt::Tool), excluded;
    excluded.setProperty(BWActionHandler::kExcludedFromWindowsMenu, true);
    struct Case {
        const char *name;
        QList<QWidget *> frontToBack;
        QWidget *main;
        QWidget *chosen;
    };
    const Case cases[] = {
        {"A B C", {&a, &b, &c}, &a, &c},
        {"panel at the back", {&a, &b, &panel}, &a, &b},
        {"excluded at the back", {&a, &b, &excluded}, &a, &b},
        {"only panels besides the main window", {&a, &panel, &excluded}, &a, nullptr},
        {"one window", {&a}, &a, nullptr},
        {"no main window", {&a, &b}, nullptr, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BWActionHandler::nextWindowChoice(c.frontToBack, c.main, {}), c.chosen) << c.name;
    // The application may refuse a window.
    EXPECT_EQ(BWActionHandler::nextWindowChoice({&a, &b, &c}, &a, [&](QWidget *w) { return w != &c; }), &b);
}

TEST(MailToMaker, FieldsAreEncodedAndAmpersandsEscaped)
{
    EXPECT_EQ(MailtoAddress(QStringLiteral("support@harrowfen.example"), QStringLiteral("Logs for Wenlow Quilo 1.0"),
                            QStringLiteral("a & b?\n")),
              QStringLiteral("mailto:support@harrowfen.example?subject=Logs%20for%20Wenlow%20Quilo%201.0"
                             "&body=a%20%26%20b%3F%0A"));
}

TEST(ActionHandler, OnlyTheWebSiteWhileAModalWindowRuns)
{
    BWActionHandler &handler = BWActionHandler::sharedInstance();
    const QStringList actions = {QStringLiteral("copyLogs"),     QStringLiteral("emailLogs"),
                                 QStringLiteral("contactHarrowfen"), QStringLiteral("nextWindow"),
                                 QStringLiteral("checkUpdates"), QStringLiteral("checkNewsUpdates"),
                                 QStringLiteral("donations"),    QStringLiteral("showAbout")};
    for (const QString &action : actions)
        EXPECT_TRUE(handler.validateMenuItem(action)) << action.toStdString();
    EXPECT_FALSE(handler.validateMenuItem(QStringLiteral("saveDocument")));

    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    ASSERT_TRUE(QApplication::activeModalWidget());
    for (const QString &action : actions)
        EXPECT_FALSE(handler.validateMenuItem(action)) << action.toStdString();
    EXPECT_TRUE(handler.validateMenuItem(QStringLiteral("visitWebsite")));
}

TEST(AboutBox, ShownOnceWithNameVersionAndLinks)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("3.2.1"));
    BWActionHandler::sharedInstance().showAbout();
    QPointer<BWAboutController> about = BWAboutController::shownWindow();
    ASSERT_TRUE(about);
    BWActionHandler::sharedInstance().showAbout();
    EXPECT_EQ(BWAboutController::shownWindow(), about.data());
    int aboutWindows = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        aboutWindows += qobject_cast<BWAboutController *>(window) != nullptr;
    EXPECT_EQ(aboutWindows, 1);

    QStringList texts;
    for (const QLabel *label : about->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Wenlow ") + QCoreApplication::applicationName())) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("3.2.1 (3.2.1)"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("A Harrowfen app.")));
    const QString links = [&] {
        QString all;
        for (const QTextEdit *view : about->findChildren<QTextEdit *>())
            all += view->toHtml();
        return all;
    }();
    EXPECT_TRUE(links.contains(QStringLiteral("https://harrowfen.example/license/")));
    EXPECT_TRUE(links.contains(QStringLiteral(">License")));

    about->close();
    QTest::qWait(10);
    EXPECT_FALSE(about);
    EXPECT_EQ(BWAboutController::shownWindow(), nullptr);
}

}  // namespace BWActionHandlerTests
