#pragma once

#include "PageViewFixture.h"

#include "ExternalTool.h"

#include <QStandardPaths>

// The page view in a real window on an X server, driven by the clicks, drags
// and key presses xdotool sends through the server as a user's would come.
// The test command runs these under xvfb-run (QuiloViewsUnderXvfb); without a
// window system they are skipped.
class PageViewUnderXTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as QuiloViewsUnderXvfb";
        xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty()) << "xdotool comes with scripts/install-deps.sh";
        FocusedPageViewTest::SetUp();
    }

    void showPage(const std::shared_ptr<NBPage> &shown)
    {
        showFocused(shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrollView));
        QTest::qWait(50);
    }
    // Runs xdotool and lets the window take what the server sends.
    void xdo(const QStringList &arguments)
    {
        ASSERT_TRUE(RunTool(xdotool, arguments).has_value()) << arguments.join(' ').toStdString();
        QTest::qWait(150);
    }
    QStringList moveTo(QPoint pixel) const
    {
        const QPoint global = pageView->mapToGlobal(pixel);
        return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
    }
    void click(QPoint pixel) { xdo(moveTo(pixel) + QStringList{QStringLiteral("click"), QStringLiteral("1")}); }
    void drag(QPoint from, QPoint to)
    {
        xdo(moveTo(from) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")});
        xdo(moveTo(to));
        xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    }
    void keys(const QString &key, int times)
    {
        xdo({QStringLiteral("key"), QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
             QStringLiteral("30"), key});
    }

    QString xdotool;
};
