#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tamiro {

class Router;

// Decides which page a RoutePageHost shows for its router's location, from a table that the
// host's user supplies (route name -> page entry), so every frame (the application root, the
// desktop shell, the narrow shell) switches pages the same way. An entry is a map with
//   component   the Component the page is made from, or
//   source      the URL of the page's QML file, with
//   fallback    the Component shown instead when that file is missing or fails to load;
//   properties  the page's initial properties;
//   params      the route parameters the page takes as properties: name -> the value to use
//               when the route has none (or null).
// A new page key makes a new page. An unchanged key keeps the open page and only hands it the
// params again: the same chat with another message id moves the open screen to that message.
// Route names the table lacks show `defaultPage` (empty: no page).
class RoutePageSelector : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The Router whose location is shown.
    Q_PROPERTY(QObject *router READ routerObject WRITE setRouterObject NOTIFY routerChanged)
    Q_PROPERTY(QVariantMap pages READ pages WRITE setPages NOTIFY pagesChanged)
    Q_PROPERTY(QVariantMap defaultPage READ defaultPage WRITE setDefaultPage NOTIFY pagesChanged)
    // Set: every location inside the home shell is this one page of the table (the shell then
    // switches its own pages). Empty: the route's own page.
    Q_PROPERTY(QString shellPage READ shellPage WRITE setShellPage NOTIFY pagesChanged)
    // Whether the host holds a page at the moment (a page that failed to appear is tried again).
    Q_PROPERTY(bool pageOpen READ pageOpen WRITE setPageOpen NOTIFY pageOpenChanged)
    // What is shown: the table's name for it and its page key.
    Q_PROPERTY(QString pageName READ pageName NOTIFY pageChanged)
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY pageChanged)

public:
    explicit RoutePageSelector(QObject *parent = nullptr);

    QObject *routerObject() const;
    void setRouterObject(QObject *router);
    QVariantMap pages() const { return m_pages; }
    void setPages(const QVariantMap &pages);
    QVariantMap defaultPage() const { return m_defaultPage; }
    void setDefaultPage(const QVariantMap &page);
    QString shellPage() const { return m_shellPage; }
    void setShellPage(const QString &name);
    bool pageOpen() const { return m_pageOpen; }
    void setPageOpen(bool open);
    QString pageName() const { return m_pageName; }
    QString pageKey() const { return m_loadedKey.value_or(QString()); }

    // Shows the page of the current location, and from then on the page of every location the
    // router moves to.
    Q_INVOKABLE void show();

signals:
    void routerChanged();
    void pagesChanged();
    void pageOpenChanged();
    void pageChanged();
    // Replace the page: load `source` with `properties`; when there is no source or it fails,
    // create `component` (may be empty) and set whichever of `properties` it has.
    void loadRequested(const QUrl &source, const QVariantMap &properties,
                       const QVariant &component);
    // Set these properties on the open page, where it has them.
    void updateRequested(const QVariantMap &properties);

private:
    QVariantMap entryFor(const QString &name) const;

    QPointer<Router> m_router;
    QMetaObject::Connection m_routerConnection;
    QVariantMap m_pages;
    QVariantMap m_defaultPage;
    QString m_shellPage;
    bool m_pageOpen = false;
    bool m_following = false;
    QString m_pageName;
    std::optional<QString> m_loadedKey;
};

} // namespace tamiro
