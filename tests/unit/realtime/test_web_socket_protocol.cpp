// The WebSocket wire rules on bytes alone: the upgrade request and the server's answer, the
// frames the client sends, and the frames it accepts from the server. Every stream of server
// frames is read twice, whole and one byte at a time, and must come out the same.

#include "services/realtime/web_socket_protocol.h"
#include "test_main.h"

#include <QTest>

#include <algorithm>

using namespace tamiro;
using namespace tamiro::websocket;

namespace {

// A server frame: FIN and opcode, then the unmasked payload with its length encoding.
QByteArray serverFrame(quint8 firstByte, const QByteArray &payload)
{
    // The caller gives the whole first byte, so a row can also build forbidden ones: 0x80 is FIN,
    // 0x70 the reserved bits and 0x0F the opcode.
    QByteArray frame(1, char(firstByte));
    const qsizetype length = payload.size();
    // Up to 125 the length is the second byte itself. Its top bit, the mask bit, stays clear, as a
    // server must not mask.
    if (length < 126) {
        frame.append(char(length));
    } else if (length <= 0xFFFF) {
        // 126 says that two length bytes follow, high byte first: 300 is 0x012C and gives 01 2C.
        frame.append(char(126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xFF));
    } else {
        // 127 says that eight length bytes follow, again highest first: 70000 is 0x11170 and gives
        // five zero bytes, then 01 11 70.
        frame.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((quint64(length) >> shift) & 0xFF));
    }
    return frame + payload;
}

// 0x81 is FIN with opcode 1, a text message in a single frame.
QByteArray text(const QByteArray &payload) { return serverFrame(0x81, payload); }

// What a reader gives for a stream: one line per message or control frame, then the failure.
QStringList readAll(FrameReader &reader)
{
    QStringList out;
    // next() returns nothing both when more bytes are needed and after a failure, so the loop
    // drains what is ready and the failure is asked for separately below.
    while (const std::optional<Incoming> in = reader.next()) {
        switch (in->kind) {
        case Incoming::Kind::Message:
            // Shows at most 40 bytes to keep long rows readable; the full size follows in
            // brackets, so a lost or doubled byte still shows.
            out << QStringLiteral("message ") + QString::fromUtf8(in->payload.left(40)) +
                       QStringLiteral(" (%1)").arg(in->payload.size());
            break;
        case Incoming::Kind::Ping:
            out << QStringLiteral("ping ") + QString::fromUtf8(in->payload);
            break;
        case Incoming::Kind::Pong:
            out << QStringLiteral("pong ") + QString::fromUtf8(in->payload);
            break;
        case Incoming::Kind::Close:
            // A close frame without a code gives 0 here, and the space after the number stays even
            // when the reason is empty.
            out << QStringLiteral("close %1 ").arg(in->closeCode) + QString::fromUtf8(in->payload);
            break;
        }
    }
    // Comes last because messages read before the broken frame still count. The state persists, so
    // another call after a failure would add this line again.
    if (reader.failed())
        out << QStringLiteral("failed %1").arg(reader.failureCode());
    return out;
}

// The two constants belong together: kAccept is the answer a server must give to kKey. Change one
// and the other has to be computed anew.
const QByteArray kKey = "dGhlIHNhbXBsZSBub25jZQ==";
const QByteArray kAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

QByteArray reply(const QByteArray &statusAndHeaders)
{
    // The first line break ends the last header and the second makes the blank line that closes
    // the block, so the argument must not end in a line break itself.
    return statusAndHeaders + "\r\n\r\n";
}

} // namespace

