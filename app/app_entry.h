#pragma once

// The boundary between the `tamiro` host and the application module (libapp.so / app.dll).
// The host resolves these C symbols with QLibrary, so neither side depends on the other's
// C++ ABI beyond Qt itself.

class QQuickWindow;

extern "C" {

// Starts the application module inside the host's main window. `argv` holds the host's
// arguments after the program name, as UTF-8; the module copies what it keeps. The window stays
// owned by the host. Returns 0 on success; anything else means the module could not start.
using TamiroAppStartFn = int (*)(int argc, const char *const *argv, QQuickWindow *window);

// Tears the module's objects down before the host destroys the window and exits.
using TamiroAppStopFn = void (*)();
}

#define TAMIRO_APP_START_SYMBOL "tamiro_app_start"
#define TAMIRO_APP_STOP_SYMBOL "tamiro_app_stop"
