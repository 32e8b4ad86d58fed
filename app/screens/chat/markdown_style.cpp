/*
 * Both looks start from the struct's defaults: message bodies take them unchanged, while quotes
 * override sizes and text colours and share the rest, such as the code background and table
 * border.
 */
#include "screens/chat/markdown_style.h"

namespace tamiro {

MarkdownStyle MarkdownStyle::message()
{
    return MarkdownStyle{};
}

MarkdownStyle MarkdownStyle::quote()
{
    MarkdownStyle s;
    s.fontSize = 12;
    s.lineHeightPercent = 130;
    s.textColor = QStringLiteral("#3A4649");
    s.linkColor = QStringLiteral("#815F26");
    s.boldColor = QStringLiteral("#111827");
    s.italicColor = QStringLiteral("#3A4649");
    s.mentionColor = QStringLiteral("#111827");
    s.codeFontSize = 11;
    s.quoteTextColor = QStringLiteral("#6B7B80");
    s.quoteFontSize = 12;
    return s;
}

} // namespace tamiro
