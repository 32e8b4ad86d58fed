#pragma once

#include "models/link_preview.h"
#include "models/message_attachment.h"
#include "models/message_user.h"
#include "models/poll.h"
#include "models/quoted_message.h"
#include "models/reaction_summary.h"

#include "models/parse.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// One message of a room's timeline. Reading is lenient: apart from `type`, `body` and a few
// text fields of attachments, quotes and previews, odd values fall back to defaults so that
// one strange message does not break a page. `type` is "normal" (default) or "system".
class ChatMessage {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(qint64 chatRoomId READ chatRoomId CONSTANT)
    Q_PROPERTY(qint64 userId READ userId CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QVariant user READ userValue CONSTANT)
    Q_PROPERTY(QVariant body READ bodyValue CONSTANT)
    Q_PROPERTY(QVariantList attachments READ attachmentsValue CONSTANT)
    Q_PROPERTY(QVariantList mentions READ mentionsValue CONSTANT)
    Q_PROPERTY(QVariantList reactionSummary READ reactionSummaryValue CONSTANT)
    Q_PROPERTY(QVariant quotedMessage READ quotedMessageValue CONSTANT)
    Q_PROPERTY(QVariant poll READ pollValue CONSTANT)
    Q_PROPERTY(QVariantList linkPreviews READ linkPreviewsValue CONSTANT)
    Q_PROPERTY(QVariant editedAt READ editedAtValue CONSTANT)
    Q_PROPERTY(QVariant pinnedAt READ pinnedAtValue CONSTANT)
    Q_PROPERTY(QVariant pinnedBy READ pinnedByValue CONSTANT)
    Q_PROPERTY(QVariant createdAt READ createdAtValue CONSTANT)
    Q_PROPERTY(QVariant updatedAt READ updatedAtValue CONSTANT)
    Q_PROPERTY(bool isSystem READ isSystem CONSTANT)
    Q_PROPERTY(bool isPinned READ isPinned CONSTANT)
    Q_PROPERTY(bool isEdited READ isEdited CONSTANT)

public:
    // What copyWith changes; an unset member keeps the current value. Nothing here can
    // remove a value, except clearPin, which removes the pin whatever else is given.
    struct Changes {
        std::optional<QString> body;
        std::optional<QList<MessageAttachment>> attachments;
        std::optional<QList<ReactionSummary>> reactionSummary;
        std::optional<Poll> poll;
        std::optional<QDateTime> editedAt;
        std::optional<QDateTime> pinnedAt;
        std::optional<qint64> pinnedBy;
        bool clearPin = false;
    };

    ChatMessage() = default;
    static ChatMessage fromJson(const QJsonObject &json);
    // Reads the record from a source of models/record_source.h (a decoded value or the value
    // a JsonReader is at); the one reader behind fromJson and the readers of the records that
    // hold this one.
    template <class Value> static ChatMessage read(Value &value);

    // A new message with edits, pins, reactions or votes applied, e.g.
    // message.copyWith({.reactionSummary = summaries}).
    ChatMessage copyWith(const Changes &changes) const;

    qint64 id() const { return m_id; }
    qint64 chatRoomId() const { return m_chatRoomId; }
    qint64 userId() const { return m_userId; }
    QString type() const { return m_type; }
    std::optional<MessageUser> user() const { return m_user; }
    std::optional<QString> body() const { return m_body; }
    QList<MessageAttachment> attachments() const { return m_attachments; }
    // The ids of the mentioned users, in the order sent (duplicates kept).
    QList<qint64> mentions() const { return m_mentions; }
    QList<ReactionSummary> reactionSummary() const { return m_reactionSummary; }
    std::optional<QuotedMessage> quotedMessage() const { return m_quotedMessage; }
    std::optional<Poll> poll() const { return m_poll; }
    // Only previews with a URL and something to show.
    QList<LinkPreview> linkPreviews() const { return m_linkPreviews; }
    std::optional<QDateTime> editedAt() const { return inLocalTime(m_editedAt); }
    std::optional<QDateTime> pinnedAt() const { return inLocalTime(m_pinnedAt); }
    std::optional<qint64> pinnedBy() const { return m_pinnedBy; }
    std::optional<QDateTime> createdAt() const { return inLocalTime(m_createdAt); }
    std::optional<QDateTime> updatedAt() const { return inLocalTime(m_updatedAt); }

    bool isSystem() const { return m_type == u"system"; }
    bool isPinned() const { return m_pinnedAt.has_value(); }
    bool isEdited() const { return m_editedAt.has_value(); }

    friend bool operator==(const ChatMessage &, const ChatMessage &) = default;

private:
    QVariant userValue() const;
    QVariant bodyValue() const;
    QVariantList attachmentsValue() const;
    QVariantList mentionsValue() const;
    QVariantList reactionSummaryValue() const;
    QVariant quotedMessageValue() const;
    QVariant pollValue() const;
    QVariantList linkPreviewsValue() const;
    QVariant editedAtValue() const;
    QVariant pinnedAtValue() const;
    QVariant pinnedByValue() const;
    QVariant createdAtValue() const;
    QVariant updatedAtValue() const;

    qint64 m_id = 0;
    qint64 m_chatRoomId = 0;
    qint64 m_userId = 0;
    QString m_type = QStringLiteral("normal");
    std::optional<MessageUser> m_user;
    std::optional<QString> m_body;
    QList<MessageAttachment> m_attachments;
    QList<qint64> m_mentions;
    QList<ReactionSummary> m_reactionSummary;
    std::optional<QuotedMessage> m_quotedMessage;
    std::optional<Poll> m_poll;
    QList<LinkPreview> m_linkPreviews;
    std::optional<QDateTime> m_editedAt;
    std::optional<QDateTime> m_pinnedAt;
    std::optional<qint64> m_pinnedBy;
    std::optional<QDateTime> m_createdAt;
    std::optional<QDateTime> m_updatedAt;
};

} // namespace tamiro
