/*
 * Turns a Markdown message into the HTML that Qt's rich text draws, and a message of one unmarked
 * paragraph also into plain text. render() parses with cmark-gfm, then HtmlWriter walks the tree
 * once: enter() writes opening tags and whole leaves, exit() writes closing tags. Both share
 * stacks for block spacing, list tightness and links, so what one pushes under a condition the
 * other must pop under the same condition. Typed HTML is escaped and shown as text, and a link
 * becomes clickable only when isOpenableUrl() accepts its address.
 */
#include "screens/chat/markdown_renderer.h"

#include "screens/chat/message_format.h"

#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace tamiro {

// Decides by the scheme and then by the part that scheme needs: mailto must have a path, http and
// https a host. A bare "mailto:", a web address without a host, a relative address and any other
// scheme are refused.
bool MarkdownRenderer::isOpenableUrl(const QString &url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == u"mailto")
        return !parsed.path().isEmpty();
    return (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty();
}

namespace {

// Deeper block nesting is drawn flat: Qt lays nested tables out recursively and a message
// of a few thousand ">" must not take the client down.
constexpr int maxBlockNesting = 12;

// Quotes are replaced as well because the result is also put inside attribute values such as href.
// Mention markers are dropped, so a stray one does not show up in the message.
void appendEscaped(QString &out, QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\'':
            out += u"&#39;";
            break;
        case chat_detail::mentionOpen.unicode():
        case chat_detail::mentionClose.unicode():
            break;
        default:
            out += c;
        }
    }
}

QString escaped(QStringView text)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text);
    return out;
}

QString stripMarkers(QString text)
{
    text.remove(chat_detail::mentionOpen);
    text.remove(chat_detail::mentionClose);
    return text;
}

QString fromUtf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// Plain text shows the same as its rich text only where the HTML would not fold white space:
// no runs of spaces, none at either end of a line, no other kind of white space (an ideographic
// space would become a plain one) and no control characters.
bool keepsItsSpacing(QStringView text)
{
    QChar previous = u'\n'; // a line's start
    for (const QChar c : text) {
        if (c == u'\n') {
            if (previous == u' ')
                return false;
        } else if (c == u' ') {
            // The start of the text counts as a line start, so " a" fails on its first character
            // and "a  b" on its second space.
            if (previous == u' ' || previous == u'\n')
                return false;
        } else if (c.unicode() < 0x20 || (c.isSpace() && c != QChar::Nbsp)) {
            return false;
        }
        previous = c;
    }
    // A space at the very end fails here; empty text passes.
    return previous != u' ';
}

struct ParserDeleter {
    void operator()(cmark_parser *p) const { cmark_parser_free(p); }
};
struct NodeDeleter {
    void operator()(cmark_node *n) const { cmark_node_free(n); }
};
struct IterDeleter {
    void operator()(cmark_iter *i) const { cmark_iter_free(i); }
};

// Serves one document: the output and the counters are not reset, and plainText() has its result
// only after render() has walked the tree. The style is kept by reference and must outlive the
// writer.
class HtmlWriter {
public:
    explicit HtmlWriter(const MarkdownStyle &style)
        : m_style(style)
    {
    }

    QString render(cmark_node *document)
    {
        std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document));
        cmark_event_type event;
        while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
            cmark_node *node = cmark_iter_get_node(iter.get());
            if (event == CMARK_EVENT_ENTER)
                enter(node, iter.get());
            else
                exit(node);
        }
        return m_out;
    }

    // The text of a body that is one paragraph of plain text; empty for anything else.
    QString plainText() const { return m_plain ? m_plainOut : QString(); }

