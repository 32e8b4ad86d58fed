#pragma once

// The sign-in window for tests. Instead of showing the identity provider's page it asks the
// provider directly over HTTP, following its redirects until one leads to the callback scheme;
// the login hint makes the devserver's provider sign that user in without a page. Other modes
// play the user closing the window (at once, or when the test says so) and the provider
// answering with an error; `answer` replaces all of it with the test's own reply.

#include "platform/sign_in_browser.h"
#include "services/api_error.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>

namespace tamiro::testing {

class FakeSignInBrowser final : public SignInBrowser {
public:
    enum class Mode {
        SignIn,        // the user signs in as loginHint (no hint: the page is left unanswered)
        Cancel,        // the user closes the window at once
        ProviderError, // the provider sends the user back with "access_denied"
        Hold,          // the window stays open until closeHeldWindow() (or a minute passes)
        CallbackOnly,  // the callback arrives with a made-up code; nothing is asked
    };

    explicit FakeSignInBrowser(Mode mode = Mode::SignIn)
        : mode(mode)
    {
        m_held.setSingleShot(true);
    }

    Mode mode;
    QString loginHint = QStringLiteral("hina.sato@example.jp");
    // When set, called instead of the mode: the window's result, or throw to fail.
    std::function<QUrl(const QUrl &url)> answer;
    // Every URL the window was opened with, in order.
    QList<QUrl> opened;

    int calls() const { return int(opened.size()); }
    // Hold mode: the user closes the open window now.
    void closeHeldWindow() { m_held.start(0); }

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override
    {
        opened.append(url);
        if (answer)
            co_return answer(url);
        const QString state = QUrlQuery(url).queryItemValue(QStringLiteral("state"));
        const QString callback = callbackScheme + QStringLiteral("://auth/callback");
        switch (mode) {
        case Mode::Cancel:
            throw canceled();
        case Mode::Hold:
            m_held.start(std::chrono::minutes(1));
            // The timer itself, not its timeout signal: awaited through a queued connection,
            // a signal with Qt's private-signal argument hands the slot a null reference.
            co_await m_held;
            throw canceled();
        case Mode::ProviderError:
            co_return QUrl(callback + QStringLiteral("?error=access_denied&state=") + state);
        case Mode::CallbackOnly:
            co_return QUrl(callback + QStringLiteral("?code=abc&state=") + state);
        case Mode::SignIn:
            break;
        }
        if (!loginHint.isEmpty()) {
            QUrlQuery query(url);
            query.addQueryItem(QStringLiteral("login_hint"), loginHint);
            url.setQuery(query);
        }
        QNetworkAccessManager http;
        for (int hop = 0; hop < 10; ++hop) {
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                 QNetworkRequest::ManualRedirectPolicy);
            std::unique_ptr<QNetworkReply> reply(http.get(request));
            co_await reply.get();
            const QUrl location =
                reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
            if (location.isEmpty())
                break;
            url = url.resolved(location);
            if (url.scheme() == callbackScheme)
                co_return url;
        }
        // A page that nobody answers: the user gives up and closes the window.
        throw canceled();
    }

private:
    static PlatformError canceled()
    {
        return PlatformError(QStringLiteral("CANCELED"), QStringLiteral("User canceled"));
    }

    QTimer m_held;
};

} // namespace tamiro::testing