// Tests the protocol functions and FrameReader on byte arrays, with no socket. The tables pair
// with the slot of the same name, and expected stream results are written in the line format of
// readAll.
class TestWebSocketProtocol : public QObject {
    Q_OBJECT
private slots:
    void upgradeRequest_data()
    {
        // The rows cover the parts that depend on the address; the fixed headers are checked in
        // the slot for every row.
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::addColumn<QByteArray>("host");

        QTest::newRow("path, query and a port") << QUrl("ws://127.0.0.1:8080/app/k?protocol=7&flash=false")
                                                << QByteArray("GET /app/k?protocol=7&flash=false HTTP/1.1")
                                                << QByteArray("127.0.0.1:8080");
        QTest::newRow("default port of ws is left out")
            << QUrl("ws://chat.example.jp/app/k") << QByteArray("GET /app/k HTTP/1.1")
            << QByteArray("chat.example.jp");
        // The port is written in the address here and still left out of Host, because 443 is the
        // default of wss.
        QTest::newRow("default port of wss is left out")
            << QUrl("wss://chat.example.jp:443/app/k") << QByteArray("GET /app/k HTTP/1.1")
            << QByteArray("chat.example.jp");
        QTest::newRow("wss on another port")
            << QUrl("wss://chat.example.jp:6001/app/k") << QByteArray("GET /app/k HTTP/1.1")
            << QByteArray("chat.example.jp:6001");
        QTest::newRow("no path asks for the root") << QUrl("ws://chat.example.jp")
                                                   << QByteArray("GET / HTTP/1.1")
                                                   << QByteArray("chat.example.jp");
        // Without the brackets the colons of the address could not be told from the one before the
        // port.
        QTest::newRow("IPv6 host in brackets") << QUrl("ws://[::1]:9000/app/k")
                                               << QByteArray("GET /app/k HTTP/1.1")
                                               << QByteArray("[::1]:9000");
        // A decoded space would split the request line, whose three parts are separated by spaces.
        QTest::newRow("spaces stay encoded") << QUrl("ws://h/a%20b?x=%20")
                                             << QByteArray("GET /a%20b?x=%20 HTTP/1.1")
                                             << QByteArray("h");
    }
    void upgradeRequest()
    {
        QFETCH(QUrl, url);
        QFETCH(QByteArray, requestLine);
        QFETCH(QByteArray, host);
        const QByteArray request = handshakeRequest(url, kKey);
        QVERIFY(request.endsWith("\r\n\r\n"));
        // Dropping the final four bytes removes the blank line and the last header's own line
        // break. Splitting at \n then leaves \r on each line but the last.
        const QList<QByteArray> lines = request.chopped(4).split('\n');
        // The last line lost its \r above and is left out. split gives at least one element, so
        // the count cannot go below zero.
        for (const QByteArray &line : lines.first(lines.size() - 1))
            QVERIFY(line.endsWith('\r'));
        QCOMPARE(lines.value(0).trimmed(), requestLine);
        // Compares whole lines and ignores their order, so a header may move but its spelling and
        // value may not change.
        const auto has = [&](const QByteArray &header) {
            return std::any_of(lines.begin(), lines.end(),
                               [&](const QByteArray &line) { return line.trimmed() == header; });
        };
        QVERIFY(has("Host: " + host));
        QVERIFY(has("Upgrade: websocket"));
        QVERIFY(has("Connection: Upgrade"));
        QVERIFY(has("Sec-WebSocket-Key: " + kKey));
        QVERIFY(has("Sec-WebSocket-Version: 13"));
    }

    void handshakeKeys()
    {
        // The worked example of the protocol's definition.
        QCOMPARE(acceptKeyFor(kKey), kAccept);
        const QByteArray key = newHandshakeKey();
        // The key must be the base64 form of exactly 16 bytes; the decoded size is what counts.
        QCOMPARE(QByteArray::fromBase64(key).size(), 16);
        // Each connection needs a fresh key, otherwise an old answer would fit a new request.
        QVERIFY(key != newHandshakeKey());
    }

    void handshakeReply_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        // Left without the closing blank line, so rows can add headers to it, and used as it is it
        // stands for an answer that has not fully arrived.
        const QByteArray good = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Accept: " + kAccept;
        const auto accepted = int(HandshakeReply::Status::Accepted);
        const auto refused = int(HandshakeReply::Status::Refused);
        const auto incomplete = int(HandshakeReply::Status::Incomplete);

