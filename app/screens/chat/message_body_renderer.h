#pragma once

#include "screens/chat/markdown_renderer.h"
#include "screens/chat/message_format.h"

#include <QCache>
#include <QString>

#include <optional>

namespace tamiro {

class ChatMessage;

// A message body as its bubble shows it: mention tokens expanded to names, "@channel" and
// member names highlighted, Markdown to rich text. Results are kept in a small LRU cache
// keyed by the message id, its updated time, the body itself (a live edit changes the body
// without touching the updated time) and the names in use.
class MessageBodyRenderer {
public:
    explicit MessageBodyRenderer(int capacity = 1000);

    // Rich text of the message body; "" for a message without body.
    QString render(const ChatMessage &message, const MentionNames &names,
                   std::optional<qint64> ownId);
    // The rich text with the plain text of a body without markup (see MarkdownRenderer).
    MarkdownRenderer::Rendered renderBoth(const ChatMessage &message, const MentionNames &names,
                                          std::optional<qint64> ownId);
    // The same without the cache.
    static QString renderBody(const QString &body, const MentionNames &names,
                              std::optional<qint64> ownId);
    static MarkdownRenderer::Rendered renderBodyBoth(const QString &body, const MentionNames &names,
                                                     std::optional<qint64> ownId);
    // A quoted body: as stored, nothing expanded or highlighted, in the quote style; with its
    // plain text when it has no markup.
    static MarkdownRenderer::Rendered renderQuotedBody(const QString &body);

    int cachedCount() const { return int(m_cache.count()); }
    void clear() { m_cache.clear(); }

private:
    QCache<QString, MarkdownRenderer::Rendered> m_cache;
};

} // namespace tamiro
