/*
 * Maps the notification switches between the service's text keys and an array of booleans. The
 * position of a key in kKeys is the index of its switch in m_on, and reading, lookup and change
 * all rely on that.
 */
#include "models/notification_settings.h"

#include <optional>

namespace tamiro {

namespace {

// In the order of the Switch enumeration.
constexpr std::array<const char16_t *, 7> kKeys{
    u"mobile_push_all", u"mention_email", u"mention_push", u"dm_email",
    u"dm_push",         u"sound",         u"desktop"};

std::optional<std::size_t> indexOf(QStringView key)
{
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (key == QStringView(kKeys[i]))
            return i;
    }
    return std::nullopt;
}

} // namespace

NotificationSettings NotificationSettings::fromJson(const QJsonObject &json)
{
    // A switch added to only one of the two lists stops the build; that their order agrees has to
    // be kept by hand.
    static_assert(kKeys.size() == Count);
    NotificationSettings settings;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const QJsonValue value = json.value(QStringView(kKeys[i]));
        // The type is tested first, so 1 or "true" leaves the switch off.
        settings.m_on[i] = value.isBool() && value.toBool();
    }
    return settings;
}

QStringList NotificationSettings::keys()
{
    QStringList keys;
    keys.reserve(qsizetype(kKeys.size()));
    for (const char16_t *key : kKeys)
        keys.append(QString::fromUtf16(key));
    return keys;
}

bool NotificationSettings::value(const QString &key) const
{
    const std::optional<std::size_t> index = indexOf(key);
    return index && m_on[*index];
}

NotificationSettings NotificationSettings::withValue(const QString &key, bool on) const
{
    // Works on a copy, so the settings it is called on stay unchanged.
    NotificationSettings changed = *this;
    if (const std::optional<std::size_t> index = indexOf(key))
        changed.m_on[*index] = on;
    return changed;
}

} // namespace tamiro
