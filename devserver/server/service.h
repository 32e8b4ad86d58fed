#pragma once

// The tenant service's domain: look-ups with their access checks, the JSON the client reads,
// unread counts and the broadcasts after changes. Route files (auth_routes.cpp,
// room_routes.cpp, message_routes.cpp, misc_routes.cpp) register their handlers with the front
// and call in here.

#include "http_types.h"
#include "store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

namespace tamiro::devserver {

class HttpFront;
class PusherServer;
class TestMode;

struct ServiceConfig {
    QString appKey;
    QByteArray appSecret;
    QString oauthClientId;
    QString appIdentifier;
    QString appVersion; // announced as the latest Windows version unless the test mode says else
    QString buildNumber;
    qint64 maxAttachmentBytes = 20 * 1024 * 1024;
    int maxAttachmentsPerMessage = 10;
    int authCodeLifetimeSeconds = 120;
};

struct TenantRef {
    qint64 id = 0;
    QString code;
    QString name;
    QString role; // the user's tenant role
};

struct RoomRef {
    qint64 id = 0;
    qint64 tenantId = 0;
    QString type;
    QString name;
    QString description;
    bool selfDm = false;
    QString role; // the user's room role
    bool isGroup() const { return type == QLatin1String("group"); }
};

class Service {
public:
    Service(Store &store, PusherServer *realtime, TestMode *testMode, ServiceConfig config);

    Store &db;
    PusherServer *realtime;
    TestMode *testMode;
    ServiceConfig config;
    QUrl origin; // "http://127.0.0.1:<port>", set once listening

    // --- tokens -------------------------------------------------------------------------------
    qint64 userForToken(const QByteArray &token);
    QString issueToken(qint64 userId, const QString &deviceId = {}, const QString &platform = {},
                       const QString &appVersion = {});
    void revokeToken(const QByteArray &token);
    static QString sha256Hex(const QByteArray &data);
    static QString randomToken(int bytes);

    // --- access checks (404 for what does not exist, 403 for what the user may not see) -------
    TenantRef requireTenant(const QString &code, qint64 userId);
    RoomRef requireRoom(const TenantRef &tenant, qint64 roomId, qint64 userId);
    // The room of a message, checked like requireRoom; returns the message's room.
    RoomRef requireMessageRoom(const TenantRef &tenant, qint64 messageId, qint64 userId);
    static void requireManager(const RoomRef &room); // owner or admin
    QString roomRole(qint64 roomId, qint64 userId);
    QList<qint64> roomMemberIds(qint64 roomId);
    bool sharesTenant(qint64 userId, qint64 otherId);

    // --- JSON views ---------------------------------------------------------------------------
    QJsonObject userJson(qint64 userId);  // the signed-in user (auth/me)
    QJsonObject userBrief(qint64 userId); // {id, name, avatar_url}
    QJsonArray tenantsJson(qint64 userId);
    QJsonObject appVersionsJson();
    QJsonObject meJson(qint64 userId); // {user, tenants, app_versions}
    QJsonObject roomJson(qint64 roomId, qint64 viewerId);
    QJsonArray roomMembersJson(qint64 roomId);
    QJsonObject messageJson(qint64 messageId);
    QJsonArray messagesJson(const QList<qint64> &ids);
    QJsonArray reactionsJson(qint64 messageId);
    QJsonObject pollJson(qint64 pollId);
    QJsonArray pollTallyJson(qint64 pollId, int optionCount);
    QJsonObject attachmentJson(qint64 attachmentId);
    QJsonObject taskJson(qint64 taskId);
    // `token` is known only when the webhook was just made; otherwise the URL is masked.
    QJsonObject webhookJson(qint64 webhookId, const QString &token = {});
    QString webhookUrl(const QString &token) const;

    // --- unread counts -------------------------------------------------------------------------
    int roomUnread(qint64 roomId, qint64 userId);
    int tenantUnread(qint64 tenantId, qint64 userId);

    // --- message writing (shared by REST and webhooks) -----------------------------------------
    struct NewAttachment {
        QString name;
        QString mimeType;
        QByteArray data;
    };
    // Stores a message with its mentions and link previews inside the caller's transaction;
    // returns its id. The author's read marker moves to it.
    qint64 storeMessage(const RoomRef &room, qint64 userId, const QString &type,
                        const std::optional<QString> &body, std::optional<qint64> quotedId,
                        const QList<NewAttachment> &attachments);
    // Broadcasts after a new message: "message.sent" on the room channel and
    // "tenant.unread.changed" to every member whose count changed.
    void announceNewMessage(const RoomRef &room, qint64 messageId);
    void announceUnread(qint64 tenantId, qint64 roomId, const QList<qint64> &userIds);
    void broadcast(const QString &channel, const QString &event, const QJsonObject &data);
    static QString roomChannel(qint64 roomId);
    static QString userChannel(qint64 userId);

    static QJsonValue nullable(const QVariant &value);
};

void registerAuthRoutes(HttpFront &front, Service &service);
void registerRoomRoutes(HttpFront &front, Service &service);
void registerMessageRoutes(HttpFront &front, Service &service);
void registerMiscRoutes(HttpFront &front, Service &service);

} // namespace tamiro::devserver
