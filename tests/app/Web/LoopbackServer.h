#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A web server on the loopback interface for the web tests: it answers GET
// requests for its pages as HTML and records the paths asked for. A slow
// page sends its first half at once and holds the rest back until the
// server goes; any other path is not found.
class LoopbackServer : public QObject
{
public:
    LoopbackServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(*socket); });
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    ~LoopbackServer() override
    {
        for (const QPointer<QTcpSocket> &held : std::as_const(m_held))
            if (held)
                held->abort();
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void addPage(const QString &path, const QByteArray &html, bool slow = false)
    {
        m_pages.insert(path, {html, slow});
    }
    const QStringList &requested() const { return m_requested; }

private:
    struct Page {
        QByteArray html;
        bool slow = false;
    };

    void answer(QTcpSocket &socket)
    {
        const QByteArray request = socket.readAll();
        const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
        const QString path = words.size() > 1 ? QString::fromLatin1(words[1]) : QString();
        m_requested.append(path);
        const auto page = m_pages.constFind(path);
        if (page == m_pages.cend()) {
            socket.write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            socket.disconnectFromHost();
            return;
        }
        socket.write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                     QByteArray::number(page->html.size()) + "\r\n\r\n");
        if (page->slow) {
            socket.write(page->html.left(page->html.size() / 2));
            m_held.append(&socket);
            return;
        }
        socket.write(page->html);
        socket.disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Page> m_pages;
    QStringList m_requested;
    QList<QPointer<QTcpSocket>> m_held;
};
