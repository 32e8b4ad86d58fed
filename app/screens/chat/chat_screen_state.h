#pragma once

#include "models/chat_message.h"
#include "providers/provider_container.h"
#include "screens/chat/chat_header_state.h"
#include "screens/chat/mention_member.h"
#include "screens/chat/message_composer_state.h"
#include "screens/chat/timeline_catch_up.h"
#include "screens/chat/timeline_model.h"
#include "screens/screen_state.h"
#include "services/realtime/chat_event.h"
#include "services/realtime/room_lease.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace tamiro {

class MessageJump;
class ReadTracker;
class RealtimeService;
struct RealtimeEvent;
struct TimelineChange;

// Timings of the conversation screen. The defaults are the product's; tests shorten them.
struct ChatScreenOptions {
    std::chrono::milliseconds receiptInterval{15000};   // read receipts are polled this often
    std::chrono::milliseconds highlightDuration{2000};  // a jumped-to message stays marked
    std::chrono::milliseconds roomDetailTimeout{30000}; // the first load waits this long for it
    int jumpOlderPages = 5; // how many older pages a jump may fetch to find its message
    CatchUpLimits catchUp;  // how far a catch-up after a lost connection reads back
};

// The conversation of one room: the timeline (first page, older pages, live events through
// reduceChatEvent), bringing a message into view, the quote target, the composer, and the
// message actions (send, edit, delete, pin, react, vote, create a poll, delete an attachment),
// each one call through runAction: nothing in the timeline changes before the service has
// answered, and a failure shows as a notice with the action's prefix. The header
// (ChatHeaderState), reading (ReadTracker: mark read, receipts) and the jump to a message
// (MessageJump) are parts of their own.
// Destroying it closes the screen: timers stop, the event listener ends and the lease on the
// room's channel is released.
//
// QML: `ChatScreenState { roomId: ...; messageId: ... }` starts once complete. Tests pass their
// container to the constructor and call start().
class ChatScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(qint64 messageId READ messageId WRITE setMessageId NOTIFY messageIdChanged)
    Q_PROPERTY(tamiro::TimelineModel *timeline READ timeline CONSTANT)
    Q_PROPERTY(tamiro::MessageComposerState *composer READ composer NOTIFY composerChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool loadingOlder READ loadingOlder NOTIFY loadingOlderChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(qint64 selfUserId READ selfUserIdValue NOTIFY selfUserIdChanged)
    // The title lines, status, actions and menu; the view sets its `wide`.
    Q_PROPERTY(tamiro::ChatHeaderState *header READ header CONSTANT)
    // [{id, name, avatarUrl}] every member in member order; empty without room detail.
    Q_PROPERTY(
        QVariantList mentionCandidates READ mentionCandidatesValue NOTIFY mentionCandidatesChanged)
    Q_PROPERTY(QVariant quoteTarget READ quoteTargetValue NOTIFY quoteTargetChanged)
    Q_PROPERTY(bool hasQuoteTarget READ hasQuoteTarget NOTIFY quoteTargetChanged)
    Q_PROPERTY(qint64 highlightedMessageId READ highlightedMessageIdValue NOTIFY
                   highlightedMessageIdChanged)
    // How long a jumped-to message stays marked, in ms (ChatScreenOptions::highlightDuration
    // for screens made by QML). A highlight showing now lasts this long from now.
    Q_PROPERTY(int highlightDuration READ highlightDurationMs WRITE setHighlightDurationMs NOTIFY
                   highlightDurationChanged)

public:
    // QML-created screens use the application's container.
    explicit ChatScreenState(QObject *parent = nullptr);
    ChatScreenState(ProviderContainer *container, ChatScreenOptions options = {},
                    QObject *parent = nullptr);
    ~ChatScreenState() override;

    qint64 roomId() const { return m_roomId; }
    // Set once, before start().
    void setRoomId(qint64 roomId);
    qint64 messageId() const { return m_messageId; }
    // A new non-zero id on a started screen is a new focus target.
    void setMessageId(qint64 messageId);
    int highlightDurationMs() const;
    void setHighlightDurationMs(int ms);

    TimelineModel *timeline() const { return m_timeline; }
    MessageComposerState *composer() const { return m_composer; }
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool empty() const;
    std::optional<qint64> selfUserId() const { return m_selfUserId; }
    ChatHeaderState *header() const { return m_header; }
    QList<MentionMember> mentionCandidates() const;
    std::optional<ChatMessage> quoteTarget() const { return m_quoteTarget; }
    bool hasQuoteTarget() const { return m_quoteTarget.has_value(); }
    std::optional<qint64> highlightedMessageId() const;
    std::optional<qint64> lastReadAtOpen() const;
    QHash<qint64, qint64> receipts() const;
    bool isSubscribed() const { return m_subscribed; }

    // The list is near its oldest row.
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void jumpToMessage(qint64 id);

    // After a lost connection: reads the newest messages back to the held ones and merges them
    // (edits, deletions, reactions, pins and polls of the gap included), then marks read as a
    // live message does. Live events that arrive meanwhile wait and apply after the merge, so
    // the read cannot undo them. A second request while one runs makes it read once more.
    Q_INVOKABLE void catchUp();
    QCoro::Task<> catchUpNow();
    bool isCatchingUp() const { return m_catchingUp; }

    // Message actions. They report failures as notices, never to the caller.
    Q_INVOKABLE void send(const QString &body, const QStringList &files = {});
    Q_INVOKABLE void editMessage(qint64 id, const QString &body);
    Q_INVOKABLE void deleteMessage(qint64 id);
    Q_INVOKABLE void togglePin(qint64 id);
    Q_INVOKABLE void toggleReaction(qint64 id, const QString &emoji);
    Q_INVOKABLE void vote(qint64 id, int optionIndex);
    Q_INVOKABLE void createPoll(const QString &question, const QStringList &options, bool multiple);
    Q_INVOKABLE void deleteAttachment(qint64 messageId, qint64 attachmentId);
    Q_INVOKABLE void setQuoteTarget(qint64 id);
    Q_INVOKABLE void clearQuoteTarget();

    // The awaitable forms (the composer waits for its send; tests wait for the outcome).
    // True when the message was sent.
    QCoro::Task<bool> sendMessage(QString body, QStringList files);
    QCoro::Task<> loadOlderPage();
    QCoro::Task<> markRead();
    QCoro::Task<> loadReceipts();

signals:
    void roomIdChanged();
    void messageIdChanged();
    void composerChanged();
    void loadingChanged();
    void hasMoreChanged();
    void loadingOlderChanged();
    void emptyChanged();
    void selfUserIdChanged();
    void mentionCandidatesChanged();
    void quoteTargetChanged();
    void highlightedMessageIdChanged();
    void highlightDurationChanged();
    // Bring this model row into view, centred (the view calls ListView.positionViewAtIndex).
    void scrollToRowRequested(int row, bool animated);
    // A send succeeded: the composer clears its text, files and draft.
    void sent();
    // The header menu's poll entry: the view opens the poll dialog.
    void pollDialogRequested();
    // A catch-up ended (failed ones too): the ids it added, oldest first.
    void caughtUp(const QList<qint64> &addedIds);

protected:
    // The first load, the receipt polling, the header and the context it watches.
    void onStart() override;

private:
    QCoro::Task<> loadInitial();
    void subscribeRealtime();
    void unsubscribeRealtime();
    // Applies the live events held back while a read was under way; the ids they added.
    QList<qint64> applyHeldBackEvents();
    void handleRealtime(const RealtimeEvent &event);
    // Makes the change; true when it added a message.
    bool apply(const TimelineChange &change);
    // What the event does to the timeline as it stands.
    TimelineChange reduce(const ChatEvent &event) const;
    // One read and merge of a catch-up; the ids it added. Throws the API's failures.
    QCoro::Task<QList<qint64>> catchUpOnce(QString tenant);
    void watchContext();
    void onMembersChanged();
    void setLoading(bool loading);
    void setHasMore(bool hasMore);
    void setLoadingOlder(bool loadingOlder);
    qint64 selfUserIdValue() const { return m_selfUserId.value_or(0); }
    qint64 highlightedMessageIdValue() const { return highlightedMessageId().value_or(0); }
    QVariantList mentionCandidatesValue() const;
    QVariant quoteTargetValue() const;

    ChatScreenOptions m_options;
    TimelineModel *m_timeline = nullptr;
    ChatHeaderState *m_header = nullptr;
    ReadTracker *m_reads = nullptr;
    MessageJump *m_jump = nullptr;
    QPointer<MessageComposerState> m_composer;
    std::shared_ptr<RealtimeService> m_realtime;
    RoomLease m_lease;
    QMetaObject::Connection m_eventConnection;
    std::vector<Subscription> m_subscriptions;

    qint64 m_roomId = 0;
    qint64 m_messageId = 0;
    bool m_loading = true;
    bool m_hasMore = true;
    bool m_loadingOlder = false;
    bool m_subscribed = false;
    bool m_catchingUp = false;
    bool m_catchUpAgain = false;
    bool m_catchUpAfterLoad = false;
    // Live events that came in while the first page or a catch-up read was loading; applied
    // after it is in.
    QList<ChatEvent> m_heldBackEvents;
    std::optional<qint64> m_selfUserId;
    std::optional<ChatMessage> m_quoteTarget;
    // Fires when the room detail has settled (or after its timeout). Shared with the first
    // load so that a screen closed meanwhile leaves the load a timer to wake up on.
    std::shared_ptr<QTimer> m_detailGate;
};

} // namespace tamiro
