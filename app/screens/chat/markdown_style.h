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

} // namespace tamiro
