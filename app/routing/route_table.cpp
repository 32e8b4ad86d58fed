/*
 * Resolves a location string into the stack of pages it implies by walking a constant tree of path
 * segments. match() normalises the location, separates the query, answers "/" with a redirect and
 * no pages, then decodes the segments and lets matchSegments() add one page per level. Chat pages
 * are completed afterwards, because they also need the query. The functions keep nothing between
 * calls except constant tables, so equal locations give equal results.
 */
#include "routing/route_table.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <vector>

namespace tamiro {

namespace {

struct RouteDef {
    QString segment; // literal, or ":roomId"
    const char *name;
    bool inShell;
    // A vector of the still incomplete RouteDef is allowed here since C++17, which lets the tree
    // nest by value.
    std::vector<RouteDef> children;
};

const std::vector<RouteDef> &routes()
{
    static const std::vector<RouteDef> table = {
        {QStringLiteral("login"), RouteName::login, false, {}},
        {QStringLiteral("tenants"), RouteName::tenants, false, {}},
        {QStringLiteral("no-tenant"), RouteName::noTenant, false, {}},
        {QStringLiteral("rooms"),
         RouteName::rooms,
         true,
         {
             {QStringLiteral("new"), RouteName::roomCreate, true, {}},
             {QStringLiteral(":roomId"),
              RouteName::chat,
              true,
              {
                  {QStringLiteral("pinned"), RouteName::pinned, true, {}},
                  {QStringLiteral("tasks"), RouteName::tasks, true, {}},
                  {QStringLiteral("files"), RouteName::files, true, {}},
              }},
         }},
        {QStringLiteral("dm"), RouteName::dm, true, {}},
        {QStringLiteral("search"), RouteName::search, true, {}},
        {QStringLiteral("settings"), RouteName::settings, true, {}},
        {QStringLiteral("version"), RouteName::version, true, {}},
    };
    return table;
}

// The pattern is checked first because toLongLong() alone would also take a sign or leading
// spaces. "12" gives 12, while "-5" passes just with allowSign. Twenty nines match the pattern but
// do not fit 64 bits, so they give no value.
std::optional<qint64> parseInteger(const QString &text, bool allowSign)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    static const QRegularExpression signedDigits(QStringLiteral("^[+-]?\\d+$"));
    if (!(allowSign ? signedDigits : digits).match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt; // overflow is no integer
}

// Walks the tree; `pages` gets one page per matched route. False when no full match.
bool matchSegments(const std::vector<RouteDef> &defs, const QStringList &segments, qsizetype at,
                   QVariantMap params, const QString &parentPath, QList<RoutePage> &pages)
{
    // Needs at < segments.size(). The recursion keeps this by returning as soon as the last
    // segment has matched.
    const QString &segment = segments.at(at);
    for (const RouteDef &def : defs) {
        // Copied for each candidate, so a roomId set here reaches the children but not the
        // siblings tried next.
        QVariantMap ownParams = params;
        if (def.segment == QLatin1String(":roomId")) {
            const auto roomId = parseInteger(segment, false);
            if (!roomId)
                continue;
            ownParams.insert(QStringLiteral("roomId"), *roomId);
        } else if (def.segment != segment) {
            continue;
        }
        // Built from decoded segments, so "/rooms/%31%32" gives a page path of "/rooms/12" while
        // RouteMatch::path keeps the escapes.
        const QString path = parentPath + QLatin1Char('/') + segment;
        const qsizetype before = pages.size();
        RoutePage page;
        page.name = QString::fromLatin1(def.name);
        page.path = path;
        page.pageKey = QStringLiteral("page-") + path;
        page.params = ownParams;
        page.inShell = def.inShell;
        page.noTransition = def.inShell;
        pages.append(page);
        // For "/rooms/12/tasks" this is reached true at the third level, with the pages "/rooms",
        // "/rooms/12" and "/rooms/12/tasks" already appended in that order.
        if (at + 1 == segments.size())
            return true;
        if (matchSegments(def.children, segments, at + 1, ownParams, path, pages))
            return true;
        // The route fitted this segment but nothing below it fitted the rest, as with "/login/x".
        // Its page is dropped so that a failed branch leaves no trace in the result.
        pages.resize(before);
    }
    return false;
}

// The key is fixed, so going from one unknown location to another keeps the same page instance and
// changes just its params. The page stays outside the shell.
RoutePage notFoundPage(const RouteMatch &match)
{
    RoutePage page;
    page.name = QString::fromLatin1(RouteName::notFound);
    page.path = match.path;
    page.pageKey = QStringLiteral("page-not-found");
    page.params = {{QStringLiteral("location"), match.location}};
    return page;
}

} // namespace

// Runs match() for its normalised location, path and query, then replaces its outcome. The
// redirect is cleared as well, so the result stands even for a location that would normally lead
// elsewhere.
RouteMatch RouteTable::notFound(const QString &location)
{
    RouteMatch result = match(location);
    result.redirect.reset();
    result.pages = {notFoundPage(result)};
    return result;
}

// Splits at the first "?" and rejoins the non-empty segments, so "//rooms//12/?message_id=5"
// becomes "/rooms/12?message_id=5". A "?" with nothing after it is dropped. Percent escapes are
// left as they are.
QString RouteTable::normalise(const QString &location)
{
    const qsizetype q = location.indexOf(QLatin1Char('?'));
    const QString rawPath = q < 0 ? location : location.left(q);
    const QString rawQuery = q < 0 ? QString() : location.mid(q + 1);
    const QStringList segments = rawPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QLatin1Char('/') + segments.join(QLatin1Char('/'));
    return rawQuery.isEmpty() ? path : path + QLatin1Char('?') + rawQuery;
}

RouteMatch RouteTable::match(const QString &location)
{
    RouteMatch result;
    result.location = normalise(location);
    const qsizetype q = result.location.indexOf(QLatin1Char('?'));
    result.path = q < 0 ? result.location : result.location.left(q);
    if (q >= 0) {
        const QUrlQuery query(result.location.mid(q + 1));
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
            // The first of several equal keys wins: "a=1&a=2" gives "1".
            if (!result.query.contains(key))
                result.query.insert(key, value);
        }
    }

