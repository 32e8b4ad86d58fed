#include "shell/home_shell_options.h"

namespace tamiro {

const Provider<HomeShellOptions>
    homeShellOptionsProvider(QStringLiteral("homeShellOptionsProvider"),
                             [](Ref) { return HomeShellOptions{}; });

} // namespace tamiro
