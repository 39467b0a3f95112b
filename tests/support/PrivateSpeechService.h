#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// A speech-dispatcher of the test's own, speaking with espeak-ng into libao's
// null driver, reached through SPEECHD_ADDRESS. Nothing is heard, so whether
// the words sound right is not checked. Its espeak-ng data offers English
// only: the full list of voices and variants (some 13,000) takes minutes to
// read under the sanitizers.
class PrivateSpeechService
{
public:
    // Starts the service, or skips the test when it is not installed.
    void start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
        if (program.isEmpty())
            GTEST_SKIP() << "speech-dispatcher is not installed";
        ASSERT_TRUE(m_home.isValid());
        const QString conf = m_home.filePath(QStringLiteral("speech-dispatcher"));
        ASSERT_TRUE(QDir().mkpath(conf + QStringLiteral("/modules")));
        write(m_home.filePath(QStringLiteral(".libao")), "default_driver=null\n");
        write(conf + QStringLiteral("/speechd.conf"),
              QStringLiteral("AudioOutputMethod \"libao\"\nAddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                             "DefaultModule espeak-ng\nLogDir \"%1\"\n")
                  .arg(m_home.path())
                  .toUtf8());
        QFile::copy(QStringLiteral("/etc/speech-dispatcher/modules/espeak-ng.conf"),
                    conf + QStringLiteral("/modules/espeak-ng.conf"));
        ASSERT_NO_FATAL_FAILURE(makeEnglishOnlyVoices());
        const QString socket = m_home.filePath(QStringLiteral("speechd.sock"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("ESPEAK_DATA_PATH"), m_home.path());
        m_service.setProcessEnvironment(environment);
        m_service.start(program, {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("60"),
                                  QStringLiteral("-c"), QStringLiteral("unix_socket"), QStringLiteral("-S"), socket,
                                  QStringLiteral("-C"), conf, QStringLiteral("-P"),
                                  m_home.filePath(QStringLiteral("pid"))});
        ASSERT_TRUE(m_service.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket); }, 10000)) << "no speech-dispatcher socket";
        m_previousAddress = qgetenv("SPEECHD_ADDRESS");
        qputenv("SPEECHD_ADDRESS", "unix_socket:" + socket.toUtf8());
    }

    ~PrivateSpeechService()
    {
        if (m_service.state() == QProcess::NotRunning)
            return;
        m_service.terminate();
        m_service.waitForFinished(5000);
        qputenv("SPEECHD_ADDRESS", m_previousAddress);
    }

private:
    void makeEnglishOnlyVoices()
    {
        const QDir system(QStringLiteral("/usr/lib/x86_64-linux-gnu/espeak-ng-data"));
        if (!system.exists())
            GTEST_SKIP() << "espeak-ng's data is not installed";
        const QString data = m_home.filePath(QStringLiteral("espeak-ng-data"));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/lang/gmw")));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/voices")));
        for (const QString &entry : system.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("lang") && entry != QLatin1String("voices"))
                ASSERT_TRUE(QFile::link(system.filePath(entry), data + QLatin1Char('/') + entry));
        }
        for (const char *voice : {"en", "en-US"})
            ASSERT_TRUE(QFile::link(system.filePath(QStringLiteral("lang/gmw/") + QLatin1String(voice)),
                                    data + QStringLiteral("/lang/gmw/") + QLatin1String(voice)));
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_home;
    QProcess m_service;
    QByteArray m_previousAddress;
};
