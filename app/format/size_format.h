#pragma once

// File sizes as attachment cards and file lists show them.

#include <QString>

namespace tamiro::format {

// "" below 1 byte; "512 B", "1.5 KB", "10 KB", "3.2 GB" (GB is the largest unit).
QString formatSize(qint64 bytes);

} // namespace tamiro::format
