/*
 * Turns a message body into rich text, with a plain version where the renderer finds one possible.
 * Mention tokens become names first, then the names are wrapped in markers, then Markdown is
 * rendered; highlighting searches for names, so it must come after expansion. The functions taking
 * a message put the cache in front of this path, and those taking a bare body bypass it.
 */
#include "screens/chat/message_body_renderer.h"

#include "models/chat_message.h"

#include <algorithm>

namespace tamiro {

// Each entry costs 1, so the capacity counts renderings. It is at least 1, since QCache drops an
// entry that costs more than its limit.
MessageBodyRenderer::MessageBodyRenderer(int capacity)
    : m_cache(qMax(1, capacity))
{
}

QString MessageBodyRenderer::renderBody(const QString &body, const MentionNames &names,
                                        std::optional<qint64> ownId)
{
    return renderBodyBoth(body, names, ownId).richText;
}

MarkdownRenderer::Rendered MessageBodyRenderer::renderBodyBoth(const QString &body,
                                                               const MentionNames &names,
                                                               std::optional<qint64> ownId)
{
    if (body.isEmpty())
        return {};
    const QString shown = expandMentions(body, names, ownId);
    const QString marked = chat_detail::highlightSyntax(
        shown, chat_detail::ownMentionName(names, ownId), names.values());
    return MarkdownRenderer::render(marked, MarkdownStyle::message());
}

MarkdownRenderer::Rendered MessageBodyRenderer::renderQuotedBody(const QString &body)
{
    if (body.isEmpty())
        return {};
    return MarkdownRenderer::render(body, MarkdownStyle::quote());
}

namespace {

// Stands for the whole names map in the cache key, so that a renamed or added member leads to a
// new rendering.
size_t namesFingerprint(const MentionNames &names)
{
    // Order-independent: QHash iteration order is not stable between equal hashes.
    size_t sum = 0;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        sum += qHashMulti(0x9e3779b9u, it.key(), it.value());
    return sum ^ size_t(names.size());
}

} // namespace

QString MessageBodyRenderer::render(const ChatMessage &message, const MentionNames &names,
                                    std::optional<qint64> ownId)
{
    return renderBoth(message, names, ownId).richText;
}

MarkdownRenderer::Rendered MessageBodyRenderer::renderBoth(const ChatMessage &message,
                                                           const MentionNames &names,
                                                           std::optional<qint64> ownId)
{
    const QString body = message.body().value_or(QString());
    if (body.isEmpty())
        return {};
    // A missing updated time or own id counts as -1. The separators keep neighbouring numbers
    // apart: 1|23 is not 12|3.
    const QString key =
        QString::number(message.id()) + u'|' +
        QString::number(message.updatedAt() ? message.updatedAt()->toMSecsSinceEpoch() : -1) +
        u'|' + QString::number(qHash(body)) + u'|' + QString::number(namesFingerprint(names)) +
        u'|' + QString::number(ownId.value_or(-1));
    // Returned by copy, because the cache owns the object and may delete it on a later insert.
    if (const MarkdownRenderer::Rendered *hit = m_cache.object(key))
        return *hit;
    const MarkdownRenderer::Rendered rendered = renderBodyBoth(body, names, ownId);
    m_cache.insert(key, new MarkdownRenderer::Rendered(rendered));
    return rendered;
}

} // namespace tamiro
