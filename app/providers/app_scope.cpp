/*
 * Holds a single non-owning QPointer to the application's container, so container() returns null
 * again by itself once that container is destroyed.
 */
#include "providers/app_scope.h"

#include "providers/provider_container.h"

namespace tamiro {

namespace {
QPointer<ProviderContainer> &installed()
{
    static QPointer<ProviderContainer> container;
    return container;
}
} // namespace

ProviderContainer *AppScope::container()
{
    return installed().data();
}

void AppScope::setContainer(ProviderContainer *container)
{
    installed() = container;
}

} // namespace tamiro
