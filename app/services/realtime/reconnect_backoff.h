#pragma once

#include <chrono>
#include <functional>

namespace tamiro {

// How long to wait before the next attempt to reach the realtime server. The first retry
// after a loss waits the base delay exactly (a server restart is usually over by then); each
// further failure doubles the nominal delay up to the cap, and the actual delay is drawn from
// the upper quarter below the nominal one, so that clients dropped together by one server do
// not all come back in the same second.
class ReconnectBackoff {
public:
    // A number in [0, 1); empty: the process-wide random generator.
    using RandomSource = std::function<double()>;

    ReconnectBackoff(std::chrono::milliseconds base, std::chrono::milliseconds cap,
                     RandomSource random = {});

    // The delay before retry number `failures` (0: the first retry after a loss).
    std::chrono::milliseconds delay(int failures) const;

private:
    std::chrono::milliseconds m_base;
    std::chrono::milliseconds m_cap;
    RandomSource m_random;
};

} // namespace tamiro
