#include "screens/chat/chat_screen_state.h"

#include "models/parse.h"
#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/data_providers.h"
#include "providers/presence_providers.h"
#include "providers/provider_container.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_header.h"
#include "screens/chat/composer_hooks.h"
#include "screens/chat/message_composer_state.h"
#include "screens/chat/message_format.h"
#include "screens/chat/timeline_model.h"
#include "services/drafts/draft_storage.h"
#include "services/log.h"
#include "services/mobile_api_service.h"
#include "services/realtime/realtime_event.h"
#include "services/realtime/realtime_service.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QVariantMap>

#include <stdexcept>

namespace tamiro {

namespace {

const QString chatTag = QStringLiteral("[Chat]");

QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// A JSON number without fraction, as the service writes ids.
std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!isJsonInteger(value))
        return std::nullopt;
    return parseInt(value);
}

} // namespace

ChatScreenState::ChatScreenState(QObject *parent)
    : ChatScreenState(AppScope::container(), ChatScreenOptions{}, parent)
{
}

ChatScreenState::ChatScreenState(ProviderContainer *container, ChatScreenOptions options,
                                 QObject *parent)
    : QObject(parent)
    , m_container(container)
    , m_options(options)
    , m_timeline(new TimelineModel(this))
{
    m_receiptTimer.setInterval(m_options.receiptInterval);
    connect(&m_receiptTimer, &QTimer::timeout, this, [this] { loadReceipts(); });
    m_highlightTimer.setSingleShot(true);
    m_highlightTimer.setInterval(m_options.highlightDuration);
    connect(&m_highlightTimer, &QTimer::timeout, this, [this] { setHighlighted(std::nullopt); });
}

ChatScreenState::~ChatScreenState()
{
    // Closing the screen: no more timers, events or cell listeners; the room's channel goes
    // (also when another part of the application wanted it: subscriptions are not counted).
    m_receiptTimer.stop();
    m_highlightTimer.stop();
    disconnect(m_eventConnection);
    m_subscriptions.clear();
    if (m_started && m_realtime && m_roomId > 0)
        m_realtime->unsubscribeRoom(m_roomId);
}

void ChatScreenState::setRoomId(qint64 roomId)
{
    if (m_started || m_roomId == roomId)
        return;
    m_roomId = roomId;
    emit roomIdChanged();
}

void ChatScreenState::setMessageId(qint64 messageId)
{
    if (m_messageId == messageId)
        return;
    m_messageId = messageId;
    emit messageIdChanged();
    // Before the first page is in, the first load takes the target from here.
    if (m_started && !m_loading && messageId > 0)
        focusOn(messageId);
}

bool ChatScreenState::empty() const
{
    return !m_loading && m_timeline->isEmpty();
}

void ChatScreenState::setWide(bool wide)
{
    if (m_wide == wide)
        return;
    m_wide = wide;
    emit wideChanged();
    emit headerChanged();
}

std::optional<QString> ChatScreenState::tenant() const
{
    if (!m_container)
        return std::nullopt;
    return m_container->read(currentTenantCodeProvider);
}

// --- start and the context it watches -------------------------------------------------------

void ChatScreenState::start()
{
    if (m_started)
        return;
    if (!m_container || m_roomId <= 0) {
        logLine(chatTag, QStringLiteral("conversation not started: no container or room"));
        return;
    }
    m_started = true;
    ProviderContainer &c = *m_container;
    m_realtime = c.read(realtimeServiceProvider);

    QPointer<ProviderContainer> scope(m_container);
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
    m_receiptTimer.start();
}

