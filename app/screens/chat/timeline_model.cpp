/*
 * Keeps a conversation's messages as cached list rows. Entries are stored oldest first while rows
 * count from the newest, so row numbers are derived from the list size at the moment a change is
 * signalled. A message gets its own presentation from makeEntry() or represent(), then
 * refreshContext() adds what depends on its position and on the conversation's state. represent()
 * and refreshContext() return the roles they changed, and emitRowChanged() passes those on to the
 * view. The setters for context store the new value and run the same refreshes over the held
 * entries.
 */
#include "screens/chat/timeline_model.h"

#include "format/group_roles.h"
#include "screens/chat/message_format.h"

#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <limits>

namespace tamiro {

TimelineModel::TimelineModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

TimelineModel::~TimelineModel() = default;

int TimelineModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TimelineModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes of another model and rows out of range, so the unguarded at() below stays
    // within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // With 5 entries, row 0 reads position 4, the newest.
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
        return e.shown.bodyHtml;
    case AuthorNameRole:
        return e.shown.authorName;
    case AvatarUrlRole:
        return e.shown.avatarUrl;
    case StampTextRole:
        return e.shown.stampText;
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
        return e.shown.reactions;
    case AttachmentsRole:
        return e.shown.attachments;
    case LinkPreviewsRole:
        return e.shown.linkPreviews;
    case PollRole:
        return e.shown.poll;
    case QuoteRole:
        return e.shown.quote;
    case BodyPlainRole:
        return e.shown.bodyPlain;
    default:
        return {};
    }
}

QHash<int, QByteArray> TimelineModel::roleNames() const
{
    // QML delegates reach a role by these names, so a role added to the enum needs an entry here
    // as well as a case in data().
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
        {BodyPlainRole, "bodyPlain"},
    };
}

// --- presentation ----------------------------------------------------------------------------

TimelineModel::Entry TimelineModel::makeEntry(const ChatMessage &message)
{
    // The context fields keep their defaults here. The caller runs refreshContext() once the entry
    // has its place in the list, because the divider looks at the entry before it.
    Entry entry;
    entry.message = message;
    entry.shown = m_presenter.present(message);
    return entry;
}

// Roles read straight from the message are compared with `previous`, presented ones with the
// cached presentation. A caller that swaps the message must therefore copy the old one first.
QList<int> TimelineModel::represent(Entry &e, const ChatMessage &previous)
{
    // A copy, because the next line overwrites the cached presentation it is compared with.
    const MessagePresentation before = e.shown;
    e.shown = m_presenter.present(e.message);
    const MessagePresentation &now = e.shown;
    const ChatMessage &m = e.message;
    QList<int> changed;
    if (!(m == previous))
        changed << MessageRole;
    if (m.id() != previous.id())
        changed << MessageIdRole;
    if (m.isSystem() != previous.isSystem())
        changed << IsSystemRole;
    if (m.isEdited() != previous.isEdited())
        changed << EditedRole;
    if (m.isPinned() != previous.isPinned())
        changed << IsPinnedRole;
    if (now.bodyHtml != before.bodyHtml)
        changed << BodyHtmlRole;
    if (now.bodyPlain != before.bodyPlain)
        changed << BodyPlainRole;
    if (now.authorName != before.authorName)
        changed << AuthorNameRole;
    if (now.avatarUrl != before.avatarUrl)
        changed << AvatarUrlRole;
    if (now.stampText != before.stampText)
        changed << StampTextRole;
    if (now.reactions != before.reactions)
        changed << ReactionsRole;
    if (now.attachments != before.attachments)
        changed << AttachmentsRole;
    if (now.linkPreviews != before.linkPreviews)
        changed << LinkPreviewsRole;
    if (now.poll != before.poll)
        changed << PollRole;
    if (now.quote != before.quote)
        changed << QuoteRole;
    return changed;
}

// --- context ---------------------------------------------------------------------------------

