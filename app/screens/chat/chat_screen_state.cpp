#include "screens/chat/chat_screen_state.h"

#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_event_reducer.h"
#include "screens/chat/chat_header_state.h"
#include "screens/chat/composer_hooks.h"
#include "screens/chat/message_composer_state.h"
#include "screens/chat/message_jump.h"
#include "screens/chat/read_tracker.h"
#include "screens/chat/timeline_model.h"
#include "services/drafts/draft_storage.h"
#include "services/log.h"
#include "services/mobile_api_service.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_service.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTimerEvent>
#include <QVariantMap>

#include <stdexcept>
#include <utility>

namespace tamiro {

namespace {
const QString chatTag = QStringLiteral("Chat");
} // namespace

ChatScreenState::ChatScreenState(QObject *parent)
    : ChatScreenState(nullptr, ChatScreenOptions{}, parent)
{
}

ChatScreenState::ChatScreenState(ProviderContainer *container, ChatScreenOptions options,
                                 QObject *parent)
    : ScreenState(container, parent)
    , m_options(options)
    , m_timeline(new TimelineModel(this))
    , m_header(new ChatHeaderState(this))
{
    connect(m_header, &ChatHeaderState::membersChanged, this, &ChatScreenState::onMembersChanged);
    MessageJump::OlderPages pages{[this] { return m_hasMore && !m_loadingOlder; },
                                  [this] { return loadOlderPage(); }};
    m_jump = new MessageJump(m_timeline, std::move(pages), m_options.highlightDuration,
                             m_options.jumpOlderPages, this);
    connect(m_jump, &MessageJump::scrollToRowRequested, this,
            &ChatScreenState::scrollToRowRequested);
    connect(m_jump, &MessageJump::highlightedChanged, this,
            &ChatScreenState::highlightedMessageIdChanged);
}

ChatScreenState::~ChatScreenState()
{
    // Closing the screen: no more timers, events or cell listeners. The room's channel stays
    // as long as someone else (the shell) still holds it.
    disconnect(m_eventConnection);
    m_subscriptions.clear();
    m_lease.release();
}

void ChatScreenState::setRoomId(qint64 roomId)
{
    if (isStarted() || m_roomId == roomId)
        return;
    m_roomId = roomId;
    m_header->setRoomId(roomId);
    emit roomIdChanged();
}

void ChatScreenState::setMessageId(qint64 messageId)
{
    if (m_messageId == messageId)
        return;
    m_messageId = messageId;
    emit messageIdChanged();
    // Before the first page is in, the first load takes the target from here.
    if (isStarted() && !m_loading && messageId > 0)
        m_jump->jumpTo(messageId);
}

int ChatScreenState::highlightDurationMs() const
{
    return int(m_options.highlightDuration.count());
}

void ChatScreenState::setHighlightDurationMs(int ms)
{
    if (ms <= 0 || ms == highlightDurationMs())
        return;
    m_options.highlightDuration = std::chrono::milliseconds(ms);
    m_jump->setHighlightDuration(m_options.highlightDuration);
    emit highlightDurationChanged();
}

bool ChatScreenState::empty() const
{
    return !m_loading && m_timeline->isEmpty();
}

// --- start and the context it watches -------------------------------------------------------

void ChatScreenState::onStart()
{
    if (m_roomId <= 0) {
        logLine(chatTag, QStringLiteral("conversation not started: no room"));
        return;
    }
    ProviderContainer &c = *container();
    m_realtime = c.read(realtimeServiceProvider);

    QPointer<ProviderContainer> scope(&c);
    const qint64 roomId = m_roomId;
    m_timeline->setAttachmentUrlBuilder([scope](qint64 attachmentId) {
        if (!scope)
            return QString();
        const auto tenant = scope->read(currentTenantCodeProvider);
        return tenant ? scope->read(mobileApiProvider)->attachmentUrl(*tenant, attachmentId)
                      : QString();
    });

    m_detailGate = std::shared_ptr<QTimer>(new QTimer, [](QTimer *t) { t->deleteLater(); });
    m_detailGate->setSingleShot(true);
    m_detailGate->setInterval(m_options.roomDetailTimeout);
    m_detailGate->start();
    // A first load still waiting at the gate ends with the screen, not at the time limit (which
    // no event loop may reach once the screen is gone): the gate expires at once, and the load
    // finds the screen gone and stops.
    connect(this, &QObject::destroyed, m_detailGate.get(), [gate = m_detailGate.get()] {
        if (!gate->isActive())
            return;
        QTimerEvent expired(gate->timerId());
        QCoreApplication::sendEvent(gate, &expired);
    });
    m_reads = new ReadTracker(&c, roomId, m_timeline, m_options.receiptInterval, this);
    watchContext();

    // The composer's send waits for ours and fails when it failed, so the composer keeps the
    // text and files of a message that did not go out.
    QPointer<ChatScreenState> self(this);
    auto send = [self](QString body, QStringList files) -> QCoro::Task<> {
        return
            [](QPointer<ChatScreenState> self, QString body, QStringList files) -> QCoro::Task<> {
                if (!self)
                    throw std::runtime_error("the conversation has closed");
                const bool ok = co_await self->sendMessage(std::move(body), std::move(files));
                if (!ok)
                    throw std::runtime_error("the message was not sent");
            }(self, std::move(body), std::move(files));
    };
    m_composer = new MessageComposerState(roomId, c.read(draftStorageProvider),
                                          composerHooks(c, std::move(send)), this);
    m_composer->setCandidates(mentionCandidates());
    m_composer->start();
    emit composerChanged();

    loadInitial();
    m_reads->startPolling();
}

void ChatScreenState::watchContext()
{
    ProviderContainer &c = *container();
    m_subscriptions.push_back(c.listen(
        signedInUserIdProvider,
        [this](const std::optional<qint64> &id) {
            if (m_selfUserId == id)
                return;
            m_selfUserId = id;
            m_timeline->setSelfUserId(id);
            emit selfUserIdChanged();
        },
        true));
    // The first load waits for the room detail (its own read marker) until it settles.
    connect(m_header, &ChatHeaderState::detailSettled, this, [this] {
        if (m_detailGate && m_detailGate->isActive())
            m_detailGate->start(0);
    });
    m_header->watch(c);
    // A focus request from elsewhere (the pinned list) while the screen is open. Before the
    // first page is in, the first load picks it up.
    m_subscriptions.push_back(
        c.listen(pendingFocusMessageProvider, [this](const std::optional<qint64> &id) {
            if (!id || m_loading || !container())
                return;
            pendingFocusMessageProvider.controller(*container()).set(std::nullopt);
            m_jump->jumpTo(*id);
        }));
}

void ChatScreenState::onMembersChanged()
{
    const std::optional<RoomDetail> detail = m_header->roomDetail();
    m_timeline->setMembers(detail ? std::optional(detail->members()) : std::nullopt);
    if (m_composer)
        m_composer->setCandidates(mentionCandidates());
    emit mentionCandidatesChanged();
}

// --- loading ----------------------------------------------------------------------------

QCoro::Task<> ChatScreenState::loadInitial()
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        co_return; // the progress ring stays
    // The page is asked for at once, beside the room detail; only showing it waits for the
    // detail, whose read marker places the divider.
    // Live from before the page is asked for: what arrives until the page is in is held back
    // and applied on top of it, so nothing said while the room opens is missed.
    subscribeRealtime();
    const auto api = this->api();
    QCoro::Task<MessagePage> pageRequest = api->fetchMessages(*tenant, m_roomId);
    if (!m_header->isDetailSettled() && m_detailGate) {
        const std::shared_ptr<QTimer> gate = m_detailGate;
        co_await *gate;
        if (!self || !container())
            co_return;
    }
    const std::optional<RoomDetail> detail = m_header->roomDetail();
    m_timeline->setLastReadAtOpen(detail ? detail->lastReadMessageId() : std::nullopt);

