// What other people send, as the client reads it. The first byte picks the reader:
//   0 mod 4: a realtime frame (decoded leniently, then as a chat event where it names one);
//   2 mod 4: what the server's side of a WebSocket connection sends: the handshake answer,
//            and a stream of frames, which must read the same whole and byte by byte;
//   odd:     a message body through the markdown renderer, whose output must stay our own
//            markup: balanced tags, no script, no image, links only to http(s) and mailto.
// A reader may reject a frame with std::runtime_error; anything else is a finding.

#include "screens/chat/markdown_renderer.h"
#include "services/realtime/chat_event.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_frames.h"
#include "services/realtime/web_socket_protocol.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

using namespace tamiro;

namespace {

[[noreturn]] void finding(const char *what, const QString &html)
{
    fprintf(stderr, "client_fuzz: %s\n%s\n", what, qPrintable(html.left(4000)));
    abort();
}

void readFrame(const QByteArray &raw)
{
    try {
        const auto frame = realtime_detail::decodeFrame(raw);
        if (!frame)
            return;
        RealtimeEvent event;
        event.channel = frame->channel;
        event.event = frame->event;
        event.data = frame->data;
        (void)event.kind();
        // Data read straight from its text must come to what its decoded map gives.
        const auto decoded = decodeChatEvent(event);
        const RealtimeEvent mapped{event.channel, event.event,
                                   RealtimeEventData(frame->data.map())};
        if (decoded != decodeChatEvent(mapped))
            finding("event data read from text differs from its map",
                    QString::fromUtf8(frame->data.jsonText()));
        (void)realtime_detail::readUserId(frame->data.map().value(QLatin1String("user_id")));
        (void)roomIdOfChannel(frame->channel);
    } catch (const std::runtime_error &) {
        // Not JSON at all: rejected, as the client does.
    }
}

// A reader's whole output for what it holds, failure included.
QList<QByteArray> drain(websocket::FrameReader &reader)
{
    QList<QByteArray> out;
    while (const auto in = reader.next())
        out << QByteArray::number(int(in->kind)) + ':' + QByteArray::number(in->closeCode) + ':' +
                   in->payload;
    if (reader.failed())
        out << "failed:" + QByteArray::number(reader.failureCode());
    return out;
}

void readWebSocketStream(const QByteArray &bytes)
{
    (void)websocket::readHandshakeReply(bytes, "dGhlIHNhbXBsZSBub25jZQ==");
    constexpr qsizetype limit = 4096;
    websocket::FrameReader whole(limit);
    whole.append(bytes);
    const QList<QByteArray> expected = drain(whole);
    websocket::FrameReader bytewise(limit);
    QList<QByteArray> out;
    for (char byte : bytes) {
        bytewise.append(QByteArrayView(&byte, 1));
        out += drain(bytewise);
        if (bytewise.failed())
            break;
    }
    if (out != expected)
        finding("WebSocket frames read byte by byte differ from the whole",
                QString::fromLatin1(bytes.toHex()));
}

// Tags our renderer writes that must be closed again.
bool needsClosing(const QString &name)
{
    static const QStringList voids{QStringLiteral("br"), QStringLiteral("hr")};
    return !voids.contains(name);
}

void checkRichText(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z0-9]+)([^<>]*)>"));
    static const QRegularExpression href(QStringLiteral("\\bhref=\"([^\"]*)\""));
    QStringList open;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(2).toLower();
        if (name == u"script" || name == u"img" || name == u"iframe" || name == u"style")
            finding("forbidden element", html);
        if (m.captured(1).isEmpty()) {
            for (auto h = href.globalMatch(m.captured(3)); h.hasNext();) {
                QString target = h.next().captured(1);
                target.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                    .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
                    .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                    .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                    .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
                if (!MarkdownRenderer::isOpenableUrl(target))
                    finding("link to a target that may not be opened", html);
            }
            if (needsClosing(name) && !m.captured(3).endsWith(QLatin1Char('/')))
                open.append(name);
        } else {
            if (open.isEmpty() || open.last() != name)
                finding("unbalanced closing tag", html);
            open.removeLast();
        }
    }
    if (!open.isEmpty())
        finding("element left open", html);
    // Outside tags, markup characters only as entities.
    QString text = html;
    text.remove(tag);
    if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')))
        finding("raw markup character in text", html);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if ((data[0] & 3) == 2)
        readWebSocketStream(bytes);
    else if ((data[0] & 1) == 0)
        readFrame(bytes);
    else
        checkRichText(MarkdownRenderer::toRichText(QString::fromUtf8(bytes)));
    return 0;
}
