#include "shell/narrow/narrow_routes.h"

#include <QStringList>

namespace tamiro::shell {

namespace {

QStringList segmentsOf(const QString &location)
{
    const qsizetype query = location.indexOf(QLatin1Char('?'));
    const QString path = query < 0 ? location : location.left(query);
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

bool isTopLevel(const QString &location)
{
    static const QStringList tabs{QStringLiteral("rooms"), QStringLiteral("dm"),
                                  QStringLiteral("search"), QStringLiteral("settings"),
                                  QStringLiteral("tenants")};
    const QStringList segments = segmentsOf(location);
    return segments.isEmpty() || (segments.size() == 1 && tabs.contains(segments.first()));
}

QString parentPathOf(const QString &location)
{
    QStringList segments = segmentsOf(location);
    if (segments.size() > 1)
        segments.removeLast();
    return QLatin1Char('/') + segments.join(QLatin1Char('/'));
}

} // namespace tamiro::shell