void ChatScreenState::watchContext()
{
    ProviderContainer &c = *m_container;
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
    m_subscriptions.push_back(c.listen(
        roomDetailProvider(m_roomId),
        [this](const AsyncValue<RoomDetail> &detail) {
            if (detail.hasData())
                setRoomDetail(detail.value());
            if (!detail.isLoading() && !m_detailSettled) {
                m_detailSettled = true;
                if (m_detailGate && m_detailGate->isActive())
                    m_detailGate->start(0);
                emit roomDetailSettled();
            }
        },
        true));
    m_subscriptions.push_back(c.listen(
        onlineUsersProvider,
        [this](const QSet<qint64> &online) {
            m_online = online;
            emit headerChanged();
        },
        true));
    m_subscriptions.push_back(c.listen(
        awayUsersProvider,
        [this](const QSet<qint64> &away) {
            m_away = away;
            emit headerChanged();
        },
        true));
    // A focus request from elsewhere (the pinned list) while the screen is open. Before the
    // first page is in, the first load picks it up.
    m_subscriptions.push_back(
        c.listen(pendingFocusMessageProvider, [this](const std::optional<qint64> &id) {
            if (!id || m_loading || !m_container)
                return;
            pendingFocusMessageProvider.controller(*m_container).set(std::nullopt);
            focusOn(*id);
        }));
}

void ChatScreenState::setRoomDetail(std::optional<RoomDetail> detail)
{
    if (m_detail == detail)
        return;
    const bool membersChanged = !m_detail || !detail || m_detail->members() != detail->members();
    m_detail = std::move(detail);
    if (membersChanged) {
        m_timeline->setMembers(m_detail ? std::optional(m_detail->members()) : std::nullopt);
        if (m_composer)
            m_composer->setCandidates(mentionCandidates());
        emit mentionCandidatesChanged();
    }
    emit headerChanged();
}

// --- loading ----------------------------------------------------------------------------

QCoro::Task<> ChatScreenState::loadInitial()
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        co_return; // the progress ring stays
    if (!m_detailSettled && m_detailGate) {
        const std::shared_ptr<QTimer> gate = m_detailGate;
        co_await *gate;
        if (!self || !m_container)
            co_return;
    }
    m_timeline->setLastReadAtOpen(m_detail ? m_detail->lastReadMessageId() : std::nullopt);

    std::exception_ptr failure;
    try {
        const auto api = m_container->read(mobileApiProvider);
        const MessagePage page = co_await api->fetchMessages(*tenant, m_roomId);
        if (!self)
            co_return;
        m_timeline->setMessages(page.messages());
        setHasMore(page.hasMore());
        setLoading(false);
        emit emptyChanged();

        co_await markRead();
        if (!self)
            co_return;
        co_await loadReceipts();
        if (!self)
            co_return;
        subscribeRealtime();

        std::optional<qint64> target;
        if (m_messageId > 0)
            target = m_messageId;
        else if (m_container)
            target = m_container->read(pendingFocusMessageProvider);
        if (target) {
            if (m_container && m_container->read(pendingFocusMessageProvider) == target)
                pendingFocusMessageProvider.controller(*m_container).set(std::nullopt);
            focusOn(*target);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !self)
        co_return;
    setLoading(false);
    emit emptyChanged();
    showError(QStringLiteral("メッセージ取得に失敗: "), describe(failure));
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
        const auto api = m_container->read(mobileApiProvider);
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
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    const std::optional<qint64> largest = m_timeline->largestId();
    if (!tenant || !largest)
        co_return;
    QPointer<ProviderContainer> scope(m_container);
    if (!scope)
        co_return;
    try {
        co_await scope->read(mobileApiProvider)->markRead(*tenant, m_roomId, *largest);
        // The unread counts elsewhere changed at the service, open screen or not.
        if (scope) {
            scope->invalidate(roomsProvider);
            scope->invalidate(dmListProvider);
        }
    } catch (...) {
        // Silent by design: the next new message marks read again.
    }
}

QCoro::Task<> ChatScreenState::loadReceipts()
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        co_return;
    try {
        const QList<QJsonObject> answer =
            co_await m_container->read(mobileApiProvider)->fetchReceipts(*tenant, m_roomId);
        if (!self)
            co_return;
        QHash<qint64, qint64> receipts;
        for (const QJsonObject &entry : answer) {
            const auto user = jsonInteger(entry.value(QStringLiteral("user_id")));
            const auto lastRead = jsonInteger(entry.value(QStringLiteral("last_read_message_id")));
            if (user && lastRead)
                receipts.insert(*user, *lastRead);
        }
        m_timeline->setReceipts(receipts);
    } catch (...) {
        // Silent: the previous receipts remain.
    }
}

std::optional<qint64> ChatScreenState::lastReadAtOpen() const
{
    return m_timeline->lastReadAtOpen();
}

