#pragma once

// tamiro-devserver in the test's own process: started with its demo data on an ephemeral
// loopback port, the settings that point the client's services at it, and the demo accounts
// the tests sign in as.

#include "server/dev_server.h"
#include "server/test_mode.h"
#include "services/deployment_settings.h"

#include <QString>

#include <memory>

namespace tamiro::testing {

// Demo users, by the e-mail address the devserver signs them in with.
inline const QString sato = QStringLiteral("hina.sato@example.jp");          // id 1, acme owner
inline const QString suzuki = QStringLiteral("hiroto.suzuki@example.jp");    // id 2, acme admin
inline const QString takahashi = QStringLiteral("yui.takahashi@example.jp"); // room 2's admin
inline const QString tanaka = QStringLiteral("ren.tanaka@example.jp");       // id 4, one tenant
inline const QString yoshida = QStringLiteral("takumi.yoshida@example.jp");  // no tenant
// The demo tenant everybody above but yoshida belongs to (sato belongs to a second one).
inline const QString acme = QStringLiteral("acme");

// How long a test waits for a round trip through the devserver (sign-in, a fetch, a frame).
inline constexpr int kTimeout = 20000;

// A devserver with the demo data on an ephemeral loopback port.
inline std::unique_ptr<devserver::DevServer> startDevServer()
{
    auto server = std::make_unique<devserver::DevServer>();
    devserver::DevServerOptions options;
    options.seedDemo = true;
    if (!server->start(options))
        qFatal("devserver did not start: %s", qPrintable(server->errorString()));
    return server;
}

inline DeploymentSettings settingsFor(const devserver::DevServer &server)
{
    return DeploymentSettings::fromBuild().withOrigin(server.origin());
}

} // namespace tamiro::testing
