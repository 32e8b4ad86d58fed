/*
 * Describes the current call stack as at most count lines of text, nearest caller first.
 */
#include "platform/secure_store.h"

#include <execinfo.h>

#include <cstdlib>

namespace tamiro {

QStringList captureStackFrames(int skip, int count)
{
    // One more for this function itself.
    const int wanted = skip + count + 1;
    void *addresses[64];
    const int depth = backtrace(addresses, std::min(wanted, 64));
    QStringList frames;
    char **symbols = backtrace_symbols(addresses, depth);
    if (!symbols)
        return frames;
    // With skip 1 and count 3, five addresses are wanted; 0 and 1 are dropped and 2 to 4 kept.
    for (int i = skip + 1; i < depth && frames.size() < count; ++i)
        frames.append(QString::fromLocal8Bit(symbols[i]));
    // The strings share one block with the array, so this single free releases them all.
    std::free(symbols);
    return frames;
}

} // namespace tamiro
