#include "BWAlertService.h"
#include "BWPasswordManager.h"
#include "LogCapture.h"
#include "MemoryKeychain.h"
#include "PreferencesFixture.h"
#include "bwEncryption.h"

#include <gtest/gtest.h>

namespace BWPasswordManagerTests {

namespace {

constexpr char kSetting[] = "_4h/.RKQZ";
const QString kAccount = QStringLiteral("6F0E2B1C-3A4D-4E5F-8A9B-0C1D2E3F4A5B");

class PasswordManagerTest : public PreferencesFixture
{
protected:
    QString hashOf(const QString &password) { return EncryptPassword(password, kSetting).value(); }

    MemoryKeychain keychain;
    LogCapture log;
};

} // namespace

TEST_F(PasswordManagerTest, ServiceIsTheBundleIdentifier)
{
    const BWPasswordManager manager(keychain);
    EXPECT_EQ(manager.service(), QStringLiteral("com.harrowfen.quilo"));
    EXPECT_EQ(manager.keychainKey(), QStringLiteral("com.harrowfen.quilo.keychainPassword"));
}

// Only a remembered password that hashes to the element's hash is handed out;
// a stale one (changed in another copy of the notebook) is removed.
TEST_F(PasswordManagerTest, RememberedPasswordsAreCheckedAgainstTheHash)
{
    const struct {
        const char *title;
        std::optional<QString> remembered;
        QString expected;  // the element's hash
        std::optional<QString> answer;
        bool keptAfter;
    } cases[] = {
        {"matching", QStringLiteral("open sesame"), hashOf(QStringLiteral("open sesame")),
         QStringLiteral("open sesame"), true},
        {"stale", QStringLiteral("old secret"), hashOf(QStringLiteral("new secret")), std::nullopt, false},
        {"same first eight bytes, longer", QStringLiteral("open sesame!"), hashOf(QStringLiteral("open sesame")),
         std::nullopt, false},
        {"nothing remembered", std::nullopt, hashOf(QStringLiteral("open sesame")), std::nullopt, false},
        {"element without hash", QStringLiteral("open sesame"), QString(), std::nullopt, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.title);
        keychain.items.clear();
        if (test.remembered)
            keychain.items.insert({QStringLiteral("com.harrowfen.quilo"), kAccount}, *test.remembered);
        BWPasswordManager manager(keychain);
        EXPECT_EQ(manager.passwordFromKeychain(kAccount, test.expected, kSetting), test.answer);
        EXPECT_EQ(keychain.items.contains({QStringLiteral("com.harrowfen.quilo"), kAccount}), test.keptAfter);
    }
    for (const QString &record : log.records())
        EXPECT_FALSE(record.contains(QLatin1String("sesame")) || record.contains(QLatin1String("secret")))
            << record.toStdString();
}

TEST_F(PasswordManagerTest, StoringFollowsTheUsersChoice)
{
    BWPasswordManager manager(keychain);
    const QPair<QString, QString> item{QStringLiteral("com.harrowfen.quilo"), kAccount};

    manager.setUseKeychain(true);
    manager.storePassword(QStringLiteral("first one"), kAccount);
    EXPECT_EQ(keychain.items.value(item), QStringLiteral("first one"));
    manager.storePassword(QStringLiteral("second one"), kAccount);
    EXPECT_EQ(keychain.items.value(item), QStringLiteral("second one"));
    manager.storePassword(QStringLiteral(""), kAccount);  // an empty password is none
    EXPECT_FALSE(keychain.items.contains(item));

    manager.storePassword(QStringLiteral("third one"), kAccount);
    manager.setUseKeychain(false);
    manager.storePassword(QStringLiteral("fourth one"), kAccount);
    EXPECT_FALSE(manager.useKeychain());
    EXPECT_FALSE(keychain.items.contains(item)) << "with the option off, the remembered one is forgotten";
}

TEST_F(PasswordManagerTest, RefusalsAreLoggedWithoutThePassword)
{
    BWPasswordManager manager(keychain);
    manager.setUseKeychain(true);
    keychain.refusal = platform::Keychain::Outcome::Failed;
    keychain.message = QStringLiteral("The collection is locked");
    manager.storePassword(QStringLiteral("hunter22"), kAccount);
    keychain.message.clear();
    manager.storePassword(QStringLiteral("hunter22"), kAccount);
    EXPECT_EQ(log.records().filter(QStringLiteral("Password store failed")),
              (QStringList{QStringLiteral("Password store failed for account %1: The collection is locked").arg(kAccount),
                           QStringLiteral("Password store failed for account %1: unknown error").arg(kAccount)}));
    EXPECT_EQ(manager.passwordFromKeychain(kAccount, hashOf(QStringLiteral("hunter22")), kSetting), std::nullopt);
    for (const QString &record : log.records())
        EXPECT_FALSE(record.contains(QLatin1String("hunter22")));
}

// Without a Secret Service nothing is remembered, and the log says so once.
TEST_F(PasswordManagerTest, WithoutAKeychainNothingIsRemembered)
{
    BWPasswordManager manager(keychain);
    manager.setUseKeychain(true);
    keychain.refusal = platform::Keychain::Outcome::Unavailable;
    keychain.message = QStringLiteral("no Secret Service on the session bus");
    manager.storePassword(QStringLiteral("hunter22"), kAccount);
    manager.storePassword(QStringLiteral("hunter22"), kAccount);
    EXPECT_EQ(manager.passwordFromKeychain(kAccount, hashOf(QStringLiteral("hunter22")), kSetting), std::nullopt);
    EXPECT_TRUE(keychain.items.isEmpty());
    EXPECT_EQ(log.records().filter(QStringLiteral("Passwords are not remembered")),
              QStringList{QStringLiteral("Passwords are not remembered: no Secret Service on the session bus")});
}

TEST(PasswordManager, ConfirmBadHintAsksOkOrCancel)
{
    class Answering : public BWAlertService
    {
    public:
        int32_t giveAlertMessage(const QString &message, const QString &moreInfo, const QStringList &buttons,
                                 bool *) override
        {
            shown = message + u'|' + moreInfo + u'|' + buttons.join(u',');
            return pressed;
        }
        int32_t pressed = 0;
        QString shown;
    } service;
    BWAlertService::setSharedService(&service);
    EXPECT_TRUE(BWPasswordManager::confirmBadHint());
    EXPECT_EQ(service.shown,
              QStringLiteral("Hint is password.|You've set the hint to the password itself. This is so insecure "
                             "that you might as well not bother setting a password.\n\nAre you sure you want to do "
                             "this?|OK,Cancel"));
    service.pressed = 1;
    EXPECT_FALSE(BWPasswordManager::confirmBadHint());
    BWAlertService::setSharedService(nullptr);
}

} // namespace BWPasswordManagerTests
