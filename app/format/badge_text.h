#pragma once

// The text of the unread badges (rooms in the sidebar, tenants, the tenant switcher).

#include <QString>

namespace tamiro::format {

// The count, "99+" from 100 up; "" for none (no badge is shown then).
QString unreadBadgeText(qint64 count);

} // namespace tamiro::format
