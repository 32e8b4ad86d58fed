// The message actions of ChatScreenState (send, edit, delete, pin, react, vote, create a poll,
// delete an attachment). Each is one call through runAction: without a tenant nothing happens;
// the answer is applied only if the screen is still open, through the same rules as the live
// events where there is one; a failure shows its prefix followed by the error's text.

#include "screens/chat/chat_screen_state.h"

#include "screens/chat/chat_event_reducer.h"
#include "screens/chat/timeline_model.h"
#include "services/mobile_api_service.h"

namespace tamiro {

void ChatScreenState::send(const QString &body, const QStringList &files)
{
    sendMessage(body, files);
}

QCoro::Task<bool> ChatScreenState::sendMessage(QString body, QStringList files)
{
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty() && files.isEmpty())
        co_return false;
    const qint64 roomId = m_roomId;
    const std::optional<qint64> quoteId =
        m_quoteTarget ? std::optional(m_quoteTarget->id()) : std::nullopt;
    // Named, not a conditional inside the awaited call: GCC 12 destroys a temporary of a
    // ?: expression twice when the full expression also awaits, which freed the body text
    // while the request still held it. The same goes for everything handed to the runner.
    const std::optional<QString> text =
        trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    auto post = [roomId, files, text, quoteId](MobileApiService &api, QString tenant) {
        return api.postMessage(tenant, roomId, files, text, quoteId);
    };
    auto place = [this](const ChatMessage &answer) {
        // The live event may have brought it first: one entry either way.
        if (!m_timeline->replace(answer))
            apply({.kind = TimelineChange::Kind::Append, .message = answer});
        clearQuoteTarget();
        emit sent();
        markRead();
    };
    const QString prefix = QStringLiteral("送信に失敗: ");
    const bool sentOk = co_await runAction(prefix, std::move(post), std::move(place));
    co_return sentOk;
}

void ChatScreenState::editMessage(qint64 id, const QString &body)
{
    const QString text = body.trimmed();
    if (text.isEmpty())
        return;
    // Sent as written: the edit field shows the stored tokens.
    runAction(
        QStringLiteral("編集失敗: "),
        [id, text](MobileApiService &api, QString tenant) {
            return api.editMessage(tenant, id, text);
        },
        [this](const ChatMessage &answer) { apply(reduce(MessageUpdatedEvent{answer})); });
}

void ChatScreenState::deleteMessage(qint64 id)
{
    runAction(
        QStringLiteral("削除に失敗: "),
        [id](MobileApiService &api, QString tenant) { return api.deleteMessage(tenant, id); },
        [this, id] { apply(reduce(MessageDeletedEvent{id})); });
}

void ChatScreenState::togglePin(qint64 id)
{
    // The service decides whether it is pinned now; everyone else hears it as an event.
    runAction(
        QStringLiteral("ピン留めに失敗: "),
        [id](MobileApiService &api, QString tenant) { return api.togglePin(tenant, id); },
        [this, id](const PinChange &pin) {
            apply(reduce(PinToggledEvent{id, pin}));
        });
}

void ChatScreenState::toggleReaction(qint64 id, const QString &emoji)
{
    if (emoji.isEmpty())
        return;
    runAction(
        QStringLiteral("リアクションに失敗: "),
        [id, emoji](MobileApiService &api, QString tenant) {
            return api.toggleReaction(tenant, id, emoji);
        },
        [this, id](const QList<ReactionSummary> &reactions) {
            apply(reduce(ReactionToggledEvent{id, reactions}));
        });
}

void ChatScreenState::vote(qint64 id, int optionIndex)
{
    const auto message = m_timeline->messageById(id);
    if (!message || !message->poll())
        return;
    const qint64 pollId = message->poll()->id();
    runAction(
        QStringLiteral("投票に失敗: "),
        [pollId, optionIndex](MobileApiService &api, QString tenant) {
            return api.votePoll(tenant, pollId, optionIndex);
        },
        [this, id](const QMap<qint64, PollOption> &tally) {
            const auto current = m_timeline->messageById(id);
            if (current && current->poll())
                m_timeline->replace(current->copyWith({.poll = current->poll()->withTally(tally)}));
        });
}

void ChatScreenState::createPoll(const QString &question, const QStringList &options, bool multiple)
{
    // The new poll message arrives through the live event like any other message.
    const qint64 roomId = m_roomId;
    runAction(
        QStringLiteral("投票作成に失敗: "),
        [roomId, question, options, multiple](MobileApiService &api, QString tenant) {
            return api.createPoll(tenant, roomId, question, options, multiple);
        },
        [](const ChatMessage &) {});
}

void ChatScreenState::deleteAttachment(qint64 messageId, qint64 attachmentId)
{
    runAction(
        QStringLiteral("添付削除失敗: "),
        [attachmentId](MobileApiService &api, QString tenant) {
            return api.deleteAttachment(tenant, attachmentId);
        },
        [this, messageId, attachmentId] {
            const auto current = m_timeline->messageById(messageId);
            if (!current)
                return;
            QList<MessageAttachment> remaining = current->attachments();
            remaining.removeIf(
                [attachmentId](const MessageAttachment &a) { return a.id() == attachmentId; });
            m_timeline->replace(current->copyWith({.attachments = remaining}));
        });
}

} // namespace tamiro
