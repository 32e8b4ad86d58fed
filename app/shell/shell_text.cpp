#include "shell/shell_text.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace tamiro::shell {

std::optional<qint64> extractRoomId(const QString &location)
{
    static const QRegularExpression pattern(QStringLiteral("^/rooms/(\\d+)"));
    const QString path = location.section(QLatin1Char('?'), 0, 0);
    const QRegularExpressionMatch match = pattern.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 id = match.captured(1).toLongLong(&ok);
    // More digits than an id can have is no room we know.
    if (!ok)
        return std::nullopt;
    return id;
}

QString trimForBanner(const QString &text)
{
    // Unicode whitespace, so the full-width space of Japanese text collapses too.
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(whitespace, QStringLiteral(" "));
    result = result.trimmed();
    constexpr int limit = 140;
    if (result.size() > limit)
        return result.left(limit) + QStringLiteral("...");
    return result;
}

std::optional<qint64> asInt(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        const double truncated = std::trunc(number);
        // Outside the 64-bit range there is no id to compare with.
        if (truncated < double(std::numeric_limits<qint64>::min()) ||
            truncated >= double(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(truncated);
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
        return parsed;
    }
    return std::nullopt;
}

} // namespace tamiro::shell
