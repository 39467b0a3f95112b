/*
 * Runs the keychain library's asynchronous jobs as calls that wait for their outcome. Reading,
 * writing and removing each build a job on the stack, set its key and hand it to Run, which checks
 * the bus, starts the job and spins a local event loop until the job ends or the time limit
 * passes. A successful write is followed by direct bus calls that label the stored item. The
 * keychain object holds no state: all a caller learns is in the returned Result.
 */
#include "Keychain.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace platform {

namespace {

const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");
const QString kSecretServicePath = QStringLiteral("/org/freedesktop/secrets");
// The schema under which the keychain jobs store their items.
const QString kJobSchema = QStringLiteral("org.qt.keychain");
// A service that neither answers nor fails within this time is given up on.
constexpr int kAnswerTimeoutMs = 30000;

// The Secret Service is running, or the bus can start it.
bool SecretServiceReachable(QString &reason)
{
    // The application object is tested first, since its thread can be asked for only when it
    // exists.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        reason = QStringLiteral("the keychain is used only on the main thread of an application");
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        reason = QStringLiteral("no session bus");
        return false;
    }
    QDBusConnectionInterface *busInterface = bus.interface();
    // A name the bus can start counts as reachable although no process owns it yet: the first call
    // to it starts the service.
    if (busInterface && (busInterface->isServiceRegistered(kSecretServiceName).value() ||
                         busInterface->activatableServiceNames().value().contains(kSecretServiceName)))
        return true;
    reason = QStringLiteral("no Secret Service on the session bus");
    return false;
}

// Runs the job to its end and answers its outcome.
Keychain::Result Run(QKeychain::Job &job)
{
    Keychain::Result result;
    if (!SecretServiceReachable(result.message)) {
        result.status = Keychain::Outcome::Unavailable;
        return result;
    }
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    // Never keep a secret in a plain settings file when the service fails.
    job.setInsecureFallback(false);
    bool finished = false;
    // The loop handles all of the thread's events, not just the job's: other handlers can run, and
    // even call the keychain again, before Run returns.
    QEventLoop loop;
    // The loop is the connection's context and is destroyed before the flag it was declared after,
    // so a late signal from the job can't reach locals that are gone.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // Bound to the loop as well: after a quick answer the timer's call is dropped with the loop.
    QTimer::singleShot(kAnswerTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // A quit before exec has no effect, so entering the loop for a job that finished within
    // start() would wait out the whole 30 seconds.
    if (!finished)
        loop.exec();
    if (!finished) {
        // The status stays at Failed, the value a Result starts with; only the message is added.
        result.message = QStringLiteral("the Secret Service did not answer");
        return result;
    }
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = Keychain::Outcome::Ok;
        break;
    case QKeychain::EntryNotFound:
        result.status = Keychain::Outcome::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        result.status = Keychain::Outcome::Unavailable;
        result.message = job.errorString();
        break;
    default:
        result.status = Keychain::Outcome::Failed;
        result.message = job.errorString();
        break;
    }
    return result;
}

// Gives the service's items of the service and account the label. The job
// can't name its item, so the item is found by the attributes the job gives
// it; a label that can't be set leaves the service's own.
void SetItemLabel(const QString &service, const QString &account, const QString &label)
{
    // A string map can be put into a bus message only after its type is registered; doing so again
    // on later calls changes nothing.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage search = QDBusMessage::createMethodCall(kSecretServiceName, kSecretServicePath,
                                                        QStringLiteral("org.freedesktop.Secret.Service"),
                                                        QStringLiteral("SearchItems"));
    search << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("xdg:schema"), kJobSchema},
                                                         {QStringLiteral("server"), service},
                                                         {QStringLiteral("user"), account}});
    const QDBusMessage found = bus.call(search);
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        return;
    // The reply holds two lists, unlocked items and then locked ones. Only the first is read, so a
    // locked item keeps the label it has.
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().constFirst());
    for (const QDBusObjectPath &item : unlocked) {
        QDBusMessage set = QDBusMessage::createMethodCall(kSecretServiceName, item.path(),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("Set"));
        // The property call takes its value as a bus variant; a bare string would give the message
        // the wrong signature.
        set << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Label")
            << QVariant::fromValue(QDBusVariant(label));
        bus.call(set);
    }
}

class SecretServiceKeychain : public Keychain
{
public:
    Result read(const QString &service, const QString &account) override
    {
        QKeychain::ReadPasswordJob job(service);
        job.setKey(account);
        Result result = Run(job);
        // An item with an empty secret gives Ok and an empty value, so callers must tell a missing
        // item by the status and not by the value.
        if (result.status == Outcome::Ok)
            result.value = job.textData();
        return result;
    }

    Result write(const QString &service, const QString &account, const QString &secret,
                 const QString &label) override
    {
        QKeychain::WritePasswordJob job(service);
        job.setKey(account);
        job.setTextData(secret);
        Result result = Run(job);
        // The label comes second because the item must exist before the search can find it. A
        // failure there does not change the result, as the secret is already stored.
        if (result.status == Outcome::Ok)
            SetItemLabel(service, account, label);
        return result;
    }

    Result remove(const QString &service, const QString &account) override
    {
        QKeychain::DeletePasswordJob job(service);
        job.setKey(account);
        return Run(job);
    }
};

} // namespace

Keychain &Keychain::system()
{
    static SecretServiceKeychain keychain;
    return keychain;
}

} // namespace platform
