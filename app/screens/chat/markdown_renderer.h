#pragma once

#include <QString>

namespace tamiro {

// How one kind of Markdown text looks. Colours are "#RRGGBB"; an empty colour inherits.
struct MarkdownStyle {
    int fontSize = 14;
    int lineHeightPercent = 140;
    QString textColor;
    QString linkColor = QStringLiteral("#2563EB");
    QString boldColor = QStringLiteral("#815F26");
    QString italicColor;
    QString mentionColor = QStringLiteral("#815F26");
    int codeFontSize = 13;
    QString codeBackground = QStringLiteral("#E3E8EA");
    QString quoteBarColor = QStringLiteral("#D4AC5A");
    QString quoteTextColor;
    int quoteFontSize = 0; // 0: the paragraph size
    QString tableBorderColor = QStringLiteral("#CAD2D5");

    // A message body in its bubble.
    static MarkdownStyle message();
    // The quoted body inside a bubble: smaller and quieter.
    static MarkdownStyle quote();
};

// GitHub Flavored Markdown (tables, strikethrough, autolinks, task lists) into the HTML
// subset that Qt's rich text shows, with our styles written inline. Line breaks in the text
// stay line breaks. HTML in the source is shown as typed, never interpreted; links keep only
// http, https and mailto targets; images are shown as links and never fetched. The mention
// markers of chat_detail::highlightSyntax become bold mention spans.
class MarkdownRenderer {
public:
    static QString toRichText(const QString &markdown,
                              const MarkdownStyle &style = MarkdownStyle::message());

    // Whether a link target may be opened in the browser.
    static bool isOpenableUrl(const QString &url);
};

} // namespace tamiro
