/*
 * Keeps navigation as a stack of route matches and flattens it into pages for the UI. The
 * constructor, go(), push() and a redirecting refresh() go through navigate(), which settles all
 * redirects before it touches the stack; pop() changes the stack itself without asking the
 * redirect rules. The stack is never left empty afterwards, which is why the accessors use first()
 * and last() unchecked.
 */
#include "routing/router.h"

#include "services/log.h"

namespace tamiro {

namespace {
// The rules cannot chain further than a few hops; a longer chain would be a loop.
constexpr int kMaxRedirects = 8;
} // namespace

Router::Router(InputsSource inputs, const QString &initialLocation, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    navigate(initialLocation, Mode::Go);
}

bool Router::canPop() const
{
    return m_stack.size() > 1 || current().pages.size() > 1;
}

QList<RoutePage> Router::pages() const
{
    // The base match gives all its pages, a pushed match just its top one. Pushing
    // "/rooms/12/tasks" onto "/dm" therefore shows two pages, not four.
    QList<RoutePage> result = m_stack.first().pages;
    for (qsizetype i = 1; i < m_stack.size(); ++i)
        result.append(m_stack.at(i).top());
    return result;
}

QVariantList Router::pagesAsVariant() const
{
    QVariantList result;
    for (const RoutePage &page : pages())
        result.append(page.toVariantMap());
    return result;
}

void Router::go(const QString &location)
{
    navigate(location, Mode::Go);
}

void Router::push(const QString &location)
{
    navigate(location, Mode::Push);
}

void Router::pop()
{
    if (m_stack.size() > 1) {
        m_stack.removeLast();
    } else if (current().pages.size() > 1) {
        // A page path has no query, so the parent is matched without one and its messageId becomes
        // null.
        const QString parent = current().pages.at(current().pages.size() - 2).path;
        m_stack = {RouteTable::match(parent)};
    } else {
        return;
    }
    emit locationChanged();
}

void Router::refresh()
{
    ++m_refreshCount;
    emit refreshCountChanged();
    if (m_stack.isEmpty())
        return;
    if (const auto target = globalRedirect(current().path, m_inputs()))
        navigate(*target, Mode::Go);
}

void Router::navigate(const QString &location, Mode mode)
{
    QString target = location;
    RouteMatch match;
    for (int hop = 0;; ++hop) {
        match = RouteTable::match(target);
        // Up to eight redirects are followed. The target of the eighth is shown as not found
        // without asking the rules again.
        if (hop == kMaxRedirects) {
            logLine(QStringLiteral("Router"), QStringLiteral("redirect loop at ") + match.path);
            match = RouteTable::notFound(target);
            break;
        }
        if (const auto redirect = globalRedirect(match.path, m_inputs())) {
            target = *redirect;
            mode = Mode::Go; // a redirect replaces the stack
            continue;
        }
        // Unlike a global redirect this keeps the mode, so push("/") can still put "/tenants" on
        // top of the stack.
        if (match.redirect) {
            target = *match.redirect;
            continue;
        }
        break;
    }

    const QString before = m_stack.isEmpty() ? QString() : current().location;
    const QList<RoutePage> pagesBefore = m_stack.isEmpty() ? QList<RoutePage>() : pages();
    if (mode == Mode::Push && !m_stack.isEmpty())
        m_stack.append(match);
    else
        m_stack = {match};
    // Going where we already are changes nothing the UI shows.
    if (current().location != before || pages() != pagesBefore)
        emit locationChanged();
}

} // namespace tamiro
