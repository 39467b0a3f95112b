#pragma once

#include <QString>

#include <optional>

namespace platform {

// The user's keychain of remembered secrets: the desktop's Secret Service
// (gnome-keyring, KWallet's service...) on the session bus. Items are generic
// passwords found by a service name and an account name. Without a running
// Secret Service nothing is remembered: no secret is ever kept anywhere else,
// in the clear or otherwise.
//
// Calls wait for the service's answer in a local event loop, so they need an
// application object and the main thread.
class Keychain
{
public:
    enum class Outcome {
        Ok,
        NotFound,      // no item for this service and account
        Unavailable,   // no Secret Service on the session bus (or no application object)
        Failed,        // the service refused; message() says why
    };

    struct Result {
        Outcome status = Outcome::Failed;
        QString value;    // the item's secret, for Ok of read
        QString message;  // the service's reason, for Failed and Unavailable
    };

    virtual ~Keychain() = default;

    // The secret remembered for the service and account.
    virtual Result read(const QString &service, const QString &account) = 0;
    // Adds the item, or replaces the secret of the existing one; either way
    // the item is shown under the label in the desktop's keychain manager.
    virtual Result write(const QString &service, const QString &account, const QString &secret,
                         const QString &label) = 0;
    // Removes the item; NotFound when there was none.
    virtual Result remove(const QString &service, const QString &account) = 0;

    // The Secret Service of the session bus.
    static Keychain &system();
};

} // namespace platform