        QTest::newRow("accepted") << reply(good) << accepted << QString();
        // Connection holds a list here, and "upgrade" is only one of its entries, so comparing the
        // whole value would refuse a good server. The accept key keeps its case, because base64
        // depends on it.
        QTest::newRow("names and values in any case")
            << reply("HTTP/1.1 101 Switching Protocols\r\nupgrade: WebSocket\r\n"
                     "CONNECTION: keep-alive, upgrade\r\nsec-websocket-accept: " + kAccept)
            << accepted << QString();
        // The extra bytes belong to the first frame. The answer is accepted, and its length must
        // end at the blank line so that the frame can still be read.
        QTest::newRow("first frame in the same read")
            << reply(good) + text("{}") << accepted << QString();
        QTest::newRow("headers still arriving") << good << incomplete << QString();
        QTest::newRow("refused with a status")
            << reply("HTTP/1.1 403 Forbidden\r\nContent-Length: 0") << refused
            << QStringLiteral("handshake refused: HTTP 403 Forbidden");
        // The status begins with the digits 101, so a prefix comparison would accept it.
        QTest::newRow("1010 is not 101")
            << reply("HTTP/1.1 1010 Odd\r\nUpgrade: websocket") << refused
            << QStringLiteral("handshake refused: HTTP 1010 Odd");
        QTest::newRow("not HTTP") << reply("SSH-2.0-OpenSSH") << refused
                                  << QStringLiteral("handshake answer is not HTTP/1.1");
        QTest::newRow("wrong accept key")
            << reply("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                     "Connection: Upgrade\r\nSec-WebSocket-Accept: AAAA")
            << refused << QStringLiteral("handshake answer has a wrong Sec-WebSocket-Accept");
        // A missing key is refused with the same error as a wrong one.
        QTest::newRow("no accept key")
            << reply("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade")
            << refused << QStringLiteral("handshake answer has a wrong Sec-WebSocket-Accept");
        QTest::newRow("no upgrade")
            << reply("HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Accept: " + kAccept)
            << refused << QStringLiteral("handshake answer does not upgrade to websocket");
        // This answer is otherwise good, with the right accept key, so the extra header alone
        // causes the refusal. The subprotocol row below works the same way.
        QTest::newRow("an extension not offered")
            << reply(good + "\r\nSec-WebSocket-Extensions: permessage-deflate") << refused
            << QStringLiteral("server chose an extension that was not offered");
        QTest::newRow("a subprotocol not offered")
            << reply(good + "\r\nSec-WebSocket-Protocol: chat") << refused
            << QStringLiteral("server chose a subprotocol that was not offered");
        QTest::newRow("malformed header") << reply(good + "\r\nno colon here") << refused
                                          << QStringLiteral("handshake answer has a malformed header");
        // There is no blank line, so this would count as incomplete for ever. It is already longer
        // than kMaxHandshakeReplyBytes, and that bound turns waiting into a refusal.
        QTest::newRow("endless headers")
            << good + "\r\nX: " + QByteArray(kMaxHandshakeReplyBytes, 'a') << refused
            << QStringLiteral("handshake answer too long");
    }
    void handshakeReply()
    {
        QFETCH(QByteArray, received);
        QFETCH(int, status);
        QFETCH(QString, error);
        const HandshakeReply answer = readHandshakeReply(received, kKey);
        QCOMPARE(int(answer.status), status);
        QCOMPARE(answer.error, error);
        // The length counts the bytes up to and including the blank line; whatever follows belongs
        // to the frame reader. It is checked only for accepted answers.
        if (answer.status == HandshakeReply::Status::Accepted)
            QCOMPARE(answer.length, received.indexOf("\r\n\r\n") + 4);
    }

