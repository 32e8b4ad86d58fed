#include "screens/chat/timeline_model.h"

#include "screens/chat/message_format.h"

#include <QVariantMap>

#include <algorithm>

namespace tamiro {

TimelineModel::TimelineModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

TimelineModel::~TimelineModel() = default;

int TimelineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TimelineModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &e = m_entries.at(rowFor(index.row()));
    switch (role) {
    case MessageRole:
        return QVariant::fromValue(e.message);
    case MessageIdRole:
        return e.message.id();
    case IsOwnRole:
        return e.isOwn;
    case IsSystemRole:
        return e.message.isSystem();
    case BodyHtmlRole:
        return e.bodyHtml;
    case AuthorNameRole:
        return e.authorName;
    case AvatarUrlRole:
        return e.avatarUrl;
    case StampTextRole:
        return e.stampText;
    case EditedRole:
        return e.message.isEdited();
    case ReadCountRole:
        return e.readCount;
    case ReadCountTextRole:
        return chat_detail::readCountText(e.readCount);
    case ShowUnreadDividerRole:
        return e.showUnreadDivider;
    case CanDeleteRole:
        return e.canDelete;
    case HighlightedRole:
        return e.highlighted;
    case IsPinnedRole:
        return e.message.isPinned();
    case ReactionsRole:
        return e.reactions;
    case AttachmentsRole:
        return e.attachments;
    case LinkPreviewsRole:
        return e.linkPreviews;
    case PollRole:
        return e.poll;
    case QuoteRole:
        return e.quote;
    default:
        return {};
    }
}

QHash<int, QByteArray> TimelineModel::roleNames() const
{
    return {
        {MessageRole, "message"},
        {MessageIdRole, "messageId"},
        {IsOwnRole, "isOwn"},
        {IsSystemRole, "isSystem"},
        {BodyHtmlRole, "bodyHtml"},
        {AuthorNameRole, "authorName"},
        {AvatarUrlRole, "avatarUrl"},
        {StampTextRole, "stampText"},
        {EditedRole, "edited"},
        {ReadCountRole, "readCount"},
        {ReadCountTextRole, "readCountText"},
        {ShowUnreadDividerRole, "showUnreadDivider"},
        {CanDeleteRole, "canDelete"},
        {HighlightedRole, "highlighted"},
        {IsPinnedRole, "isPinned"},
        {ReactionsRole, "reactions"},
        {AttachmentsRole, "attachments"},
        {LinkPreviewsRole, "linkPreviews"},
        {PollRole, "poll"},
        {QuoteRole, "quote"},
    };
}

// --- presentation ----------------------------------------------------------------------------

TimelineModel::Entry TimelineModel::makeEntry(const ChatMessage &message)
{
    Entry entry;
    entry.message = message;
    present(entry);
    return entry;
}

