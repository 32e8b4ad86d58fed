#pragma once

#include "screens/chat/markdown_style.h"

#include <QString>

namespace tamiro {

// GitHub Flavored Markdown (tables, strikethrough, autolinks, task lists) into the HTML
// subset that Qt's rich text shows, with our styles written inline. Line breaks in the text
// stay line breaks. HTML in the source is shown as typed, never interpreted; links keep only
// http, https and mailto targets; images are shown as links and never fetched. The mention
// markers of chat_detail::highlightSyntax become bold mention spans.
class MarkdownRenderer {
public:
    struct Rendered {
        QString richText;
        // The same text without markup when it is one paragraph of plain text (line breaks
        // included) that rich text would draw exactly as typed; empty otherwise. Views draw
        // it as plain text, which lays out far faster than rich text.
        QString plainText;
    };

    static QString toRichText(const QString &markdown,
                              const MarkdownStyle &style = MarkdownStyle::message());
    static Rendered render(const QString &markdown,
                           const MarkdownStyle &style = MarkdownStyle::message());

    // Whether a link target may be opened in the browser.
    static bool isOpenableUrl(const QString &url);
};

} // namespace tamiro
