#pragma once

#include "models/chat_message.h"
#include "models/room_member.h"
#include "screens/chat/message_presenter.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QVariant>

#include <functional>
#include <optional>

namespace tamiro {

// The loaded messages of one conversation as the list draws them: row 0 is the NEWEST message
// and rows grow towards older ones (the list uses a bottom-to-top layout). Everything a row
// shows is computed when its message or the conversation's context changes and cached here, so
// data() only looks up; a change signals only the roles whose values changed. What a message
// shows on its own comes from a MessagePresenter; this model adds what follows from its place
// in the conversation (own, read count, divider, delete right, highlight). Messages keep their
// arrival order; nothing is re-sorted.
class TimelineModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        MessageRole = Qt::UserRole + 1,
        MessageIdRole,
        IsOwnRole,
        IsSystemRole,
        BodyHtmlRole,
        AuthorNameRole,
        AvatarUrlRole,
        StampTextRole,
        EditedRole,
        ReadCountRole,
        ReadCountTextRole,
        ShowUnreadDividerRole,
        CanDeleteRole,
        HighlightedRole,
        IsPinnedRole,
        ReactionsRole,
        AttachmentsRole,
        LinkPreviewsRole,
        PollRole,
        QuoteRole,
        BodyPlainRole,
    };
    Q_ENUM(Role)

    explicit TimelineModel(QObject *parent = nullptr);
    ~TimelineModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // --- the messages (positions count oldest first, as the service sends pages) ----------
    // Replaces everything (the first page).
    void setMessages(const QList<ChatMessage> &messages);
    // An older page, inserted before the oldest entry in its own order.
    void prependOlder(const QList<ChatMessage> &messages);
    // A new message at the newest end.
    void append(const ChatMessage &message);
    // Replaces every entry with the message's id; false when there is none.
    bool replace(const ChatMessage &message);
    // Removes every entry with that id; the number removed.
    int removeId(qint64 id);
    bool contains(qint64 id) const;
    std::optional<ChatMessage> messageById(qint64 id) const;
    // Oldest first.
    QList<ChatMessage> messages() const;
    std::optional<qint64> oldestId() const;
    std::optional<qint64> largestId() const;
    // The row (0 = newest) of the newest entry with that id; -1 when absent.
    Q_INVOKABLE int rowOf(qint64 id) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

    // What to do with held entries older than a merged read (see merge()).
    enum class OlderHeld {
        Keep, // the read covered everything held that matters
        Drop, // the read did not reach them (or reached the conversation's start): they go
    };
    struct MergeOutcome {
        QList<qint64> addedIds; // oldest first
        int updated = 0;
        int removed = 0;
    };
    // Brings the held messages up to date with a fresh read of the conversation's newest part:
    // `fresh` is every message the service holds from its oldest entry up to the newest, oldest
    // first. Held entries in that span that it lacks were deleted and go; the others take the
    // fresh message in place (only the changed roles are signalled); new ones are inserted by
    // id among their neighbours. No id is held twice afterwards. An empty `fresh` says the
    // conversation has no messages when `older` is Drop, and nothing at all when it is Keep.
    // `readUpTo` is the newest id the read vouches for: held entries above it came in after the
    // read (an own send) and stay. None: the read covers everything newer than its start.
    MergeOutcome merge(const QList<ChatMessage> &fresh, OlderHeld older,
                       std::optional<qint64> readUpTo = std::nullopt);

    // --- the context rows depend on --------------------------------------------------------
    void setSelfUserId(std::optional<qint64> id);
    // Room members: mention names in bodies and who may delete bots' messages. none while
    // the room detail is not available.
    void setMembers(const std::optional<QList<RoomMember>> &members);
    // The own read marker as it stood when the conversation opened; fixes the divider.
    void setLastReadAtOpen(std::optional<qint64> id);
    // User id -> last read message id.
    void setReceipts(const QHash<qint64, qint64> &receipts);
    void setHighlightedId(std::optional<qint64> id);
    // Builds an attachment's download URL from its id (empty function: no URLs).
    void setAttachmentUrlBuilder(std::function<QString(qint64)> builder);

    std::optional<qint64> selfUserId() const { return m_presenter.selfUserId(); }
    std::optional<qint64> lastReadAtOpen() const { return m_lastReadAtOpen; }
    QHash<qint64, qint64> receipts() const { return m_receipts; }

signals:
    void countChanged();

private:
    // One entry with everything its row shows. The presentation follows the message and the
    // presenter's context; the context part follows receipts, members, the own id and the
    // highlight (refreshContext()).
    struct Entry {
        ChatMessage message;
        MessagePresentation shown;
        // context
        bool isOwn = false;
        int readCount = 0;
        bool showUnreadDivider = false;
        bool canDelete = false;
        bool highlighted = false;
    };

    Entry makeEntry(const ChatMessage &message);
    // Presents the entry's message anew; returns the roles whose values changed (against the
    // message the entry showed before, `previous`).
    QList<int> represent(Entry &entry, const ChatMessage &previous);
    // Recomputes the context-dependent parts; returns the roles that changed.
    QList<int> refreshContext(int position, Entry &entry) const;
    void refreshAllContext();
    int rowFor(int position) const { return int(m_entries.size()) - 1 - position; }
    void emitRowChanged(int position, const QList<int> &roles);
    // Removes the entries at positions [first, last] with one row signal.
    void removePositions(int first, int last);
    // Inserts `entries` before position `at` with one row signal.
    void insertAt(int at, QList<Entry> entries);

    QList<Entry> m_entries; // oldest first
    MessagePresenter m_presenter;
    std::optional<QList<RoomMember>> m_members;
    std::optional<qint64> m_lastReadAtOpen;
    QHash<qint64, qint64> m_receipts;
    std::optional<qint64> m_highlightedId;
};

} // namespace tamiro
