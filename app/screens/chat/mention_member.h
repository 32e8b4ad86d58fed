#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace tamiro {

// A row of the mention picker: a room member, or the whole room (id -1).
class MentionMember {
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString avatarUrl READ avatarUrlText)
    Q_PROPERTY(bool isChannel READ isChannel)

public:
    static constexpr qint64 channelId = -1;

    qint64 id = 0;
    QString name;
    std::optional<QString> avatarUrl;

    // The whole-room entry; the picker shows it as "@channel".
    static MentionMember channel()
    {
        return {channelId, QStringLiteral("channel (全員へ通知)"), std::nullopt};
    }

    bool isChannel() const { return id == channelId; }
    QString avatarUrlText() const { return avatarUrl.value_or(QString()); }

    friend bool operator==(const MentionMember &, const MentionMember &) = default;
};

} // namespace tamiro
