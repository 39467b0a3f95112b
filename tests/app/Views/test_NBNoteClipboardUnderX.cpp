/*
 * Copies one note with CopyZidir and reads the clipboard back through a separate xclip process, so
 * the checks see what the X selection really serves and not Qt's own copy of it. Each test names
 * its note by guid, asks for one target at a time and decodes the bytes that come back. On a
 * platform other than xcb the tests are skipped before the base fixture is set up.
 */
#include "PageViewFixture.h"

#include "BWImage.h"
#include "Model/NBDrawingNote.h"
#include "Model/NBFileRef.h"
#include "Model/NBNoteClipboard.h"
#include "XClipboard.h"

#include <QClipboard>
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
    QByteArray readClipboard(const QString &target) { return ReadXClipboard(xclip, target); }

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
    // TARGETS is the X convention for asking a selection's owner which types it offers; xclip
    // prints one name to a line.
    const QList<QByteArray> targets = readClipboard(QStringLiteral("TARGETS")).split('\n');
    for (const char *type : {"hfquilo.clipboard.zidir3", "image/tiff", "lmb.pictureGuid"})
        EXPECT_TRUE(targets.contains(QByteArray(type))) << type;
    EXPECT_EQ(readClipboard(QStringLiteral("lmb.pictureGuid")), fileRef->guid().toUtf8());
    EXPECT_EQ(QImage::fromData(readClipboard(QStringLiteral("image/tiff"))).size(), QSize(24, 16));
    EXPECT_TRUE(readClipboard(QStringLiteral("hfquilo.clipboard.zidir3")).contains(note->guid().toUtf8()));
}

TEST_F(NoteClipboardUnderXTest, ACopiedDrawingPastesAsItsPictureInOtherPrograms)
{
    const auto drawing = std::static_pointer_cast<NBDrawingNote>(addNote(page, {40, 40, 50, 30}, kNoteTypeDrawing));
    drawing->setDrawingType(kDrawingOval);
    const QList<QPointF> corners{{0, 0}, {50, 0}, {50, 30}, {0, 30}};
    for (int index = 0; index < corners.size(); ++index)
        drawing->setPoint(corners[index], uint64_t(index));
    drawing->setNativeSize(QSizeF(50, 30));
    drawing->setRotatedRect(QRectF(0, 0, 50, 30));
    drawing->setFillKolor(Kolor(0, 128, 0, 100));

    ASSERT_TRUE(CopyZidir({drawing->guid()}, nullptr, true));
    const QImage picture = QImage::fromData(readClipboard(QStringLiteral("image/png")), "PNG");
    ASSERT_EQ(picture.size(), QSize(50, 30));
    // The comparison includes alpha: a Kolor alpha of 100 comes out as QColor's 255, fully opaque.
    EXPECT_EQ(picture.pixelColor(25, 15), QColor(0, 128, 0));
    // The oval fills the 50 by 30 box, so its half axes are 25 and 15. For (1, 1) the squares of
    // 24/25 and 14/15 add up to about 1.79, above 1 and so outside.
    EXPECT_EQ(picture.pixelColor(1, 1).alpha(), 0) << "the corners outside the oval stay clear";
}
