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
    const QString number =
        (v < 10 && u > 0) ? QString::number(v, 'f', 1) : QString::number(std::llround(v));
    return number + u' ' + QLatin1String(units[u]);
}

} // namespace tamiro::format
