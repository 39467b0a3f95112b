#include "BWPasswordManager.h"
#include "KeyringSession.h"
#include "LogCapture.h"
#include "bwBundleIdentifier.h"
#include "bwEncryption.h"

#include <QCoreApplication>
#include <QDirIterator>

#include <gtest/gtest.h>

namespace BWPasswordManagerSecretServiceTests {

// The password manager over the desktop's real keychain, each test in a
// session bus of its own (KeyringSession.h).

namespace {

constexpr char kSetting[] = "_4h/.RKQZ";
const QString kAccount = QStringLiteral("0D9C8B7A-6F5E-4D3C-9B2A-1F0E9D8C7B6A");
const QString kPassword = QStringLiteral("correct horse 9");

struct ToolRun {
    int exitCode = -1;
    QString output;  // standard output and error together
};

ToolRun SecretTool(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("secret-tool"), arguments);
    ToolRun run;
    if (process.waitForStarted() && process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// The item of the account as secret-tool finds it by service and account.
ToolRun SearchItem()
{
    return SecretTool({QStringLiteral("search"), QStringLiteral("server"), QStringLiteral("com.harrowfen.quilo"),
                       QStringLiteral("user"), kAccount});
}

// What the keychain needs of the process inside the session.
struct SessionProgram {
    SessionProgram() : application(argc, argv) { SetBundleIdentifier(QStringLiteral("com.harrowfen.quilo")); }
    int argc = 1;
    char name[8] = "session";
    char *argv[2] = {name, nullptr};
    QCoreApplication application;
};

QString HashOf(const QString &password)
{
    return EncryptPassword(password, kSetting).value();
}

} // namespace

TEST(SecretServiceKeychain, RemembersUnderServiceAndAccountAndRemovesStalePasswords)
{
    if (!InsideKeyringSession()) {
        QUILO_RUN_IN_KEYRING_SESSION(true);
        return;
    }
    SessionProgram program;
    LogCapture log;
    BWPasswordManager manager(platform::Keychain::system());
    manager.setUseKeychain(true);
    manager.setDescription(QStringLiteral("Wenlow Quilo password"));
    manager.storePassword(kPassword, kAccount);

    const ToolRun found = SearchItem();
    ASSERT_EQ(found.exitCode, 0) << found.output.toStdString();
    EXPECT_TRUE(found.output.contains(QStringLiteral("secret = ") + kPassword)) << found.output.toStdString();
    EXPECT_TRUE(found.output.contains(QStringLiteral("attribute.user = ") + kAccount));
    EXPECT_TRUE(found.output.contains(QStringLiteral("attribute.server = com.harrowfen.quilo")));
    EXPECT_TRUE(found.output.contains(QStringLiteral("label = Wenlow Quilo password"))) << found.output.toStdString();

    EXPECT_EQ(manager.passwordFromKeychain(kAccount, HashOf(kPassword), kSetting), kPassword);
    manager.storePassword(QStringLiteral("changed here 7"), kAccount);
    EXPECT_EQ(manager.passwordFromKeychain(kAccount, HashOf(QStringLiteral("changed here 7")), kSetting),
              QStringLiteral("changed here 7"));
    EXPECT_TRUE(SearchItem().output.contains(QStringLiteral("label = Wenlow Quilo password")));

    // The notebook's password was changed in another copy: the remembered one is stale.
    EXPECT_EQ(manager.passwordFromKeychain(kAccount, HashOf(QStringLiteral("changed elsewhere")), kSetting),
              std::nullopt);
    const ToolRun gone = SearchItem();
    EXPECT_FALSE(gone.output.contains(QStringLiteral("secret ="))) << gone.output.toStdString();
    EXPECT_TRUE(log.records().filter(QStringLiteral("Password")).isEmpty()) << log.records().join(u'\n').toStdString();
}

TEST(SecretServiceKeychain, TurningTheOptionOffForgetsThePassword)
{
    if (!InsideKeyringSession()) {
        QUILO_RUN_IN_KEYRING_SESSION(true);
        return;
    }
    SessionProgram program;
    BWPasswordManager manager(platform::Keychain::system());
    manager.setUseKeychain(true);
    manager.storePassword(kPassword, kAccount);
    ASSERT_TRUE(SearchItem().output.contains(QStringLiteral("secret = ")));
    manager.setUseKeychain(false);
    manager.storePassword(kPassword, kAccount);
    EXPECT_FALSE(SearchItem().output.contains(QStringLiteral("secret = ")));
}

// A session bus without a Secret Service: nothing is remembered, nowhere, and
// the log says so once.
TEST(SecretServiceKeychain, WithoutASecretServiceNothingIsKept)
{
    if (!InsideKeyringSession()) {
        QUILO_RUN_IN_KEYRING_SESSION(false);
        return;
    }
    SessionProgram program;
    LogCapture log;
    BWPasswordManager manager(platform::Keychain::system());
    manager.setUseKeychain(true);
    manager.storePassword(kPassword, kAccount);
    EXPECT_EQ(manager.passwordFromKeychain(kAccount, HashOf(kPassword), kSetting), std::nullopt);
    EXPECT_EQ(log.records().filter(QStringLiteral("Passwords are not remembered")).size(), 1)
        << log.records().join(u'\n').toStdString();
    for (QDirIterator file(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         file.hasNext();) {
        QFile contents(file.next());
        ASSERT_TRUE(contents.open(QIODevice::ReadOnly));
        EXPECT_FALSE(contents.readAll().contains(kPassword.toUtf8())) << contents.fileName().toStdString();
    }
}

} // namespace BWPasswordManagerSecretServiceTests
