/*
 * Assembles the display data of a chat message from the message itself and a stored context: own
 * user id, member names and attachment URL builder. present() calls one method per part; the
 * static ones need no context. Setters only store, so results built before a change keep their old
 * values until the caller asks for the message, or the affected part, again. A missing poll or
 * quote becomes a null QVariant, missing texts become empty strings.
 */
#include "screens/chat/message_presenter.h"

#include "format/attachment_kind.h"
#include "format/size_format.h"
#include "format/time_format.h"
#include "screens/chat/message_format.h"

#include <QVariantMap>

namespace tamiro {

MessagePresenter::MessagePresenter(int bodyCacheCapacity)
    : m_renderer(bodyCacheCapacity)
{
}

bool MessagePresenter::setSelfUserId(std::optional<qint64> id)
{
    if (m_selfUserId == id)
        return false;
    m_selfUserId = id;
    return true;
}

bool MessagePresenter::setMembers(const std::optional<QList<RoomMember>> &members)
{
    // An absent list and an empty one both give an empty map. The comparison is made on the
    // finished map, so a new list with the same ids and names, in whatever order, counts as no
    // change.
    MentionNames names = members ? namesOf(*members) : MentionNames();
    if (names == m_names)
        return false;
    m_names = std::move(names);
    return true;
}

void MessagePresenter::setAttachmentUrlBuilder(std::function<QString(qint64)> builder)
{
    m_attachmentUrl = std::move(builder);
}

MentionNames MessagePresenter::namesOf(const QList<RoomMember> &members)
{
    MentionNames names;
    for (const RoomMember &member : members)
        names.insert(member.id(), member.name());
    return names;
}

MessagePresentation MessagePresenter::present(const ChatMessage &m)
{
    MessagePresentation p;
    MarkdownRenderer::Rendered shownBody = body(m);
    p.bodyHtml = std::move(shownBody.richText);
    p.bodyPlain = std::move(shownBody.plainText);
    p.authorName = authorName(m);
    p.avatarUrl = avatarUrl(m);
    p.stampText = format::formatStamp(m.createdAt());
    p.reactions = reactions(m);
    p.attachments = attachments(m);
    p.linkPreviews = linkPreviews(m);
    p.poll = poll(m);
    p.quote = quote(m);
    return p;
}

MarkdownRenderer::Rendered MessagePresenter::body(const ChatMessage &message)
{
    return m_renderer.renderBoth(message, m_names, m_selfUserId);
}

QString MessagePresenter::authorName(const ChatMessage &message)
{
    return message.user() ? message.user()->name() : QString();
}

QString MessagePresenter::avatarUrl(const ChatMessage &message)
{
    // The user may be absent, and so may the user's avatar; both cases end as an empty string,
    // which leaves the views one case to handle.
    return message.user() ? message.user()->avatarUrl().value_or(QString()) : QString();
}

QVariantList MessagePresenter::reactions(const ChatMessage &message)
{
    QVariantList list;
    for (const ReactionSummary &r : message.reactionSummary()) {
        // The service's answers carry counts only, so whether the own user is among the
        // reactors is not known here.
        list.append(QVariantMap{
            {QStringLiteral("emoji"), r.emoji()},
            {QStringLiteral("count"), r.count()},
            {QStringLiteral("reactedByMe"), false},
            {QStringLiteral("text"), chat_detail::reactionChipText(r.emoji(), int(r.count()))}});
    }
    return list;
}

QVariantList MessagePresenter::attachments(const ChatMessage &message) const
{
    QVariantList list;
    for (const MessageAttachment &a : message.attachments()) {
        // The kind is worked out once and then decides icon, colours and isImage, so these cannot
        // disagree.
        const QString kind = format::attachmentKind(a);
        const format::KindStyle style = format::kindStyle(kind);
        // The URL stays empty without a builder, because calling an empty std::function would
        // throw std::bad_function_call.
        list.append(QVariantMap{
            {QStringLiteral("id"), a.id()},
            {QStringLiteral("name"), a.originalName()},
            {QStringLiteral("size"), a.sizeBytes()},
            {QStringLiteral("sizeText"), format::formatSize(a.sizeBytes())},
            {QStringLiteral("mime"), a.mimeType().value_or(QString())},
            {QStringLiteral("kind"), kind},
            {QStringLiteral("icon"), style.icon},
            {QStringLiteral("iconBackground"), style.background},
            {QStringLiteral("iconColor"), style.color},
            {QStringLiteral("url"), m_attachmentUrl ? m_attachmentUrl(a.id()) : QString()},
            {QStringLiteral("isImage"), kind == u"image"},
        });
    }
    return list;
}

QVariantList MessagePresenter::linkPreviews(const ChatMessage &message)
{
    QVariantList list;
    for (const LinkPreview &p : message.linkPreviews()) {
        // siteName is empty when the preview has none, whereas label then falls back to the URL's
        // host.
        list.append(QVariantMap{
            {QStringLiteral("url"), p.url()},
            {QStringLiteral("title"), p.title().value_or(QString())},
            {QStringLiteral("description"), p.description().value_or(QString())},
            {QStringLiteral("imageUrl"), p.image().value_or(QString())},
            {QStringLiteral("siteName"), p.siteName().value_or(QString())},
            {QStringLiteral("label"), chat_detail::linkPreviewLabel(p)},
        });
    }
    return list;
}

QVariant MessagePresenter::poll(const ChatMessage &message) const
{
    const auto poll = message.poll();
    if (!poll)
        return QVariant();
    const QMap<qint64, PollOption> tally = poll->tally();
    QVariantList options;
    qint64 total = 0;
    // Adds up the counts per option, so in a multiple-choice poll someone who chose two options
    // counts twice.
    for (auto it = tally.constBegin(); it != tally.constEnd(); ++it)
        total += it.value().count();
    const QStringList texts = poll->options();
    for (int i = 0; i < texts.size(); ++i) {
        // The tally is keyed by option index. value(i) gives a default-constructed PollOption
        // where there is no entry, so every option text gets its row: with texts A, B, C and
        // counts of 3 for index 0 and 1 for index 2, three rows are built and the total is 4.
        const PollOption votes = tally.value(i);
        // votedByMe tests has_value() first, since dereferencing an empty optional is undefined;
        // with no own id it is false.
        options.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("text"), texts.at(i)},
            {QStringLiteral("votes"), votes.count()},
            {QStringLiteral("votesText"), chat_detail::pollVoteText(int(votes.count()))},
            {QStringLiteral("votedByMe"),
             m_selfUserId.has_value() && votes.userIds().contains(*m_selfUserId)},
        });
    }
    return QVariantMap{{QStringLiteral("id"), poll->id()},
                       {QStringLiteral("question"), poll->question()},
                       {QStringLiteral("multiple"), poll->multiple()},
                       {QStringLiteral("options"), options},
                       {QStringLiteral("totalVotes"), total}};
}

QVariant MessagePresenter::quote(const ChatMessage &message)
{
    const auto quoted = message.quotedMessage();
    if (!quoted)
        return QVariant();
    // A quoted message without a body is treated as an empty one, so the quote still names its
    // author.
    const QString body = quoted->body().value_or(QString());
    // No member names or own id go in here, so a context change does not make a quote stale.
    MarkdownRenderer::Rendered rendered = MessageBodyRenderer::renderQuotedBody(body);
    return QVariantMap{
        {QStringLiteral("authorName"), quoted->user() ? quoted->user()->name() : QString()},
        {QStringLiteral("bodyText"), body},
        {QStringLiteral("bodyHtml"), std::move(rendered.richText)},
        {QStringLiteral("bodyPlain"), std::move(rendered.plainText)},
    };
}

} // namespace tamiro
