#pragma once

#include "screens/screen_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tamiro {

class ProviderContainer;

// The sign-in screen: runs single sign-on and turns its failures into the message under the
// button. On success it only updates the sign-in state; the router moves on by itself.
class LoginScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    // QML-created screens use the application's container.
    explicit LoginScreenState(QObject *parent = nullptr);
    // Ready at once in `container`.
    LoginScreenState(ProviderContainer *container, QObject *parent = nullptr);

    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }

    // Starts a sign-in unless one is running.
    Q_INVOKABLE void login();

signals:
    void busyChanged();
    void errorTextChanged();
    // A sign-in attempt has ended (either way).
    void finished();

protected:
    void onStart() override {}

private:
    QCoro::Task<> doLogin();
    void setBusy(bool busy);
    void setErrorText(const QString &text);

    bool m_busy = false;
    QString m_errorText;
};

} // namespace tamiro
