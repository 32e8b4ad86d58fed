#pragma once

#include "platform/notifications/notification_payload.h"

#include <QVariantMap>

#include <functional>

namespace tamiro {

// The operating system's toast surface. Implementations never throw and never log: a toast
// that cannot be shown is simply not shown.
class ToastPresenter {
public:
    using ActivationHandler = std::function<void(const QVariantMap &payload)>;

    virtual ~ToastPresenter() = default;

    // Routes activations ("open" on a toast) to `handler` with the payload of that toast.
    // Called once per run.
    virtual void registerActivation(ActivationHandler handler) = 0;
    virtual void show(const ToastRequest &toast) = 0;
};

} // namespace tamiro
