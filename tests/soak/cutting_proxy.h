#pragma once

// A loopback TCP proxy in front of the devserver that can cut the client's connections without
// the server noticing: the client side is aborted, the server side stays open and unread, as
// when a route drops or a laptop sleeps.

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace tamiro::testing {

class CuttingProxy : public QObject {
public:
    explicit CuttingProxy(quint16 target)
        : m_target(target)
    {
        connect(&m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_listener.nextPendingConnection())
                pair(client);
        });
    }

    bool listen() { return m_listener.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_listener.serverPort(); }

    // Aborts every client connection and forgets its server side (left open until the proxy goes).
    int cut()
    {
        int cut = 0;
        for (Pair &p : m_pairs) {
            if (!p.client)
                continue;
            p.client->disconnect(this);
            if (p.upstream)
                p.upstream->disconnect(this);
            p.client->abort();
            p.client->deleteLater();
            ++cut;
        }
        m_pairs.clear();
        return cut;
    }

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pending; // client bytes before the server side connected
    };

    void pair(QTcpSocket *accepted)
    {
        std::erase_if(m_pairs, [](const Pair &p) { return !p.client; });
        accepted->setParent(this);
        QPointer<QTcpSocket> client(accepted);
        QPointer<QTcpSocket> upstream(new QTcpSocket(this));
        m_pairs.push_back({client, upstream, {}});
        const auto pending = [this, client]() -> QByteArray * {
            for (Pair &p : m_pairs) {
                if (p.client == client)
                    return &p.pending;
            }
            return nullptr;
        };
        connect(client, &QTcpSocket::readyRead, this, [client, upstream, pending] {
            if (!client || !upstream)
                return;
            if (upstream->state() == QAbstractSocket::ConnectedState) {
                upstream->write(client->readAll());
            } else if (QByteArray *held = pending()) {
                *held += client->readAll();
            }
        });
        connect(upstream, &QTcpSocket::connected, this, [upstream, pending] {
            if (QByteArray *held = pending(); held && upstream)
                upstream->write(std::exchange(*held, {}));
        });
        connect(upstream, &QTcpSocket::readyRead, this, [client, upstream] {
            if (client && upstream)
                client->write(upstream->readAll());
        });
        // Either side ending ends the other, as a plain proxy does.
        connect(client, &QTcpSocket::disconnected, this, [upstream] {
            if (upstream) {
                upstream->disconnectFromHost();
                upstream->deleteLater();
            }
        });
        const auto endClient = [client, upstream] {
            if (client) {
                client->disconnectFromHost();
                client->deleteLater();
            }
            if (upstream)
                upstream->deleteLater();
        };
        connect(upstream, &QTcpSocket::disconnected, this, endClient);
        connect(upstream, &QTcpSocket::errorOccurred, this, endClient);
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
    }

    quint16 m_target;
    QTcpServer m_listener;
    std::vector<Pair> m_pairs;
};

} // namespace tamiro::testing
