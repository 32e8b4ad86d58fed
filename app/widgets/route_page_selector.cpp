/*
 * Turns the router's location into requests to load or update a page. show() picks a table entry
 * by route name, or by the shell page's name inside the shell, gathers the route parameters the
 * entry wants, and compares the page key with the one last loaded. A new key emits loadRequested;
 * the same key with a page open emits at most updateRequested. Whoever handles these signals
 * reports back through pageOpen, and the first show() turns on following, after which router
 * changes call it again.
 */
#include "route_page_selector.h"

#include "routing/router.h"
#include "services/log.h"

#include <QFile>

namespace tamiro {

namespace {

// Keys looked up in a page entry. A missing or misspelt one is not reported; it reads as an empty
// value.
const QString kComponent = QStringLiteral("component");
const QString kSource = QStringLiteral("source");
const QString kFallback = QStringLiteral("fallback");
const QString kProperties = QStringLiteral("properties");
const QString kParams = QStringLiteral("params");

// A file of the application's resources (or a local one) that is not there is not tried, so a
// screen missing from a build shows its fallback without an error in the log. Other schemes are
// left to the loader.
bool sourceExists(const QUrl &source)
{
    // QFile names resources by a leading colon, so qrc:/pages/Chat.qml is looked up as
    // :/pages/Chat.qml.
    if (source.scheme() == QLatin1String("qrc"))
        return QFile::exists(QLatin1Char(':') + source.path());
    if (source.isLocalFile())
        return QFile::exists(source.toLocalFile());
    return true;
}

// The route parameters an entry asks for, each with its value when the route has none.
QVariantMap handedParams(const QVariantMap &entry, const QVariantMap &routeParams)
{
    QVariantMap handed;
    const QVariantMap wanted = entry.value(kParams).toMap();
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const QVariant value = routeParams.value(it.key());
        handed.insert(it.key(), value.isValid() && !value.isNull() ? value : it.value());
    }
    return handed;
}

} // namespace

RoutePageSelector::RoutePageSelector(QObject *parent)
    : QObject(parent)
{
}

QObject *RoutePageSelector::routerObject() const
{
    return m_router;
}

// An object of another type is logged and then treated like null, which leaves the selector
// without a router.
void RoutePageSelector::setRouterObject(QObject *router)
{
    auto *typed = qobject_cast<Router *>(router);
    if (router && !typed)
        logLine(QStringLiteral("RoutePageSelector"),
                QStringLiteral("not a router: ") +
                    QString::fromLatin1(router->metaObject()->className()));
    if (m_router == typed)
        return;
    // The former router may live on, and its moves must no longer switch pages here.
    disconnect(m_routerConnection);
    m_router = typed;
    if (m_router) {
        m_routerConnection = connect(m_router, &Router::locationChanged, this, [this] {
            if (m_following)
                show();
        });
    }
    emit routerChanged();
    if (m_following)
        show();
}

// The new table is not applied to the page on show; it is consulted at the next show().
void RoutePageSelector::setPages(const QVariantMap &pages)
{
    if (m_pages == pages)
        return;
    m_pages = pages;
    emit pagesChanged();
}

void RoutePageSelector::setDefaultPage(const QVariantMap &page)
{
    if (m_defaultPage == page)
        return;
    m_defaultPage = page;
    emit pagesChanged();
}

void RoutePageSelector::setShellPage(const QString &name)
{
    if (m_shellPage == name)
        return;
    m_shellPage = name;
    emit pagesChanged();
}

void RoutePageSelector::setPageOpen(bool open)
{
    if (m_pageOpen == open)
        return;
    m_pageOpen = open;
    emit pageOpenChanged();
}

QVariantMap RoutePageSelector::entryFor(const QString &name) const
{
    const auto it = m_pages.constFind(name);
    return it != m_pages.cend() ? it.value().toMap() : m_defaultPage;
}

void RoutePageSelector::show()
{
    m_following = true;
    QString name;
    QString key;
    QVariantMap routeParams;
    if (m_router) {
        if (!m_shellPage.isEmpty() && m_router->inShell()) {
            // Name and key stay the same for every location in the shell, so moving about inside
            // it keeps the page, and no route parameters are handed over.
            name = key = m_shellPage;
        } else {
            name = m_router->routeName();
            key = m_router->pageKey();
            routeParams = m_router->params();
        }
    }
    const QVariantMap entry = entryFor(name);
    const QVariantMap handed = handedParams(entry, routeParams);
    // Before the first load m_loadedKey holds nothing, which differs even from an empty key, so
    // the first call gets past this test. A known key without an open page is loaded again.
    if (m_loadedKey == key && m_pageOpen) {
        if (!handed.isEmpty())
            emit updateRequested(handed);
        return;
    }

    m_loadedKey = key;
    m_pageName = name;
    emit pageChanged();

    QVariantMap properties = entry.value(kProperties).toMap();
    // Inserted second, so a parameter replaces an initial property of the same name.
    properties.insert(handed);
    QUrl source = entry.value(kSource).toUrl();
    QVariant component = entry.value(kComponent);
    // When an entry has a source, its fallback takes the component's place and its own component
    // is ignored. A missing file empties the source, leaving the fallback to be created directly.
    if (!source.isEmpty()) {
        component = entry.value(kFallback);
        if (!sourceExists(source))
            source = QUrl();
    }
    emit loadRequested(source, properties, component);
}

} // namespace tamiro
