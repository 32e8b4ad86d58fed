#include "providers/unread_providers.h"

#include "providers/auth_providers.h"
#include "providers/data_providers.h"

namespace tamiro {

const Provider<qint64> groupUnreadProvider(QStringLiteral("groupUnreadProvider"), [](Ref ref) {
    qint64 sum = 0;
    for (const Room &room : ref.watch(roomsProvider).valueOr({})) {
        if (room.type() == QLatin1String("group"))
            sum += room.unreadCount();
    }
    return sum;
});

const Provider<qint64> dmUnreadProvider(QStringLiteral("dmUnreadProvider"), [](Ref ref) {
    qint64 sum = 0;
    for (const Room &room : ref.watch(dmListProvider).valueOr({}))
        sum += room.unreadCount();
    return sum;
});

const Provider<qint64>
    otherTenantsUnreadProvider(QStringLiteral("otherTenantsUnreadProvider"), [](Ref ref) {
        const AsyncValue<AuthSnapshot> state = ref.watch(authStateProvider);
        const std::optional<QString> current = ref.watch(currentTenantCodeProvider);
        if (!state.hasData() || !state.value()->isSignedIn())
            return qint64(0);
        qint64 sum = 0;
        for (const Tenant &tenant : state.value()->tenants) {
            if (!current || tenant.code() != *current)
                sum += tenant.unreadCount();
        }
        return sum;
    });

const Provider<qint64> totalUnreadProvider(QStringLiteral("totalUnreadProvider"), [](Ref ref) {
    return ref.watch(groupUnreadProvider) + ref.watch(dmUnreadProvider) +
           ref.watch(otherTenantsUnreadProvider);
});

} // namespace tamiro
