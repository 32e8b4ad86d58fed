/*
 * A web view that watches for a callback scheme on two routes: AuthPage sees page navigations, and
 * CallbackSchemeHandler sees requests that get to the network layer. Both end in finishWith(),
 * where the first call wins, and closeEvent() reports a cancel only if no callback came before.
 */
#include "auth_window.h"

#include <QCloseEvent>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace {

class AuthPage : public QWebEnginePage {
public:
    AuthPage(QWebEngineProfile *profile, AuthWindow *window, QStringList schemes)
        : QWebEnginePage(profile, window)
        , m_window(window)
        , m_schemes(std::move(schemes))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        // QUrl gives the scheme in lower case while the list may not. Refusing the navigation
        // keeps the page from trying to load the callback URL.
        if (m_schemes.contains(url.scheme(), Qt::CaseInsensitive)) {
            m_window->finishWith(url);
            return false;
        }
        return true;
    }

    // Pop-ups stay in this window.
    QWebEnginePage *createWindow(WebWindowType) override { return this; }

private:
    AuthWindow *m_window;
    QStringList m_schemes;
};

// Catches a callback that reaches the network layer without a navigation request (for
// example from a sub-frame).
class CallbackSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    explicit CallbackSchemeHandler(AuthWindow *window)
        : QWebEngineUrlSchemeHandler(window)
        , m_window(window)
    {
    }
    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl url = job->requestUrl();
        // There is no content to serve, so the job is failed; its URL is copied first.
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        m_window->finishWith(url);
    }

private:
    AuthWindow *m_window;
};

} // namespace

AuthWindow::AuthWindow(QWebEngineProfile *profile, QStringList schemes)
    : m_schemes(std::move(schemes))
{
    setWindowTitle(QStringLiteral("Authenticate"));
    resize(480, 720);
    // The profile does not take ownership of its handlers; each is a child of this window and goes
    // with it.
    for (const QString &scheme : m_schemes)
        profile->installUrlSchemeHandler(scheme.toLatin1(), new CallbackSchemeHandler(this));
    // The profile must outlive this page, which is deleted with the window.
    setPage(new AuthPage(profile, this, m_schemes));
}

void AuthWindow::finishWith(const QUrl &callback)
{
    // One callback may arrive by both routes; only the first is emitted.
    if (m_finished)
        return;
    m_finished = true;
    emit callbackReached(callback);
}

void AuthWindow::closeEvent(QCloseEvent *event)
{
    if (!m_finished)
        emit closedByUser();
    event->accept();
}
