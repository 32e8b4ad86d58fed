#pragma once

// What the account screens need from the shared state container, in one place.

#include "models/tenant.h"
#include "services/auth_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tamiro {

class ProviderContainer;
class Subscription;

namespace account {

// Single sign-on through the browser window and the code exchange.
QCoro::Task<AuthResult> signIn(ProviderContainer &container, QString appVersion, QString deviceId);
// Who the token belongs to, with fresh tenants.
QCoro::Task<AuthResult> fetchMe(ProviderContainer &container);
// The sign-in state becomes signed in with this user, these tenants and the announced versions
// (the previous ones kept when the answer has none).
void setLoggedIn(ProviderContainer &container, const AuthResult &result);
// Push: init, then register the token.
QCoro::Task<> setUpPush(ProviderContainer &container);
// The tenants of the current sign-in; empty while loading or signed out. `changed` runs on
// every change while the subscription lives.
QList<Tenant> tenants(ProviderContainer &container);
std::unique_ptr<Subscription> listenTenants(ProviderContainer &container,
                                            std::function<void(const QList<Tenant> &)> changed);
void setCurrentTenant(ProviderContainer &container, const QString &code);
QCoro::Task<> storeTenant(ProviderContainer &container, QString code);
QCoro::Task<> logout(ProviderContainer &container);
// Goes to a location (replacing the page stack).
void go(ProviderContainer &container, const QString &location);

} // namespace account
} // namespace tamiro