QHash<qint64, qint64> ChatScreenState::receipts() const
{
    return m_timeline->receipts();
}

// --- focus ------------------------------------------------------------------------------

void ChatScreenState::jumpToMessage(qint64 id)
{
    focusOn(id);
}

void ChatScreenState::focusOn(qint64 id)
{
    doJump(id);
}

QCoro::Task<> ChatScreenState::doJump(qint64 id)
{
    QPointer self(this);
    if (m_lastFocusTarget == id)
        co_return;
    m_lastFocusTarget = id;
    for (int page = 0; page < m_options.jumpOlderPages; ++page) {
        if (m_timeline->contains(id) || !m_hasMore || m_loadingOlder)
            break;
        co_await loadOlderPage();
        if (!self)
            co_return;
    }
    const int row = m_timeline->rowOf(id);
    if (row < 0)
        co_return;
    // The list positions any model row directly, so one request replaces estimating offsets.
    emit scrollToRowRequested(row, true);
    setHighlighted(id);
    m_highlightTimer.start();
}

void ChatScreenState::setHighlighted(std::optional<qint64> id)
{
    if (m_highlighted == id)
        return;
    m_highlighted = id;
    m_timeline->setHighlightedId(id);
    emit highlightedMessageIdChanged();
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
    m_realtime->subscribeRoom(m_roomId);
}

void ChatScreenState::handleRealtime(const RealtimeEvent &event)
{
    if (event.channel != RealtimeService::roomChannelPrefix + QString::number(m_roomId))
        return;
    handleEvent(event.event, event.data);
}

void ChatScreenState::handleEvent(const QString &event, const QJsonObject &data)
{
    auto is = [&event](QStringView dotted, QStringView className) {
        return event == dotted || event == className;
    };
    // Any record that cannot be read makes the event count for nothing.
    try {
        if (is(u"message.sent", u"App\\Events\\Chat\\MessageSent")) {
            const auto json = data.value(QStringLiteral("message"));
            if (!json.isObject())
                return;
            const ChatMessage message = ChatMessage::fromJson(json.toObject());
            if (m_timeline->contains(message.id()))
                return;
            const bool wasEmpty = empty();
            m_timeline->append(message);
            if (wasEmpty)
                emit emptyChanged();
            markRead();
            loadReceipts();
        } else if (is(u"message.updated", u"App\\Events\\Chat\\MessageUpdated")) {
            const auto json = data.value(QStringLiteral("message"));
            if (!json.isObject())
                return;
            const ChatMessage received = ChatMessage::fromJson(json.toObject());
            const auto current = m_timeline->messageById(received.id());
            if (!current)
                return;
            m_timeline->replace(
                current->copyWith({.body = received.body(), .editedAt = received.editedAt()}));
        } else if (is(u"message.deleted", u"App\\Events\\Chat\\MessageDeleted")) {
            const auto id = jsonInteger(data.value(QStringLiteral("message_id")));
            if (!id)
                return;
            m_timeline->removeId(*id);
            if (m_timeline->isEmpty())
                emit emptyChanged();
        } else if (is(u"reaction.toggled", u"App\\Events\\Chat\\ReactionToggled")) {
            const auto id = jsonInteger(data.value(QStringLiteral("message_id")));
            const QJsonValue list = data.value(QStringLiteral("reactions"));
            if (!id || !(list.isUndefined() || list.isNull() || list.isArray()))
                return;
            const auto current = m_timeline->messageById(*id);
            if (!current)
                return;
            QList<ReactionSummary> reactions;
            for (const QJsonObject &r : asListOfMap(list))
                reactions.append(ReactionSummary::fromJson(r));
            m_timeline->replace(current->copyWith({.reactionSummary = reactions}));
        } else if (is(u"pin.toggled", u"App\\Events\\Chat\\PinToggled")) {
            const auto id = jsonInteger(data.value(QStringLiteral("message_id")));
            if (!id)
                return;
            if (const auto current = m_timeline->messageById(*id))
                m_timeline->replace(PinChange::fromJson(data).applyTo(*current));
        }
    } catch (const std::exception &e) {
        logError(chatTag, QStringLiteral("event ignored: ") + event, e);
    }
}

// --- actions ----------------------------------------------------------------------------

