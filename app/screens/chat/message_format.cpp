/*
 * Prepares the strings that a conversation shows. A body passes through two steps: expandMentions
 * replaces "@u" tokens with names, then highlightSyntax puts markers around "@channel" and the
 * known names. ownMentionName joins the two: it falls back to the same name that expansion writes
 * for a reader missing from the map, so the highlight still finds it. The other functions are
 * stateless helpers for counts, labels and previews.
 */
#include "screens/chat/message_format.h"

#include "models/link_preview.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace tamiro {

QString expandMentions(const QString &body, const MentionNames &names, std::optional<qint64> ownId)
{
    // ASCII digits only: a token is written by our own composer.
    static const QRegularExpression token(QStringLiteral("@u([0-9]+)"));
    // Copies the text between tokens unchanged and the replacements in order. With 7 mapped to
    // "Aki", "hi @u7!" becomes "hi @Aki!".
    QString out;
    out.reserve(body.size());
    qsizetype last = 0;
    auto it = token.globalMatch(body);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(body).mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        bool ok = false;
        const qint64 id = match.capturedView(1).toLongLong(&ok);
        // The digits do not fit into 64 bits, so the token stays as typed.
        if (!ok) {
            out += match.capturedView();
            continue;
        }
        // The map wins over the fallback for the reader's own id. An id known to neither is
        // written again from its number, so "@u007" becomes "@u7".
        auto name = names.constFind(id);
        if (name != names.constEnd())
            out += u'@' + *name;
        else if (ownId && id == *ownId)
            out += u'@' + ownMentionFallbackName;
        else
            out += QStringLiteral("@u") + QString::number(id);
    }
    out += QStringView(body).mid(last);
    return out;
}

namespace chat_detail {

QString ownMentionName(const MentionNames &names, std::optional<qint64> ownId)
{
    if (ownId) {
        auto name = names.constFind(*ownId);
        if (name != names.constEnd())
            return *name;
    }
    return ownMentionFallbackName;
}

namespace {

// Only ASCII counts, so Japanese text directly after "@channel" does not prevent the match.
bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'_';
}

} // namespace

QString highlightSyntax(const QString &text, const QString &ownName, const QStringList &names)
{
    QStringList candidates;
    for (const QString &name : QStringList{ownName} + names) {
        // An empty name would match after every "@" and mark it.
        if (!name.isEmpty() && !candidates.contains(name))
            candidates.append(name);
    }
    // Longest first, so "@田中太郎" is not cut short by a member called "田中".
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });

    QString source = text;
    // Markers already in the text are removed, so that the output holds only those added below.
    source.remove(mentionOpen);
    source.remove(mentionClose);

    static const QString channel = QStringLiteral("channel");
    QString out;
    out.reserve(source.size() + 16);
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = source.at(i);
        if (c != u'@') {
            out += c;
            continue;
        }
        const QStringView rest = QStringView(source).mid(i + 1);
        // "@channel" only as a word of its own at the start of a line or after white space.
        if ((i == 0 || source.at(i - 1).isSpace()) && rest.startsWith(channel) &&
            (rest.size() == channel.size() || !isAsciiWordChar(rest.at(channel.size())))) {
            out += mentionOpen + QStringLiteral("@channel") + mentionClose;
            // Together with the loop's own step this skips the "@" and the word: from i = 0 it
            // goes to 7, then 8, the first character after "@channel".
            i += channel.size();
            continue;
        }
        bool matched = false;
        // Names need no word boundary on either side: in "@田中さん" the part "@田中" is marked. The
        // first hit is the longest, given the sort above.
        for (const QString &name : std::as_const(candidates)) {
            if (rest.startsWith(name)) {
                out += mentionOpen + u'@' + name + mentionClose;
                i += name.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out += c;
    }
    return out;
}

// Each receipt maps a user to the last message read, so an id at or above messageId counts as
// read. With {1: 10, 2: 12, 3: 9}, own id 1 and message 10, the result is 1, for user 2. Without
// an own id everyone is counted.
int readCount(const QHash<qint64, qint64> &receipts, std::optional<qint64> ownId, qint64 messageId)
{
    int count = 0;
    for (auto it = receipts.constBegin(); it != receipts.constEnd(); ++it) {
        if ((!ownId || it.key() != *ownId) && it.value() >= messageId)
            ++count;
    }
    return count;
}

QString readCountText(int count)
{
    return count > 0 ? QStringLiteral("既読 ") + QString::number(count) : QString();
}

// One or two people are named; from three on only their number is shown.
QString typingText(const QStringList &names)
{
    switch (names.size()) {
    case 0:
        return QString();
    case 1:
        return names.at(0) + QStringLiteral(" が入力中...");
    case 2:
        return names.at(0) + QStringLiteral(" と ") + names.at(1) + QStringLiteral(" が入力中...");
    default:
        return QString::number(names.size()) + QStringLiteral(" 人が入力中...");
    }
}

QString reactionChipText(const QString &emoji, int count)
{
    return emoji + u' ' + QString::number(count);
}

QString pollVoteText(int votes)
{
    return QString::number(votes) + u'票';
}

// A site name that is present wins, even an empty one; otherwise the URL's host is shown, or "" if
// the URL does not parse.
QString linkPreviewLabel(const LinkPreview &preview)
{
    if (preview.siteName())
        return *preview.siteName();
    const QUrl url(preview.url());
    return url.isValid() ? url.host() : QString();
}

// A missing author or body becomes empty, but the ": " between them stays.
QString quotePreviewText(const std::optional<QString> &author, const std::optional<QString> &body)
{
    return author.value_or(QString()) + QStringLiteral(": ") + body.value_or(QString());
}

QStringList reactionPalette()
{
    // U+FE0F after the heart asks for its colour emoji form; without it the character may be drawn
    // as a plain text symbol.
    return {QStringLiteral("👍"), QStringLiteral("❤\uFE0F"), QStringLiteral("😄"),
            QStringLiteral("🎉"), QStringLiteral("👀"),       QStringLiteral("🙏")};
}

} // namespace chat_detail
} // namespace tamiro
