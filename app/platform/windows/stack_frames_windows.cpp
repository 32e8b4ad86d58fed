#include "platform/secure_store.h"

#include <windows.h>

namespace tamiro {

QStringList captureStackFrames(int skip, int count)
{
    // Addresses only: symbol names would need the debug help library and symbol files, which
    // an installed client does not have.
    void *addresses[64];
    const USHORT depth =
        CaptureStackBackTrace(DWORD(skip + 1), DWORD(std::min(count, 64)), addresses, nullptr);
    QStringList frames;
    for (USHORT i = 0; i < depth; ++i)
        frames.append(QStringLiteral("0x%1").arg(quintptr(addresses[i]), 0, 16));
    return frames;
}

} // namespace tamiro
