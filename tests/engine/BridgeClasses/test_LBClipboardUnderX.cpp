#include "ClipboardTest.h"
#include "XClipboard.h"

#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>

// The clipboard as other programs on the X server see it and fill it, with xclip.
class ClipboardUnderXTest : public ClipboardTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as LumaretClipboardUnderXvfb";
        xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        ASSERT_FALSE(xclip.isEmpty()) << "xclip comes with scripts/install-deps.sh";
        ClipboardTest::SetUp();
    }
    void TearDown() override
    {
        if (xclip.isEmpty())
            return;
        // Taking the clipboard back ends an xclip that still offers its text.
        QGuiApplication::clipboard()->clear();
        ClipboardTest::TearDown();
    }

    QByteArray readClipboard(const QString &target) { return ReadXClipboard(xclip, target); }

    // Puts the bytes on the clipboard under the target as another program;
    // waits until this program sees the change made by that program: a
    // change of its own that arrives late (the clearing after the test
    // before) does not count.
    void writeClipboard(const QString &target, const QByteArray &bytes)
    {
        const int32_t count = general->changeCount();
        EXPECT_TRUE(WriteXClipboard(xclip, target, bytes));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return general->changeCount() != count && !QGuiApplication::clipboard()->ownsClipboard(); },
            10000));
    }

    QString xclip;
};

TEST_F(ClipboardUnderXTest, OtherProgramsReadACopyInItsFlavours)
{
    g_lumaretConfig.copyHtml = 1;
    MakeDocument(u"Plain & <bold>\nsecond line\n");
    SelectText(u"Plain & <bold>\nsecond");
    ASSERT_TRUE(editor().copySelection());

    const QList<QByteArray> targets = readClipboard(QStringLiteral("TARGETS")).split('\n');
    for (const char *type : {"lumaret.v2xml", "text/html", "text/plain"})
        EXPECT_TRUE(targets.contains(QByteArray(type))) << type;
    EXPECT_EQ(readClipboard(QStringLiteral("text/plain")), QByteArray("Plain & <bold>\nsecond"));
    const QByteArray html = readClipboard(QStringLiteral("text/html"));
    EXPECT_TRUE(html.contains("Plain &amp; &lt;bold&gt;")) << html.constData();
    EXPECT_TRUE(html.contains("second")) << html.constData();
    EXPECT_TRUE(readClipboard(QStringLiteral("lumaret.v2xml")).contains("second"));
}

TEST_F(ClipboardUnderXTest, WhatOtherProgramsPutThereIsPasted)
{
    g_lumaretConfig.smartLinks = 1;
    const struct {
        const char *what;
        const char *target;
        QByteArray bytes;
        std::u16string pasted;
    } cases[] = {
        {"plain text with CR LF line ends", "UTF8_STRING", "first\r\nsecond\r\n", u"first\nsecond\n|"},
        {"HTML from another program", "text/html", "<meta charset=\"utf-8\"><b>Strong</b> words", u"Strong words|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MakeDocument(u"|\n");
        writeClipboard(QLatin1String(c.target), c.bytes);
        Select(at(u"|"), at(u"|"));
        editor().paste(nullptr, false);
        EXPECT_EQ(Body().substr(0, c.pasted.size()), c.pasted);
    }

    MakeDocument(u"|\n");
    writeClipboard(QStringLiteral("text/uri-list"), "https://example.com/page\r\n");
    Select(at(u"|"), at(u"|"));
    editor().paste(nullptr, false);
    KnotInfo link;
    EXPECT_TRUE(FetchKnot(doc(), kBodyStart, &link, kKnotLink));
    EXPECT_NE(Body().find(u"https://example.com/page"), std::u16string::npos);
}
