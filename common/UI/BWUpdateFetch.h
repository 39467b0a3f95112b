#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// One fetch of the maker's downloads or news page, at most one at a time per
// checker. The page is kept in memory: nothing is written to disk. Qt's
// network access runs the request without blocking the main thread, which
// sees the result through finished().
//
// Pages come over HTTPS only; plain HTTP is allowed only to this machine's
// loopback address, where nothing travels over a network.
class BWUpdateFetch : public QObject
{
    Q_OBJECT

public:
    // The time-out of a page request in milliseconds.
    static constexpr int kPageTimeout = 30000;

    explicit BWUpdateFetch(QObject *parent = nullptr);
    ~BWUpdateFetch() override;

    // The page address the setting holds, when it is one the checkers may
    // fetch; none (and a log line naming the setting) otherwise.
    static std::optional<QUrl> pageAddress(const QString &settingKey, const QString &text);

    // Starts a GET of the page; false, and no finished(), while one runs.
    bool start(const QUrl &address);
    void cancel();
    bool isWorking() const { return m_reply != nullptr; }
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }

Q_SIGNALS:
    // The page on success; none after a failure ("Download %1 failed: %2" logged).
    // A cancelled fetch reports nothing.
    void finished(const std::optional<QByteArray> &page);

private:
    void onFinished();

    QNetworkAccessManager *m_network;
    QNetworkReply *m_reply = nullptr;
    int m_timeout = kPageTimeout;
};
