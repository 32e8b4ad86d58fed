#include "screens/chat/message_format.h"

#include "models/link_preview.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace tamiro {

QString expandMentions(const QString &body, const MentionNames &names, std::optional<qint64> ownId)
{
    // ASCII digits only: a token is written by our own composer.
    static const QRegularExpression token(QStringLiteral("@u([0-9]+)"));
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
        if (!ok) {
            out += match.capturedView();
            continue;
        }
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
        if (!name.isEmpty() && !candidates.contains(name))
            candidates.append(name);
    }
    // Longest first, so "@田中太郎" is not cut short by a member called "田中".
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });

    QString source = text;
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
            i += channel.size();
            continue;
        }
        bool matched = false;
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

QString attachmentExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return name.mid(dot + 1).toLower();
}

QString attachmentKind(const MessageAttachment &attachment)
{
    return attachmentKind(attachment.originalName(), attachment.mimeType());
}

QString attachmentKind(const QString &name, const std::optional<QString> &mimeType)
{
    const QString m = mimeType.value_or(QString()).toLower();
    const QString e = attachmentExtension(name);
    auto in = [&e](std::initializer_list<const char16_t *> list) {
        return std::any_of(list.begin(), list.end(),
                           [&e](const char16_t *x) { return e == QStringView(x); });
    };
    if (m.startsWith(u"image/"))
        return QStringLiteral("image");
    if (m.startsWith(u"video/") || in({u"mp4", u"mov", u"webm", u"avi", u"mkv"}))
        return QStringLiteral("video");
    if (m.startsWith(u"audio/") || in({u"mp3", u"wav", u"ogg", u"m4a", u"flac"}))
        return QStringLiteral("audio");
    if (m == u"application/pdf" || e == u"pdf")
        return QStringLiteral("pdf");
    if (in({u"zip", u"tar", u"gz", u"7z", u"rar"}))
        return QStringLiteral("archive");
    if (in({u"xlsx", u"xls", u"csv"}))
        return QStringLiteral("spreadsheet");
    if (in({u"md", u"txt", u"log", u"rtf"}) || m.startsWith(u"text/plain"))
        return QStringLiteral("text");
    if (in({u"js", u"ts", u"tsx", u"jsx", u"php", u"rb", u"py", u"go", u"rs", u"java", u"json",
            u"xml", u"yml", u"yaml", u"html", u"css", u"vue", u"sh"}))
        return QStringLiteral("code");
    return QStringLiteral("file");
}

KindStyle kindStyle(const QString &kind)
{
    static const QHash<QString, KindStyle> styles{
        {QStringLiteral("pdf"),
         {QStringLiteral("attachment-pdf"), QStringLiteral("#FEF2F2"), QStringLiteral("#DC2626")}},
        {QStringLiteral("image"),
         {QStringLiteral("attachment-image"), QStringLiteral("#ECFDF5"),
          QStringLiteral("#059669")}},
        {QStringLiteral("video"),
         {QStringLiteral("attachment-video"), QStringLiteral("#F5F3FF"),
          QStringLiteral("#7C3AED")}},
        {QStringLiteral("audio"),
         {QStringLiteral("attachment-audio"), QStringLiteral("#FDF4FF"),
          QStringLiteral("#C026D3")}},
        {QStringLiteral("archive"),
         {QStringLiteral("attachment-archive"), QStringLiteral("#FEFCE8"),
          QStringLiteral("#CA8A04")}},
        {QStringLiteral("spreadsheet"),
         {QStringLiteral("attachment-spreadsheet"), QStringLiteral("#F0FDF4"),
          QStringLiteral("#16A34A")}},
        {QStringLiteral("text"),
         {QStringLiteral("attachment-text"), QStringLiteral("#F1F5F9"), QStringLiteral("#475569")}},
        {QStringLiteral("code"),
         {QStringLiteral("attachment-code"), QStringLiteral("#EFF6FF"), QStringLiteral("#2563EB")}},
    };
    return styles.value(kind, KindStyle{QStringLiteral("attachment-file"),
                                        QStringLiteral("#E3E8EA"), QStringLiteral("#5C6E72")});
}

QString formatSize(qint64 bytes)
{
    if (bytes < 1)
        return QString();
    static const char *const units[] = {"B", "KB", "MB", "GB"};
    double v = double(bytes);
    int u = 0;
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    const QString number =
        (v < 10 && u > 0) ? QString::number(v, 'f', 1) : QString::number(std::llround(v));
    return number + u' ' + QLatin1String(units[u]);
}

QString formatStamp(const QDateTime &time, const QDateTime &now)
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QDate day = time.date();
    const QDate today = now.date();
    if (day == today)
        return locale.toString(time, QStringLiteral("HH:mm"));
    if (day.year() == today.year())
        return locale.toString(time, QStringLiteral("M/d HH:mm"));
    return locale.toString(time, QStringLiteral("yyyy/M/d HH:mm"));
}

QString formatStamp(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return QString();
    return formatStamp(*time, QDateTime::currentDateTime());
}

std::optional<QString> truncate(const std::optional<QString> &text, int limit)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.size() <= limit)
        return trimmed;
    // Never cut an emoji or other surrogate pair in half.
    qsizetype cut = limit;
    if (cut > 0 && trimmed.at(cut - 1).isHighSurrogate())
        --cut;
    return trimmed.left(cut) + u'…';
}

bool canManageGroup(const QList<RoomMember> &members, std::optional<qint64> userId)
{
    if (!userId)
        return false;
    for (const RoomMember &member : members) {
        if (member.id() == *userId)
            return member.role() == u"owner" || member.role() == u"admin";
    }
    return false;
}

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

QString linkPreviewLabel(const LinkPreview &preview)
{
    if (preview.siteName())
        return *preview.siteName();
    const QUrl url(preview.url());
    return url.isValid() ? url.host() : QString();
}

QString quotePreviewText(const std::optional<QString> &author, const std::optional<QString> &body)
{
    return author.value_or(QString()) + QStringLiteral(": ") + body.value_or(QString());
}

QStringList reactionPalette()
{
    return {QStringLiteral("👍"), QStringLiteral("❤\uFE0F"), QStringLiteral("😄"),
            QStringLiteral("🎉"), QStringLiteral("👀"),       QStringLiteral("🙏")};
}

} // namespace chat_detail
} // namespace tamiro
