#pragma once

#include "routing/redirect_rules.h"
#include "routing/route_table.h"

#include <QObject>
#include <QVariantList>

#include <functional>

namespace tamiro {

// Maps locations to pages and keeps the page stack the UI shows.
//
// The QML root binds to the properties: `pages` is the stack to show (bottom first; pages
// with inShell are shown inside the home shell, which the UI keeps while the top page is in
// the shell); `routeName`, `params`, `query` and `pageKey` describe the top page. A page
// whose pageKey is unchanged keeps its screen instance; a new key creates the screen anew.
//
// Before every navigation and on every refresh() the global redirect runs for the target
// path, then the route's own redirect ("/" goes to "/tenants"), and both again on the new
// target. A location that matches no route shows the page "notFound" (its params carry the
// location); the UI offers a way back to "/rooms" there.
class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString path READ path NOTIFY locationChanged)
    Q_PROPERTY(QVariantMap query READ query NOTIFY locationChanged)
    Q_PROPERTY(QString routeName READ routeName NOTIFY locationChanged)
    Q_PROPERTY(QVariantMap params READ params NOTIFY locationChanged)
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY locationChanged)
    Q_PROPERTY(bool inShell READ inShell NOTIFY locationChanged)
    Q_PROPERTY(QVariantList pages READ pagesAsVariant NOTIFY locationChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY locationChanged)
    Q_PROPERTY(int refreshCount READ refreshCount NOTIFY refreshCountChanged)

public:
    using InputsSource = std::function<RedirectInputs()>;

    // `inputs` is asked before every redirect evaluation. The router starts at
    // `initialLocation` (the desktop's default route is "/").
    explicit Router(InputsSource inputs, const QString &initialLocation = QStringLiteral("/"),
                    QObject *parent = nullptr);

    QString location() const { return current().location; }
    QString path() const { return current().path; }
    QVariantMap query() const { return current().query; }
    QString routeName() const { return top().name; }
    QVariantMap params() const { return top().params; }
    QString pageKey() const { return top().pageKey; }
    bool inShell() const { return top().inShell; }
    bool canPop() const;
    int refreshCount() const { return m_refreshCount; }

    // The page stack, bottom first.
    QList<RoutePage> pages() const;
    QVariantList pagesAsVariant() const;

    // Replaces the page stack with the pages of `location`.
    Q_INVOKABLE void go(const QString &location);
    // Puts the page of `location` on top of the current stack.
    Q_INVOKABLE void push(const QString &location);
    // Removes the top page: a pushed page, else goes to the parent route ("/rooms/12/tasks"
    // -> "/rooms/12" -> "/rooms"). Does nothing at a top-level page.
    Q_INVOKABLE void pop();

public slots:
    // The refresh signal: counts one more and evaluates the redirect for the current location.
    void refresh();

signals:
    void locationChanged();
    void refreshCountChanged();

private:
    enum class Mode { Go, Push };
    void navigate(const QString &location, Mode mode);
    const RouteMatch &current() const { return m_stack.last(); }
    const RoutePage &top() const { return current().top(); }

    InputsSource m_inputs;
    QList<RouteMatch> m_stack; // the base match, then pushed matches
    int m_refreshCount = 0;
};

} // namespace tamiro
