#pragma once

#include "models/chat_message.h"
#include "models/chat_task.h"
#include "models/message_attachment.h"
#include "models/message_page.h"
#include "models/message_search_results.h"
#include "models/notification_settings.h"
#include "models/pin_change.h"
#include "models/poll_option.h"
#include "models/reaction_summary.h"
#include "models/read_receipt.h"
#include "models/room.h"
#include "models/room_detail.h"
#include "models/tenant_user.h"
#include "models/webhook.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace tamiro {

class ApiClient;

// The tenant service's operations as the client uses them: each builds its path, sends the
// request through ApiClient and reads the answer into records (or plain maps the calling
// screen reads). Fails with ApiError when the request fails and with JsonReadError when the
// answer has the wrong shape; setDnd and reportPresence never fail.
class MobileApiService {
public:
    explicit MobileApiService(ApiClient &api);

    QCoro::Task<QList<Room>> fetchRooms(QString tenant);
    QCoro::Task<QList<Room>> fetchDmList(QString tenant);
    QCoro::Task<RoomDetail> fetchRoom(QString tenant, qint64 roomId);
    QCoro::Task<Room> createGroup(QString tenant, QString name, std::optional<QString> description,
                                  QList<qint64> memberUserIds);
    QCoro::Task<> updateRoom(QString tenant, qint64 roomId, QString name, QString description);
    QCoro::Task<> deleteRoom(QString tenant, qint64 roomId);
    QCoro::Task<> reorderRooms(QString tenant, QList<qint64> orderedIds);
    // The level the service confirms (the requested one when it does not say).
    QCoro::Task<QString> updateRoomNotifyLevel(QString tenant, qint64 roomId, QString level);
    // The new favourite time as written by the service; none when no longer a favourite.
    QCoro::Task<std::optional<QDateTime>> toggleRoomFavorite(QString tenant, qint64 roomId);
    QCoro::Task<> markRead(QString tenant, qint64 roomId, qint64 lastReadMessageId);
    // Entries without both ids are left out.
    QCoro::Task<QList<ReadReceipt>> fetchReceipts(QString tenant, qint64 roomId);
    QCoro::Task<MessagePage> fetchMessages(QString tenant, qint64 roomId,
                                           std::optional<qint64> beforeId = std::nullopt);
    // Multipart: "body" when not empty, "quoted_message_id" when given, one "attachments[]"
    // part per file (read from disk when sent).
    QCoro::Task<ChatMessage> postMessage(QString tenant, qint64 roomId, QStringList files,
                                         std::optional<QString> body,
                                         std::optional<qint64> quotedMessageId);
    QCoro::Task<ChatMessage> editMessage(QString tenant, qint64 messageId, QString body);
    QCoro::Task<> deleteMessage(QString tenant, qint64 messageId);
    QCoro::Task<PinChange> togglePin(QString tenant, qint64 messageId);
    QCoro::Task<QList<ReactionSummary>> toggleReaction(QString tenant, qint64 messageId,
                                                       QString emoji);
    QCoro::Task<> deleteAttachment(QString tenant, qint64 attachmentId);
    // No request: the URL the attachment is fetched from (with a bearer header).
    QString attachmentUrl(const QString &tenant, qint64 attachmentId) const;
    QCoro::Task<ChatMessage> createPoll(QString tenant, qint64 roomId, QString question,
                                        QStringList options, bool multiple);
    QCoro::Task<QMap<qint64, PollOption>> votePoll(QString tenant, qint64 pollId,
                                                   qint64 optionIndex);
    QCoro::Task<QList<ChatMessage>> fetchPinned(QString tenant, qint64 roomId);
    QCoro::Task<QList<MessageAttachment>> fetchRoomFiles(QString tenant, qint64 roomId);
    QCoro::Task<QList<ChatTask>> fetchTasks(QString tenant, qint64 roomId, QString status);
    QCoro::Task<ChatTask> createTask(QString tenant, qint64 roomId, QString title,
                                     std::optional<QString> body, std::optional<QDateTime> dueAt);
    QCoro::Task<ChatTask> updateTask(QString tenant, qint64 taskId, QString status);
    QCoro::Task<> addMember(QString tenant, qint64 roomId, qint64 userId);
    QCoro::Task<> removeMember(QString tenant, qint64 roomId, qint64 userId);
    QCoro::Task<Room> startDirectDm(QString tenant, qint64 userId);
    QCoro::Task<QList<TenantUser>> searchTenantUsers(QString tenant, QString q,
                                                     std::optional<qint64> excludeRoomId = {},
                                                     bool includeSelf = false);
    QCoro::Task<MessageSearchResults> search(QString tenant, QString q);
    QCoro::Task<QList<Webhook>> fetchWebhooks(QString tenant, qint64 roomId);
    QCoro::Task<Webhook> createWebhook(QString tenant, qint64 roomId, QString name);
    QCoro::Task<> deleteWebhook(QString tenant, qint64 webhookId);
    // All off when the answer has no settings.
    QCoro::Task<NotificationSettings> fetchNotificationSettings(QString tenant);
    // Sends only the one changed switch (`key` is one of NotificationSettings::keys()); answers
    // every switch as the service now stores them.
    QCoro::Task<NotificationSettings> updateNotificationSettings(QString tenant, QString key,
                                                                 bool value);
    // The do-not-disturb end time the service reports; none on any failure. 0 minutes ends it.
    QCoro::Task<std::optional<QString>> setDnd(int minutes);
    // Never fails.
    QCoro::Task<> reportPresence(bool away, QString deviceId);

    // "/api/mobile/" + tenant + path.
    static QString base(const QString &tenant, const QString &path);

private:
    ApiClient &m_api;
};

} // namespace tamiro