    // A client frame is final, masked, with the shortest length encoding; unmasked it gives
    // the payload back.
    void clientFrames_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("headerLength");
        // Two bytes of header and four of mask key make 6. 125 is the largest length that fits in
        // the second byte.
        for (int length : {0, 125})
            QTest::addRow("%d bytes", length) << length << 6;
        // Two more length bytes make 8. These are the smallest and the largest length of the
        // 16-bit form.
        for (int length : {126, 65535})
            QTest::addRow("%d bytes", length) << length << 8;
        // Eight length bytes make 2 + 8 + 4 = 14, needed from 65536 on.
        QTest::addRow("65536 bytes") << 65536 << 14;
    }
    void clientFrames()
    {
        QFETCH(int, length);
        QFETCH(int, headerLength);
        QByteArray payload(length, Qt::Uninitialized);
        // The values wrap around at 256, so the payload holds bytes of all kinds and does not
        // repeat with the four-byte mask.
        for (int i = 0; i < length; ++i)
            payload[i] = char(i * 7);
        // A fixed mask makes the frame predictable. Its bytes are expected in the frame highest
        // first, as A1 B2 C3 D4.
        const quint32 mask = 0xA1B2C3D4;
        const QByteArray frame = clientFrame(Opcode::Text, payload, mask);
        QCOMPARE(frame.size(), headerLength + length);
        QCOMPARE(quint8(frame[0]), quint8(0x81));
        QVERIFY(quint8(frame[1]) & 0x80);
        // The key is the last part of the header for each length form, so it is found by counting
        // back from the payload.
        const QByteArray key = frame.mid(headerLength - 4, 4);
        QCOMPARE(key, QByteArray("\xA1\xB2\xC3\xD4"));
        QByteArray unmasked = frame.mid(headerLength);
        // XOR with the same key byte undoes the masking; the key starts again after four bytes.
        for (int i = 0; i < unmasked.size(); ++i)
            unmasked[i] = char(unmasked[i] ^ key[i % 4]);
        QCOMPARE(unmasked, payload);
        // The server's reading of the length (the client rules aside) gives the same size.
        QByteArray asServerFrame = frame;
        // FrameReader refuses masked frames, so the mask bit is cleared and the key cut out. The
        // payload stays masked, which is why only its size is compared below.
        asServerFrame[1] = char(quint8(frame[1]) & 0x7F);
        asServerFrame.remove(headerLength - 4, 4);
        // The limit of 1048576 bytes lies well above the longest row, so it plays no part here.
        FrameReader reader(1 << 20);
        reader.append(asServerFrame);
        const std::optional<Incoming> read = reader.next();
        QVERIFY(read);
        QCOMPARE(read->payload.size(), length);
    }

    void closePayloads()
    {
        // The code comes first, high byte first: 1000 is 0x03E8. A reason follows directly, so
        // 1009 with "too big" takes 2 + 7 = 9 bytes.
        QCOMPARE(closePayload(1000), QByteArray("\x03\xE8", 2));
        QCOMPARE(closePayload(1009, "too big"), QByteArray("\x03\xF1too big", 9));
        // A control frame holds at most 125 bytes.
        QCOMPARE(closePayload(1002, QByteArray(300, 'x')).size(), 125);
    }

    void serverFrames_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QStringList>("expected");

        const qsizetype limit = 100000;
        // 0x82 is a final binary frame. It is reported as a message just like text, and both come
        // out of a single append.
        QTest::newRow("two messages in one read")
            << text("{\"a\":1}") + serverFrame(0x82, "bin") << limit
            << QStringList{"message {\"a\":1} (7)", "message bin (3)"};
        QTest::newRow("16-bit length") << text(QByteArray(300, 'x')) << limit
                                       << QStringList{"message " + QString(40, 'x') + " (300)"};
        QTest::newRow("64-bit length") << text(QByteArray(70000, 'y')) << limit
                                       << QStringList{"message " + QString(40, 'y') + " (70000)"};
        QTest::newRow("empty message") << text("") << limit << QStringList{"message  (0)"};
        // 0x01 opens a text message without FIN, 0x00 continues it and 0x80 ends it. The ping is
        // reported at once, before the message that began earlier, and leaves the collected parts
        // untouched.
        QTest::newRow("fragments, with a ping between them")
            << serverFrame(0x01, "frag") + serverFrame(0x89, "p") + serverFrame(0x00, "men") +
                   serverFrame(0x80, "ted")
            << limit << QStringList{"ping p", "message fragmented (10)"};
        QTest::newRow("pong") << serverFrame(0x8A, "x") << limit << QStringList{"pong x"};
        // 0x0FA1 is 4001; the rest of the payload is the reason.
        QTest::newRow("close with a code and reason")
            << serverFrame(0x88, QByteArray("\x0F\xA1", 2) + "app key") << limit
            << QStringList{"close 4001 app key"};
        QTest::newRow("close without a code") << serverFrame(0x88, "") << limit
                                              << QStringList{"close 0 "};
        // The second byte 0x81 is the mask bit with length 1, followed by four key bytes and the
        // payload.
        QTest::newRow("masked server frame")
            << QByteArray("\x81\x81\x01\x02\x03\x04x", 7) << limit << QStringList{"failed 1002"};
        // 0xC1 is FIN and text with the reserved bit 0x40, which has a meaning only under an
        // agreed extension.
        QTest::newRow("reserved bit") << serverFrame(0xC1, "x") << limit
                                      << QStringList{"failed 1002"};
        QTest::newRow("unknown opcode") << serverFrame(0x83, "x") << limit
                                        << QStringList{"failed 1002"};
        // 0x09 is a ping without FIN, and control frames may not be split.
        QTest::newRow("fragmented ping") << serverFrame(0x09, "x") << limit
                                         << QStringList{"failed 1002"};
        // One byte above the 125 allowed for control frames, though the length encoding itself is
        // correct.
        QTest::newRow("long ping") << serverFrame(0x89, QByteArray(126, 'p')) << limit
                                   << QStringList{"failed 1002"};
        // The complete message before the error is still delivered; the failure concerns only what
        // follows it.
        QTest::newRow("continuation without a message")
            << text("ok") + serverFrame(0x80, "x") << limit
            << QStringList{"message ok (2)", "failed 1002"};
        // 0x01 leaves a message open, and until it ends only continuation and control frames may
        // come. The unfinished "a" is never reported.
        QTest::newRow("new message inside a fragmented one")
            << serverFrame(0x01, "a") + text("b") << limit << QStringList{"failed 1002"};
        // A close payload is either empty or at least the two bytes of a code.
        QTest::newRow("close of one byte") << serverFrame(0x88, "x") << limit
                                           << QStringList{"failed 1002"};
        // 0x03ED is 1005, which stands for a close without a code and so must not appear in a
        // frame.
        QTest::newRow("close code that may not be sent")
            << serverFrame(0x88, QByteArray("\x03\xED", 2)) << limit << QStringList{"failed 1002"};
        // The size is given explicitly because the literal contains zero bytes. A 64-bit length
        // with its top bit set would turn negative in a signed type.
        QTest::newRow("length with the top bit set")
            << QByteArray("\x81\x7F\x80\x00\x00\x00\x00\x00\x00\x01", 10) << limit
            << QStringList{"failed 1002"};
        // Refused on the header alone: the payload never comes in this stream.
        QTest::newRow("message over the limit, header only")
            << QByteArray("\x81\x7E\x00\x65", 4) << qsizetype(100)
            << QStringList{"failed 1009"};
        // The limit itself is still allowed; only 101 bytes would be refused.
        QTest::newRow("message at the limit") << text(QByteArray(100, 'z')) << qsizetype(100)
                                              << QStringList{"message " + QString(40, 'z') + " (100)"};
        // Each part is under the limit, but 60 + 41 = 101 is over it, so the reader has to count
        // the collected message and not the single frame.
        QTest::newRow("fragments adding up over the limit")
            << serverFrame(0x01, QByteArray(60, 'a')) + serverFrame(0x80, QByteArray(41, 'b'))
            << qsizetype(100) << QStringList{"failed 1009"};
        // The second frame is in order but is not read, since its start can no longer be relied on
        // after an error.
        QTest::newRow("nothing after a failure")
            << serverFrame(0xC1, "x") + text("later") << limit << QStringList{"failed 1002"};
    }
    void serverFrames()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qsizetype, limit);
        QFETCH(QStringList, expected);

        FrameReader whole(limit);
        whole.append(stream);
        QCOMPARE(readAll(whole), expected);

        FrameReader bytewise(limit);
        QStringList out;
        // Cuts the stream at every possible place, also within a length field or a payload, and
        // drains the reader after each byte. Results must neither be lost nor repeated by the
        // extra calls to next().
        for (char byte : stream) {
            bytewise.append(QByteArrayView(&byte, 1));
            out += readAll(bytewise);
            // Without the break, readAll would add the failure line again for each remaining byte.
            if (bytewise.failed())
                break;
        }
        QCOMPARE(out, expected);
        // What is left unread is never more than the start of one frame.
        if (!bytewise.failed())
            QCOMPARE(bytewise.pendingBytes(), qsizetype(0));
    }
};

// As in the other tests, the moc include below serves the Q_OBJECT class defined in this source
// file.
TAMIRO_TEST_MAIN_CORE(TestWebSocketProtocol)
#include "test_web_socket_protocol.moc"