void ChatScreenState::showError(const QString &prefix, const QString &error)
{
    emit snackbar(prefix + error);
}

void ChatScreenState::send(const QString &body, const QStringList &files)
{
    sendMessage(body, files);
}

QCoro::Task<bool> ChatScreenState::sendMessage(QString body, QStringList files)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    const QString trimmed = body.trimmed();
    if (!tenant || (trimmed.isEmpty() && files.isEmpty()))
        co_return false;
    const std::optional<qint64> quoteId =
        m_quoteTarget ? std::optional(m_quoteTarget->id()) : std::nullopt;
    // Named, not a conditional inside the awaited call: GCC 12 destroys a temporary of a
    // ?: expression twice when the full expression also awaits, which freed the body text
    // while the request still held it.
    const std::optional<QString> text =
        trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    std::exception_ptr failure;
    try {
        const auto api = m_container->read(mobileApiProvider);
        const ChatMessage answer =
            co_await api->postMessage(*tenant, m_roomId, files, text, quoteId);
        if (!self)
            co_return false;
        // The live event may have brought it first: one entry either way.
        if (!m_timeline->replace(answer)) {
            const bool wasEmpty = empty();
            m_timeline->append(answer);
            if (wasEmpty)
                emit emptyChanged();
        }
        clearQuoteTarget();
        emit sent();
        markRead();
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showError(QStringLiteral("送信に失敗: "), describe(failure));
    co_return false;
}

void ChatScreenState::editMessage(qint64 id, const QString &body)
{
    doEdit(id, body);
}

QCoro::Task<> ChatScreenState::doEdit(qint64 id, QString body)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    const QString text = body.trimmed();
    if (!tenant || text.isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        // Sent as written: the edit field shows the stored tokens.
        const ChatMessage answer =
            co_await m_container->read(mobileApiProvider)->editMessage(*tenant, id, text);
        if (!self)
            co_return;
        if (const auto current = m_timeline->messageById(id)) {
            m_timeline->replace(
                current->copyWith({.body = answer.body(), .editedAt = answer.editedAt()}));
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showError(QStringLiteral("編集失敗: "), describe(failure));
}

void ChatScreenState::deleteMessage(qint64 id)
{
    doDelete(id);
}

QCoro::Task<> ChatScreenState::doDelete(qint64 id)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        co_return;
    std::exception_ptr failure;
    try {
        co_await m_container->read(mobileApiProvider)->deleteMessage(*tenant, id);
        if (!self)
            co_return;
        m_timeline->removeId(id);
        if (m_timeline->isEmpty())
            emit emptyChanged();
        if (m_quoteTarget && m_quoteTarget->id() == id)
            clearQuoteTarget();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showError(QStringLiteral("削除に失敗: "), describe(failure));
}

void ChatScreenState::togglePin(qint64 id)
{
    doTogglePin(id);
}

QCoro::Task<> ChatScreenState::doTogglePin(qint64 id)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        co_return;
    std::exception_ptr failure;
    try {
        const PinChange answer =
            co_await m_container->read(mobileApiProvider)->togglePin(*tenant, id);
        if (!self)
            co_return;
        if (const auto current = m_timeline->messageById(id))
            m_timeline->replace(answer.applyTo(*current));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showError(QStringLiteral("ピン留めに失敗: "), describe(failure));
}

void ChatScreenState::toggleReaction(qint64 id, const QString &emoji)
{
    doToggleReaction(id, emoji);
}

QCoro::Task<> ChatScreenState::doToggleReaction(qint64 id, QString emoji)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant || emoji.isEmpty())
        co_return;
    std::exception_ptr failure;
    try {
        const QList<ReactionSummary> reactions =
            co_await m_container->read(mobileApiProvider)->toggleReaction(*tenant, id, emoji);
        if (!self)
            co_return;
        if (const auto current = m_timeline->messageById(id))
            m_timeline->replace(current->copyWith({.reactionSummary = reactions}));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showError(QStringLiteral("リアクションに失敗: "), describe(failure));
}

void ChatScreenState::vote(qint64 id, int optionIndex)
{
    doVote(id, optionIndex);
}

