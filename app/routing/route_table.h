#pragma once

#include "routing/route_page.h"

#include <QList>
#include <optional>

namespace tamiro {

// A location resolved against the route table.
struct RouteMatch {
    QString location; // normalised: path plus "?query" when there is one
    QString path;     // normalised path, no query
    QVariantMap query;
    // The pages from the outermost route to the matched one; one not-found page when
    // nothing matches.
    QList<RoutePage> pages;
    // The route's own redirect ("/" goes to "/tenants").
    std::optional<QString> redirect;

    bool found() const { return pages.isEmpty() || pages.last().name != RouteName::notFound; }
    const RoutePage &top() const { return pages.last(); }
};

// The application's routes:
//   "/" (redirects to "/tenants"), "/login", "/tenants", "/no-tenant", and inside the home
//   shell "/rooms" with "new" and ":roomId" (with "pinned", "tasks", "files") nested below it,
//   "/dm", "/search", "/settings", "/version". ":roomId" is a decimal integer; "new" is tried
//   first so it is never a room id.
class RouteTable {
public:
    static RouteMatch match(const QString &location);
    // The not-found page for `location`.
    static RouteMatch notFound(const QString &location);
    // "" -> "/", "rooms/" -> "/rooms", "//rooms" -> "/rooms"; the query is kept.
    static QString normalise(const QString &location);
};

} // namespace tamiro
