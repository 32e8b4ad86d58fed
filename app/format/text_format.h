#pragma once

// Cutting texts to the room a line has.

#include <QString>

#include <optional>

namespace tamiro::format {

// The trimmed text, cut to `limit` characters followed by "…" (a surrogate pair is never cut
// in half); none for blank text.
std::optional<QString> truncate(const std::optional<QString> &text, int limit);

} // namespace tamiro::format
