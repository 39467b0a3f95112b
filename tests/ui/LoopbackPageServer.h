#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

// An HTTP server on this machine's loopback address that answers every GET
// with one page, or, when silent, accepts connections and never answers.
class LoopbackPageServer : public QTcpServer
{
public:
    explicit LoopbackPageServer(QByteArray page = {}, bool silent = false)
        : m_page(std::move(page))
        , m_silent(silent)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++requests;
                if (m_silent)
                    continue;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    m_request.clear();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                                  + QByteArray::number(m_page.size()) + "\r\nConnection: close\r\n\r\n" + m_page);
                    socket->disconnectFromHost();
                });
            }
        });
    }

    QString address(const char *path = "/downloads") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(path));
    }

    int requests = 0;

private:
    QByteArray m_page;
    QByteArray m_request;
    bool m_silent;
};
