#include "FileManager.h"
#include "ScopedEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The desktop's file manager as the bus sees it: records what it was asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown() const
    {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &)
    {
        std::lock_guard lock(m_mutex);
        m_shown += uris;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_shown;
};

// A private session bus (no service activation) for the length of one test.
class FileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_folder.path())
                       .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted()) << "dbus-daemon is missing";
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
        m_items = m_folder.filePath(QStringLiteral("Notes folder"));
        ASSERT_TRUE(QDir().mkpath(m_items));
        m_item = m_items + QStringLiteral("/Plan b\u00FC.txt");
        QFile item(m_item);
        ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    }

    void TearDown() override
    {
        if (m_serviceThread.isRunning()) {
            m_serviceThread.quit();
            m_serviceThread.wait();
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QDBusConnection client() { return QDBusConnection::connectToBus(m_address, QStringLiteral("client")); }

    void startFileManager()
    {
        m_fileManager.moveToThread(&m_serviceThread);
        m_serviceThread.start();
        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("service"));
        ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &m_fileManager,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    // An opener in place of the desktop's: it writes its arguments to a file.
    QString installFakeOpener()
    {
        const QString bin = m_folder.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        QFile opener(bin + QStringLiteral("/xdg-open"));
        if (!opener.open(QIODevice::WriteOnly))
            return QString();
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n");
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return opener.fileName() + QStringLiteral(".args");
    }

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QString m_items;
    QString m_item;
    QThread m_serviceThread;
    FakeFileManager m_fileManager;
};

QString ReadWhenWritten(const QString &path)
{
    const QDeadlineTimer limit(10000);
    while (!QFile::exists(path) && !limit.hasExpired())
        QThread::msleep(20);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST_F(FileManagerTest, AsksTheFileManagerOnTheBusToShowTheItem)
{
    startFileManager();
    ASSERT_TRUE(platform::ShowInFileManager(m_item, client()));
    const QStringList shown = m_fileManager.shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("file:///"))) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains(QLatin1Char(' '))) << "a URI has no spaces";
    EXPECT_EQ(QUrl(shown[0]).toLocalFile(), m_item);
}

TEST_F(FileManagerTest, RefusesMissingOrEmptyPaths)
{
    startFileManager();
    const QString opened = installFakeOpener();
    ScopedEnvironment environment;
    environment.set("PATH", QFileInfo(opened).path());
    EXPECT_FALSE(platform::ShowInFileManager(m_items + QStringLiteral("/missing.txt"), client()));
    EXPECT_FALSE(platform::ShowInFileManager(QString(), client()));
    EXPECT_TRUE(m_fileManager.shown().isEmpty());
    EXPECT_FALSE(QFile::exists(opened));
}

TEST_F(FileManagerTest, WithoutAFileManagerOpensTheFolderThatHoldsTheItem)
{
    const QString opened = installFakeOpener();
    ASSERT_FALSE(opened.isEmpty());
    ScopedEnvironment environment;
    environment.set("PATH", QFileInfo(opened).path() + QStringLiteral(":/usr/bin:/bin"));
    ASSERT_TRUE(platform::ShowInFileManager(m_item, client()));
    EXPECT_EQ(ReadWhenWritten(opened), m_items + QLatin1Char('\n'));
}

TEST_F(FileManagerTest, FailsWhenNeitherWayIsThere)
{
    ScopedEnvironment environment;
    environment.set("PATH", m_folder.filePath(QStringLiteral("empty")));
    EXPECT_FALSE(platform::ShowInFileManager(m_item, client()));
}

#include "test_FileManager.moc"
