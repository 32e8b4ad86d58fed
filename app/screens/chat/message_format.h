#pragma once

// How the conversation turns message data into the texts it shows: mention tokens back into
// names, the mention highlight and the small status texts of a conversation. Pure functions;
// the message presenter computes the costly ones once per message change. Times, sizes,
// attachment kinds and badges that other screens show too are in format/.

#include "format/text_format.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tamiro {

class LinkPreview;

// Member id -> display name, as used for mention expansion.
using MentionNames = QHash<qint64, QString>;

// What an own user id without a member entry is called in mentions.
inline const QString ownMentionFallbackName = QStringLiteral("自分");

// Turns the stored mention tokens "@u<id>" back into "@<name>": the member's name, "自分" for
// the own id when it has no entry, else the token stays.
QString expandMentions(const QString &body, const MentionNames &names, std::optional<qint64> ownId);

namespace chat_detail {

// Markers that `highlightSyntax` puts around a mention to be drawn bold. They come from the
// Unicode private use area and are removed from message text before it is marked up, so a
// message can never fake a mention.
inline constexpr QChar mentionOpen = QChar(0xE000);
inline constexpr QChar mentionClose = QChar(0xE001);

// The name the own user has in mentions: their member name, else "自分".
QString ownMentionName(const MentionNames &names, std::optional<qint64> ownId);

// Marks "@channel" (at the start of a line or after white space, ending at a word boundary)
// and "@<name>" for the own name and every member name with mentionOpen/mentionClose. Where
// one name begins with another, the longer one is marked as a whole. Marker characters
// already in the text are dropped first.
QString highlightSyntax(const QString &text, const QString &ownName, const QStringList &names);

// The shared cut (format/text_format.h), also reachable under the conversation's name.
using format::truncate;

// How many other members have read up to `messageId` (own messages only).
int readCount(const QHash<qint64, qint64> &receipts, std::optional<qint64> ownId, qint64 messageId);
// "既読 3"; "" for 0.
QString readCountText(int count);

// "A が入力中...", "A と B が入力中...", "3 人が入力中..."; "" for nobody.
QString typingText(const QStringList &names);

// A reaction chip: the emoji, a space and the count.
QString reactionChipText(const QString &emoji, int count);
// A poll option's count: "3票".
QString pollVoteText(int votes);
// The small label of a link preview: its site name, else the URL's host; "" for neither.
QString linkPreviewLabel(const LinkPreview &preview);
// The quote strip above the composer: "author: body" (missing parts empty).
QString quotePreviewText(const std::optional<QString> &author, const std::optional<QString> &body);

// The six emoji of the reaction palette, in order.
QStringList reactionPalette();

} // namespace chat_detail
} // namespace tamiro
