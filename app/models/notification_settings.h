#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>

namespace tamiro {

// The user's notification switches for one tenant, as stored by the service (they steer its
// e-mail and push delivery). A switch is on only when its value is the JSON boolean true; a
// missing or non-boolean value reads as off, and keys the client does not know are dropped.
class NotificationSettings {
    Q_GADGET
    Q_PROPERTY(bool mobilePushAll READ mobilePushAll CONSTANT)
    Q_PROPERTY(bool mentionEmail READ mentionEmail CONSTANT)
    Q_PROPERTY(bool mentionPush READ mentionPush CONSTANT)
    Q_PROPERTY(bool dmEmail READ dmEmail CONSTANT)
    Q_PROPERTY(bool dmPush READ dmPush CONSTANT)
    Q_PROPERTY(bool sound READ sound CONSTANT)
    Q_PROPERTY(bool desktop READ desktop CONSTANT)

public:
    NotificationSettings() = default;
    static NotificationSettings fromJson(const QJsonObject &json);

    // The service's keys of the switches, in the order the settings screen lists them:
    // "mobile_push_all", "mention_email", "mention_push", "dm_email", "dm_push", "sound",
    // "desktop".
    static QStringList keys();

    // The switch under a service key; false for a key that is not one of keys().
    Q_INVOKABLE bool value(const QString &key) const;
    // A copy with one switch changed; the same settings for a key that is not one of keys().
    NotificationSettings withValue(const QString &key, bool on) const;

    bool mobilePushAll() const { return m_on[MobilePushAll]; }
    bool mentionEmail() const { return m_on[MentionEmail]; }
    bool mentionPush() const { return m_on[MentionPush]; }
    bool dmEmail() const { return m_on[DmEmail]; }
    bool dmPush() const { return m_on[DmPush]; }
    bool sound() const { return m_on[Sound]; }
    bool desktop() const { return m_on[Desktop]; }

    friend bool operator==(const NotificationSettings &, const NotificationSettings &) = default;

private:
    // In the order of keys().
    enum Switch {
        MobilePushAll,
        MentionEmail,
        MentionPush,
        DmEmail,
        DmPush,
        Sound,
        Desktop,
        Count
    };

    std::array<bool, Count> m_on{};
};

} // namespace tamiro
