#pragma once

// The process's resident set, as the benchmarks that watch memory print it.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tamiro::bench {

// VmRSS of /proc/self/status in MiB; 0 where it cannot be read.
inline double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace tamiro::bench
