#pragma once

#include <QPointer>

namespace tamiro {

class ProviderContainer;

// The one process-wide way in to the application's container, for view-models that QML
// creates (they cannot be handed a container). Tests do not use it: they build a container
// with overrides and give it to the view-model directly.
class AppScope {
public:
    // The application's container; null before start-up installed it.
    static ProviderContainer *container();
    static void setContainer(ProviderContainer *container);
};

} // namespace tamiro
