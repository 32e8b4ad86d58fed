#pragma once

#include <QString>

#include <optional>

namespace tamiro {

// Text and source files are shown whole up to this size; larger ones are left to other
// programs.
inline constexpr qint64 kTextPreviewLimit = 1048576;

// What the text preview shows: the file's text, or a message instead of it.
struct PreviewText {
    std::optional<QString> text;
    std::optional<QString> message;
};

// Reads a downloaded file as UTF-8 for the preview: too large a file or one that is not valid
// UTF-8 gives a message.
PreviewText loadPreviewText(const QString &path);

} // namespace tamiro