void TimelineModel::present(Entry &e)
{
    const ChatMessage &m = e.message;
    e.bodyHtml = m_renderer.render(m, m_names, m_selfUserId);
    e.authorName = m.user() ? m.user()->name() : QString();
    e.avatarUrl = m.user() ? m.user()->avatarUrl().value_or(QString()) : QString();
    e.stampText = chat_detail::formatStamp(m.createdAt());

    e.reactions.clear();
    for (const ReactionSummary &r : m.reactionSummary()) {
        // The service's answers carry counts only, so whether the own user is among the
        // reactors is not known here.
        e.reactions.append(QVariantMap{
            {QStringLiteral("emoji"), r.emoji()},
            {QStringLiteral("count"), r.count()},
            {QStringLiteral("reactedByMe"), false},
            {QStringLiteral("text"), chat_detail::reactionChipText(r.emoji(), int(r.count()))}});
    }

    e.attachments.clear();
    for (const MessageAttachment &a : m.attachments()) {
        const QString kind = chat_detail::attachmentKind(a);
        const chat_detail::KindStyle style = chat_detail::kindStyle(kind);
        e.attachments.append(QVariantMap{
            {QStringLiteral("id"), a.id()},
            {QStringLiteral("name"), a.originalName()},
            {QStringLiteral("size"), a.sizeBytes()},
            {QStringLiteral("sizeText"), chat_detail::formatSize(a.sizeBytes())},
            {QStringLiteral("mime"), a.mimeType().value_or(QString())},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("icon"), style.icon},
            {QStringLiteral("iconBackground"), style.background},
            {QStringLiteral("iconColor"), style.color},
            {QStringLiteral("url"), m_attachmentUrl ? m_attachmentUrl(a.id()) : QString()},
            {QStringLiteral("isImage"), kind == u"image"},
        });
    }

    e.linkPreviews.clear();
    for (const LinkPreview &p : m.linkPreviews()) {
        e.linkPreviews.append(QVariantMap{
            {QStringLiteral("url"), p.url()},
            {QStringLiteral("title"), p.title().value_or(QString())},
            {QStringLiteral("description"), p.description().value_or(QString())},
            {QStringLiteral("imageUrl"), p.image().value_or(QString())},
            {QStringLiteral("siteName"), p.siteName().value_or(QString())},
            {QStringLiteral("label"), chat_detail::linkPreviewLabel(p)},
        });
    }

    e.poll = QVariant();
    if (const auto poll = m.poll()) {
        const QMap<qint64, PollOption> tally = poll->tally();
        QVariantList options;
        qint64 total = 0;
        for (auto it = tally.constBegin(); it != tally.constEnd(); ++it)
            total += it.value().count();
        const QStringList texts = poll->options();
        for (int i = 0; i < texts.size(); ++i) {
            const PollOption votes = tally.value(i);
            options.append(QVariantMap{
                {QStringLiteral("index"), i},
                {QStringLiteral("text"), texts.at(i)},
                {QStringLiteral("votes"), votes.count()},
                {QStringLiteral("votesText"), chat_detail::pollVoteText(int(votes.count()))},
                {QStringLiteral("votedByMe"),
                 m_selfUserId.has_value() && votes.userIds().contains(*m_selfUserId)},
            });
        }
        e.poll = QVariantMap{{QStringLiteral("id"), poll->id()},
                             {QStringLiteral("question"), poll->question()},
                             {QStringLiteral("multiple"), poll->multiple()},
                             {QStringLiteral("options"), options},
                             {QStringLiteral("totalVotes"), total}};
    }

    e.quote = QVariant();
    if (const auto quoted = m.quotedMessage()) {
        const QString body = quoted->body().value_or(QString());
        e.quote = QVariantMap{
            {QStringLiteral("authorName"), quoted->user() ? quoted->user()->name() : QString()},
            {QStringLiteral("bodyText"), body},
            {QStringLiteral("bodyHtml"), MessageBodyRenderer::renderQuotedBody(body)},
        };
    }
}

MentionNames TimelineModel::mentionNames() const
{
    MentionNames names;
    if (m_members) {
        for (const RoomMember &member : *m_members)
            names.insert(member.id(), member.name());
    }
    return names;
}

// --- context ---------------------------------------------------------------------------------

QList<int> TimelineModel::refreshContext(int position, Entry &e) const
{
    QList<int> changed;
    const ChatMessage &m = e.message;

    const bool own = m_selfUserId.has_value() && m.userId() == *m_selfUserId;
    if (own != e.isOwn) {
        e.isOwn = own;
        changed << IsOwnRole;
    }

    const int reads = own ? chat_detail::readCount(m_receipts, m_selfUserId, m.id()) : 0;
    if (reads != e.readCount) {
        e.readCount = reads;
        changed << ReadCountRole << ReadCountTextRole;
    }

    bool divider = false;
    if (m_lastReadAtOpen && !own && m.id() > *m_lastReadAtOpen) {
        divider = position == 0 || m_entries.at(position - 1).message.id() <= *m_lastReadAtOpen;
    }
    if (divider != e.showUnreadDivider) {
        e.showUnreadDivider = divider;
        changed << ShowUnreadDividerRole;
    }

    bool mayDelete = own;
    if (!mayDelete && m_members && m.user() && m.user()->isBot())
        mayDelete = chat_detail::canManageGroup(*m_members, m_selfUserId);
    if (mayDelete != e.canDelete) {
        e.canDelete = mayDelete;
        changed << CanDeleteRole;
    }

    const bool highlighted = m_highlightedId.has_value() && m.id() == *m_highlightedId;
    if (highlighted != e.highlighted) {
        e.highlighted = highlighted;
        changed << HighlightedRole;
    }
    return changed;
}

void TimelineModel::refreshAllContext()
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const QList<int> roles = refreshContext(i, m_entries[i]);
        if (!roles.isEmpty())
            emitRowChanged(i, roles);
    }
}

void TimelineModel::emitRowChanged(int position, const QList<int> &roles)
{
    const QModelIndex at = index(rowFor(position));
    emit dataChanged(at, at, roles);
}

// --- messages --------------------------------------------------------------------------------

void TimelineModel::setMessages(const QList<ChatMessage> &messages)
{
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(messages.size());
    for (const ChatMessage &m : messages)
        m_entries.append(makeEntry(m));
    for (int i = 0; i < m_entries.size(); ++i)
        refreshContext(i, m_entries[i]);
    endResetModel();
    emit countChanged();
}

