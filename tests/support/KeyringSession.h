#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Tests of the desktop's keychain run in a session of their own: the test
// program runs itself again, for the one test, under dbus-run-session (a
// private session bus) with a temporary HOME and XDG folders and, when asked,
// an unlocked gnome-keyring-daemon serving the Secret Service on that bus.
// Nothing started by hand is needed, and the user's own keychain is never
// touched. The test checks InsideKeyringSession() first: outside, it calls
// RunInKeyringSession() and checks the outcome; inside, it does its work.

inline bool InsideKeyringSession()
{
    return qEnvironmentVariableIsSet("QUILO_KEYRING_SESSION");
}

struct KeyringSessionRun {
    int exitCode = -1;
    QString output;
};

inline KeyringSessionRun RunInKeyringSession(bool withKeyring)
{
    KeyringSessionRun run;
    QTemporaryDir home;
    if (!home.isValid())
        return run;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    const QString script = QStringLiteral(
        "set -e\n"
        "home=$1; shift\n"
        "export HOME=\"$home\" XDG_RUNTIME_DIR=\"$home/run\" XDG_DATA_HOME=\"$home/data\" "
        "XDG_CONFIG_HOME=\"$home/config\" XDG_CACHE_HOME=\"$home/cache\" QUILO_KEYRING_SESSION=1\n"
        "mkdir -p \"$XDG_RUNTIME_DIR\" && chmod 700 \"$XDG_RUNTIME_DIR\"\n"
        "if [ \"$QUILO_WITH_KEYRING\" = 1 ]; then\n"
        "  printf 'session' | gnome-keyring-daemon --unlock --components=secrets >/dev/null\n"
        "fi\n"
        "exec \"$@\"\n");
    // Without the keyring, a bus that cannot start any service either: the
    // system's bus configuration would start gnome-keyring on demand.
    QStringList busOptions;
    if (!withKeyring) {
        QFile config(home.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return run;
        config.write(QStringLiteral(
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                         "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                         "</policy></busconfig>\n")
                         .arg(home.path())
                         .toUtf8());
        busOptions.append(QStringLiteral("--config-file=") + config.fileName());
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILO_WITH_KEYRING"), withKeyring ? QStringLiteral("1") : QStringLiteral("0"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("dbus-run-session"),
                  busOptions + QStringList{QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script,
                   QStringLiteral("sh"), home.path(), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                   filter});
    if (!process.waitForStarted() || !process.waitForFinished(120000)) {
        run.output = QStringLiteral("dbus-run-session did not run: ") + process.errorString();
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // A child run that matched no test would pass without checking anything.
    if (!run.output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        run.exitCode = run.exitCode == 0 ? -1 : run.exitCode;
    return run;
}

// Runs the current test in its session and expects it to pass there.
#define QUILO_RUN_IN_KEYRING_SESSION(withKeyring)                                            \
    do {                                                                                     \
        const KeyringSessionRun run_ = RunInKeyringSession(withKeyring);                     \
        EXPECT_EQ(run_.exitCode, 0) << run_.output.toStdString();                            \
    } while (false)
