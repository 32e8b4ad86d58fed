/*
 * Formats byte counts in steps of 1024, once compactly in floating point and once with a fixed
 * decimal in integers.
 */
#include "format/size_format.h"

#include <cmath>

namespace tamiro::format {

QString formatSize(qint64 bytes)
{
    if (bytes < 1)
        return QString();
    static const char *const units[] = {"B", "KB", "MB", "GB"};
    double v = double(bytes);
    int u = 0;
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    // 1536 bytes become "1.5 KB", while 10240 reach 10 and lose the decimal.
    const QString number =
        (v < 10 && u > 0) ? QString::number(v, 'f', 1) : QString::number(std::llround(v));
    return number + u' ' + QLatin1String(units[u]);
}

QString formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    static const char *const units[] = {"KB", "MB", "GB"};
    // The unit follows the exact byte count, not the rounded figure, hence "1024.0 KB" for 1048575
    // bytes.
    int u = bytes < (qint64(1) << 20) ? 0 : bytes < (qint64(1) << 30) ? 1 : 2;
    // Tenths of the unit in integers, so that a value like 1.25 rounds up rather than to the
    // nearest binary neighbour.
    const __int128 unit = __int128(1) << (10 * (u + 1));
    // Adding half a unit rounds the division: 1280 bytes give (12800 + 512) / 1024 = 13, so "1.3
    // KB". The 128-bit type keeps the multiplication by ten from overflowing.
    const __int128 tenths = (__int128(bytes) * 10 + unit / 2) / unit;
    const qint64 whole = qint64(tenths / 10);
    const int fraction = int(tenths % 10);
    return QString::number(whole) + u'.' + QString::number(fraction) + u' ' +
           QLatin1String(units[u]);
}

} // namespace tamiro::format
