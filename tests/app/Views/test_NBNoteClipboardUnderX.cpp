#include "PageViewFixture.h"

#include "BWImage.h"
#include "Model/NBFileRef.h"
#include "Model/NBNoteClipboard.h"

#include <QClipboard>
#include <QProcess>
#include <QStandardPaths>

// The clipboard as other programs on the X server see it, read with xclip.
class NoteClipboardUnderXTest : public FocusedPageViewTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server: run under xvfb-run as QuiloClipboardUnderXvfb";
        xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
        ASSERT_FALSE(xclip.isEmpty()) << "xclip comes with scripts/install-deps.sh";
        FocusedPageViewTest::SetUp();
    }
    // What xclip reads of the clipboard; the event loop runs meanwhile, so
    // that this program can answer the X server's requests for the data.
    QByteArray readClipboard(const QString &target)
    {
        QProcess process;
        process.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                              QStringLiteral("-t"), target});
        EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        return process.readAllStandardOutput();
    }

    QString xclip;
};

TEST_F(NoteClipboardUnderXTest, ACopiedPictureNoteOffersItsTypesToOtherPrograms)
{
    QImage pixels(24, 16, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    const auto note = addNote(page, {40, 40, 24, 16}, kNoteTypeImage);
    const std::shared_ptr<NBFileRef> fileRef = NBFileRef::fileRefWithImage(
        std::shared_ptr<BWImage>(BWImage::initWithCGImage(pixels, QSizeF())), *notebook, QString());
    note->setFileRef(fileRef);

    ASSERT_TRUE(CopyZidir({note->guid()}, nullptr, true));
    const QList<QByteArray> targets = readClipboard(QStringLiteral("TARGETS")).split('\n');
    for (const char *type : {"hfquilo.clipboard.zidir3", "image/tiff", "lmb.pictureGuid"})
        EXPECT_TRUE(targets.contains(QByteArray(type))) << type;
    EXPECT_EQ(readClipboard(QStringLiteral("lmb.pictureGuid")), fileRef->guid().toUtf8());
    EXPECT_EQ(QImage::fromData(readClipboard(QStringLiteral("image/tiff"))).size(), QSize(24, 16));
    EXPECT_TRUE(readClipboard(QStringLiteral("hfquilo.clipboard.zidir3")).contains(note->guid().toUtf8()));
}