void TimelineModel::prependOlder(const QList<ChatMessage> &messages)
{
    if (messages.isEmpty())
        return;
    QList<Entry> older;
    older.reserve(messages.size());
    for (const ChatMessage &m : messages)
        older.append(makeEntry(m));
    // Older entries are the highest rows (row 0 is the newest).
    const int first = int(m_entries.size());
    beginInsertRows(QModelIndex(), first, first + int(older.size()) - 1);
    m_entries = older + m_entries;
    for (int i = 0; i < older.size(); ++i)
        refreshContext(i, m_entries[i]);
    endInsertRows();
    emit countChanged();
    // The formerly oldest entry now has a neighbour: its divider may change.
    refreshAllContext();
}

void TimelineModel::append(const ChatMessage &message)
{
    beginInsertRows(QModelIndex(), 0, 0);
    m_entries.append(makeEntry(message));
    refreshContext(int(m_entries.size()) - 1, m_entries.last());
    endInsertRows();
    emit countChanged();
}

bool TimelineModel::replace(const ChatMessage &message)
{
    bool found = false;
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        if (e.message.id() != message.id())
            continue;
        found = true;
        if (e.message == message)
            continue;
        e.message = message;
        present(e);
        refreshContext(i, e);
        emitRowChanged(i, {});
    }
    return found;
}

int TimelineModel::removeId(qint64 id)
{
    int removed = 0;
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (m_entries.at(i).message.id() != id)
            continue;
        const int row = rowFor(i);
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.removeAt(i);
        endRemoveRows();
        ++removed;
    }
    if (removed > 0) {
        emit countChanged();
        refreshAllContext();
    }
    return removed;
}

bool TimelineModel::contains(qint64 id) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [id](const Entry &e) { return e.message.id() == id; });
}

std::optional<ChatMessage> TimelineModel::messageById(qint64 id) const
{
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        if (it->message.id() == id)
            return it->message;
    }
    return std::nullopt;
}

QList<ChatMessage> TimelineModel::messages() const
{
    QList<ChatMessage> list;
    list.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        list.append(e.message);
    return list;
}

std::optional<qint64> TimelineModel::oldestId() const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    return m_entries.first().message.id();
}

std::optional<qint64> TimelineModel::largestId() const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    qint64 largest = m_entries.first().message.id();
    for (const Entry &e : m_entries)
        largest = std::max(largest, e.message.id());
    return largest;
}

int TimelineModel::rowOf(qint64 id) const
{
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (m_entries.at(i).message.id() == id)
            return rowFor(i);
    }
    return -1;
}

// --- context setters -------------------------------------------------------------------------

void TimelineModel::setSelfUserId(std::optional<qint64> id)
{
    if (m_selfUserId == id)
        return;
    m_selfUserId = id;
    // The own mention name and "votedByMe" depend on it.
    for (int i = 0; i < m_entries.size(); ++i) {
        present(m_entries[i]);
        refreshContext(i, m_entries[i]);
        emitRowChanged(i, {});
    }
}

void TimelineModel::setMembers(const std::optional<QList<RoomMember>> &members)
{
    if (m_members == members)
        return;
    m_members = members;
    const MentionNames names = mentionNames();
    if (names != m_names) {
        m_names = names;
        for (int i = 0; i < m_entries.size(); ++i) {
            Entry &e = m_entries[i];
            const QString html = m_renderer.render(e.message, m_names, m_selfUserId);
            if (html != e.bodyHtml) {
                e.bodyHtml = html;
                emitRowChanged(i, {BodyHtmlRole});
            }
        }
    }
    refreshAllContext();
}

void TimelineModel::setLastReadAtOpen(std::optional<qint64> id)
{
    if (m_lastReadAtOpen == id)
        return;
    m_lastReadAtOpen = id;
    refreshAllContext();
}

void TimelineModel::setReceipts(const QHash<qint64, qint64> &receipts)
{
    if (m_receipts == receipts)
        return;
    m_receipts = receipts;
    refreshAllContext();
}

void TimelineModel::setHighlightedId(std::optional<qint64> id)
{
    if (m_highlightedId == id)
        return;
    m_highlightedId = id;
    refreshAllContext();
}

void TimelineModel::setAttachmentUrlBuilder(std::function<QString(qint64)> builder)
{
    m_attachmentUrl = std::move(builder);
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).message.attachments().isEmpty())
            continue;
        present(m_entries[i]);
        emitRowChanged(i, {AttachmentsRole});
    }
}

} // namespace tamiro
