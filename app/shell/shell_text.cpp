#include "shell/shell_text.h"

#include "routing/router.h"

#include <QRegularExpression>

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

std::optional<qint64> openRoomId(const Router &router)
{
    const QVariant id = router.params().value(QStringLiteral("roomId"));
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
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

} // namespace tamiro::shell
