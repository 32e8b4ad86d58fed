#pragma once

// File sizes as attachment cards and file lists show them.

#include <QString>

namespace tamiro::format {

// "" below 1 byte; "512 B", "1.5 KB", "10 KB", "3.2 GB" (GB is the largest unit).
QString formatSize(qint64 bytes);
// The room's file list: always one decimal from KB on, rounded half away from zero from the
// exact value: "0 B", "1023 B", "1.0 KB", "1024.0 KB", "1.0 MB", "1.0 GB".
QString formatBytes(qint64 bytes);

} // namespace tamiro::format
