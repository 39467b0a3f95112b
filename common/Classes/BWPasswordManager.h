#pragma once

#include "Keychain.h"

#include <QString>

#include <optional>

// Remembers the passwords of protected elements in the user's keychain, when
// the user allows it: one generic password per element, under the program's
// bundle identifier as service and the element's GUID as account. A password
// is never handed out unchecked: what the keychain holds must hash to the hash
// the element stores, and one that no longer does is removed.
//
// Keychain failures are logged and otherwise ignored: the password is then
// simply not remembered. Passwords never reach the log. Main thread only.
class BWPasswordManager
{
public:
    // The program's manager over the desktop's keychain, unless another was set.
    static BWPasswordManager &sharedInstance();
    // Puts another manager in the program's place (not owned; null: the program's again).
    static void setSharedInstance(BWPasswordManager *manager);
    // A manager over the keychain given (not owned).
    explicit BWPasswordManager(platform::Keychain &keychain);
    BWPasswordManager(const BWPasswordManager &) = delete;
    BWPasswordManager &operator=(const BWPasswordManager &) = delete;

    // The keychain service: the bundle identifier when the manager was made.
    const QString &service() const { return m_service; }
    // The preference that keeps the user's choice: "<bundle identifier>.keychainPassword".
    const QString &keychainKey() const { return m_keychainKey; }
    // What the desktop's keychain manager shows for the passwords kept:
    // "Password" until the program says otherwise.
    const QString &description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    // Whether passwords are remembered; read from the preference when the
    // manager is made, and written to it when set.
    bool useKeychain() const { return m_useKeychain; }
    void setUseKeychain(bool useKeychain);

    // The remembered password of the account when it hashes, under the crypt
    // setting, to the expected hash; a remembered one that does not is removed
    // from the keychain. None when there is none, or no keychain.
    std::optional<QString> passwordFromKeychain(const QString &account, const QString &expectedHash,
                                                const char *setting);
    // The item's value, or none when there is no item or the keychain refuses.
    std::optional<QString> passwordForService(const QString &service, const QString &account);
    // With useKeychain on, remembers the password for the account; with it off
    // (or with no password) forgets any remembered one.
    void storePassword(const std::optional<QString> &password, const QString &account);
    // Remembers the password under the service and account, replacing the
    // value of an existing item; an empty or missing password removes the item.
    void storePassword(const std::optional<QString> &password, const QString &service, const QString &account);

    // Asks whether a hint equal to the password is really meant ("Hint is
    // password."); true for OK.
    static bool confirmBadHint();

private:
    // True when the keychain can be used; says once why it cannot.
    bool reachable(const platform::Keychain::Result &result);

    platform::Keychain &m_keychain;
    QString m_service;
    QString m_keychainKey;
    QString m_description = QStringLiteral("Password");
    bool m_useKeychain = false;
    bool m_toldUnavailable = false;
};
