#include "ScopedEnvironment.h"
#include "TestFiles.h"
#include "Thumbnails.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The desktop's thumbnailers as the program runs them: in a sandbox where
// bubblewrap is installed, with what fails recorded in the cache.

namespace ThumbnailsTests {

// A home, the desktop's folders and the temporary folder in a folder of
// their own; the system's MIME database still names the types.
class ThumbnailsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment.set("HOME", path(QStringLiteral("home")));
        environment.set("XDG_CACHE_HOME", path(QStringLiteral("cache")));
        environment.set("XDG_DATA_HOME", path(QStringLiteral("data")));
        environment.set("XDG_DATA_DIRS", path(QStringLiteral("system")));
        environment.set("TMPDIR", path(QStringLiteral("tmp")));
        for (const char *made : {"home", "data/thumbnailers", "system", "tmp", "files"})
            ASSERT_TRUE(QDir().mkpath(path(QLatin1String(made))));
        QFile::link(QStringLiteral("/usr/share/mime"), path(QStringLiteral("system/mime")));
        // A notebook file, as a file note may hold one.
        notebook = path(QStringLiteral("files/Notes.HFquilo3"));
        ASSERT_TRUE(WriteTestFile(notebook, QByteArray("Q3DB") + QByteArray(60, '\0')));
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    // A thumbnailer for notebook files (of whatever type the database names
    // them) whose program is the shell script given: the file, the output
    // and the size are its arguments.
    void setThumbnailer(const QByteArray &script)
    {
        const QString program = path(QStringLiteral("thumbnailer.sh"));
        ASSERT_TRUE(WriteTestFile(program, "#!/bin/bash\n" + script));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(WriteTestFile(path(QStringLiteral("data/thumbnailers/test.thumbnailer")),
                                  "[Thumbnailer Entry]\nExec=" + program.toUtf8() + " %i %o %s\n" +
                                      "MimeType=application/x-hfquilo-notebook;application/octet-stream;\n"));
    }

    QTemporaryDir folder;
    ScopedEnvironment environment;
    QString notebook;
};

// A local port that counts who connects to it.
class Listener
{
public:
    Listener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), size) == 0 && ::listen(m_socket, 4) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~Listener() { ::close(m_socket); }
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    bool called() const
    {
        pollfd waiting = {m_socket, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1;
    }

    int port = 0;

private:
    int m_socket;
};

// The thumbnailer writes its picture, and nothing else: not beside the
// file, not into the file, not at home, not above its output folder, and
// it reaches no network.
TEST_F(ThumbnailsTest, AThumbnailerWritesOnlyItsOutput)
{
    if (QStandardPaths::findExecutable(QStringLiteral("bwrap")).isEmpty())
        GTEST_SKIP() << "bubblewrap is not installed (scripts/install-deps.sh installs it)";
    Listener network;
    ASSERT_NE(network.port, 0);
    setThumbnailer("echo escaped > \"$(dirname \"$1\")/beside\"\n"
                   "echo escaped >> \"$1\"\n"
                   "echo escaped > \"$HOME/at-home\"\n"
                   "echo escaped > \"$(dirname \"$2\")/../above-output\"\n"
                   "echo escaped > /dev/tcp/127.0.0.1/" +
                   QByteArray::number(network.port) +
                   "\n"
                   "convert -size 40x20 xc:red \"$2\"\n");
    const std::optional<QByteArray> before = ReadTestFile(notebook);

    const QImage picture = platform::DesktopThumbnail(notebook, 64);
    EXPECT_EQ(picture.size(), QSize(40, 20)) << "the output folder was not writable";
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(ReadTestFile(notebook), before);
    for (const char *escaped : {"files/beside", "home/at-home", "tmp/above-output"})
        EXPECT_FALSE(QFileInfo::exists(path(QLatin1String(escaped)))) << escaped;
    EXPECT_FALSE(network.called());
}

// A file no thumbnailer pictures is recorded in the cache's fail folder, as
// the file is, and not tried again until it changes.
TEST_F(ThumbnailsTest, AFailureIsRecordedAndTriedAgainOnlyWhenTheFileChanges)
{
    setThumbnailer("exit 1\n");
    EXPECT_TRUE(platform::DesktopThumbnail(notebook, 64).isNull());

    const QString uri = QUrl::fromLocalFile(notebook).toString(QUrl::FullyEncoded);
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) + ".png";
    QStringList records;
    for (QDirIterator found(path(QStringLiteral("cache/thumbnails/fail")), {name}, QDir::Files,
                            QDirIterator::Subdirectories);
         found.hasNext();)
        records.append(found.next());
    ASSERT_EQ(records.size(), 1);
    const QImage record(records.front());
    EXPECT_EQ(record.text(QStringLiteral("Thumb::URI")), uri);
    EXPECT_EQ(record.text(QStringLiteral("Thumb::MTime")),
              QString::number(QFileInfo(notebook).lastModified().toSecsSinceEpoch()));

    setThumbnailer("convert -size 40x20 xc:red \"$2\"\n");
    EXPECT_TRUE(platform::DesktopThumbnail(notebook, 64).isNull()) << "tried again unchanged";
    QFile file(notebook);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QFileInfo(notebook).lastModified().addSecs(10), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(platform::DesktopThumbnail(notebook, 64).size(), QSize(40, 20));
}

} // namespace ThumbnailsTests
