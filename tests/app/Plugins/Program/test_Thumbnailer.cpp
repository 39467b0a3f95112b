#include "ContainerFixture.h"
#include "ExternalTool.h"
#include "Model/NBFilePreview.h"
#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "WriteFixture.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

// The thumbnailer program as the desktop runs it, on notebooks that the
// application's storage saved with a cover picture.

namespace ThumbnailerTests {

namespace {

const QString kProgram = QStringLiteral(QUILO_THUMBNAILER);
const QString kOutput = QStringLiteral(QUILO_TEST_OUTPUT_DIR "/thumbnailer/");

// A cover to look at: bands of colour, a circle and a diagonal, 640 × 400
// so that both sizes asked for scale it to whole pixels.
QImage Cover()
{
    QImage cover(640, 400, QImage::Format_RGB32);
    cover.fill(QColor(250, 245, 230));
    QPainter painter(&cover);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor bands[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 70, 200)};
    for (int band = 0; band < 3; ++band)
        painter.fillRect(QRect(40 + band * 120, 40, 100, 320), bands[band]);
    painter.setBrush(QColor(240, 200, 30));
    painter.drawEllipse(QPoint(520, 200), 90, 90);
    painter.setPen(QPen(Qt::black, 12));
    painter.drawLine(0, 400, 640, 0);
    return cover;
}

struct ProgramRun {
    int exitCode = -1;
    QString errors;
};

// Runs the program with the arguments, as one word each.
ProgramRun RunThumbnailer(const QStringList &arguments)
{
    QProcess process;
    process.start(kProgram, arguments);
    ProgramRun run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.errors = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The words of the thumbnailer entry's Exec line with the file, the output
// and the size put in, as a file manager puts them.
QStringList ExecLine(const QString &input, const QString &output, int size)
{
    const std::optional<QByteArray> entry =
        ReadTestFile(QStringLiteral(QUILO_BUILD_SHARE_DIR "/thumbnailers/com.harrowfen.quilo.thumbnailer"));
    if (!entry)
        return {};
    QString exec;
    for (const QString &line : QString::fromUtf8(*entry).split(u'\n'))
        if (line.startsWith(QLatin1String("Exec=")))
            exec = line.mid(5);
    QStringList words = QProcess::splitCommand(exec);
    for (QString &word : words)
        word.replace(QLatin1String("%i"), input)
            .replace(QLatin1String("%o"), output)
            .replace(QLatin1String("%s"), QString::number(size));
    return words;
}

// ImageMagick's difference of two pictures of one size, as a share of the
// largest (normalised root mean square error); none when it cannot compare.
std::optional<double> ImageMagickDifference(const QString &a, const QString &b)
{
    QProcess compare;
    compare.start(QStringLiteral(QUILO_COMPARE), {QStringLiteral("-metric"), QStringLiteral("RMSE"), a, b,
                                                  QStringLiteral("null:")});
    if (!compare.waitForFinished(60000) || compare.exitStatus() != QProcess::NormalExit || compare.exitCode() > 1)
        return std::nullopt;
    const QString report = QString::fromLocal8Bit(compare.readAllStandardError());
    const QRegularExpressionMatch share = QRegularExpression(QStringLiteral("\\(([0-9.e-]+)\\)")).match(report);
    if (!share.hasMatch())
        return std::nullopt;
    return share.captured(1).toDouble();
}

class ThumbnailerTest : public WriteTestBase
{
protected:
    // Saves the notebook with the cover; the JPEG the file keeps of it.
    QByteArray saveWithCover()
    {
        makeNew();
        m_notebook->cover = Cover();
        QString inPlace;
        EXPECT_TRUE(m_controller->saveNotebookTo(inPlace));
        const independent::Container file = read();
        const auto stored = file.elements.find(m_controller->previewGuid().toLatin1());
        EXPECT_NE(stored, file.elements.end());
        return stored == file.elements.end() ? QByteArray() : stored->second.data;
    }
};

} // namespace

// Asked for 128 and 256 through the entry's Exec line, the program writes
// the stored cover as a PNG fitting the size that matches ImageMagick's
// scaling of the same JPEG; the notebook is left as it was, and nothing is
// written beside it.
TEST_F(ThumbnailerTest, WritesTheStoredCoverScaled)
{
    const QByteArray stored = saveWithCover();
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_TRUE(QDir().mkpath(kOutput));
    const QString storedJpeg = kOutput + QStringLiteral("stored.jpg");
    ASSERT_TRUE(WriteTestFile(storedJpeg, stored));
    const std::optional<QByteArray> before = ReadTestFile(m_path);
    const QDateTime modified = QFileInfo(m_path).lastModified();
    const QStringList besideBefore = FolderNames(m_folder.path());

    for (const int size : {128, 256}) {
        const QString output = kOutput + QStringLiteral("thumbnail-%1.png").arg(size);
        QFile::remove(output);
        QStringList words = ExecLine(m_path, output, size);
        ASSERT_EQ(words.size(), 4);
        EXPECT_EQ(words.front(), kProgram);
        const ProgramRun run = RunThumbnailer(words.mid(1));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage thumbnail(output, "PNG");
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_EQ(thumbnail.size(), QSize(size, size * 400 / 640));

        const QString reference = kOutput + QStringLiteral("imagemagick-%1.png").arg(size);
        ASSERT_TRUE(RunTool(QStringLiteral(QUILO_CONVERT),
                            {storedJpeg, QStringLiteral("-resize"), QStringLiteral("%1x%1").arg(size), reference}));
        const std::optional<double> difference = ImageMagickDifference(output, reference);
        ASSERT_TRUE(difference);
        EXPECT_LT(*difference, 0.03) << "see " << output.toStdString();
        // The picture is the cover: the red band and the yellow circle.
        const double scale = size / 640.0;
        EXPECT_GT(qRed(thumbnail.pixel(int(90 * scale), int(120 * scale))), 150);
        EXPECT_LT(qGreen(thumbnail.pixel(int(90 * scale), int(120 * scale))), 100);
        EXPECT_GT(qGreen(thumbnail.pixel(int(520 * scale), int(150 * scale))), 150);
    }
    EXPECT_EQ(ReadTestFile(m_path), before);
    EXPECT_EQ(QFileInfo(m_path).lastModified(), modified);
    EXPECT_EQ(FolderNames(m_folder.path()), besideBefore);
}

// A picture smaller than the size is not enlarged.
TEST_F(ThumbnailerTest, SmallCoversKeepTheirSize)
{
    ASSERT_FALSE(saveWithCover().isEmpty());
    const QString output = m_folder.filePath(QStringLiteral("out/large.png"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(output).path()));
    const ProgramRun run = RunThumbnailer({QStringLiteral("1024"), m_path, output});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(QImage(output).size(), QSize(640, 400));
}

// Without a stored picture, or with arguments it cannot use, the program
// writes nothing and says why.
TEST_F(ThumbnailerTest, NothingToShowWritesNothing)
{
    makeNew();
    const QString output = m_folder.filePath(QStringLiteral("thumbnail.png"));
    const QString picture = m_folder.filePath(QStringLiteral("picture.jpg"));
    ASSERT_TRUE(Cover().save(picture));
    const QString notJpeg = m_folder.filePath(QStringLiteral("Odd.HFquilo3"));
    ASSERT_TRUE(WriteTestFile(notJpeg, fixture::Build({{"PRVW", "JPEG", "0A1B2C3D-0000-4000-8000-000000000011",
                                                          "not a picture"}}).bytes));
    struct Case {
        const char *what;
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {"a notebook without a cover", {QStringLiteral("128"), m_path, output}, 1},
        {"a stored picture that is no JPEG", {QStringLiteral("128"), notJpeg, output}, 1},
        {"a picture file", {QStringLiteral("128"), picture, output}, 1},
        {"a missing file", {QStringLiteral("128"), m_folder.filePath(QStringLiteral("None.HFquilo3")), output}, 1},
        {"a folder", {QStringLiteral("128"), m_folder.path() + QStringLiteral("/Folder.HFquilo3"), output}, 1},
        {"size 0", {QStringLiteral("0"), m_path, output}, 2},
        {"a size that is no number", {QStringLiteral("large"), m_path, output}, 2},
        {"no output", {QStringLiteral("128"), m_path}, 2},
    };
    ASSERT_TRUE(QDir().mkpath(m_folder.path() + QStringLiteral("/Folder.HFquilo3")));
    for (const Case &row : cases) {
        const ProgramRun run = RunThumbnailer(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.what;
        EXPECT_FALSE(run.errors.isEmpty()) << row.what;
        EXPECT_FALSE(QFileInfo::exists(output)) << row.what;
    }
}

// The program's own preview of a file note holding a notebook file comes
// from the desktop's thumbnailers, which find this one by its entry.
TEST_F(ThumbnailerTest, TheFilePreviewOfANotebookIsItsCover)
{
    ASSERT_FALSE(saveWithCover().isEmpty());
    // A data folder with the notebook's type and the build's entry.
    const QString data = m_folder.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/mime/packages")));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/thumbnailers")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILO_MIME_TYPES), data + QStringLiteral("/mime/packages/quilo.xml")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILO_BUILD_SHARE_DIR "/thumbnailers/com.harrowfen.quilo.thumbnailer"),
                            data + QStringLiteral("/thumbnailers/com.harrowfen.quilo.thumbnailer")));
    ASSERT_TRUE(RunTool(QStringLiteral(QUILO_UPDATE_MIME_DATABASE), {data + QStringLiteral("/mime")}));
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", m_folder.filePath(QStringLiteral("home-data")));
    environment.set("XDG_DATA_DIRS", data + QStringLiteral(":/usr/share"));
    environment.set("XDG_CACHE_HOME", m_folder.filePath(QStringLiteral("cache")));

    const QImage preview = MakeFilePreview(m_path);
    ASSERT_EQ(preview.size(), QSize(512, 320));
    ASSERT_TRUE(preview.save(kOutput + QStringLiteral("file-preview.png")));
    EXPECT_GT(qRed(preview.pixel(72, 96)), 150);
    EXPECT_GT(qBlue(preview.pixel(264, 96)), 150);
}

} // namespace ThumbnailerTests
