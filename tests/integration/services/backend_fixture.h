#pragma once

// Shared pieces of the backend integration tests: the in-process devserver and its demo
// accounts, an in-memory secure store (the user's keyring is tested on its own), the test
// sign-in window (it follows the identity provider's redirects over HTTP) and a peer with
// canned answers.

#include "devserver_fixture.h"
#include "fake_sign_in_browser.h"
#include "memory_secure_store.h"
#include "platform/secure_store.h"
#include "services/api_error.h"
#include "task_wait.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <functional>
#include <memory>

namespace tamiro::testing {

// A peer that answers every connection with one fixed HTTP response: bodies of a shape the
// devserver never sends.
class CannedHttpServer : public QTcpServer {
public:
    explicit CannedHttpServer(QByteArray response)
        : m_response(std::move(response))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_received += socket->readAll();
                    if (!m_received.contains("\r\n\r\n"))
                        return;
                    m_received.clear();
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    static QByteArray json(const QByteArray &body, int status = 200)
    {
        return "HTTP/1.1 " + QByteArray::number(status) +
               " X\r\nContent-Type: application/json\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }

private:
    QByteArray m_response;
    QByteArray m_received;
};

} // namespace tamiro::testing
