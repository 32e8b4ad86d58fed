#pragma once

#include "models/chat_message.h"
#include "models/room_member.h"
#include "screens/chat/message_body_renderer.h"
#include "screens/chat/message_presentation.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace tamiro {

// Turns a ChatMessage into what its row or bubble shows. The context (own user id, member
// names for mentions, how attachment URLs are built) is set once; present() is then called for
// each message when it arrives or changes, and the caller keeps the result, so views only look
// up. Bodies go through a renderer cache of their own, so presenting an unchanged message again
// costs no Markdown work.
//
// The parts and their keys:
//   reactions:    [{emoji, count, reactedByMe, text}]
//   attachments:  [{id, name, size, sizeText, mime, kind, icon, iconBackground, iconColor, url,
//                   isImage}]
//   linkPreviews: [{url, title, description, imageUrl, siteName, label}]
//   poll:         {id, question, multiple, totalVotes,
//                  options: [{index, text, votes, votesText, votedByMe}]}
//   quote:        {authorName, bodyText, bodyHtml, bodyPlain (as the message's own)}
class MessagePresenter {
public:
    explicit MessagePresenter(int bodyCacheCapacity = 1000);

    // --- context; each setter says whether it changed anything ----------------------------
    // The own id names "自分" in mentions and marks the own poll votes.
    bool setSelfUserId(std::optional<qint64> id);
    std::optional<qint64> selfUserId() const { return m_selfUserId; }
    // Member names for mention tokens; none (or no members) leaves the tokens as written.
    bool setMembers(const std::optional<QList<RoomMember>> &members);
    const MentionNames &mentionNames() const { return m_names; }
    // Builds an attachment's download URL from its id (empty function: no URLs).
    void setAttachmentUrlBuilder(std::function<QString(qint64)> builder);

    // --- presenting -------------------------------------------------------------------------
    MessagePresentation present(const ChatMessage &message);
    // The parts alone, for a context change that touches only one of them.
    // The body's rich text and, for a body without markup, its plain text.
    MarkdownRenderer::Rendered body(const ChatMessage &message);
    QVariantList attachments(const ChatMessage &message) const;
    QVariant poll(const ChatMessage &message) const;

    static QString authorName(const ChatMessage &message);
    static QString avatarUrl(const ChatMessage &message);
    static QVariantList reactions(const ChatMessage &message);
    static QVariantList linkPreviews(const ChatMessage &message);
    static QVariant quote(const ChatMessage &message);

    static MentionNames namesOf(const QList<RoomMember> &members);

private:
    std::optional<qint64> m_selfUserId;
    MentionNames m_names;
    std::function<QString(qint64)> m_attachmentUrl;
    MessageBodyRenderer m_renderer;
};

} // namespace tamiro
