/*
 * Sorts an attachment into a kind from its MIME type and the extension of its name, and maps a
 * kind to an icon and colours. attachmentKind and kindFor are separate rule chains that return at
 * the first match, so the order of their tests decides whenever type and extension disagree. Both
 * draw on the same text and code extension lists, so an entry added there changes both. The kind
 * they return is the key that kindStyle looks up.
 */
#include "format/attachment_kind.h"

#include <QHash>

#include <algorithm>
#include <initializer_list>

namespace tamiro::format {

namespace {

using Extensions = std::initializer_list<const char16_t *>;

// Extensions both kind rules read as text and as code.
constexpr Extensions kTextExtensions{u"md", u"txt", u"log", u"rtf"};
// "csv" is absent because attachmentKind claims it earlier as a spreadsheet; kindFor has no such
// step and reaches "other" for a "text/csv" file.
constexpr Extensions kCodeExtensions{u"js",  u"ts",   u"tsx",  u"jsx",  u"php",  u"rb",
                                     u"py",  u"go",   u"rs",   u"java", u"json", u"xml",
                                     u"yml", u"yaml", u"html", u"css",  u"vue",  u"sh"};

// Compares whole extensions and case-sensitively, so list entries must be lower case, as
// attachmentExtension returns them.
bool isOneOf(const QString &extension, Extensions list)
{
    return std::any_of(list.begin(), list.end(),
                       [&extension](const char16_t *x) { return extension == QStringView(x); });
}

} // namespace

QString attachmentExtension(const QString &name)
{
    // The last dot counts: "a.tar.gz" gives "gz", ".env" gives "env", and "name." gives an empty
    // text that matches no list.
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
    // A missing MIME type becomes an empty text, which fails the type tests and leaves the
    // decision to the extension.
    const QString m = mimeType.value_or(QString()).toLower();
    const QString e = attachmentExtension(name);
    auto in = [&e](Extensions list) { return isOneOf(e, list); };
    // Images are known by MIME type alone: "photo.png" without one falls through to "file".
    if (m.startsWith(u"image/"))
        return QStringLiteral("image");
    // The extension list is tried before the audio type, so "voice.webm" sent as "audio/webm" is a
    // video.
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
    // The prefix test also accepts a type with parameters, such as "text/plain; charset=utf-8".
    // Standing before the code list, it makes "main.py" sent as plain text "text".
    if (in(kTextExtensions) || m.startsWith(u"text/plain"))
        return QStringLiteral("text");
    if (in(kCodeExtensions))
        return QStringLiteral("code");
    return QStringLiteral("file");
}

QString kindFor(const MessageAttachment &attachment)
{
    return kindFor(attachment.originalName(), attachment.mimeType());
}

QString kindFor(const QString &name, const std::optional<QString> &mimeType)
{
    const QString m = mimeType.value_or(QString()).toLower();
    const QString e = attachmentExtension(name);
    auto in = [&e](Extensions list) { return isOneOf(e, list); };
    if (m.startsWith(u"image/"))
        return QStringLiteral("image");
    if (m == u"application/pdf" || e == u"pdf")
        return QStringLiteral("pdf");
    if (in(kTextExtensions) || m.startsWith(u"text/plain"))
        return QStringLiteral("text");
    if (in(kCodeExtensions))
        return QStringLiteral("code");
    return QStringLiteral("other");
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
    // Serves "file" and the viewer's "other", neither of which has an entry; value() leaves the
    // shared table unchanged.
    return styles.value(kind, KindStyle{QStringLiteral("attachment-file"),
                                        QStringLiteral("#E3E8EA"), QStringLiteral("#5C6E72")});
}

} // namespace tamiro::format
