/*
 * Holds the latest room detail and presence sets and computes the header's values from them on
 * demand. Subscriptions made in watch() store each update and emit changed(), upon which bindings
 * call the getters again; most getters delegate to the chat_header functions. Until a detail
 * arrives they return placeholders or empty values. The room id has to be set before watch(),
 * which reads it once to choose the detail to follow.
 */
#include "screens/chat/chat_header_state.h"

#include "format/text_format.h"
#include "providers/data_providers.h"
#include "providers/presence_providers.h"
#include "screens/chat/chat_header.h"

namespace tamiro {

ChatHeaderState::ChatHeaderState(QObject *parent)
    : QObject(parent)
{
}

void ChatHeaderState::setRoomId(qint64 roomId)
{
    if (m_roomId == roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
    emit changed();
}

void ChatHeaderState::setWide(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    emit wideChanged();
    emit changed();
}

void ChatHeaderState::watch(ProviderContainer &c)
{
    m_subscriptions.push_back(c.listen(
        roomDetailProvider(m_roomId),
        [this](const AsyncValue<RoomDetail> &detail) {
            // An update without data leaves the last detail in place, so the header does not fall
            // back to its placeholders.
            if (detail.hasData())
                setRoomDetail(detail.value());
            // Runs after the detail is stored, so a listener of detailSettled() can already read
            // it. The flag makes the signal fire once, for a failed first read as well.
            if (!detail.isLoading() && !m_detailSettled) {
                m_detailSettled = true;
                emit detailSettled();
            }
        },
        true));
    m_subscriptions.push_back(c.listen(
        onlineUsersProvider,
        [this](const QSet<qint64> &online) {
            m_online = online;
            emit changed();
        },
        true));
    m_subscriptions.push_back(c.listen(
        awayUsersProvider,
        [this](const QSet<qint64> &away) {
            m_away = away;
            emit changed();
        },
        true));
}

void ChatHeaderState::setRoomDetail(std::optional<RoomDetail> detail)
{
    if (m_detail == detail)
        return;
    // Compared before the move below overwrites the old detail. A missing detail on either side
    // counts as a change, and the short-circuit keeps both dereferences valid.
    const bool membersChanged = !m_detail || !detail || m_detail->members() != detail->members();
    m_detail = std::move(detail);
    // `this->` is needed because the local bool hides the signal of the same name. Receivers
    // already see the new detail.
    if (membersChanged)
        emit this->membersChanged();
    emit changed();
}

QString ChatHeaderState::title() const
{
    return m_detail ? chat_header::title(m_detail->room(), m_wide) : QStringLiteral("チャット");
}

QString ChatHeaderState::directPartnerLine() const
{
    if (!m_detail || !m_wide || !m_detail->room().isDirect())
        return QString();
    const auto partner = m_detail->room().partner();
    // Partner 42 gives "@u42".
    return partner ? QStringLiteral("@u") + QString::number(partner->id()) : QString();
}

QString ChatHeaderState::descriptionLine() const
{
    if (!m_detail || m_detail->room().type() != u"group")
        return QString();
    // The limit is 50 in the wide layout and 40 in the narrow one; no value from truncate()
    // becomes an empty line.
    return format::truncate(m_detail->room().description(), m_wide ? 50 : 40).value_or(QString());
}

QString ChatHeaderState::subtitle() const
{
    if (!m_detail)
        return QString();
    return chat_header::subtitleFor(m_detail->room(), memberCount(), m_online, m_away);
}

bool ChatHeaderState::showOnlineDot() const
{
    return m_detail && chat_header::shouldShowOnlineDot(m_detail->room(), m_online);
}

int ChatHeaderState::memberCount() const
{
    // Counts the detail's member list, so the subtitle and the menu show the same number; 0 before
    // a detail arrives.
    return m_detail ? int(m_detail->members().size()) : 0;
}

bool ChatHeaderState::showMembersAction() const
{
    return m_detail && !m_detail->room().isDirect();
}

bool ChatHeaderState::showSettingsAction() const
{
    return m_detail && m_detail->room().type() == u"group";
}

QString ChatHeaderState::backTarget() const
{
    // Without a detail the room's kind is unknown, so back leads to the general room list.
    return m_detail ? chat_header::backTarget(m_detail->room()) : QStringLiteral("/rooms");
}

QVariantList ChatHeaderState::menuEntries() const
{
    if (!m_detail)
        return {};
    return chat_header::menuEntries(m_detail->room(), memberCount(), m_roomId);
}

QVariant ChatHeaderState::roomDetailValue() const
{
    return m_detail ? QVariant::fromValue(*m_detail) : QVariant();
}

} // namespace tamiro
