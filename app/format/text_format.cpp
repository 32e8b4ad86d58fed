#include "format/text_format.h"

namespace tamiro::format {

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

} // namespace tamiro::format
