#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tamiro {

class MobileApiService;
class ProviderContainer;

// The base of every screen's view-model: where it finds the application's state (its
// container), a one-time start, the current tenant and the service, the one shape of the
// notices a screen shows (a non-persistent snackbar), and the runner that every action of a
// screen goes through.
//
// QML-created states use the application's container unless `container` is set, and start as
// soon as their properties are set; C++ owners and tests pass a container and call start().
class ScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(
        QObject *container READ containerObject WRITE setContainerObject NOTIFY containerChanged)

public:
    explicit ScreenState(ProviderContainer *container = nullptr, QObject *parent = nullptr);
    ~ScreenState() override;

    ProviderContainer *container() const { return m_container; }
    QObject *containerObject() const;
    // Only before start().
    void setContainerObject(QObject *container);

    // Runs onStart() once; later calls do nothing. Without a container nothing starts.
    Q_INVOKABLE void start();
    bool isStarted() const { return m_started; }

    // The current tenant's code; none without a container or tenant.
    std::optional<QString> tenant() const;
    // The tenant service (null without a container).
    std::shared_ptr<MobileApiService> api() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    // A non-persistent snackbar: its text and how long it shows (0: the usual duration).
    void notice(const QString &text, int durationMs);

protected:
    // The screen's own start: listeners, first loads, timers.
    virtual void onStart() = 0;

    void showNotice(const QString &text, int durationMs = 0) { emit notice(text, durationMs); }
    // "prefix" followed by the failure's text, as every screen reports a failed call.
    void showFailure(const QString &prefix, const std::exception_ptr &failure);
    static QString describe(const std::exception_ptr &failure);

    // One call to the tenant service on behalf of the screen: takes the current tenant (none:
    // nothing happens), awaits `call(api, tenant)`, and, if the screen is still there, hands the
    // answer to `apply` (`apply()` for calls without one). A failure shows `failurePrefix` and
    // the error's text. True when the answer was applied.
    //   call:  (MobileApiService &api, QString tenant) -> QCoro::Task<T>
    //   apply: (T answer) -> void, or () -> void when T is void
    template <typename Call, typename Apply>
    QCoro::Task<bool> runAction(QString failurePrefix, Call call, Apply apply);

    // A setting that shows its new value at once: `show()` now, then the call as runAction
    // makes it; when it fails (and the screen is still there) `rollBack()` restores the old value.
    template <typename Call, typename Apply>
    QCoro::Task<bool> runOptimistic(QString failurePrefix, std::function<void()> show,
                                    std::function<void()> rollBack, Call call, Apply confirm);

private:
    QPointer<ProviderContainer> m_container;
    bool m_started = false;
};

template <typename Call, typename Apply>
QCoro::Task<bool> ScreenState::runAction(QString failurePrefix, Call call, Apply apply)
{
    QPointer<ScreenState> self(this);
    const std::optional<QString> tenant = this->tenant();
    const std::shared_ptr<MobileApiService> service = api();
    if (!tenant || !service)
        co_return false;
    std::exception_ptr failure;
    try {
        using Answer =
            typename std::invoke_result_t<Call &, MobileApiService &, QString>::value_type;
        if constexpr (std::is_void_v<Answer>) {
            co_await call(*service, *tenant);
            if (!self)
                co_return false;
            apply();
        } else {
            Answer answer = co_await call(*service, *tenant);
            if (!self)
                co_return false;
            apply(std::move(answer));
        }
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        showFailure(failurePrefix, failure);
    co_return false;
}

template <typename Call, typename Apply>
QCoro::Task<bool> ScreenState::runOptimistic(QString failurePrefix, std::function<void()> show,
                                             std::function<void()> rollBack, Call call,
                                             Apply confirm)
{
    QPointer<ScreenState> self(this);
    if (!tenant())
        co_return false;
    if (show)
        show();
    const bool done =
        co_await runAction(std::move(failurePrefix), std::move(call), std::move(confirm));
    if (!done && self && rollBack)
        rollBack();
    co_return done;
}

} // namespace tamiro
