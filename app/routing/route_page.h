#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

namespace tamiro {

// Route names: what the UI switches on to pick a screen.
namespace RouteName {
inline constexpr auto login = "login";           // LoginScreen
inline constexpr auto tenants = "tenants";       // TenantSelectScreen
inline constexpr auto noTenant = "noTenant";     // the plain page for users without tenants
inline constexpr auto rooms = "rooms";           // RoomsScreen
inline constexpr auto roomCreate = "roomCreate"; // RoomCreateScreen
inline constexpr auto chat = "chat";             // ChatScreen (params roomId, messageId)
inline constexpr auto pinned = "pinned";         // PinnedScreen (param roomId)
inline constexpr auto tasks = "tasks";           // TaskListScreen (param roomId)
inline constexpr auto files = "files";           // RoomFilesScreen (param roomId)
inline constexpr auto dm = "dm";                 // DmListScreen
inline constexpr auto search = "search";         // SearchScreen
inline constexpr auto settings = "settings";     // NotificationSettingsScreen
inline constexpr auto version = "version";       // VersionCheckScreen
inline constexpr auto notFound = "notFound";     // a location that matches no route
} // namespace RouteName

// One page of the page stack a location implies (nested routes give several).
struct RoutePage {
    QString name;    // a RouteName
    QString path;    // the matched path of this page, without query ("/rooms/12")
    QString pageKey; // same key = same page instance; a new key creates the screen anew
    // Path parameters and screen arguments: "roomId" (integer) on room pages; on chat pages
    // also "messageId" (integer, or null when the query has none or it is not an integer)
    // and "screenKey" ("chat-" + room id); on the not-found page "location".
    QVariantMap params;
    bool inShell = false;      // shown inside the home shell
    bool noTransition = false; // shown and removed at once

    QVariantMap toVariantMap() const
    {
        return {{QStringLiteral("name"), name},
                {QStringLiteral("path"), path},
                {QStringLiteral("pageKey"), pageKey},
                {QStringLiteral("params"), params},
                {QStringLiteral("inShell"), inShell},
                {QStringLiteral("transition"),
                 noTransition ? QStringLiteral("none") : QStringLiteral("default")}};
    }

    friend bool operator==(const RoutePage &, const RoutePage &) = default;
};

} // namespace tamiro
