/*
 * Downloads one page at a time and reports the body, or an empty optional on failure, through the
 * finished signal. Callers check a configured address with pageAddress and pass the result to
 * start. A non-null m_reply means a download is running, and both ways of ending one clear it
 * first.
 */
#include "BWUpdateFetch.h"

#include "bwLog.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

BWUpdateFetch::BWUpdateFetch(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

BWUpdateFetch::~BWUpdateFetch()
{
    cancel();
}

std::optional<QUrl> BWUpdateFetch::pageAddress(const QString &settingKey, const QString &text)
{
    // An empty setting is simply unset and is not logged, unlike an address that is refused.
    if (text.isEmpty())
        return std::nullopt;
    const QUrl address(text, QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    const QHostAddress host(address.host());
    // A host name does not parse as an address and gives a null one, so localhost is compared by
    // name.
    const bool loopback = address.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    if (!address.isValid() || address.host().isEmpty() || !(scheme == QLatin1String("https")
                                                           || (scheme == QLatin1String("http") && loopback))) {
        LogString(QStringLiteral("%1 is not an https address: %2").arg(settingKey, text));
        return std::nullopt;
    }
    return address;
}

bool BWUpdateFetch::start(const QUrl &address)
{
    // False means nothing was started, and no finished signal will follow for this call.
    if (m_reply) {
        LogString("Overlapping downloads");
        return false;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(m_timeout);
    // Redirects stay on HTTPS (Qt's default policy refuses HTTPS to HTTP).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &BWUpdateFetch::onFinished);
    return true;
}

void BWUpdateFetch::cancel()
{
    if (!m_reply)
        return;
    // abort() emits finished at once, so the reply is detached and disconnected first; a cancelled
    // download therefore reports nothing.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void BWUpdateFetch::onFinished()
{
    // Cleared before the signal is emitted, so a receiver can call start again from its slot.
    QNetworkReply *reply = std::exchange(m_reply, nullptr);
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status reads as 0 and fails, as does a 304, which Qt does not report
    // as an error.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
        const QString reason = reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                        : QStringLiteral("HTTP status %1").arg(status);
        LogString(QStringLiteral("Download %1 failed: %2").arg(reply->url().toString(), reason));
        Q_EMIT finished(std::nullopt);
        return;
    }
    Q_EMIT finished(reply->readAll());
}
