#pragma once

// Q_OS_WIN comes from here; without it this header would be empty wherever it is included first.
#include <QtGlobal>

#ifdef Q_OS_WIN

#include "platform/notifications/toast_presenter.h"

#include <QString>

namespace tamiro {

// Windows toasts under the application id (AUMID) `appIdentifier`, generic text template
// (title line + text), tagged, with the payload in the launch arguments so that it comes back
// on activation.
class ToastPresenterWindows : public ToastPresenter {
public:
    explicit ToastPresenterWindows(QString appIdentifier);

    void registerActivation(ActivationHandler handler) override;
    void show(const ToastRequest &toast) override;

private:
    QString m_appIdentifier;
    ActivationHandler m_handler;
};

} // namespace tamiro

#endif
