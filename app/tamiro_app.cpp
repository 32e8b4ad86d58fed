#include "tamiro_app.h"

#include "platform/window/frame_incubation_controller.h"
#include "platform/window/windows_tray.h"
#include "providers/app_scope.h"
#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "root_controller.h"
#include "routing/router.h"
#include "routing/router_provider.h"
#include "services/current_version.h"
#include "services/deployment_settings.h"
#include "services/log.h"
#include "widgets/cursor_blink_timeout.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

namespace tamiro {

namespace {

const QString kTag = QStringLiteral("main");
TamiroApplication *g_instance = nullptr;

} // namespace

void applyApplicationSettings()
{
    // Our own theme on the Basic style; the platform styles would fight it. The style can be
    // chosen only once, before the first Controls import.
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        return true;
    }();
    Q_UNUSED(styled);
    // Qt 6.4 otherwise prefers DejaVu's monochrome emoji (QML font.family alone does not help).
    QFont font = QGuiApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Color Emoji")});
    QGuiApplication::setFont(font);
    // Text from the platform's own rasterised glyphs rather than distance fields: sharper
    // Japanese at chat sizes, and far cheaper to draw where the GPU is a software one (virtual
    // desktops, remote sessions), where distance-field text took most of each frame while
    // scrolling. Nothing of ours scales text, which is where distance fields would look better.
    QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
    CursorBlinkTimeout::install();
}

TamiroApplication::TamiroApplication(QStringList arguments, QQuickWindow *window)
    : m_arguments(std::move(arguments))
    , m_window(window)
{
    g_instance = this;
}

TamiroApplication::~TamiroApplication()
{
    // The root and the engine go before the container their view-models read.
    delete m_root;
    m_engine.reset();
    AppScope::setContainer(nullptr);
    m_container.reset();
    if (g_instance == this)
        g_instance = nullptr;
}

TamiroApplication *TamiroApplication::instance()
{
    return g_instance;
}

bool TamiroApplication::start()
{
    // 1. UI bindings.
    applyApplicationSettings();
    // The title the platform shows for the application (the window's own title is the host's).
    QGuiApplication::setApplicationDisplayName(QStringLiteral("タミロ"));
    // 2.
    logLine(kTag, QStringLiteral("starting"));
    // 3. Push platform: none is configured for the desktop build.
    logLine(kTag, QStringLiteral("Firebase init failed: the push platform is not configured "
                                 "for this build"));
    // 4. The current version, before anything compares against it.
    QCoro::waitFor(initCurrentVersionCache());
    // 5. Tray and window behaviour.
    WindowsTray::instance().ensureInitialized(m_window);
    // 6. Toast notifications and the unread indicators are set up by the root; empty badge
    // and flash hooks mean "use the desktop notifier". A tapped toast brings the window
    // forward through the tray.
    RootController::setDefaultHooks({
        .updateAppBadge = {},
        .recordActivity = {},
        .showWindow = [] { WindowsTray::instance().showWindow(); },
        .stopFlash = {},
    });

    // 7. The root inside the one shared state container. Only a development or test run that
    // points the client at a devserver on another loopback port changes what it is given.
    std::vector<Override> overrides;
    if (qEnvironmentVariableIsSet(DeploymentSettings::originOverrideVariable)) {
        overrides.push_back(deploymentSettingsProvider.overrideWithValue(
            DeploymentSettings::fromBuild().withOriginOverrideFromEnvironment()));
    }
    m_container = std::make_unique<ProviderContainer>(std::move(overrides));
    AppScope::setContainer(m_container.get());
    m_engine = std::make_unique<QQmlEngine>();
    // Rows that lists make ahead of time are built between frames, not inside them.
    FrameIncubationController::install(*m_engine, *m_window);
    QQmlComponent component(m_engine.get(),
                            QUrl(QStringLiteral("qrc:/qt/qml/Tamiro/TamiroApp.qml")));
    QObject *object = component.beginCreate(m_engine->rootContext());
    auto *root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        logLine(kTag, QStringLiteral("cannot build the root: ") + component.errorString());
        delete object;
        return false;
    }
    root->setParentItem(m_window->contentItem());
    component.completeCreate();
    m_root = root;

    // Where the user is, one line per move: how a run (and the end-to-end test) follows the
    // sign-in from the outside.
    if (const std::shared_ptr<Router> router = m_container->read(routerProvider)) {
        auto logLocation = [router = router.get()] {
            logLine(kTag, QStringLiteral("location ") + router->location());
        };
        connect(router.get(), &Router::locationChanged, this, logLocation);
        logLocation();
    }
    return true;
}

} // namespace tamiro
