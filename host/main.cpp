// The tamiro host: one instance per user session, the main window, and the application module
// loaded from beside the executable (see moduleCandidates). Everything else lives in the module.

#include "app_entry.h"
#include "deployment_settings_build.h"
#include "single_instance.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLibrary>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr int kExitFailure = 1;

QString moduleFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("app.dll");
#else
    return QStringLiteral("libapp.so");
#endif
}

// Where the module may lie, relative to this executable: data/ beside it (the build tree and the
// Windows layout), then ../lib/tamiro/ (an installed Unix tree, where bin/ holds executables only).
QStringList moduleCandidates()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    return {dir.filePath(QStringLiteral("data/") + moduleFileName()),
            dir.filePath(QStringLiteral("../lib/tamiro/") + moduleFileName())};
}

QString modulePath()
{
    const QStringList candidates = moduleCandidates();
    for (const QString &candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).canonicalFilePath();
    }
    return candidates.constFirst(); // the load error then names where it was looked for first
}

// The window keeps the desktop layout by default: its minimum width stays above the 800 pixels
// where the narrow layout begins. "--min-width N" (or "--min-width=N") lowers it, so the window
// can be made narrow enough for the narrow layout.
int minimumWidth(const QStringList &arguments)
{
    constexpr int desktopMinimum = 880;
    constexpr int smallest = 320;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString value;
        if (arguments.at(i) == QLatin1String("--min-width") && i + 1 < arguments.size())
            value = arguments.at(i + 1);
        else if (arguments.at(i).startsWith(QLatin1String("--min-width=")))
            value = arguments.at(i).mid(12);
        else
            continue;
        bool ok = false;
        const int width = value.toInt(&ok);
        if (ok)
            return std::max(width, smallest);
    }
    return desktopMinimum;
}

void bringForward(QQuickWindow &window)
{
    if (window.windowStates() & Qt::WindowMinimized)
        window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show(); // also brings back a window hidden to the tray
    window.raise();
    window.requestActivate();
}

void attachConsole()
{
#ifdef Q_OS_WIN
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
        if (AllocConsole()) {
            FILE *unused = nullptr;
            freopen_s(&unused, "CONOUT$", "w", stdout);
            freopen_s(&unused, "CONOUT$", "w", stderr);
        }
    }
#endif
}

} // namespace

int main(int argc, char **argv)
{
    attachConsole();

    // Widgets for the tray menu; the window itself is Qt Quick.
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tamiro"));
    app.setOrganizationDomain(QStringLiteral(TAMIRO_APP_IDENTIFIER));
    app.setApplicationVersion(QStringLiteral(TAMIRO_APP_VERSION));
    app.setDesktopFileName(QStringLiteral(TAMIRO_APP_IDENTIFIER));

    tamiro::host::SingleInstance instance(QStringLiteral(TAMIRO_APP_IDENTIFIER ".SingleInstance"));
    if (!instance.becomePrimary()) {
        instance.activateRunningInstance();
        return 0;
    }

    // Qt 6.4 would otherwise pick DejaVu's monochrome emoji and a non-Japanese CJK face.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Color Emoji")});
    QApplication::setFont(font);

    QQuickWindow window;
    window.setTitle(QStringLiteral("タミロ"));
    window.setFlags(Qt::Window | Qt::FramelessWindowHint); // the module draws its own caption
    window.setGeometry(10, 10, 1280, 720);
    window.setMinimumSize(QSize(minimumWidth(QCoreApplication::arguments()), 600));
    window.setColor(QColor(QStringLiteral("#F5F7F8")));

    QLibrary module(modulePath());
    if (!module.load()) {
        std::fprintf(stderr, "tamiro: %s\n", qPrintable(module.errorString()));
        return kExitFailure;
    }
    auto start = reinterpret_cast<TamiroAppStartFn>(module.resolve(TAMIRO_APP_START_SYMBOL));
    auto stop = reinterpret_cast<TamiroAppStopFn>(module.resolve(TAMIRO_APP_STOP_SYMBOL));
    if (!start || !stop) {
        std::fprintf(stderr, "tamiro: %s\n", qPrintable(module.errorString()));
        return kExitFailure;
    }

    // The arguments after the program name, as UTF-8 (Qt already decoded them per platform).
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    std::vector<QByteArray> utf8;
    utf8.reserve(arguments.size());
    for (const QString &argument : arguments)
        utf8.push_back(argument.toUtf8());
    std::vector<const char *> pointers;
    for (const QByteArray &argument : utf8)
        pointers.push_back(argument.constData());

    if (start(int(pointers.size()), pointers.data(), &window) != 0)
        return kExitFailure;

    QObject::connect(&instance, &tamiro::host::SingleInstance::activationRequested, &window,
                     [&window] { bringForward(window); });

    // The root is built by now, so the first frame drawn is the real content.
    window.show();
    const int code = app.exec();
    stop();
    return code;
}
