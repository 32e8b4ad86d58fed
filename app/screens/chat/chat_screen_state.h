#pragma once

#include "models/chat_message.h"
#include "models/room_detail.h"
#include "providers/provider_container.h"
#include "screens/chat/chat_header_state.h"
#include "screens/chat/mention_member.h"
#include "screens/chat/message_composer_state.h"
#include "screens/chat/timeline_model.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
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

class ReadTracker;
class RealtimeService;
struct RealtimeEvent;

// Timings of the conversation screen. The defaults are the product's; tests shorten them.
struct ChatScreenOptions {
    std::chrono::milliseconds receiptInterval{15000};   // read receipts are polled this often
    std::chrono::milliseconds highlightDuration{2000};  // a jumped-to message stays marked
    std::chrono::milliseconds roomDetailTimeout{30000}; // the first load waits this long for it
    int jumpOlderPages = 5; // how many older pages a jump may fetch to find its message
};

// The conversation of one room: the timeline (first page, older pages, live events), marking
// read, read receipts, the unread divider, bringing a message into view, the header, and the
// message actions (send, edit, delete, pin, react, vote, create a poll, delete an attachment).
// Nothing in the timeline changes before the service has answered. Destroying it closes the
// screen: timers stop, the event listener ends and the room's channel is unsubscribed.
//
// QML: `ChatScreenState { roomId: ...; messageId: ... }`, then start() when complete. Tests
// pass their container to the constructor.
class ChatScreenState : public QObject {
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

    TimelineModel *timeline() const { return m_timeline; }
    MessageComposerState *composer() const { return m_composer; }
    bool loading() const { return m_loading; }
    bool hasMore() const { return m_hasMore; }
    bool loadingOlder() const { return m_loadingOlder; }
    bool empty() const;
    std::optional<qint64> selfUserId() const { return m_selfUserId; }
    ChatHeaderState *header() const { return m_header; }
    std::optional<RoomDetail> roomDetail() const { return m_header->roomDetail(); }
    QList<MentionMember> mentionCandidates() const;
    std::optional<ChatMessage> quoteTarget() const { return m_quoteTarget; }
    bool hasQuoteTarget() const { return m_quoteTarget.has_value(); }
    std::optional<qint64> highlightedMessageId() const { return m_highlighted; }
    std::optional<qint64> lastReadAtOpen() const;
    QHash<qint64, qint64> receipts() const;
    ReadTracker *readTracker() const { return m_reads; }
    bool isSubscribed() const { return m_subscribed; }

    // Starts the first load and the receipt timer (once).
    Q_INVOKABLE void start();
    // The list is near its oldest row.
    Q_INVOKABLE void loadOlder();
    Q_INVOKABLE void jumpToMessage(qint64 id);

    // Message actions. They report failures as snackbars, never to the caller.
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
    // A non-persistent snackbar.
    void snackbar(const QString &text);
    // Bring this model row into view, centred (the view calls ListView.positionViewAtIndex).
    void scrollToRowRequested(int row, bool animated);
    // A send succeeded: the composer clears its text, files and draft.
    void sent();
    // The header menu's poll entry: the view opens the poll dialog.
    void pollDialogRequested();

private:
    QCoro::Task<> loadInitial();
    QCoro::Task<> doJump(qint64 id);
    QCoro::Task<> doEdit(qint64 id, QString body);
    QCoro::Task<> doDelete(qint64 id);
    QCoro::Task<> doTogglePin(qint64 id);
    QCoro::Task<> doToggleReaction(qint64 id, QString emoji);
    QCoro::Task<> doVote(qint64 id, int optionIndex);
    QCoro::Task<> doCreatePoll(QString question, QStringList options, bool multiple);
    QCoro::Task<> doDeleteAttachment(qint64 messageId, qint64 attachmentId);
    void subscribeRealtime();
    void handleRealtime(const RealtimeEvent &event);
    void handleEvent(const QString &event, const QJsonObject &data);
    void focusOn(qint64 id);
    void watchContext();
    void onMembersChanged();
    void setLoading(bool loading);
    void setHasMore(bool hasMore);
    void setLoadingOlder(bool loadingOlder);
    void setHighlighted(std::optional<qint64> id);
    void showError(const QString &prefix, const QString &error);
    std::optional<QString> tenant() const;
    qint64 selfUserIdValue() const { return m_selfUserId.value_or(0); }
    qint64 highlightedMessageIdValue() const { return m_highlighted.value_or(0); }
    QVariantList mentionCandidatesValue() const;
    QVariant quoteTargetValue() const;

    QPointer<ProviderContainer> m_container;
    ChatScreenOptions m_options;
    TimelineModel *m_timeline = nullptr;
    ChatHeaderState *m_header = nullptr;
    ReadTracker *m_reads = nullptr;
    QPointer<MessageComposerState> m_composer;
    std::shared_ptr<RealtimeService> m_realtime;
    QMetaObject::Connection m_eventConnection;
    std::vector<Subscription> m_subscriptions;

    qint64 m_roomId = 0;
    qint64 m_messageId = 0;
    bool m_started = false;
    bool m_loading = true;
    bool m_hasMore = true;
    bool m_loadingOlder = false;
    bool m_subscribed = false;
    std::optional<qint64> m_selfUserId;
    std::optional<ChatMessage> m_quoteTarget;
    std::optional<qint64> m_highlighted;
    std::optional<qint64> m_lastFocusTarget;
    QTimer m_highlightTimer;
    // Fires when the room detail has settled (or after its timeout). Shared with the first
    // load so that a screen closed meanwhile leaves the load a timer to wake up on.
    std::shared_ptr<QTimer> m_detailGate;
};

} // namespace tamiro
