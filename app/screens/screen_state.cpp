/*
 * Gives each screen its container and starts it once. start() is reached from QML through
 * componentComplete() or called directly by C++ code; it settles the container, then hands over to
 * onStart().
 */
#include "screens/screen_state.h"

#include "providers/app_scope.h"
#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "services/log.h"
#include "services/mobile_api_service.h"

namespace tamiro {

ScreenState::ScreenState(ProviderContainer *container, QObject *parent)
    : QObject(parent)
    , m_container(container)
{
}

ScreenState::~ScreenState() = default;

QObject *ScreenState::containerObject() const
{
    return m_container;
}

void ScreenState::setContainerObject(QObject *container)
{
    auto *typed = qobject_cast<ProviderContainer *>(container);
    if (m_started || m_container == typed)
        return;
    m_container = typed;
    emit containerChanged();
}

void ScreenState::componentComplete()
{
    start();
}

void ScreenState::start()
{
    if (m_started)
        return;
    if (!m_container)
        m_container = AppScope::container();
    // Returning before m_started is set leaves a later start() free to succeed once a container
    // exists.
    if (!m_container)
        return;
    // Set before onStart(), so a nested start() does nothing and the container can no longer be
    // swapped.
    m_started = true;
    onStart();
}

std::optional<QString> ScreenState::tenant() const
{
    if (!m_container)
        return std::nullopt;
    return m_container->read(currentTenantCodeProvider);
}

std::shared_ptr<MobileApiService> ScreenState::api() const
{
    if (!m_container)
        return nullptr;
    return m_container->read(mobileApiProvider);
}

QString ScreenState::describe(const std::exception_ptr &failure)
{
    // Rethrowing a null exception_ptr is undefined behaviour, so it is answered here; rethrowing
    // is how the stored exception's type is recovered.
    if (!failure)
        return QString();
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

void ScreenState::showFailure(const QString &prefix, const std::exception_ptr &failure)
{
    showNotice(prefix + describe(failure));
}

} // namespace tamiro