QList<int> TimelineModel::refreshContext(int position, Entry &e) const
{
    // Each value is worked out, compared with the cached one and written only when it differs. The
    // entry must already stand at `position`, since its predecessor is looked up there.
    QList<int> changed;
    const ChatMessage &m = e.message;

    // Until the own id is known no message counts as own.
    const std::optional<qint64> self = m_presenter.selfUserId();
    const bool own = self.has_value() && m.userId() == *self;
    if (own != e.isOwn) {
        e.isOwn = own;
        changed << IsOwnRole;
    }

    // Only own messages carry a read count. One that stops being own falls back to 0, which clears
    // its text too, as ReadCountTextRole is derived from this number.
    const int reads = own ? chat_detail::readCount(m_receipts, self, m.id()) : 0;
    if (reads != e.readCount) {
        e.readCount = reads;
        changed << ReadCountRole << ReadCountTextRole;
    }

    // The divider marks the step across the read marker. With marker 10 and ids 8, 10, 12, 13 from
    // others, 12 gets it because 10 <= 10, and 13 does not because 12 > 10. The oldest held entry
    // has no predecessor, so when it lies past the marker it carries the divider until an older
    // page arrives.
    bool divider = false;
    if (m_lastReadAtOpen && !own && m.id() > *m_lastReadAtOpen) {
        divider = position == 0 || m_entries.at(position - 1).message.id() <= *m_lastReadAtOpen;
    }
    if (divider != e.showUnreadDivider) {
        e.showUnreadDivider = divider;
        changed << ShowUnreadDividerRole;
    }

    // Own messages can be deleted. Otherwise the author must be a bot and the own user must be
    // able to manage the group, which cannot be told while the member list is absent.
    bool mayDelete = own;
    if (!mayDelete && m_members && m.user() && m.user()->isBot())
        mayDelete = format::canManageGroup(*m_members, self);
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
    // Visits every held entry, but rows whose context stayed the same send nothing to the view.
    for (int i = 0; i < m_entries.size(); ++i) {
        const QList<int> roles = refreshContext(i, m_entries[i]);
        if (!roles.isEmpty())
            emitRowChanged(i, roles);
    }
}

// Qt reads an empty role list in dataChanged() as "all roles", so callers check for an empty list
// before coming here.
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
    // The context is filled in before the reset ends, so the view's first read finds complete
    // rows. The returned roles are not needed, because a reset makes the view read everything
    // again.
    for (int i = 0; i < m_entries.size(); ++i)
        refreshContext(i, m_entries[i]);
    endResetModel();
    emit countChanged();
}

void TimelineModel::prependOlder(const QList<ChatMessage> &messages)
{
    // An empty page would give beginInsertRows() a last row below its first.
    if (messages.isEmpty())
        return;
    QList<Entry> older;
    older.reserve(messages.size());
    for (const ChatMessage &m : messages)
        older.append(makeEntry(m));
    // Older entries are the highest rows (row 0 is the newest).
    const int first = int(m_entries.size());
    // With 3 held entries and a page of 2, the new rows are 3 and 4 while the new positions are 0
    // and 1.
    beginInsertRows(QModelIndex(), first, first + int(older.size()) - 1);
    // Held entries move up by the page's size in position but keep their row numbers, so the
    // view's existing rows stay put.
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
    // The new entry takes row 0 and pushes the other rows up by one, while their positions stay
    // the same. The id is not checked: one that is already held is then held twice until merge()
    // or removeId() clears it.
    beginInsertRows(QModelIndex(), 0, 0);
    m_entries.append(makeEntry(message));
    // Context looks only at the entry before, never the one after, so no other row needs a
    // refresh.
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
        // An identical message still counts as found but signals nothing.
        if (e.message == message)
            continue;
        // Copied before the overwrite, because represent() compares the new message with it.
        const ChatMessage previous = e.message;
        e.message = message;
        // The id stays the same, so the next entry's divider cannot change and refreshing this one
        // row is enough.
        const QList<int> roles = represent(e, previous) + refreshContext(i, e);
        if (!roles.isEmpty())
            emitRowChanged(i, roles);
    }
    return found;
}

int TimelineModel::removeId(qint64 id)
{
    int removed = 0;
    // Going from the newest end down, a removal shifts only positions already visited.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (m_entries.at(i).message.id() != id)
            continue;
        // Worked out before the removal, because rowFor() depends on the current size.
        const int row = rowFor(i);
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.removeAt(i);
        endRemoveRows();
        ++removed;
    }
    if (removed > 0) {
        emit countChanged();
        // The divider may pass to the next entry: with marker 10 and ids 10, 12, 13 from others,
        // removing 12 moves it to 13.
        refreshAllContext();
    }
    return removed;
}

