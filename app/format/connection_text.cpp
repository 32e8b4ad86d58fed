/*
 * Supplies the Japanese connection messages, building each text on call without keeping state.
 */
#include "format/connection_text.h"

namespace tamiro::connection_text {

QString lostBanner()
{
    return QStringLiteral("接続が切れました。再接続しています…");
}

QString serviceUnreachable(const QUrl &service)
{
    // Leaves scheme, host and port, so a user name, password or query value in the URL does not
    // reach the screen.
    const QString address = service
                                .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath |
                                          QUrl::RemoveQuery | QUrl::RemoveFragment)
                                .toDisplayString();
    return QStringLiteral("サーバー（%1）に接続できません。\nネットワークを確認してください。"
                          "接続できるまで自動で再試行します。")
        .arg(address);
}

QString retryButton()
{
    return QStringLiteral("再試行");
}

QString retrying()
{
    return QStringLiteral("接続を確認しています…");
}

} // namespace tamiro::connection_text