private:
    enum class Custom { None, Table, TableRow, TableCell, Strikethrough };

    // Recognises the nodes of the cmark extensions by name, because their type values are assigned
    // when the extensions register and cannot be used as case labels.
    static Custom customType(cmark_node *node)
    {
        const cmark_node_type type = cmark_node_get_type(node);
        // Built-in blocks and inlines have values up to 0x000b under the mask and leave here
        // without a name lookup. So does a task list item, which keeps the built-in item type and
        // differs only in its type string.
        if (type == CMARK_NODE_DOCUMENT || (type & CMARK_NODE_TYPE_MASK) == 0 ||
            (type & CMARK_NODE_VALUE_MASK) <= 0x000b)
            return Custom::None;
        const char *name = cmark_node_get_type_string(node);
        if (!name)
            return Custom::None;
        if (std::strcmp(name, "table") == 0)
            return Custom::Table;
        if (std::strcmp(name, "table_row") == 0 || std::strcmp(name, "table_header") == 0)
            return Custom::TableRow;
        if (std::strcmp(name, "table_cell") == 0)
            return Custom::TableCell;
        if (std::strcmp(name, "strikethrough") == 0)
            return Custom::Strikethrough;
        return Custom::None;
    }

    // Shared by paragraphs, headings and typed HTML blocks. The first block of a level sits flush
    // (count 0 gives a top margin of 0px), and each later one is set 4px apart. An empty colour
    // adds no rule.
    QString paragraphStyle(int fontSize, const QString &color) const
    {
        QString s = QStringLiteral("margin-top:%1px;margin-bottom:0px;line-height:%2%;"
                                   "font-size:%3px;")
                        .arg(m_blockCount > 0 ? 4 : 0)
                        .arg(m_style.lineHeightPercent)
                        .arg(fontSize);
        if (!color.isEmpty())
            s += QStringLiteral("color:") + color + u';';
        return s;
    }

    // The quote's size applies at any quote depth; a size of 0 or less means unset and falls back
    // to the body's. currentColor() does the same with an empty colour.
    int currentFontSize() const
    {
        return m_quoteDepth > 0 && m_style.quoteFontSize > 0 ? m_style.quoteFontSize
                                                             : m_style.fontSize;
    }
    QString currentColor() const
    {
        return m_quoteDepth > 0 && !m_style.quoteTextColor.isEmpty() ? m_style.quoteTextColor
                                                                     : m_style.textColor;
    }

    // Only the innermost open list decides.
    bool inTightList() const { return !m_tight.empty() && m_tight.back(); }

    void openBlockTable()
    {
        // Spacing between blocks, as for paragraphs.
        m_out += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" "
                                "style=\"margin-top:%1px;margin-bottom:0px;\">")
                     .arg(m_blockCount > 0 ? 4 : 0);
    }

    // Follows whether the document is still one paragraph of unmarked text.
    void notePlain(cmark_node *node)
    {
        // Once false it stays false: one marked node settles it for the whole message.
        if (!m_plain)
            return;
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_DOCUMENT:
            return;
        case CMARK_NODE_PARAGRAPH:
            // A second paragraph fails here because closing the first raised m_blockCount to 1; a
            // paragraph inside a quote or list fails on the nesting.
            m_plain = m_blockCount == 0 && m_quoteDepth == 0 && m_nesting == 0 && m_tight.empty();
            return;
        case CMARK_NODE_TEXT: {
            // Collected without escaping, since this text is not meant to be read as HTML. A
            // mention marker needs styling and so ends the plain case.
            const QString text = fromUtf8(cmark_node_get_literal(node));
            if (text.contains(chat_detail::mentionOpen) || text.contains(chat_detail::mentionClose))
                m_plain = false;
            else
                m_plainOut += text;
            return;
        }
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            m_plainOut += u'\n';
            return;
        default:
            m_plain = false;
            return;
        }
    }

    void enter(cmark_node *node, cmark_iter *iter)
    {
        if (customType(node) != Custom::None)
            m_plain = false;
        else
            notePlain(node);
        switch (customType(node)) {
        case Custom::Table:
            m_out += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"4\" border=\"1\" "
                                    "style=\"border-collapse:collapse;border-color:%1;"
                                    "margin-top:%2px;font-size:%3px;\">")
                         .arg(m_style.tableBorderColor)
                         .arg(m_blockCount > 0 ? 4 : 0)
                         .arg(currentFontSize());
            // The array belongs to the table node in the parsed tree: it is borrowed, not freed
            // here, and exit() clears the pointer with the table.
            m_tableAlignments = cmark_gfm_extensions_get_table_alignments(node);
            m_tableColumns = cmark_gfm_extensions_get_table_columns(node);
            return;
        case Custom::TableRow:
            m_out += QStringLiteral("<tr>");
            // Kept until the next row, because the cells read it on entering and again on exit to
            // write matching th or td tags.
            m_headerRow = cmark_gfm_extensions_get_table_row_is_header(node) ||
                          std::strcmp(cmark_node_get_type_string(node), "table_header") == 0;
            m_cellIndex = 0;
            return;
        case Custom::TableCell: {
            m_out += m_headerRow ? QStringLiteral("<th") : QStringLiteral("<td");
            // The index restarts at 0 in each row, and the bound keeps a row from reading past the
            // array. With the alignments 'l' and 'r', the second cell has index 1 and is aligned
            // right; a column without a letter gets no attribute.
            if (m_tableAlignments && m_cellIndex < m_tableColumns) {
                switch (m_tableAlignments[m_cellIndex]) {
                case 'l':
                    m_out += QStringLiteral(" align=\"left\"");
                    break;
                case 'c':
                    m_out += QStringLiteral(" align=\"center\"");
                    break;
                case 'r':
                    m_out += QStringLiteral(" align=\"right\"");
                    break;
                default:
                    break;
                }
            }
            m_out += u'>';
            ++m_cellIndex;
            return;
        }
        case Custom::Strikethrough:
            m_out += QStringLiteral("<s>");
            return;
        case Custom::None:
            break;
        }

        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            // In a tight list the text goes straight into the item, without a paragraph's margins.
            // A paragraph that follows a sibling block there is set apart by a line break instead.
            if (!inTightList())
                m_out += QStringLiteral("<p style=\"") +
                         paragraphStyle(currentFontSize(), currentColor()) + QStringLiteral("\">");
            else if (cmark_node_previous(node))
                m_out += QStringLiteral("<br/>");
            break;
        case CMARK_NODE_HEADING: {
            // Indexed by heading level, slot 0 being unused. The current text size is the lower
            // limit: with a size of 16, level 4 (15) is drawn at 16 while level 1 stays at 20.
            static const int sizes[] = {0, 20, 18, 16, 15, 14, 14};
            const int level = qBound(1, cmark_node_get_heading_level(node), 6);
            const int size = qMax(sizes[level], currentFontSize());
            m_out += QStringLiteral("<p style=\"") + paragraphStyle(size, currentColor()) +
                     QStringLiteral("font-weight:700;\">");
            break;
        }
        case CMARK_NODE_BLOCK_QUOTE:
            // Counted even past the nesting limit, so text in a quote that is drawn flat still
            // takes the quote's size and colour.
            ++m_quoteDepth;
            if (++m_nesting <= maxBlockNesting) {
                openBlockTable();
                // A one-row table: the narrow first cell is the bar, and the second holds the
                // quoted blocks until exit() closes it.
                m_out += QStringLiteral("<tr><td width=\"3\" bgcolor=\"%1\"></td>"
                                        "<td style=\"padding-left:8px;\">")
                             .arg(m_style.quoteBarColor);
                // Blocks inside the quote start without a top margin.
                m_savedBlockCounts.push_back(m_blockCount);
                m_blockCount = 0;
            }
            break;
        case CMARK_NODE_LIST: {
            // Pushed before the limit check because exit() pops it for every list, drawn or not.
            m_tight.push_back(cmark_node_get_list_tight(node));
            if (++m_nesting > maxBlockNesting)
                break;
            const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
            const QString common =
                QStringLiteral("margin-top:%1px;margin-bottom:0px;margin-left:0px;"
                               "-qt-list-indent:1;font-size:%2px;")
                    .arg(m_blockCount > 0 ? 4 : 0)
                    .arg(currentFontSize());
            if (ordered)
                m_out += QStringLiteral("<ol start=\"%1\" style=\"%2\">")
                             .arg(cmark_node_get_list_start(node))
                             .arg(common);
            else
                m_out += QStringLiteral("<ul style=\"%1\">").arg(common);
            m_savedBlockCounts.push_back(m_blockCount);
            m_blockCount = 0;
            break;
        }
        case CMARK_NODE_ITEM: {
            QString style = QStringLiteral("line-height:%1%;").arg(m_style.lineHeightPercent);
            if (!currentColor().isEmpty())
                style += QStringLiteral("color:") + currentColor() + u';';
            m_out += QStringLiteral("<li style=\"") + style + QStringLiteral("\">");
            const char *type = cmark_node_get_type_string(node);
            if (type && std::strcmp(type, "tasklist") == 0)
                m_out += cmark_gfm_extensions_get_tasklist_item_checked(node)
                             ? QStringLiteral("☑ ")
                             : QStringLiteral("☐ ");
            // Blocks in the item count from 0. The text of a tight item does not raise the count,
            // so a nested list right under it gets no top margin.
            m_savedBlockCounts.push_back(m_blockCount);
            m_blockCount = 0;
            break;
        }
        case CMARK_NODE_CODE_BLOCK: {
            openBlockTable();
            QString code = fromUtf8(cmark_node_get_literal(node));
            // The literal ends with a line feed that would show as an empty last line. Only one is
            // cut, so blank lines typed at the end of the code remain.
            if (code.endsWith(u'\n'))
                code.chop(1);
            m_out += QStringLiteral("<tr><td bgcolor=\"%1\" style=\"padding:8px;\">"
                                    "<pre style=\"margin:0px;font-family:monospace;"
                                    "font-size:%2px;white-space:pre-wrap;\">")
                         .arg(m_style.codeBackground)
                         .arg(m_style.codeFontSize);
            appendEscaped(m_out, stripMarkers(code));
            m_out += QStringLiteral("</pre></td></tr></table>");
            // Counted at once, as no exit event follows that could do it.
            ++m_blockCount;
            break;
        }
        case CMARK_NODE_HTML_BLOCK: {
            // Shown as the text that was typed.
            QString html = fromUtf8(cmark_node_get_literal(node));
            while (html.endsWith(u'\n'))
                html.chop(1);
            m_out += QStringLiteral("<p style=\"") +
                     paragraphStyle(currentFontSize(), currentColor()) + QStringLiteral("\">");
            // Escaped first, then split into lines; the other way round the inserted breaks would
            // be escaped and shown as text.
            m_out += escaped(html).replace(u'\n', QStringLiteral("<br/>"));
            m_out += QStringLiteral("</p>");
            ++m_blockCount;
            break;
        }
        case CMARK_NODE_THEMATIC_BREAK:
            m_out += QStringLiteral("<hr/>");
            ++m_blockCount;
            break;
        case CMARK_NODE_TEXT:
            appendText(fromUtf8(cmark_node_get_literal(node)));
            break;
        // A single line feed in the message starts a new line, where Markdown usually shows a soft
        // break as a space.
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            m_out += QStringLiteral("<br/>");
            break;
        case CMARK_NODE_CODE:
            m_out += QStringLiteral("<span style=\"font-family:monospace;font-size:%1px;"
                                    "background-color:%2;white-space:pre-wrap;\">")
                         .arg(m_style.codeFontSize)
                         .arg(m_style.codeBackground);
            appendEscaped(m_out, stripMarkers(fromUtf8(cmark_node_get_literal(node))));
            m_out += QStringLiteral("</span>");
            break;
        // The tag itself is shown as typed; text between an opening and a closing tag arrives in
        // nodes of its own.
        case CMARK_NODE_HTML_INLINE:
            appendEscaped(m_out, fromUtf8(cmark_node_get_literal(node)));
            break;
        case CMARK_NODE_EMPH:
            m_out += m_style.italicColor.isEmpty()
                         ? QStringLiteral("<i>")
                         : QStringLiteral("<i style=\"color:%1;\">").arg(m_style.italicColor);
            break;
        case CMARK_NODE_STRONG:
            m_out += m_style.boldColor.isEmpty()
                         ? QStringLiteral("<b>")
                         : QStringLiteral("<b style=\"color:%1;\">").arg(m_style.boldColor);
            break;
        case CMARK_NODE_LINK:
        // An image is not loaded: it becomes a link to its address, with its description as the
        // link text.
        case CMARK_NODE_IMAGE: {
            const QString url = stripMarkers(fromUtf8(cmark_node_get_url(node)));
            const bool openable = MarkdownRenderer::isOpenableUrl(url);
            // One entry for each link or image, refused ones included, so that exit() knows
            // whether there is an anchor to close. A refused address leaves just the text inside
            // it.
            m_links.push_back(openable);
            if (openable) {
                // The arg() call applies to the last literal only, so percent escapes in the
                // address are not taken for placeholders.
                m_out += QStringLiteral("<a href=\"") + escaped(url) +
                         QStringLiteral("\" style=\"color:%1;text-decoration:underline;\">")
                             .arg(m_style.linkColor);
            }
            // An image without a description still needs something to click.
            if (cmark_node_get_type(node) == CMARK_NODE_IMAGE && !cmark_node_first_child(node))
                appendEscaped(m_out, url);
            break;
        }
        default:
            break;
        }
        // Leaves are entered but never exited by the iterator.
        Q_UNUSED(iter);
    }

    void exit(cmark_node *node)
    {
        switch (customType(node)) {
        case Custom::Table:
            m_out += QStringLiteral("</table>");
            m_tableAlignments = nullptr;
            m_tableColumns = 0;
            ++m_blockCount;
            return;
        case Custom::TableRow:
            m_out += QStringLiteral("</tr>");
            return;
        case Custom::TableCell:
            m_out += m_headerRow ? QStringLiteral("</th>") : QStringLiteral("</td>");
            return;
        case Custom::Strikethrough:
            m_out += QStringLiteral("</s>");
            return;
        case Custom::None:
            break;
        }

        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH:
            // A paragraph in a tight list opened no tag, so there is none to close, and it does
            // not count as a block.
            if (!inTightList()) {
                m_out += QStringLiteral("</p>");
                ++m_blockCount;
            }
            break;
        case CMARK_NODE_HEADING:
            m_out += QStringLiteral("</p>");
            ++m_blockCount;
            break;
        case CMARK_NODE_BLOCK_QUOTE:
            --m_quoteDepth;
            // The value before the decrement equals the one enter() tested after its increment, so
            // both decide alike: at the 13th level both see 13, no table was opened and no count
            // was saved.
            if (m_nesting-- <= maxBlockNesting) {
                m_out += QStringLiteral("</td></tr></table>");
                // Returns to the outer level's count plus one for the quote itself. With one
                // paragraph before the quote, 1 is saved, the quoted blocks count from 0, and the
                // count afterwards is 2, so the next block gets its margin.
                m_blockCount = m_savedBlockCounts.back() + 1;
                m_savedBlockCounts.pop_back();
            }
            break;
        case CMARK_NODE_LIST: {
            m_tight.pop_back();
            if (m_nesting-- > maxBlockNesting)
                break;
            m_out += cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? QStringLiteral("</ol>")
                                                                          : QStringLiteral("</ul>");
            m_blockCount = m_savedBlockCounts.back() + 1;
            m_savedBlockCounts.pop_back();
            break;
        }
        case CMARK_NODE_ITEM:
            m_out += QStringLiteral("</li>");
            // Restored without adding one: items are not counted as blocks of their list.
            m_blockCount = m_savedBlockCounts.back();
            m_savedBlockCounts.pop_back();
            break;
        case CMARK_NODE_EMPH:
            m_out += QStringLiteral("</i>");
            break;
        case CMARK_NODE_STRONG:
            m_out += QStringLiteral("</b>");
            break;
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            if (m_links.back())
                m_out += QStringLiteral("</a>");
            m_links.pop_back();
            break;
        default:
            break;
        }
    }

    // Text with the mention markers turned into bold mention spans. A marker without its
    // partner in the same text (the name held Markdown syntax) is dropped.
    void appendText(const QString &text)
    {
        // Everything before pos is already written. With [ and ] standing for the markers, "hi
        // [ann]!" has open 3 and close 7: "hi " is written plainly, the 7 - 3 - 1 = 3 characters
        // of "ann" go into the span, and pos becomes 8 for the "!". An unpaired marker ends the
        // loop and is dropped when the rest is escaped.
        qsizetype pos = 0;
        while (pos < text.size()) {
            const qsizetype open = text.indexOf(chat_detail::mentionOpen, pos);
            if (open < 0)
                break;
            const qsizetype close = text.indexOf(chat_detail::mentionClose, open + 1);
            if (close < 0)
                break;
            appendEscaped(m_out, QStringView(text).mid(pos, open - pos));
            m_out += QStringLiteral("<span style=\"font-weight:700;color:%1;\">")
                         .arg(m_style.mentionColor);
            appendEscaped(m_out, QStringView(text).mid(open + 1, close - open - 1));
            m_out += QStringLiteral("</span>");
            pos = close + 1;
        }
        appendEscaped(m_out, QStringView(text).mid(pos));
    }

    const MarkdownStyle &m_style;
    QString m_out;
    int m_blockCount = 0; // blocks written at the current level (for the top margin)
    // Pushed by each quote and list within the nesting limit and by every item; the matching exit
    // takes the value back.
    std::vector<int> m_savedBlockCounts;
    std::vector<bool> m_tight;
    std::vector<bool> m_links;
    int m_quoteDepth = 0;
    // Open quotes and lists together, compared with maxBlockNesting.
    int m_nesting = 0;
    uint8_t *m_tableAlignments = nullptr;
    uint16_t m_tableColumns = 0;
    uint16_t m_cellIndex = 0;
    bool m_headerRow = false;
    bool m_plain = true;
    QString m_plainOut;
};

} // namespace

QString MarkdownRenderer::toRichText(const QString &markdown, const MarkdownStyle &style)
{
    return render(markdown, style).richText;
}

MarkdownRenderer::Rendered MarkdownRenderer::render(const QString &markdown,
                                                    const MarkdownStyle &style)
{
    static std::once_flag registered;
    // Registration changes global state in cmark, so it runs once per process even when several
    // threads render at the same time.
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });

    std::unique_ptr<cmark_parser, ParserDeleter> parser(
        cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_VALIDATE_UTF8));
    // The extensions must be attached before any text is fed, as parsing begins there. One that is
    // not found is skipped: its syntax then stays ordinary text and the rest still renders.
    for (const char *name : {"table", "strikethrough", "autolink", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
    // Without a tree both texts come back empty.
    if (!document)
        return {};
    HtmlWriter writer(style);
    Rendered rendered;
    rendered.richText = writer.render(document.get());
    rendered.plainText = writer.plainText();
    // For "a  b" the rich text would fold the two spaces into one, so the plain form is cleared
    // and only the rich text remains.
    if (!keepsItsSpacing(rendered.plainText))
        rendered.plainText.clear();
    return rendered;
}

} // namespace tamiro
