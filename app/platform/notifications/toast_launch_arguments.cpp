#include "platform/notifications/toast_launch_arguments.h"

#include <QUrl>

namespace tamiro {

// Percent-encoded by hand: QUrlQuery takes a "%" in a value as the start of an escape, so a
// value holding "%41" would come back as "A".
QString encodeToastLaunchArguments(const NotificationPayload &payload)
{
    QByteArrayList items;
    for (auto it = payload.cbegin(); it != payload.cend(); ++it)
        items.append(QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value()));
    return QString::fromLatin1(items.join('&'));
}

QVariantMap decodeToastLaunchArguments(const QString &arguments)
{
    QVariantMap map;
    const QByteArray text = arguments.toLatin1();
    for (const QByteArray &item : text.split('&')) {
        if (item.isEmpty())
            continue;
        const qsizetype equals = item.indexOf('=');
        const QByteArray key = equals < 0 ? item : item.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : item.mid(equals + 1);
        map.insert(QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value));
    }
    return map;
}

} // namespace tamiro
