/*
 * Builds and checks the text that the realtime server and its clients exchange. The signature that
 * is handed out and the one that is expected come from the same function, so a change to the
 * signed text affects both sides at once. Outgoing messages become compact JSON, and an error is
 * an ordinary frame whose data is an object. Nothing here keeps state between calls.
 */
#include "pusher_protocol.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <cmath>

namespace tamiro::devserver::pusher {

bool isValidChannelName(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxChannelNameLength)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '=' || u == '@' ||
                        u == ',' || u == '.' || u == ';';
        if (!ok)
            return false;
    }
    return true;
}

// The longer prefix has to be tested first: "private-encrypted-x" also starts with "private-" and
// would otherwise pass as an ordinary private channel.
ChannelKind channelKind(const QString &name)
{
    // End-to-end encrypted channels need a shared key scheme this server does not offer.
    if (name.startsWith(QLatin1String("private-encrypted-")))
        return ChannelKind::Unsupported;
    if (name.startsWith(QLatin1String("private-")))
        return ChannelKind::Private;
    if (name.startsWith(QLatin1String("presence-")))
        return ChannelKind::Presence;
    return ChannelKind::Public;
}

QByteArray signature(const QByteArray &secret, const QString &socketId, const QString &channel,
                     const QString &channelData)
{
    QString toSign = socketId + QLatin1Char(':') + channel;
    // Without channel data the second colon is left out too: "1.2:private-a" for a private
    // channel, "1.2:presence-a:{...}" for a presence one.
    if (!channelData.isEmpty())
        toSign += QLatin1Char(':') + channelData;
    return QMessageAuthenticationCode::hash(toSign.toUtf8(), secret, QCryptographicHash::Sha256)
        .toHex();
}

bool verifyAuth(const QString &auth, const QString &appKey, const QByteArray &secret,
                const QString &socketId, const QString &channel, const QString &channelData)
{
    const qsizetype colon = auth.indexOf(QLatin1Char(':'));
    if (colon < 0 || auth.left(colon) != appKey)
        return false;
    // signature() yields lowercase hex, so lowering the given text accepts either case.
    const QByteArray given = auth.mid(colon + 1).toLatin1().toLower();
    const QByteArray expected = signature(secret, socketId, channel, channelData);
    // Equal lengths are also what keeps given[i] in range in the loop below.
    if (given.size() != expected.size())
        return false;
    // Constant time, so the comparison tells nothing about how much of a guess was right.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return diff == 0;
}

QString encodeJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString frame(const QString &event, const QJsonValue &data, const QString &channel)
{
    QJsonObject f{{QStringLiteral("event"), event}};
    if (!channel.isEmpty())
        f.insert(QStringLiteral("channel"), channel);
    // Undefined omits the member, while a JSON null is still written as data.
    if (!data.isUndefined())
        f.insert(QStringLiteral("data"), data);
    return QString::fromUtf8(QJsonDocument(f).toJson(QJsonDocument::Compact));
}

QString errorFrame(int code, const QString &message)
{
    QJsonObject data{{QStringLiteral("message"), message}};
    // Callers pass 0 when no code fits, which goes out as "code":null.
    data.insert(QStringLiteral("code"), code > 0 ? QJsonValue(code) : QJsonValue(QJsonValue::Null));
    return frame(QStringLiteral("pusher:error"), data);
}

QString userIdText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Below 9.0e15 a double holds whole numbers exactly and the cast cannot overflow: 42.0
        // gives "42", 1.5 gives an empty text.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
    }
    return {};
}

} // namespace tamiro::devserver::pusher
