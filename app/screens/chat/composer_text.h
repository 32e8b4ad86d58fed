#pragma once

// The composer's text algorithms: where a mention starts, which members the picker offers,
// choosing one, names to "@u" tokens, and reading a slash command.

#include "screens/chat/mention_member.h"

#include <QList>
#include <QString>

#include <optional>

namespace tamiro::chat_detail {

// The position of the "@" of the mention being typed before `cursor`: an "@" at the start of
// the text or after a space, line feed or tab, with no such white space between it and the
// cursor. None otherwise (also for an "@" inside a word, as in a mail address).
std::optional<qsizetype> mentionStartAt(const QString &text, qsizetype cursor);

// The picker's rows for a query: the "@channel" row when the query is empty or a prefix of
// "channel" or "all", then at most 7 candidates whose name contains the query (any case).
QList<MentionMember> filterMentions(const QList<MentionMember> &candidates, const QString &query);

struct TextEdit {
    QString text;
    qsizetype cursor = 0;
};
// Replaces the mention from `start` (its "@") up to `cursor` by "@channel " or "@<name> ".
TextEdit insertMention(const QString &text, qsizetype start, qsizetype cursor,
                       const MentionMember &member);

// "@<name>" to "@u<id>" for every candidate, longest name first, so a name that begins with a
// shorter member's name is converted as a whole. The "@channel" entry and blank names are
// left alone.
QString convertMentionsForSend(const QString &text, const QList<MentionMember> &candidates);

struct SlashCommand {
    QString name;     // lower case, without "/"
    QString argument; // trimmed
};
// Reads a trimmed text that begins with "/".
SlashCommand parseSlashCommand(const QString &text);

// The slash-command results that need no service.
QString shrugText(const QString &argument);
QString meText(const QString &userName, const QString &argument);
// "おやすみモード OFF" or "<minutes> 分 おやすみモード ON".
QString dndResultText(int minutes);
inline const QString dndUsageText =
    QStringLiteral("使い方: /dnd 60  ( = 60 分 ) 、 /dnd off で 解除");
inline const QString dndFailurePrefix = QStringLiteral("DND 切替失敗: ");

// The shortcuts dialog: its title and its lines (first column padded to 18 characters).
inline const QString shortcutsTitle = QStringLiteral("キーボードショートカット");
QString shortcutsText();

} // namespace tamiro::chat_detail
