/*
 * Exchanges clipboard data with a separate program, xclip, so that copies and pastes cross the X
 * server instead of staying inside this process. One direction copies from an editor and reads
 * each target back through xclip; the other lets xclip own the clipboard and then pastes. SetUp
 * skips the tests on other platforms, and TearDown undoes only what was set up. Every paste from
 * outside must wait for the clipboard change to arrive, which writeClipboard does.
 */
#include "ClipboardTest.h"
#include "EncodedImage.h"
#include "TestDocuments.h"
#include "TestFiles.h"
#include "XClipboard.h"

#include "BWArray.h"
#include "BWFileSystem.h"
#include "bwZipper.h"
#include "host/engineState.h"
#include "host/lumaretConfig.h"
#include "knots/knot.h"
#include "tables/table.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The clipboard as other programs on the X server see it and fill it, with xclip.
class ClipboardUnderXTest : public ClipboardTest
{
protected:
    void SetUp() override
    {
        // Skipping before the base SetUp leaves xclip empty, and TearDown relies on that.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as LumaretClipboardUnderXvfb";
        xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        ASSERT_FALSE(xclip.isEmpty()) << "xclip comes with scripts/install-deps.sh";
        ClipboardTest::SetUp();
    }
    void TearDown() override
    {
        // An empty path means the base SetUp never ran, so its TearDown must not run either.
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
        // Taken before xclip starts, since a count read afterwards might already include the
        // change being waited for.
        const int32_t count = general->changeCount();
        EXPECT_TRUE(WriteXClipboard(xclip, target, bytes));
        // Both conditions are needed. The count alone could rise from this program's own late
        // change, and lost ownership alone could be true before the new data arrives. The wait
        // gives up after 10 seconds.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return general->changeCount() != count && !QGuiApplication::clipboard()->ownsClipboard(); },
            10000));
    }

    QString xclip;
};

TEST_F(ClipboardUnderXTest, OtherProgramsReadACopyInItsFlavours)
{
    // Switched on so that the copy offers HTML as well; the base SetUp resets it for the next
    // test.
    g_lumaretConfig.copyHtml = 1;
    MakeDocument(u"Plain & <bold>\nsecond line\n");
    // The selection crosses a paragraph end but stops inside the second line, so the expected
    // plain text has one line end in the middle and none at its end.
    SelectText(u"Plain & <bold>\nsecond");
    ASSERT_TRUE(editor().copySelection());

    const QList<QByteArray> targets = readClipboard(QStringLiteral("TARGETS")).split('\n');
    for (const char *type : {"lumaret.v2xml", "text/html", "text/plain"})
        EXPECT_TRUE(targets.contains(QByteArray(type))) << type;
    EXPECT_EQ(readClipboard(QStringLiteral("text/plain")), QByteArray("Plain & <bold>\nsecond"));
    const QByteArray html = readClipboard(QStringLiteral("text/html"));
    // The angle brackets and the ampersand are text here and must arrive escaped, or another
    // program would read them as a tag.
    EXPECT_TRUE(html.contains("Plain &amp; &lt;bold&gt;")) << html.constData();
    EXPECT_TRUE(html.contains("second")) << html.constData();
    EXPECT_TRUE(readClipboard(QStringLiteral("lumaret.v2xml")).contains("second"));
}

TEST_F(ClipboardUnderXTest, WhatOtherProgramsPutThereIsPasted)
{
    g_lumaretConfig.smartLinks = 1;
    // The bar at the end of each expected text shows that nothing more was inserted before it. In
    // the first case each CR LF becomes a single line end.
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
        // Without a pasteboard of its own, the paste takes what the general one offers, here the
        // data from xclip.
        editor().paste(nullptr, false);
        // Only the expected length is compared, because the body goes on with its last paragraph
        // mark: "first\nsecond\n|" takes 14 characters.
        EXPECT_EQ(Body().substr(0, c.pasted.size()), c.pasted);
    }

    MakeDocument(u"|\n");
    writeClipboard(QStringLiteral("text/uri-list"), "https://example.com/page\r\n");
    Select(at(u"|"), at(u"|"));
    editor().paste(nullptr, false);
    KnotInfo link;
    // The paste went in at the start of the body, so the link must be found there, and the address
    // must appear as text too.
    EXPECT_TRUE(FetchKnot(doc(), kBodyStart, &link, kKnotLink));
    EXPECT_NE(Body().find(u"https://example.com/page"), std::u16string::npos);
}

