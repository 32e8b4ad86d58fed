#pragma once

// Wire details of the Pusher Channels protocol v7 shared by the realtime server: error and
// close codes, channel kinds, frame encoding and the subscription signature.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace tamiro::devserver::pusher {

// Codes carried by "pusher:error" and, for 4000-4299, used as WebSocket close codes.
// 4000-4099: the client must not reconnect; 4100-4199: reconnect with back-off;
// 4200-4299: reconnect at once; 4300-4399: errors that leave the connection open.
enum ErrorCode : int {
    ApplicationDoesNotExist = 4001,
    PathNotFound = 4005,
    InvalidVersionStringFormat = 4006,
    UnsupportedProtocolVersion = 4007,
    NoProtocolVersionSupplied = 4008,
    ConnectionUnauthorized = 4009,
    GenericReconnect = 4200,
    PongNotReceived = 4201,
    ClientEventRateLimit = 4301,
};

constexpr int kProtocolVersion = 7;
constexpr int kMinProtocolVersion = 5;
// Pusher's own limits: channel names up to 164 characters, client event payloads up to 10 KB.
constexpr int kMaxChannelNameLength = 164;
constexpr qsizetype kMaxClientEventBytes = 10 * 1024;
// Anything beyond this is refused by the WebSocket layer itself (close code 1009).
constexpr quint64 kMaxIncomingMessageBytes = 64 * 1024;

enum class ChannelKind { Public, Private, Presence, Unsupported };

// Only these characters are allowed in a channel name: A-Z a-z 0-9 _ - = @ , . ;
bool isValidChannelName(const QString &name);
ChannelKind channelKind(const QString &name);
inline bool needsAuth(ChannelKind kind)
{
    return kind == ChannelKind::Private || kind == ChannelKind::Presence;
}

// Lowercase hex HMAC-SHA256 over "<socket_id>:<channel>[:<channel_data>]".
QByteArray signature(const QByteArray &secret, const QString &socketId, const QString &channel,
                     const QString &channelData = {});
// Whether `auth` ("<key>:<signature>") is what this server would have issued.
bool verifyAuth(const QString &auth, const QString &appKey, const QByteArray &secret,
                const QString &socketId, const QString &channel, const QString &channelData);

QString encodeJson(const QJsonObject &object);
// A frame as one compact JSON text. `data` is put in as given: a string for the server's own
// events (Pusher JSON-encodes their data), any JSON value for relayed client events.
QString frame(const QString &event, const QJsonValue &data, const QString &channel = {});
QString errorFrame(int code, const QString &message);
// A user id read from JSON: text as is, a whole number in decimal; empty when neither.
QString userIdText(const QJsonValue &value);

} // namespace tamiro::devserver::pusher
