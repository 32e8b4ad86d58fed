#pragma once

// A loopback HTTP listener that answers every request with "302 Found" to one fixed address,
// for checking what a client carries across a redirect (e.g. to another origin).

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace tamiro::testing {

class RedirectingServer : public QObject {
public:
    explicit RedirectingServer(QUrl target) : m_target(std::move(target))
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                    if (!m_received.contains("\r\n\r\n"))
                        return;
                    ++m_requests;
                    socket->write("HTTP/1.1 302 Found\r\nLocation: " + m_target.toEncoded() +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }

    bool listening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    int requests() const { return m_requests; }

private:
    QUrl m_target;
    QTcpServer m_server;
    QByteArray m_received;
    int m_requests = 0;
};

} // namespace tamiro::testing
