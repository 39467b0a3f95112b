#include "BWPasswordManager.h"

#include "BWAlertService.h"
#include "BWPreferences.h"
#include "bwBundleIdentifier.h"
#include "bwEncryption.h"
#include "bwLog.h"

using platform::Keychain;

namespace {

BWPasswordManager *g_sharedManager = nullptr;

} // namespace

BWPasswordManager &BWPasswordManager::sharedInstance()
{
    if (g_sharedManager)
        return *g_sharedManager;
    static BWPasswordManager manager(Keychain::system());
    return manager;
}

void BWPasswordManager::setSharedInstance(BWPasswordManager *manager)
{
    g_sharedManager = manager;
}

BWPasswordManager::BWPasswordManager(Keychain &keychain)
    : m_keychain(keychain),
      m_service(BundleIdentifier()),
      m_keychainKey(QStringLiteral("%1.keychainPassword").arg(m_service))
{
    m_useKeychain = BWPreferences::sharedInstance().boolForKey(m_keychainKey);
}

void BWPasswordManager::setUseKeychain(bool useKeychain)
{
    m_useKeychain = useKeychain;
    BWPreferences::sharedInstance().setBool(useKeychain, m_keychainKey);
}

bool BWPasswordManager::reachable(const Keychain::Result &result)
{
    if (result.status != Keychain::Outcome::Unavailable)
        return true;
    if (!m_toldUnavailable) {
        m_toldUnavailable = true;
        LogString(QStringLiteral("Passwords are not remembered: %1").arg(result.message));
    }
    return false;
}

std::optional<QString> BWPasswordManager::passwordFromKeychain(const QString &account, const QString &expectedHash,
                                                               const char *setting)
{
    const std::optional<QString> password = passwordForService(m_service, account);
    if (!password)
        return std::nullopt;
    const std::optional<QString> hash = EncryptPassword(*password, setting);
    if (hash && !expectedHash.isEmpty() && *hash == expectedHash)
        return password;
    // The password was changed elsewhere (another copy of the notebook, a
    // backup): what the keychain holds is stale.
    storePassword(std::nullopt, m_service, account);
    return std::nullopt;
}

std::optional<QString> BWPasswordManager::passwordForService(const QString &service, const QString &account)
{
    const Keychain::Result result = m_keychain.read(service, account);
    if (!reachable(result) || result.status != Keychain::Outcome::Ok)
        return std::nullopt;
    return result.value;
}

void BWPasswordManager::storePassword(const std::optional<QString> &password, const QString &account)
{
    storePassword(m_useKeychain ? password : std::nullopt, m_service, account);
}

void BWPasswordManager::storePassword(const std::optional<QString> &password, const QString &service,
                                      const QString &account)
{
    const bool remember = password && !password->isEmpty();
    const Keychain::Result result =
        remember ? m_keychain.write(service, account, *password, m_description) : m_keychain.remove(service, account);
    if (!reachable(result))
        return;
    if (result.status == Keychain::Outcome::Failed)
        LogString(QStringLiteral("Password store failed for account %1: %2")
                      .arg(account, result.message.isEmpty() ? QStringLiteral("unknown error") : result.message));
}

bool BWPasswordManager::confirmBadHint()
{
    return OkToProceed(QStringLiteral("Hint is password."),
                       QStringLiteral("You've set the hint to the password itself. This is so insecure that you "
                                      "might as well not bother setting a password.\n\nAre you sure you want to "
                                      "do this?"));
}