    // The pages stay empty here, so top() must not be called on this result before the redirect
    // has been followed.
    if (result.path == QLatin1String("/")) {
        result.redirect = QStringLiteral("/tenants");
        return result;
    }

    QStringList segments = result.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Decoding comes after the split, so an escaped slash ("%2F") stays inside its segment instead
    // of starting a new level.
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    if (!matchSegments(routes(), segments, 0, {}, QString(), result.pages)) {
        result.pages = {notFoundPage(result)};
        return result;
    }

    // The chat screen's keys carry the room id only, so another "message_id" for the same
    // room reuses the open screen while another room gets a new one.
    const QVariant messageId = [&]() -> QVariant {
        const auto parsed =
            parseInteger(result.query.value(QStringLiteral("message_id")).toString(), true);
        return parsed ? QVariant(*parsed) : QVariant();
    }();
    // This reaches a chat page below the top as well: "/rooms/12/tasks?message_id=5" gives the
    // chat page under the task list messageId 5.
    for (RoutePage &page : result.pages) {
        if (page.name != QLatin1String(RouteName::chat))
            continue;
        // Going through the number drops leading zeros, so "/rooms/007" and "/rooms/7" share the
        // key "page-chat-7".
        const QString roomId =
            QString::number(page.params.value(QStringLiteral("roomId")).toLongLong());
        page.pageKey = QStringLiteral("page-chat-") + roomId;
        page.params.insert(QStringLiteral("screenKey"), QStringLiteral("chat-") + roomId);
        page.params.insert(QStringLiteral("messageId"), messageId);
    }
    return result;
}

} // namespace tamiro
