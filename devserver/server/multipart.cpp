/*
 * Splits a multipart/form-data body, held whole in memory, into its parts. parseMultipart takes
 * the boundary from the content type, steps from delimiter to delimiter and asks dispositionParam
 * for each part's name and file name. Part data is copied byte for byte, and no state is kept
 * between calls. The result is all or nothing: one malformed part discards those read before it.
 */
#include "multipart.h"

#include <QRegularExpression>

namespace tamiro::devserver {

namespace {

// The parameter name is matched in any case, but the value keeps its case because delimiters are
// compared byte for byte. For Boundary="aB1" the result is aB1; without the parameter it is empty,
// which the caller refuses.
QByteArray boundaryOf(const QByteArray &contentType)
{
    const QList<QByteArray> params = contentType.split(';');
    for (QByteArray p : params) {
        p = p.trimmed();
        if (p.toLower().startsWith("boundary=")) {
            QByteArray b = p.mid(9).trimmed();
            if (b.size() >= 2 && b.startsWith('"') && b.endsWith('"'))
                b = b.mid(1, b.size() - 2);
            return b;
        }
    }
    return {};
}

// The value of `key` in a Content-Disposition header: name="x"; filename="y" (or filename*).
std::optional<QString> dispositionParam(const QByteArray &header, const QByteArray &key)
{
    const QByteArray extended = key + "*=";
    int pos = 0;
    while (pos < header.size()) {
        int semi = header.indexOf(';', pos);
        // Quoted values may contain ';'.
        int quote = header.indexOf('"', pos);
        // In filename="a;b.txt"; x=1 the first ';' lies inside the quotes, so the search restarts
        // at the closing quote. An unclosed quote makes the rest of the header one item.
        if (quote >= 0 && (semi < 0 || quote < semi)) {
            int close = header.indexOf('"', quote + 1);
            while (close > 0 && header.at(close - 1) == '\\')
                close = header.indexOf('"', close + 1);
            semi = close < 0 ? -1 : header.indexOf(';', close);
        }
        const QByteArray item = header.mid(pos, semi < 0 ? -1 : semi - pos).trimmed();
        pos = semi < 0 ? header.size() : semi + 1;
        if (item.toLower().startsWith(extended)) {
            // RFC 5987: charset'lang'percent-encoded
            const QByteArray v = item.mid(extended.size());
            // Finds the second quote mark: in UTF-8''a%20b.txt it is at index 6, and what follows
            // decodes to "a b.txt". With fewer than two marks the whole value is decoded.
            const int tick = v.indexOf('\'', v.indexOf('\'') + 1);
            return QString::fromUtf8(
                QByteArray::fromPercentEncoding(tick >= 0 ? v.mid(tick + 1) : v));
        }
        if (item.toLower().startsWith(key + "=")) {
            QByteArray v = item.mid(key.size() + 1).trimmed();
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2).replace("\\\"", "\"");
            return QString::fromUtf8(v);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray boundary = boundaryOf(contentType);
    if (boundary.isEmpty() || boundary.size() > 200)
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    QList<FormPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return std::nullopt;
    while (true) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return parts; // the closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return std::nullopt;
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            return std::nullopt;
        // The line break before a delimiter belongs to the delimiter, so it is searched for as
        // well and stays out of the data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headerEnd + 4);
        if (next < 0)
            return std::nullopt;
        FormPart part;
        bool named = false;
        for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            const int colon = l.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray key = l.left(colon).trimmed().toLower();
            const QByteArray value = l.mid(colon + 1).trimmed();
            if (key == "content-disposition") {
                if (const auto n = dispositionParam(value, "name")) {
                    part.name = *n;
                    named = true;
                }
                // The parameter's presence decides, so filename="" still counts as a file.
                if (const auto f = dispositionParam(value, "filename")) {
                    part.fileName = *f;
                    part.isFile = true;
                }
            } else if (key == "content-type") {
                part.contentType = value;
            }
        }
        if (!named)
            return std::nullopt;
        part.data = body.mid(headerEnd + 4, next - (headerEnd + 4));
        parts.append(part);
        // Skips that line break, since the loop expects pos at the dashes.
        pos = next + 2;
    }
}

} // namespace tamiro::devserver
