/*
 * Fills a Room from one JSON map, picks the name to show for it and wraps its optional fields as
 * variants for the properties. fromJson reads the id first, keeps both times as written and builds
 * a RoomUser for the partner and for each of the partners. displayName then works from those
 * stored fields alone.
 */
#include "models/room.h"

#include "models/json_fields.h"

#include <QStringList>

namespace tamiro {

namespace {
constexpr const char *kRecord = "Room";
}

Room Room::fromJson(const QJsonObject &json)
{
    using namespace fields;
    Room room;
    room.m_id = requireInt(json, kRecord, "id");
    room.m_type = textOr(json, kRecord, "type", QStringLiteral("group"));
    room.m_name = optText(json, kRecord, "name");
    room.m_description = optText(json, kRecord, "description");
    room.m_lastMessageAt = parseDateTimeAsWritten(at(json, "last_message_at"));
    room.m_lastMessageExcerpt = optText(json, kRecord, "last_message_excerpt");
    // Missing or unreadable gives 0; the text "5" gives 5.
    room.m_unreadCount = parseInt(at(json, "unread_count")).value_or(0);
    if (const std::optional<QJsonObject> partner = optMap(json, kRecord, "partner"))
        room.m_partner = RoomUser::fromJson(*partner);
    const QList<QJsonObject> partners = listOfMaps(json, kRecord, "partners");
    room.m_partners.reserve(partners.size());
    for (const QJsonObject &partner : partners)
        room.m_partners.append(RoomUser::fromJson(partner));
    room.m_notifyLevel = optText(json, kRecord, "notify_level");
    room.m_favoritedAt = parseDateTimeAsWritten(at(json, "favorited_at"));
    // Only the JSON boolean marks the memo room; 1 or "true" do not.
    const QJsonValue selfDm = at(json, "is_self_dm");
    room.m_isSelfDm = selfDm.isBool() && selfDm.toBool();
    // Not kept, but of a fixed form.
    optText(json, kRecord, "icon_path");
    optText(json, kRecord, "role");
    return room;
}

QString Room::displayName() const
{
    // An empty name counts as no name.
    if (m_name && !m_name->isEmpty())
        return *m_name;
    // Must come before the "direct" test: the memo room can have that type too, and would lose its
    // mark.
    if (m_isSelfDm && m_partner)
        return m_partner->name() + QStringLiteral(" (あなた)");
    if (m_type == u"direct" && m_partner)
        return m_partner->name();
    // A "direct" room without a partner ends here as well; only "group_dm" goes on to list its
    // members.
    if (m_type != u"group_dm")
        return QStringLiteral("(無題)");
    if (!m_partners.isEmpty()) {
        QStringList names;
        names.reserve(m_partners.size());
        // Partners named A and B give "A, B", in list order.
        for (const RoomUser &partner : m_partners)
            names.append(partner.name());
        return names.join(QStringLiteral(", "));
    }
    return QStringLiteral("(無題)");
}

QVariant Room::nameValue() const
{
    return fields::variantOf(m_name);
}

QVariant Room::descriptionValue() const
{
    return fields::variantOf(m_description);
}

QVariant Room::lastMessageAtValue() const
{
    // Goes through the accessor, not the field, to give local time.
    return fields::variantOf(lastMessageAt());
}

QVariant Room::lastMessageExcerptValue() const
{
    return fields::variantOf(m_lastMessageExcerpt);
}

QVariant Room::partnerValue() const
{
    return fields::variantOf(m_partner);
}

QVariantList Room::partnersValue() const
{
    return fields::variantListOf(m_partners);
}

QVariant Room::notifyLevelValue() const
{
    return fields::variantOf(m_notifyLevel);
}

QVariant Room::favoritedAtValue() const
{
    return fields::variantOf(favoritedAt());
}

} // namespace tamiro
