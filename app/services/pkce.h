#pragma once

// Internal to AuthService: the PKCE values and the reading of the identity provider's
// callback. Separate so that tests can check them without a browser.

#include <QString>
#include <QUrl>

namespace tamiro::pkce {

// The 66 characters verifiers and states are drawn from.
inline const QString alphabet =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");

// `length` characters, each uniform over the alphabet, from the OS's secure random source.
QString randomUrlSafe(int length);

// SHA-256 of the verifier, URL-safe Base64 without padding (43 characters).
QString s256Challenge(const QString &verifier);

// The value of the first query parameter `name` of a form-encoded query ("+" is a space), or
// a null string when absent.
QString formQueryValue(const QUrl &url, const QString &name);

// Checks the callback of the authorize step against the state that was sent and returns the
// code. Throws AppException with the sign-in screen's messages.
QString codeFromCallback(const QUrl &callback, const QString &expectedState);

} // namespace tamiro::pkce