// A copy of a table, a link and a picture reaches other programs as RTF
// whose text is the copy's, and as an RTFD package of that text and the
// picture; either, pasted back from another program, brings the table and
// the picture.
TEST_F(ClipboardUnderXTest, ACopyReachesOtherProgramsAsRtfAndRtfd)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty())
        GTEST_SKIP() << "unrtf is not installed (scripts/install-deps.sh installs it)";
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // Holds a paragraph, a table of one row with two cells, a link and a PNG picture written as
    // hex digits. The checks below count on these parts.
    const QByteArray source = "{\\rtf1 Before\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\cell two\\cell\\row"
                              "\\pard{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/\"}}{\\fldrslt site}} "
                              "{\\pict\\pngblip " + EncodedImage(image).toHex() + "}\\par}";
    // The plain flavour has only the first word, so a paste that chose it over the RTF would fail
    // the later checks for the cells.
    PasteIntoBar({{"text/rtf", source}, {"text/plain", "Before"}});
    // Selects the whole body except its last paragraph mark.
    Select(kBodyStart, doc()->userLength - 1);
    ASSERT_TRUE(editor().copySelection());

    QTemporaryDir folder;
    const QByteArray rtf = readClipboard(QStringLiteral("text/rtf"));
    const QString rtfPath = folder.filePath(QStringLiteral("copy.rtf"));
    ASSERT_TRUE(WriteTestFile(rtfPath, rtf));
    QProcess process;
    process.start(unrtf, {QStringLiteral("--quiet"), QStringLiteral("--text"), rtfPath});
    // Waits without a time limit; it is also false when the program could not be started.
    ASSERT_TRUE(process.waitForFinished(-1));
    const QByteArray text = process.readAllStandardOutput();
    // unrtf prints a link as its address.
    for (const char *word : {"Before", "one", "two", "\"https://example.com/\""})
        EXPECT_TRUE(text.contains(word)) << word << " in " << text.constData();

    const QByteArray rtfd = readClipboard(QStringLiteral("application/x-rtfd"));
    const QString zip = folder.filePath(QStringLiteral("copy.zip"));
    ASSERT_TRUE(WriteTestFile(zip, rtfd));
    // The RTFD flavour arrives as a zip archive, so it is unpacked to look at the files inside.
    const std::optional<QString> package = Unzipper(BWFileSystem::defaultFileSystem(), zip, folder.path());
    ASSERT_TRUE(package);
    EXPECT_TRUE(QFileInfo::exists(QDir(*package).filePath(QStringLiteral("TXT.rtf"))));
    // The picture's file extension is left open; only its name and that there is exactly one are
    // checked.
    EXPECT_EQ(QDir(*package).entryList({QStringLiteral("Picture1.*")}, QDir::Files).size(), 1);

    // Both flavours were read before this loop, because writing the first one replaces the copy
    // that offered them.
    for (const auto &[target, bytes] : {std::pair{"text/rtf", rtf}, std::pair{"application/x-rtfd", rtfd}}) {
        SCOPED_TRACE(target);
        MakeDocument(u"|\n");
        writeClipboard(QLatin1String(target), bytes);
        Select(at(u"|"), at(u"|"));
        editor().paste(nullptr, false);
        KnotInfo table;
        // Looking for the table at the text of its first cell proves that the cell lies inside a
        // table, not just that its text arrived.
        ASSERT_TRUE(FetchKnot(doc(), at(u"one"), &table, kKnotTable)) << "no table";
        EXPECT_EQ(TableRows(doc(), table).size(), 1u);
        // Each round pastes into a new document, so the count covers this flavour's picture alone.
        EXPECT_EQ(doc()->pictureInfos->count(), 1u);
        EXPECT_TRUE(DocumentIsConsistent(doc()));
    }
}
