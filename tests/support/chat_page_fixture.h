#pragma once

// The 50-message fixture page as timeline rows, and the bubble properties of a row, so view
// tests and benchmarks draw real records rendered the way the conversation renders them
// without a server. (The conversation against the devserver is chat_devserver_fixture.h.)

#include "models/chat_message.h"
#include "models/message_page.h"
#include "models/room_member.h"
#include "screens/chat/timeline_model.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

namespace tamiro::test {

inline QList<ChatMessage> fixtureMessages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing: %s", qPrintable(path));
    return MessagePage::fromJson(QJsonDocument::fromJson(file.readAll()).object()).messages();
}

// Members that the fixture's mention tokens name (ids 7, 12, 31).
inline QList<RoomMember> fixtureMembers()
{
    const auto member = [](qint64 id, const char *name, const char *role) {
        return RoomMember::fromJson(QJsonObject{{QStringLiteral("id"), id},
                                                {QStringLiteral("name"), QString::fromUtf8(name)},
                                                {QStringLiteral("role"), QLatin1String(role)}});
    };
    return {member(7, "田中 太郎", "owner"), member(12, "佐藤 花子", "admin"),
            member(31, "Kenji Watanabe", "member")};
}

// The properties MessageBubble takes, from a timeline row.
inline QVariantMap bubbleProperties(const TimelineModel &model, int row)
{
    const QModelIndex index = model.index(row, 0);
    const auto role = [&](TimelineModel::Role r) { return model.data(index, r); };
    const ChatMessage message = role(TimelineModel::MessageRole).value<ChatMessage>();
    return {
        {QStringLiteral("message"), role(TimelineModel::MessageRole)},
        {QStringLiteral("bodyHtml"), role(TimelineModel::BodyHtmlRole)},
        {QStringLiteral("bodyPlain"), role(TimelineModel::BodyPlainRole)},
        {QStringLiteral("isOwn"), role(TimelineModel::IsOwnRole)},
        {QStringLiteral("authorName"), role(TimelineModel::AuthorNameRole)},
        {QStringLiteral("avatarUrl"), role(TimelineModel::AvatarUrlRole)},
        {QStringLiteral("authorIsBot"), message.user() && message.user()->isBot()},
        {QStringLiteral("stampText"), role(TimelineModel::StampTextRole)},
        {QStringLiteral("edited"), role(TimelineModel::EditedRole)},
        {QStringLiteral("isPinned"), role(TimelineModel::IsPinnedRole)},
        {QStringLiteral("readCountText"), role(TimelineModel::ReadCountTextRole)},
        {QStringLiteral("reactions"), role(TimelineModel::ReactionsRole)},
        {QStringLiteral("attachments"), role(TimelineModel::AttachmentsRole)},
        {QStringLiteral("linkPreviews"), role(TimelineModel::LinkPreviewsRole)},
        {QStringLiteral("poll"), role(TimelineModel::PollRole)},
        {QStringLiteral("quote"), role(TimelineModel::QuoteRole)},
        {QStringLiteral("canDelete"), role(TimelineModel::CanDeleteRole)},
    };
}

} // namespace tamiro::test
