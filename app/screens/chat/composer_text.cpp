/*
 * Pure text functions behind the message composer, with no state between calls. While the user
 * types, mentionStartAt finds the "@", the text from there to the cursor can serve as the query
 * for filterMentions, and insertMention puts the chosen name in. On sending, names become id
 * tokens. The rest reads slash commands and builds their fixed texts.
 */
#include "screens/chat/composer_text.h"

#include <QStringList>

#include <algorithm>

namespace tamiro::chat_detail {

namespace {
bool isBreak(QChar c)
{
    return c == u' ' || c == u'\n' || c == u'\t';
}
} // namespace

// Walks back from the cursor to the nearest "@" or break. For "hi @an" with the cursor at 6 it
// stops at index 3, where a space comes before, and returns 3; for "a@b" the "@" follows a letter,
// so there is no mention.
std::optional<qsizetype> mentionStartAt(const QString &text, qsizetype cursor)
{
    if (cursor <= 0 || cursor > text.size())
        return std::nullopt;
    for (qsizetype i = cursor - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == u'@') {
            if (i == 0 || isBreak(text.at(i - 1)))
                return i;
            return std::nullopt;
        }
        if (isBreak(c))
            return std::nullopt;
    }
    return std::nullopt;
}

QList<MentionMember> filterMentions(const QList<MentionMember> &candidates, const QString &query)
{
    const QString q = query.toLower();
    QList<MentionMember> rows;
    if (q.isEmpty() || QStringLiteral("channel").startsWith(q) ||
        QStringLiteral("all").startsWith(q))
        rows.append(MentionMember::channel());
    // Counts members only, so with the channel row the list can reach 8 rows. Members keep the
    // order of the candidates.
    int taken = 0;
    for (const MentionMember &candidate : candidates) {
        if (taken == 7)
            break;
        if (q.isEmpty() || candidate.name.toLower().contains(q)) {
            rows.append(candidate);
            ++taken;
        }
    }
    return rows;
}

TextEdit insertMention(const QString &text, qsizetype start, qsizetype cursor,
                       const MentionMember &member)
{
    // The trailing space ends the mention. With "hi @an", start 3, cursor 6 and the name "anna",
    // the text becomes "hi @anna " and the cursor 3 + 6 = 9.
    const QString inserted =
        member.isChannel() ? QStringLiteral("@channel ") : u'@' + member.name + u' ';
    const QString before = text.left(start);
    const QString after = cursor < text.size() ? text.mid(cursor) : QString();
    return {before + inserted + after, before.size() + inserted.size()};
}

QString convertMentionsForSend(const QString &text, const QList<MentionMember> &candidates)
{
    QList<MentionMember> sorted = candidates;
    // With "ann" (id 1) and "ann lee" (id 2), "@ann lee" becomes "@u2"; the shorter name first
    // would leave "@u1 lee".
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.name.size() > b.name.size(); });
    QString out = text;
    for (const MentionMember &candidate : std::as_const(sorted)) {
        // A blank name would turn every "@" into a token.
        if (candidate.isChannel() || candidate.name.isEmpty())
            continue;
        out.replace(u'@' + candidate.name, QStringLiteral("@u") + QString::number(candidate.id),
                    Qt::CaseSensitive);
    }
    return out;
}

SlashCommand parseSlashCommand(const QString &text)
{
    qsizetype space = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Any Unicode white space ends the name, so an ideographic space typed after the command
        // works too. "/DND 60" gives "dnd" and "60".
        if (text.at(i).isSpace()) {
            space = i;
            break;
        }
    }
    const QString word = space < 0 ? text : text.left(space);
    SlashCommand command;
    command.name = (word.startsWith(u'/') ? word.mid(1) : word).toLower();
    command.argument = space < 0 ? QString() : text.mid(space + 1).trimmed();
    return command;
}

QString shrugText(const QString &argument)
{
    return argument.isEmpty() ? QStringLiteral("¯\\_(ツ)_/¯")
                              : argument + QStringLiteral(" ¯\\\\_(ツ)_/¯");
}

QString meText(const QString &userName, const QString &argument)
{
    return u'_' + userName + u' ' + argument + QStringLiteral(" _");
}

QString dndResultText(int minutes)
{
    return minutes < 1 ? QStringLiteral("おやすみモード OFF")
                       : QString::number(minutes) + QStringLiteral(" 分 おやすみモード ON");
}

QString shortcutsText()
{
    static const std::pair<const char16_t *, const char16_t *> rows[] = {
        {u"Enter", u"メッセージ送信 ( デスクトップ )"},
        {u"Shift + Enter", u"改行"},
        {u"@", u"メンション候補"},
        {u"/me <text>", u"アクション形式の発言"},
        {u"/shrug [text]", u"¯\\_(ツ)_/¯ を付ける"},
        {u"/dnd <分>", u"おやすみモード ON"},
        {u"/dnd off", u"おやすみモード OFF"},
        {u"/shortcuts", u"このヘルプ"},
    };
    QStringList lines;
    // Padding does not cut longer text; the longest entry has 13 characters, so all meanings start
    // in the same column.
    for (const auto &[keys, meaning] : rows)
        lines.append(QString::fromUtf16(keys).leftJustified(18) + QString::fromUtf16(meaning));
    return lines.join(u'\n');
}

} // namespace tamiro::chat_detail
