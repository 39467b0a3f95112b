#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

// A pulseaudio server of the test's own in a folder, reached at server()
// (the value for PULSE_SERVER), with the modules given (a null sink or
// source), so that sound devices exist and nothing is heard.
class PrivateSoundServer
{
public:
    PrivateSoundServer() = default;
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;
    ~PrivateSoundServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished())
                m_server.kill();
        }
    }

    // Starts the server; false with the reason to skip in why.
    bool start(const QString &folder, const QStringList &modules, QString *why)
    {
        const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (pulseaudio.isEmpty()) {
            *why = QStringLiteral("needs pulseaudio (scripts/install-deps.sh) for a private sound server");
            return false;
        }
        const QString socket = folder + QStringLiteral("/native");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
            environment.insert(QString::fromLatin1(name), folder);
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        QStringList arguments{QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disable-shm=yes"),
                              QStringLiteral("--use-pid-file=no"),
                              QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket};
        for (const QString &module : modules)
            arguments << QStringLiteral("--load=") + module;
        m_server.start(pulseaudio, arguments);
        if (!m_server.waitForStarted() ||
            !QTest::qWaitFor([&] { return QFileInfo::exists(socket) || m_server.state() == QProcess::NotRunning; },
                             20000) ||
            !QFileInfo::exists(socket)) {
            m_server.kill();
            m_server.waitForFinished();
            *why = QStringLiteral("the private sound server did not start here: ") +
                   QString::fromLocal8Bit(m_server.readAll());
            return false;
        }
        m_address = QStringLiteral("unix:") + socket;
        return true;
    }

    const QString &server() const { return m_address; }
    // Ends the server; true when it ended on its own terms.
    bool stop()
    {
        m_server.terminate();
        return m_server.waitForFinished();
    }

private:
    QProcess m_server;
    QString m_address;
};