    std::exception_ptr failure;
    try {
        const MessagePage page = co_await std::move(pageRequest);
        if (!self)
            co_return;
        m_timeline->setMessages(page.messages());
        setHasMore(page.hasMore());
        setLoading(false);
        applyHeldBackEvents();
        emit emptyChanged();
        // The connection came back while the page loaded: the page may predate the gap.
        if (std::exchange(m_catchUpAfterLoad, false))
            catchUpNow();

        co_await markRead();
        if (!self)
            co_return;
        co_await loadReceipts();
        if (!self)
            co_return;

        ProviderContainer *c = container();
        std::optional<qint64> target;
        if (m_messageId > 0)
            target = m_messageId;
        else if (c)
            target = c->read(pendingFocusMessageProvider);
        if (target) {
            if (c && c->read(pendingFocusMessageProvider) == target)
                pendingFocusMessageProvider.controller(*c).set(std::nullopt);
            m_jump->jumpTo(*target);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    // Without the page, live events would build a history that is not the room's.
    unsubscribeRealtime();
    setLoading(false);
    emit emptyChanged();
    showFailure(QStringLiteral("メッセージ取得に失敗: "), failure);
}

void ChatScreenState::loadOlder()
{
    loadOlderPage();
}

QCoro::Task<> ChatScreenState::loadOlderPage()
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    const std::optional<qint64> oldest = m_timeline->oldestId();
    if (m_loadingOlder || !m_hasMore || !oldest || !tenant || m_loading)
        co_return;
    setLoadingOlder(true);
    try {
        const auto api = this->api();
        const MessagePage page = co_await api->fetchMessages(*tenant, m_roomId, *oldest);
        if (!self)
            co_return;
        m_timeline->prependOlder(page.messages());
        setHasMore(page.hasMore());
        setLoadingOlder(false);
    } catch (...) {
        // Silent: the next scroll near the top tries again.
        if (self)
            setLoadingOlder(false);
    }
}

QCoro::Task<> ChatScreenState::markRead()
{
    if (m_reads)
        co_await m_reads->markRead();
}

QCoro::Task<> ChatScreenState::loadReceipts()
{
    if (m_reads)
        co_await m_reads->loadReceipts();
}

std::optional<qint64> ChatScreenState::lastReadAtOpen() const
{
    return m_timeline->lastReadAtOpen();
}

QHash<qint64, qint64> ChatScreenState::receipts() const
{
    return m_timeline->receipts();
}

void ChatScreenState::jumpToMessage(qint64 id)
{
    m_jump->jumpTo(id);
}

std::optional<qint64> ChatScreenState::highlightedMessageId() const
{
    return m_jump->highlighted();
}

// --- realtime ---------------------------------------------------------------------------

void ChatScreenState::subscribeRealtime()
{
    if (m_subscribed)
        return;
    m_subscribed = true;
    disconnect(m_eventConnection);
    if (!m_realtime)
        return;
    m_eventConnection = connect(m_realtime.get(), &RealtimeService::eventReceived, this,
                                &ChatScreenState::handleRealtime);
    // Back after a lost connection (the room's channel confirmed again): fetch the gap.
    connect(m_realtime.get(), &RealtimeService::resumed, this, &ChatScreenState::catchUp);
    m_lease = m_realtime->acquireRoom(m_roomId);
}

void ChatScreenState::unsubscribeRealtime()
{
    m_subscribed = false;
    disconnect(m_eventConnection);
    if (m_realtime)
        disconnect(m_realtime.get(), &RealtimeService::resumed, this, &ChatScreenState::catchUp);
    m_lease.release();
    m_heldBackEvents.clear();
    m_catchUpAfterLoad = false;
}

void ChatScreenState::handleRealtime(const RealtimeEvent &event)
{
    if (roomIdOfChannel(event.channel) != m_roomId)
        return;
    const std::optional<ChatEvent> decoded = decodeChatEvent(event);
    if (decoded && (m_catchingUp || m_loading)) {
        m_heldBackEvents.append(*decoded);
        return;
    }
    if (decoded && apply(reduce(*decoded))) {
        markRead();
        loadReceipts();
    }
}

TimelineChange ChatScreenState::reduce(const ChatEvent &event) const
{
    return reduceChatEvent(event, [this](qint64 id) { return m_timeline->messageById(id); });
}

bool ChatScreenState::apply(const TimelineChange &change)
{
    switch (change.kind) {
    case TimelineChange::Kind::None:
        break;
    case TimelineChange::Kind::Append: {
        const bool wasEmpty = empty();
        m_timeline->append(change.message);
        if (wasEmpty)
            emit emptyChanged();
        return true;
    }
    case TimelineChange::Kind::Replace:
        m_timeline->replace(change.message);
        break;
    case TimelineChange::Kind::Remove:
        m_timeline->removeId(change.messageId);
        if (m_timeline->isEmpty())
            emit emptyChanged();
        // Deleted here, on another device or by a moderator: no reply may quote it any more.
        if (m_quoteTarget && m_quoteTarget->id() == change.messageId)
            clearQuoteTarget();
        break;
    }
    return false;
}

void ChatScreenState::setQuoteTarget(qint64 id)
{
    const auto message = m_timeline->messageById(id);
    if (!message || m_quoteTarget == message)
        return;
    m_quoteTarget = message;
    emit quoteTargetChanged();
}

void ChatScreenState::clearQuoteTarget()
{
    if (!m_quoteTarget)
        return;
    m_quoteTarget.reset();
    emit quoteTargetChanged();
}

// --- QML values ---------------------------------------------------------------------------

QList<MentionMember> ChatScreenState::mentionCandidates() const
{
    QList<MentionMember> candidates;
    const std::optional<RoomDetail> detail = m_header->roomDetail();
    if (!detail)
        return candidates;
    for (const RoomMember &member : detail->members())
        candidates.append({member.id(), member.name(), member.avatarUrl()});
    return candidates;
}

QVariantList ChatScreenState::mentionCandidatesValue() const
{
    QVariantList list;
    for (const MentionMember &m : mentionCandidates()) {
        list.append(QVariantMap{{QStringLiteral("id"), m.id},
                                {QStringLiteral("name"), m.name},
                                {QStringLiteral("avatarUrl"), m.avatarUrlText()}});
    }
    return list;
}

QVariant ChatScreenState::quoteTargetValue() const
{
    return m_quoteTarget ? QVariant::fromValue(*m_quoteTarget) : QVariant();
}

void ChatScreenState::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ChatScreenState::setHasMore(bool hasMore)
{
    if (m_hasMore == hasMore)
        return;
    m_hasMore = hasMore;
    emit hasMoreChanged();
}

void ChatScreenState::setLoadingOlder(bool loadingOlder)
{
    if (m_loadingOlder == loadingOlder)
        return;
    m_loadingOlder = loadingOlder;
    emit loadingOlderChanged();
}

} // namespace tamiro
