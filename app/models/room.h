/*
 * Holds one room as a value, read through typed accessors in C++ and through properties elsewhere.
 * fromJson is the one place that fills the private fields, and there are no setters. The questions
 * about the room's kind, muting and favourite state are answered from those fields on each call,
 * so they cannot fall out of step with them.
 */
#pragma once

#include "models/room_user.h"

#include "models/parse.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// One entry of the room or DM list. `type` is "group" (the default), "direct" (also the memo
// room with oneself) or "group_dm"; `notifyLevel` is "all", "mention", "none" or absent.
class Room {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QVariant name READ nameValue CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QVariant lastMessageAt READ lastMessageAtValue CONSTANT)
    Q_PROPERTY(QVariant lastMessageExcerpt READ lastMessageExcerptValue CONSTANT)
    Q_PROPERTY(qint64 unreadCount READ unreadCount CONSTANT)
    Q_PROPERTY(QVariant partner READ partnerValue CONSTANT)
    Q_PROPERTY(QVariantList partners READ partnersValue CONSTANT)
    Q_PROPERTY(QVariant notifyLevel READ notifyLevelValue CONSTANT)
    Q_PROPERTY(QVariant favoritedAt READ favoritedAtValue CONSTANT)
    Q_PROPERTY(bool isSelfDm READ isSelfDm CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(bool isDirect READ isDirect CONSTANT)
    Q_PROPERTY(bool isGroupDm READ isGroupDm CONSTANT)
    Q_PROPERTY(bool isDmFamily READ isDmFamily CONSTANT)
    Q_PROPERTY(bool isMuted READ isMuted CONSTANT)
    Q_PROPERTY(bool isFavorite READ isFavorite CONSTANT)

public:
    Room() = default;
    static Room fromJson(const QJsonObject &json);

    qint64 id() const { return m_id; }
    QString type() const { return m_type; }
    std::optional<QString> name() const { return m_name; }
    std::optional<QString> description() const { return m_description; }
    // Converts on every call, since the field keeps the instant as parsed; hold the result in a
    // local when it is needed repeatedly.
    std::optional<QDateTime> lastMessageAt() const { return inLocalTime(m_lastMessageAt); }
    std::optional<QString> lastMessageExcerpt() const { return m_lastMessageExcerpt; }
    qint64 unreadCount() const { return m_unreadCount; }
    std::optional<RoomUser> partner() const { return m_partner; }
    QList<RoomUser> partners() const { return m_partners; }
    std::optional<QString> notifyLevel() const { return m_notifyLevel; }
    std::optional<QDateTime> favoritedAt() const { return inLocalTime(m_favoritedAt); }
    bool isSelfDm() const { return m_isSelfDm; }

    // The name shown for the room: its own name, else the partner (marked for the memo
    // room), else the group DM's members, else "(無題)".
    QString displayName() const;
    bool isDirect() const { return m_type == u"direct"; }
    bool isGroupDm() const { return m_type == u"group_dm"; }
    // True for the memo room too when its type is "direct"; callers that treat that room apart
    // must also ask isSelfDm().
    bool isDmFamily() const { return isDirect() || isGroupDm(); }
    // An absent level compares unequal to "none", so such a room is not muted.
    bool isMuted() const { return m_notifyLevel == u"none"; }
    // The time itself is the flag: an unreadable "favorited_at" parses to none, and the room then
    // counts as no favourite.
    bool isFavorite() const { return m_favoritedAt.has_value(); }

    // Compares field by field; the two times compare as instants, so a different offset alone
    // makes no difference.
    friend bool operator==(const Room &, const Room &) = default;

private:
    // Readers for the Q_PROPERTY lines above; C++ callers use the typed accessors.
    QVariant nameValue() const;
    QVariant descriptionValue() const;
    QVariant lastMessageAtValue() const;
    QVariant lastMessageExcerptValue() const;
    QVariant partnerValue() const;
    QVariantList partnersValue() const;
    QVariant notifyLevelValue() const;
    QVariant favoritedAtValue() const;

    qint64 m_id = 0;
    // The same default that fromJson uses for the type; keep the two alike.
    QString m_type = QStringLiteral("group");
    std::optional<QString> m_name;
    std::optional<QString> m_description;
    std::optional<QDateTime> m_lastMessageAt;
    std::optional<QString> m_lastMessageExcerpt;
    qint64 m_unreadCount = 0;
    // Used by displayName for the memo room and "direct" rooms; m_partners serves "group_dm".
    std::optional<RoomUser> m_partner;
    QList<RoomUser> m_partners;
    std::optional<QString> m_notifyLevel;
    std::optional<QDateTime> m_favoritedAt;
    bool m_isSelfDm = false;
};

} // namespace tamiro
