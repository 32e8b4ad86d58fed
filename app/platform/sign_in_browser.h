#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

namespace tamiro {

// The embedded browser window of sign-in and sign-out ("Authenticate"): opens a URL and
// completes with the first URL the window navigates to whose scheme is the callback scheme.
// Throws PlatformError with the code "CANCELED" and the message "User canceled" when the user
// closes the window first.
class SignInBrowser {
public:
    virtual ~SignInBrowser() = default;
    virtual QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) = 0;
};

// Runs the window in the tamiro-auth helper process, so that Chromium never loads into the
// client itself.
//
// Helper protocol: `tamiro-auth --scheme <scheme> <url>`; on success the helper prints one
// line "callback <url>" on stdout and exits with 0; it exits with 2 when the user closed the
// window; anything else is a failure of the helper.
class HelperProcessSignInBrowser final : public SignInBrowser {
public:
    // An empty program means defaultProgram().
    explicit HelperProcessSignInBrowser(QString program = {});

    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;

    // TAMIRO_AUTH_PROGRAM when set, else "tamiro-auth" next to the executable (or one folder
    // up, for the application module in data/).
    static QString defaultProgram();

    static constexpr int exitCanceled = 2;

private:
    QString m_program;
};

} // namespace tamiro