void TimelineModel::removePositions(int first, int last)
{
    // Rows run against positions, so the last position gives the first row. With 5 entries,
    // positions 1 to 2 are rows 2 to 3. The range must not be empty, and countChanged() is left to
    // the caller.
    beginRemoveRows(QModelIndex(), rowFor(last), rowFor(first));
    m_entries.remove(first, last - first + 1);
    endRemoveRows();
}

void TimelineModel::insertAt(int at, QList<Entry> entries)
{
    // Rows count from the newest end: the block lands above the entry now at `at`.
    const int first = int(m_entries.size()) - at;
    // With 5 entries and a block of 2 inserted at position 2, the new rows are 3 and 4. When `at`
    // equals the size, the block starts at row 0. The block must not be empty.
    beginInsertRows(QModelIndex(), first, first + int(entries.size()) - 1);
    // Empty entries open the gap first, so the tail shifts once for the whole block and the real
    // entries are then moved in.
    m_entries.insert(at, entries.size(), Entry{});
    std::move(entries.begin(), entries.end(), m_entries.begin() + at);
    endInsertRows();
}

TimelineModel::MergeOutcome TimelineModel::merge(const QList<ChatMessage> &fresh, OlderHeld older,
                                                 std::optional<qint64> readUpTo)
{
    MergeOutcome outcome;
    if (fresh.isEmpty() && older == OlderHeld::Keep)
        return outcome;
    const int countBefore = int(m_entries.size());
    QHash<qint64, int> freshAt; // id -> index in `fresh`
    for (int i = 0; i < fresh.size(); ++i)
        freshAt.insert(fresh.at(i).id(), i);
    // Relies on `fresh` being oldest first: its first id is where the read's span begins.
    const std::optional<qint64> spanStart =
        fresh.isEmpty() ? std::nullopt : std::optional(fresh.first().id());

    // 1. Deleted entries, entries held twice and (Drop) everything outside the read go, in
    // runs of neighbouring positions so that a long gap costs one signal.
    QSet<qint64> kept;
    QList<bool> goes(m_entries.size(), false);
    // Walks from the newest end, so of entries sharing an id the one nearest that end is kept.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        const qint64 id = m_entries.at(i).message.id();
        const bool inRead = freshAt.contains(id);
        const bool inSpan = spanStart && id >= *spanStart;
        const bool afterRead = readUpTo && id > *readUpTo;
        // Take held ids 5, 7, 8, 9, 12, a read of 7, 9, 10 and `readUpTo` 10. 8 lies in the span
        // but not in the read, so it goes; 12 is newer than the read and stays. 5 lies before the
        // span, so it stays with Keep and goes with Drop.
        goes[i] =
            kept.contains(id) || (!inRead && !afterRead && (inSpan || older == OlderHeld::Drop));
        if (!goes[i])
            kept.insert(id);
    }
    // Removing from the end keeps the lower indexes of `goes` in step with m_entries.
    for (int last = int(m_entries.size()) - 1; last >= 0; --last) {
        if (!goes.at(last))
            continue;
        int first = last;
        while (first > 0 && goes.at(first - 1))
            --first;
        outcome.removed += last - first + 1;
        removePositions(first, last);
        last = first;
    }

    // 2. Held entries take the fresh message in place.
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        const auto at = freshAt.constFind(e.message.id());
        // Messages that are already equal are left alone and not counted as updated.
        if (at == freshAt.cend() || e.message == fresh.at(*at))
            continue;
        const ChatMessage previous = e.message;
        e.message = fresh.at(*at);
        // Only the presentation is renewed here; context waits for the single pass at the end,
        // when all neighbours are in place.
        const QList<int> roles = represent(e, previous);
        ++outcome.updated;
        if (!roles.isEmpty())
            emitRowChanged(i, roles);
    }

    // 3. New messages go in by id, each run of them above the first held entry with a larger id.
    int position = 0;
    // Take held ids 7, 9, 12 and a read of 7, 8, 9, 10, 11. 7 is held and skipped; 8 goes in
    // before 9 as a run of its own; 9 is skipped; 10 and 11 go in before 12 as one run. `position`
    // never moves back, which works because `fresh` ascends.
    for (int i = 0; i < fresh.size();) {
        if (kept.contains(fresh.at(i).id())) {
            ++i;
            continue;
        }
        const qint64 id = fresh.at(i).id();
        while (position < m_entries.size() && m_entries.at(position).message.id() < id)
            ++position;
        // When no larger id is held ahead, the run is open-ended and stops only at a kept id or
        // the end of the read.
        const qint64 bound = position < m_entries.size() ? m_entries.at(position).message.id()
                                                         : std::numeric_limits<qint64>::max();
        QList<Entry> run;
        for (; i < fresh.size() && fresh.at(i).id() < bound && !kept.contains(fresh.at(i).id());
             ++i) {
            if (!run.isEmpty() && run.last().message.id() >= fresh.at(i).id())
                continue; // the service never sends this; an id goes in once, in order
            run.append(makeEntry(fresh.at(i)));
            outcome.addedIds.append(fresh.at(i).id());
        }
        // Taken before the run is moved away; it then carries `position` past the inserted block.
        const int size = int(run.size());
        insertAt(position, std::move(run));
        position += size;
    }

    // One removal and one addition leave the count as it was, so nothing is announced then.
    if (m_entries.size() != countBefore)
        emit countChanged();
    // Read counts, own rows and the divider follow the new neighbours.
    refreshAllContext();
    return outcome;
}

