#pragma once

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace tamiro {

class AuthStateNotifier;
class ProviderContainer;

// The sign-in screen: runs single sign-on and turns its failures into the message under the
// button. On success it only updates the sign-in state; the router moves on by itself.
// When the stored sign-in could not be checked because the service did not answer, it says so
// (with the service's address) and offers to check again; the check also repeats by itself.
class LoginScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    // Empty while the service is reachable (or nothing was stored to check).
    Q_PROPERTY(QString unreachableText READ unreachableText NOTIFY reachabilityChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY reachabilityChanged)
    Q_PROPERTY(QString retryLabel READ retryLabel NOTIFY reachabilityChanged)

public:
    // QML-created screens use the application's container.
    explicit LoginScreenState(QObject *parent = nullptr);
    // Ready at once in `container`.
    LoginScreenState(ProviderContainer *container, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    QString unreachableText() const;
    bool retrying() const;
    QString retryLabel() const;

    // Starts a sign-in unless one is running.
    Q_INVOKABLE void login();
    // Checks the stored sign-in again now.
    Q_INVOKABLE void retry();

signals:
    void busyChanged();
    void errorTextChanged();
    void reachabilityChanged();
    // A sign-in attempt has ended (either way).
    void finished();

protected:
    void onStart() override;

private:
    QCoro::Task<> doLogin();
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    bool m_busy = false;
    QString m_errorText;
    std::shared_ptr<AuthStateNotifier> m_auth;
    QUrl m_service;
};

} // namespace tamiro
