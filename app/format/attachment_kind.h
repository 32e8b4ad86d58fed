#pragma once

// What kind of file an attachment is, and the icon and colours each kind is drawn with.

#include "models/message_attachment.h"

#include <QString>

#include <optional>

namespace tamiro::format {

// The part of the name after its last ".", lower case; "" without a full stop.
QString attachmentExtension(const QString &name);
// "image", "video", "audio", "pdf", "archive", "spreadsheet", "text", "code" or "file".
QString attachmentKind(const MessageAttachment &attachment);
QString attachmentKind(const QString &name, const std::optional<QString> &mimeType);

// How the attachment viewer shows a file: "image", "pdf", "text", "code" or "other". Coarser
// than attachmentKind, and with its own order: a ".txt" file sent as "text/html" is text here.
QString kindFor(const MessageAttachment &attachment);
QString kindFor(const QString &name, const std::optional<QString> &mimeType);

struct KindStyle {
    QString icon;       // icon asset name, e.g. "attachment-pdf"
    QString background; // "#RRGGBB"
    QString color;      // icon colour
};
// The style of a kind; an unknown kind is drawn as "file".
KindStyle kindStyle(const QString &kind);

} // namespace tamiro::format
