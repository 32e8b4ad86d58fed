// The application module's entry points, called by the tamiro host.

#include "app_entry.h"
#include "platform/process_heap.h"
#include "tamiro_app.h"

#include <QQuickWindow>

#include <memory>

namespace {

std::unique_ptr<tamiro::TamiroApplication> g_application;

} // namespace

extern "C" Q_DECL_EXPORT int tamiro_app_start(int argc, const char *const *argv,
                                              QQuickWindow *window)
{
    // Before the session allocates anything large, so that it does not grow with its pictures.
    tamiro::keepLargeBlocksOutOfHeap();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    g_application = std::make_unique<tamiro::TamiroApplication>(arguments, window);
    return g_application->start() ? 0 : 1;
}

extern "C" Q_DECL_EXPORT void tamiro_app_stop()
{
    g_application.reset();
}
