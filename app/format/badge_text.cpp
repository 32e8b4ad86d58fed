/*
 * Turns an unread count into at most three characters; negatives count as none.
 */
#include "format/badge_text.h"

namespace tamiro::format {

QString unreadBadgeText(qint64 count)
{
    if (count <= 0)
        return QString();
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

} // namespace tamiro::format
