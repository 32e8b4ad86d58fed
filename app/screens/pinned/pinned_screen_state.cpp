/*
 * Builds the pinned rows from two independent loads, the messages and the room's members. Each
 * listener stores its part and calls showRows(), which rebuilds the rows from what has arrived so
 * far, so either may come first. Events on the room's channel only invalidate the messages, and
 * the new list returns through the same listener.
 */
#include "screens/pinned/pinned_screen_state.h"

#include "format/time_format.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "screens/chat/message_format.h"
#include "screens/chat/message_presenter.h"
#include "services/realtime/chat_event.h"
#include "services/realtime/realtime_event.h"

namespace tamiro {

namespace {

QByteArrayList pinnedRoles()
{
    return {"messageId", "authorName", "avatarUrl", "bodyText", "pinnedText"};
}

} // namespace

PinnedScreenState::PinnedScreenState(QObject *parent)
    : SideListState(pinnedRoles(), nullptr, parent)
{
}

PinnedScreenState::PinnedScreenState(ProviderContainer *container, qint64 roomId, QObject *parent)
    : PinnedScreenState(parent)
{
    // onStart() uses the container and the room id, so both must be in place before start().
    setContainerObject(container);
    setRoomId(roomId);
    start();
}

PinnedScreenState::~PinnedScreenState() = default;

QVariantMap PinnedScreenState::pinnedRow(const ChatMessage &message,
                                         const QHash<qint64, QString> &names,
                                         std::optional<qint64> ownId)
{
    // A message without a pin time gets an empty pinnedText, and one without a body an empty
    // bodyText.
    const std::optional<QDateTime> pinnedAt = message.pinnedAt();
    return {
        {QStringLiteral("messageId"), message.id()},
        {QStringLiteral("authorName"), MessagePresenter::authorName(message)},
        {QStringLiteral("avatarUrl"), MessagePresenter::avatarUrl(message)},
        {QStringLiteral("bodyText"),
         expandMentions(message.body().value_or(QString()), names, ownId)},
        {QStringLiteral("pinnedText"),
         pinnedAt ? format::formatMonthDayTime(*pinnedAt) : QString()},
    };
}

void PinnedScreenState::onStart()
{
    ProviderContainer &c = *container();
    m_list = c.listen(
        pinnedMessagesProvider(roomId()),
        [this](const AsyncValue<QList<ChatMessage>> &value) {
            // The whole state is kept, not just the list, because the member listener calls
            // showRows() again and needs the current state to show.
            m_value = value;
            showRows();
        },
        true);
    // Member names turn mention tokens back into "@name"; until they arrive the tokens stay.
    m_detail = c.listen(
        roomDetailProvider(roomId()),
        [this](const AsyncValue<RoomDetail> &detail) {
            // A detail without a value keeps the names already known, so shown mentions do not
            // fall back to tokens.
            if (!detail.hasValue())
                return;
            m_members = detail.value()->members();
            showRows();
        },
        true);
    followRoom();
}

void PinnedScreenState::showRows()
{
    const MentionNames names = m_members ? MessagePresenter::namesOf(*m_members) : MentionNames();
    const std::optional<qint64> ownId = container()->read(signedInUserIdProvider);
    // The row builder borrows names and ownId by reference, so it must run before this method
    // returns.
    show<QList<ChatMessage>>(m_value, [&](const QList<ChatMessage> &messages) {
        QList<QVariantMap> rows;
        rows.reserve(messages.size());
        for (const ChatMessage &message : messages)
            rows << pinnedRow(message, names, ownId);
        return rows;
    });
}

void PinnedScreenState::onRoomEvent(const RealtimeEvent &event)
{
    // The channel is compared first, so an event from another room never reloads this list.
    if (roomIdOfChannel(event.channel) != roomId())
        return;
    switch (chatEventKind(event.event)) {
    case ChatEventKind::PinToggled:
    case ChatEventKind::MessageUpdated:
    case ChatEventKind::MessageDeleted:
        container()->invalidate(pinnedMessagesProvider(roomId()));
        break;
    // Other kinds leave the list alone; a newly sent message, for example, matters here only once
    // it is pinned, which arrives as PinToggled.
    default:
        break;
    }
}

void PinnedScreenState::open(qint64 messageId)
{
    ProviderContainer *c = container();
    if (!c)
        return;
    // Set before navigating, so that the id is already waiting when the conversation opens.
    pendingFocusMessageProvider.controller(*c).set(messageId);
    c->read(routerProvider)->go(QStringLiteral("/rooms/") + QString::number(roomId()));
}

} // namespace tamiro
