#pragma once

#include <QString>

namespace tamiro {

// The unread total on the application's taskbar or launcher entry.
class UnreadIndicator {
public:
    virtual ~UnreadIndicator() = default;

    // A count above 0 shows the indicator with `description` as its accessible text; 0 or
    // less removes it.
    virtual void setUnreadCount(int count, const QString &description) = 0;
};

} // namespace tamiro