bool TimelineModel::contains(qint64 id) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [id](const Entry &e) { return e.message.id() == id; });
}

std::optional<ChatMessage> TimelineModel::messageById(qint64 id) const
{
    // Searches from the newest end, so an id held twice yields the same entry that rowOf() points
    // to.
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
    // This is the first entry by position, which is the smallest id only while the messages were
    // supplied in id order.
    return m_entries.first().message.id();
}

std::optional<qint64> TimelineModel::largestId() const
{
    if (m_entries.isEmpty())
        return std::nullopt;
    // Entries keep their arrival order, so the last one need not have the largest id and all are
    // compared.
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
    if (!m_presenter.setSelfUserId(id))
        return;
    // The own mention name and "votedByMe" depend on it.
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        // The message itself is unchanged and serves as its own `previous`, so represent() can
        // report only presentation roles. The context refresh adds ownership, read count, divider
        // and delete right.
        const QList<int> roles = represent(e, e.message) + refreshContext(i, e);
        if (!roles.isEmpty())
            emitRowChanged(i, roles);
    }
}

void TimelineModel::setMembers(const std::optional<QList<RoomMember>> &members)
{
    // No list and an empty list count as different values here.
    if (m_members == members)
        return;
    m_members = members;
    if (m_presenter.setMembers(members)) {
        for (int i = 0; i < m_entries.size(); ++i) {
            Entry &e = m_entries[i];
            // Only the body is rendered again and compared; the rest of the presentation is left
            // as it is.
            MarkdownRenderer::Rendered body = m_presenter.body(e.message);
            QList<int> roles;
            if (body.richText != e.shown.bodyHtml) {
                e.shown.bodyHtml = std::move(body.richText);
                roles << BodyHtmlRole;
            }
            if (body.plainText != e.shown.bodyPlain) {
                e.shown.bodyPlain = std::move(body.plainText);
                roles << BodyPlainRole;
            }
            if (!roles.isEmpty())
                emitRowChanged(i, roles);
        }
    }
    // Runs even when no body needed rendering, because the right to delete bots' messages also
    // depends on the member list.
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
    // Only rows of own messages can change here, as all others have a read count of 0.
    refreshAllContext();
}

void TimelineModel::setHighlightedId(std::optional<qint64> id)
{
    if (m_highlightedId == id)
        return;
    m_highlightedId = id;
    // One pass clears the former row and marks the new one. An id that is not held highlights
    // nothing until an entry with it is added.
    refreshAllContext();
}

void TimelineModel::setAttachmentUrlBuilder(std::function<QString(qint64)> builder)
{
    // Functions cannot be compared for equality, so there is no early return; comparing the built
    // attachments below keeps unchanged rows quiet.
    m_presenter.setAttachmentUrlBuilder(std::move(builder));
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry &e = m_entries[i];
        if (e.message.attachments().isEmpty())
            continue;
        QVariantList attachments = m_presenter.attachments(e.message);
        if (attachments == e.shown.attachments)
            continue;
        e.shown.attachments = std::move(attachments);
        emitRowChanged(i, {AttachmentsRole});
    }
}

} // namespace tamiro
