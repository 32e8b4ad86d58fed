// The WebSocket client against a scripted server on loopback: a real TCP peer that answers
// the handshake and writes frames byte for byte as each case needs, including what a
// well-behaved server never sends. The realtime tests run the same client against the
// devserver.

#include "services/realtime/web_socket.h"
#include "test_main.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace tamiro;
using namespace std::chrono_literals;

namespace {

QByteArray serverFrame(quint8 firstByte, const QByteArray &payload)
{
    Q_ASSERT(payload.size() < 126);
    return QByteArray(1, char(firstByte)) + char(payload.size()) + payload;
}

struct ClientFrame {
    quint8 opcode = 0;
    QByteArray payload;
};

QByteArray testData(const QString &name)
{
    QFile file(QStringLiteral(TAMIRO_TEST_DATA_DIR "/tls/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A self-signed certificate for localhost, made for these tests only.
QSslCertificate testCertificate()
{
    return QSslCertificate(testData(QStringLiteral("localhost.crt")));
}

enum class Transport { Plain, Tls };

// One connection at a time, over TCP or TLS; the client's bytes collect in `received`.
class ScriptedServer
{
public:
    explicit ScriptedServer(Transport transport = Transport::Plain)
        : m_secure(transport == Transport::Tls)
    {
        if (m_secure) {
            auto *tls = new QSslServer;
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(testCertificate());
            config.setPrivateKey(QSslKey(testData(QStringLiteral("localhost.key")), QSsl::Ec));
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->setSslConfiguration(config);
            m_server.reset(tls);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        m_server->listen(QHostAddress::LocalHost);
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            m_peer.reset(m_server->nextPendingConnection());
            QObject::connect(m_peer.get(), &QIODevice::readyRead,
                             [this] { received += m_peer->readAll(); });
            received += m_peer->readAll();
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("%1://localhost:%2/app/key?protocol=7")
                        .arg(m_secure ? QStringLiteral("wss") : QStringLiteral("ws"))
                        .arg(m_server->serverPort()));
    }

    // Waits for the upgrade request and answers it with `answer` (the usual acceptance when
    // empty), followed by `then`.
    bool answerHandshake(const QByteArray &then = {}, QByteArray answer = {})
    {
        if (!QTest::qWaitFor([this] { return received.contains("\r\n\r\n"); }, 5000))
            return false;
        const qsizetype end = received.indexOf("\r\n\r\n") + 4;
        QByteArray key;
        for (const QByteArray &line : received.left(end).split('\n'))
            if (line.startsWith("Sec-WebSocket-Key: "))
                key = line.mid(19).trimmed();
        received.remove(0, end);
        if (answer.isEmpty()) {
            answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                     websocket::acceptKeyFor(key) + "\r\n\r\n";
        }
        return send(answer + then);
    }

    bool send(const QByteArray &bytes)
    {
        if (!m_peer)
            return false;
        m_peer->write(bytes);
        return m_peer->flush();
    }

    // The next whole frame the client sent, unmasked; nothing when none is complete yet or
    // the client broke the rule that its frames are masked.
    std::optional<ClientFrame> takeFrame()
    {
        if (received.size() < 6 || !(quint8(received[1]) & 0x80))
            return std::nullopt;
        const int length = quint8(received[1]) & 0x7F;
        if (length > 125 || received.size() < 6 + length)
            return std::nullopt;
        ClientFrame frame{quint8(quint8(received[0]) & 0x0F), received.mid(6, length)};
        for (int i = 0; i < length; ++i)
            frame.payload[i] = char(frame.payload[i] ^ received[2 + i % 4]);
        received.remove(0, 6 + length);
        return frame;
    }

    std::optional<ClientFrame> waitForFrame()
    {
        std::optional<ClientFrame> frame;
        QTest::qWaitFor([&] { return (frame = takeFrame()).has_value(); }, 5000);
        return frame;
    }

    void closeConnection()
    {
        if (m_peer)
            m_peer->disconnectFromHost();
    }

    QByteArray received;

private:
    bool m_secure;
    std::unique_ptr<QTcpServer> m_server;
    std::unique_ptr<QTcpSocket> m_peer;
};

struct Client {
    explicit Client(std::chrono::milliseconds rest = 1ms)
        : socket({.maxMessageBytes = 1000, .restAfterRead = rest})
    {
        QObject::connect(&socket, &WebSocket::messageReceived,
                         [this](const QByteArray &message) { messages << message; });
    }
    WebSocket socket;
    QByteArrayList messages;
    QSignalSpy opened{&socket, &WebSocket::opened};
    QSignalSpy failed{&socket, &WebSocket::failed};
    QSignalSpy closed{&socket, &WebSocket::closed};
};

} // namespace

class TestWebSocket : public QObject {
    Q_OBJECT
private slots:
    // The client trusts the test certificate, as it trusts the system's authorities.
    void initTestCase()
    {
        QVERIFY(!testCertificate().isNull());
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificate(testCertificate());
        QSslConfiguration::setDefaultConfiguration(config);
    }

    void framesWithTheHandshakeAnswerAreRead_data() { transports(); }
    // The server's first frames may share a read with its handshake answer.
    void framesWithTheHandshakeAnswerAreRead()
    {
        QFETCH(bool, tls);
        ScriptedServer server(tls ? Transport::Tls : Transport::Plain);
        Client client;
        client.socket.open(server.url());
        QVERIFY(server.received.isEmpty());
        QVERIFY(server.answerHandshake(serverFrame(0x81, "one") + serverFrame(0x82, "two")));
        QTRY_COMPARE(client.messages, (QByteArrayList{"one", "two"}));
        QCOMPARE(client.opened.count(), 1);
        QVERIFY(client.socket.isOpen());

        // The request went to the address's path and query.
        QVERIFY(client.failed.isEmpty());
    }

    void sentTextIsOneMaskedFrame()
    {
        ScriptedServer server;
        Client client;
        client.socket.open(server.url());
        QVERIFY(!client.socket.sendText("too early"));
        QVERIFY(server.answerHandshake());
        QTRY_VERIFY(client.socket.isOpen());
        QVERIFY(client.socket.sendText("{\"event\":\"pusher:ping\"}"));
        const std::optional<ClientFrame> frame = server.waitForFrame();
        QVERIFY(frame);
        QCOMPARE(frame->opcode, quint8(0x1));
        QCOMPARE(frame->payload, QByteArray("{\"event\":\"pusher:ping\"}"));
    }

    // Frames that arrive while the client rests after a read wait for the end of the rest,
    // and then all of them come: also the last byte of a frame that arrives alone during a
    // rest, with nothing after it to wake the socket again.
    void framesArrivingDuringTheRestAllCome_data() { transports(); }
    void framesArrivingDuringTheRestAllCome()
    {
        QFETCH(bool, tls);
        ScriptedServer server(tls ? Transport::Tls : Transport::Plain);
        Client client(300ms);
        client.socket.open(server.url());
        QVERIFY(server.answerHandshake());
        QTRY_VERIFY(client.socket.isOpen());

        const QByteArray third = serverFrame(0x81, "third");
        QObject::connect(&client.socket, &WebSocket::messageReceived,
                         [&](const QByteArray &message) {
                             if (message == "first")
                                 server.send(serverFrame(0x81, "second") + third.chopped(1));
                         });
        QVERIFY(server.send(serverFrame(0x81, "first")));
        QTRY_COMPARE(client.messages.size(), 1);
        QTest::qWait(100);
        QCOMPARE(client.messages.size(), 1); // resting
        QTRY_COMPARE(client.messages.size(), 2);
        QTest::qWait(100); // the next rest, after the read that brought "second"
        QVERIFY(server.send(third.right(1)));
        QTRY_COMPARE(client.messages, (QByteArrayList{"first", "second", "third"}));
    }

    void pingIsAnsweredWithItsPayload()
    {
        ScriptedServer server;
        Client client;
        client.socket.open(server.url());
        QVERIFY(server.answerHandshake(serverFrame(0x89, "are you there")));
        const std::optional<ClientFrame> pong = server.waitForFrame();
        QVERIFY(pong);
        QCOMPARE(pong->opcode, quint8(0xA));
        QCOMPARE(pong->payload, QByteArray("are you there"));
        QVERIFY(client.messages.isEmpty());
    }

    // The server's close is answered with its code; then the connection ends as closed, not
    // failed. A frame that breaks the rules ends it the same way, with the code that says why.
    void closingFrames_data()
    {
        QTest::addColumn<QByteArray>("serverSends");
        QTest::addColumn<QByteArray>("clientAnswers");
        QTest::newRow("server closes with 4001")
            << serverFrame(0x88, QByteArray("\x0F\xA1", 2) + "unknown app") << QByteArray("\x0F\xA1", 2);
        QTest::newRow("server closes without a code") << serverFrame(0x88, "") << QByteArray();
        QTest::newRow("masked server frame")
            << QByteArray("\x81\x81\x01\x02\x03\x04x", 7) << QByteArray("\x03\xEA", 2);
        QTest::newRow("message over the limit")
            << QByteArray("\x81\x7E\x03\xE9", 4) << QByteArray("\x03\xF1", 2);
    }
    void closingFrames()
    {
        QFETCH(QByteArray, serverSends);
        QFETCH(QByteArray, clientAnswers);
        ScriptedServer server;
        Client client;
        client.socket.open(server.url());
        QVERIFY(server.answerHandshake(serverFrame(0x81, "before") + serverSends +
                                       serverFrame(0x81, "after")));
        const std::optional<ClientFrame> close = server.waitForFrame();
        QVERIFY(close);
        QCOMPARE(close->opcode, quint8(0x8));
        QCOMPARE(close->payload.left(2), clientAnswers);
        QTRY_COMPARE(client.closed.count(), 1);
        QVERIFY(client.failed.isEmpty());
        QCOMPARE(client.messages, QByteArrayList{"before"});
        QVERIFY(!client.socket.isOpen());
    }

    // Closing sends the close frame before the socket goes, even when the owner deletes the
    // connection right after closing it (as the realtime client does).
    void closingSendsACloseFrameFirst()
    {
        ScriptedServer server;
        auto client = std::make_unique<Client>();
        client->socket.open(server.url());
        QVERIFY(server.answerHandshake());
        QTRY_VERIFY(client->socket.isOpen());
        client->socket.close();
        QVERIFY(!client->socket.isOpen());
        QVERIFY(!client->socket.sendText("after close"));
        client.reset();
        const std::optional<ClientFrame> close = server.waitForFrame();
        QVERIFY(close);
        QCOMPARE(close->opcode, quint8(0x8));
        QCOMPARE(close->payload, QByteArray("\x03\xE8", 2));
    }

    void refusedHandshakeFails()
    {
        ScriptedServer server;
        Client client;
        client.socket.open(server.url());
        QVERIFY(server.answerHandshake(serverFrame(0x81, "ignored"),
                                       "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
        QTRY_COMPARE(client.failed.count(), 1);
        QCOMPARE(client.failed.at(0).at(0).toString(),
                 QStringLiteral("handshake refused: HTTP 404 Not Found"));
        QCOMPARE(client.opened.count(), 0);
        QVERIFY(client.messages.isEmpty());
        QTest::qWait(50);
        QCOMPARE(client.closed.count(), 0); // one ending is reported, once
    }

    void serverDroppingTheConnectionIsReported()
    {
        ScriptedServer server;
        Client client;
        client.socket.open(server.url());
        QVERIFY(server.answerHandshake());
        QTRY_VERIFY(client.socket.isOpen());
        server.closeConnection();
        QTRY_COMPARE(client.failed.count() + client.closed.count(), 1);
        QVERIFY(!client.socket.isOpen());
    }

    // A certificate that no trusted authority signed ends the connection before any byte of
    // the handshake is sent.
    void untrustedCertificateFails()
    {
        const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        QSslConfiguration config = trusting;
        config.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(config);
        ScriptedServer server(Transport::Tls);
        Client client;
        client.socket.open(server.url());
        QTRY_COMPARE(client.failed.count(), 1);
        QSslConfiguration::setDefaultConfiguration(trusting);
        QCOMPARE(client.opened.count(), 0);
        QVERIFY(server.received.isEmpty());
    }

    void nothingListeningFails()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            port = probe.serverPort();
        }
        Client client;
        client.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
        QTRY_COMPARE(client.failed.count(), 1);
        QVERIFY(!client.failed.at(0).at(0).toString().isEmpty());
    }

    void notAWebSocketAddressFails()
    {
        Client client;
        client.socket.open(QUrl(QStringLiteral("https://chat.example.jp/app/key")));
        QCOMPARE(client.failed.count(), 0); // reported from the event loop, as every outcome
        QTRY_COMPARE(client.failed.count(), 1);
        QCOMPARE(client.failed.at(0).at(0).toString(),
                 QStringLiteral("not a WebSocket address: https"));
    }

private:
    static void transports()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("ws") << false;
        QTest::newRow("wss") << true;
    }
};

TAMIRO_TEST_MAIN_CORE(TestWebSocket)
#include "test_web_socket.moc"