QCoro::Task<> ChatScreenState::doVote(qint64 id, int optionIndex)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    const auto message = m_timeline->messageById(id);
    if (!tenant || !message || !message->poll())
        co_return;
    const qint64 pollId = message->poll()->id();
    std::exception_ptr failure;
    try {
        const QMap<qint64, PollOption> tally =
            co_await m_container->read(mobileApiProvider)->votePoll(*tenant, pollId, optionIndex);
        if (!self)
            co_return;
        const auto current = m_timeline->messageById(id);
        if (current && current->poll())
            m_timeline->replace(current->copyWith({.poll = current->poll()->withTally(tally)}));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showError(QStringLiteral("投票に失敗: "), describe(failure));
}

void ChatScreenState::createPoll(const QString &question, const QStringList &options, bool multiple)
{
    doCreatePoll(question, options, multiple);
}

QCoro::Task<> ChatScreenState::doCreatePoll(QString question, QStringList options, bool multiple)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        co_return;
    std::exception_ptr failure;
    try {
        // The new poll message arrives through the live event like any other message.
        co_await m_container->read(mobileApiProvider)
            ->createPoll(*tenant, m_roomId, question, options, multiple);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showError(QStringLiteral("投票作成に失敗: "), describe(failure));
}

void ChatScreenState::deleteAttachment(qint64 messageId, qint64 attachmentId)
{
    doDeleteAttachment(messageId, attachmentId);
}

QCoro::Task<> ChatScreenState::doDeleteAttachment(qint64 messageId, qint64 attachmentId)
{
    QPointer self(this);
    const std::optional<QString> tenant = this->tenant();
    if (!tenant)
        co_return;
    std::exception_ptr failure;
    try {
        co_await m_container->read(mobileApiProvider)->deleteAttachment(*tenant, attachmentId);
        if (!self)
            co_return;
        if (const auto current = m_timeline->messageById(messageId)) {
            QList<MessageAttachment> remaining = current->attachments();
            remaining.removeIf(
                [attachmentId](const MessageAttachment &a) { return a.id() == attachmentId; });
            m_timeline->replace(current->copyWith({.attachments = remaining}));
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showError(QStringLiteral("添付削除失敗: "), describe(failure));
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

// --- header and QML values ----------------------------------------------------------------

QString ChatScreenState::title() const
{
    return m_detail ? chat_header::title(m_detail->room(), m_wide) : QStringLiteral("チャット");
}

QString ChatScreenState::directPartnerLine() const
{
    if (!m_detail || !m_wide || !m_detail->room().isDirect())
        return QString();
    const auto partner = m_detail->room().partner();
    return partner ? QStringLiteral("@u") + QString::number(partner->id()) : QString();
}

QString ChatScreenState::descriptionLine() const
{
    if (!m_detail || m_detail->room().type() != u"group")
        return QString();
    return chat_detail::truncate(m_detail->room().description(), m_wide ? 50 : 40)
        .value_or(QString());
}

QString ChatScreenState::subtitle() const
{
    if (!m_detail)
        return QString();
    return chat_header::subtitleFor(m_detail->room(), memberCount(), m_online, m_away);
}

bool ChatScreenState::showOnlineDot() const
{
    return m_detail && chat_header::shouldShowOnlineDot(m_detail->room(), m_online);
}

int ChatScreenState::memberCount() const
{
    return m_detail ? int(m_detail->members().size()) : 0;
}

bool ChatScreenState::showMembersAction() const
{
    return m_detail && !m_detail->room().isDirect();
}

bool ChatScreenState::showSettingsAction() const
{
    return m_detail && m_detail->room().type() == u"group";
}

QString ChatScreenState::backTarget() const
{
    return m_detail ? chat_header::backTarget(m_detail->room()) : QStringLiteral("/rooms");
}

QVariantList ChatScreenState::menuEntries() const
{
    if (!m_detail)
        return {};
    return chat_header::menuEntries(m_detail->room(), memberCount(), m_roomId);
}

QVariant ChatScreenState::roomDetailValue() const
{
    return m_detail ? QVariant::fromValue(*m_detail) : QVariant();
}

QList<MentionMember> ChatScreenState::mentionCandidates() const
{
    QList<MentionMember> candidates;
    if (!m_detail)
        return candidates;
    for (const RoomMember &member : m_detail->members())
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
