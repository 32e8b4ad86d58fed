#pragma once

// A container for screen tests: the real services pointed at an in-process devserver, with the
// two OS seams (secure store, sign-in window) replaced by small stand-ins.

#include "memory_secure_store.h"
#include "platform/secure_store.h"
#include "platform/sign_in_browser.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "services/api_error.h"
#include "services/deployment_settings.h"
#include "services/token_storage.h"

#include <QCoroNetwork>
#include <QCoroSignal>
#include <QEventLoop>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

namespace tamiro::test {

// The user's secure store, in memory (there is no keyring in every test environment).
using testing::MemorySecureStore;

// Opens and closes the sign-in window of a held attempt.
class HoldGate : public QObject {
    Q_OBJECT
signals:
    void released();
};

// The sign-in window: instead of showing a page it asks the identity provider directly over
// HTTP (login_hint signs the user in) and reports the callback it redirects to. Other modes
// play the user closing the window or the provider answering with an error.
class ScriptedSignInBrowser : public SignInBrowser {
public:
    enum class Mode { SignIn, Cancel, ProviderError, Hold, CallbackOnly };

    Mode mode = Mode::SignIn;
    QString email = QStringLiteral("hina.sato@example.jp");
    int calls = 0;
    HoldGate gate; // Hold mode: the window stays open until gate.released() (then it is closed)

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override
    {
        ++calls;
        const QUrlQuery query(url);
        const QString state = query.queryItemValue(QStringLiteral("state"));
        const QString callback = callbackScheme + QStringLiteral("://auth/callback");
        switch (mode) {
        case Mode::Cancel:
            throw PlatformError(QStringLiteral("CANCELED"), QStringLiteral("User canceled"));
        case Mode::Hold:
            co_await qCoro(&gate, &HoldGate::released, std::chrono::seconds(60));
            throw PlatformError(QStringLiteral("CANCELED"), QStringLiteral("User canceled"));
        case Mode::ProviderError:
            co_return QUrl(callback + QStringLiteral("?error=access_denied&state=") + state);
        case Mode::CallbackOnly:
            co_return QUrl(callback + QStringLiteral("?code=abc&state=") + state);
        case Mode::SignIn:
            break;
        }
        QUrl hinted = url;
        QUrlQuery hintedQuery(url);
        hintedQuery.addQueryItem(QStringLiteral("login_hint"), email);
        hinted.setQuery(hintedQuery);
        QNetworkRequest request(hinted);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(co_await m_network.get(request));
        const QUrl location = reply->header(QNetworkRequest::LocationHeader).toUrl();
        if (location.scheme() != callbackScheme)
            throw PlatformError(QStringLiteral("failed"),
                                QStringLiteral("no callback: ") + reply->errorString());
        co_return location;
    }

private:
    QNetworkAccessManager m_network;
};

// Overrides for a container whose services talk to `origin`, with the store and the window
// above.
inline std::vector<Override> accountOverrides(const QUrl &origin,
                                              std::shared_ptr<QHash<QString, QString>> store,
                                              std::shared_ptr<ScriptedSignInBrowser> browser)
{
    const DeploymentSettings settings = DeploymentSettings::fromBuild().withOrigin(origin);
    return {
        deploymentSettingsProvider.overrideWithValue(settings),
        signInBrowserProvider.overrideWithValue(std::shared_ptr<SignInBrowser>(browser)),
        tokenStorageProvider.overrideWith([store](Ref) {
            return std::make_shared<TokenStorage>(std::make_unique<MemorySecureStore>(store));
        }),
    };
}

} // namespace tamiro::test
