// tamiro-auth <--scheme <scheme>>... <url>
//
// Opens the URL in a window titled "Authenticate". At the first navigation to one of the
// schemes it prints "callback <url>" on stdout and exits with 0; when the user closes the
// window first it exits with 2; bad arguments give 64.
//
// Test hooks (environment, for the integration tests under Xvfb):
//   TAMIRO_AUTH_TEST_LOGIN_HINT=<email>  adds login_hint=<email> to the URL, so the devserver's
//                                        identity provider signs that user in directly
//   TAMIRO_AUTH_TEST_SCRIPT=<js>         runs the script after every page load (click a button)
//   TAMIRO_AUTH_TEST_CLOSE_AFTER_LOAD=1  closes the window after the first page load, as a user
//                                        who gives up would

#include "auth_window.h"

#include <QApplication>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlScheme>

#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
constexpr int exitCanceled = 2;
constexpr int exitUsage = 64;

struct Arguments {
    QStringList schemes;
    QByteArray url;
};

bool parse(int argc, char **argv, Arguments &out)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scheme") == 0 && i + 1 < argc)
            out.schemes.append(QString::fromUtf8(argv[++i]).toLower());
        else if (argv[i][0] != '-')
            out.url = argv[i];
    }
    return !out.schemes.isEmpty() && !out.url.isEmpty();
}
} // namespace

int main(int argc, char **argv)
{
    Arguments args;
    if (!parse(argc, argv, args)) {
        std::fprintf(stderr, "usage: tamiro-auth --scheme <scheme> <url>\n");
        return exitUsage;
    }

    // The callback schemes must be known before the application object exists, or Chromium
    // never reports navigations to them.
    for (const QString &scheme : args.schemes) {
        QWebEngineUrlScheme urlScheme(scheme.toLatin1());
        urlScheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        // No LocalScheme flag: Chromium blocks web pages (and their redirects) from reaching
        // local schemes, and the identity provider's redirect is exactly that.
        QWebEngineUrlScheme::registerScheme(urlScheme);
    }
#ifdef Q_OS_UNIX
    // Chromium's sandbox refuses to run as root (containers, CI).
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tamiro-auth"));

    QUrl url(QString::fromUtf8(args.url), QUrl::StrictMode);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        std::fprintf(stderr, "tamiro-auth: not a web URL\n");
        return exitUsage;
    }
    const QString loginHint = qEnvironmentVariable("TAMIRO_AUTH_TEST_LOGIN_HINT");
    if (!loginHint.isEmpty()) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("login_hint"),
                           QString::fromLatin1(QUrl::toPercentEncoding(loginHint)));
        url.setQuery(query);
    }

    // A persistent profile keeps the identity provider's session, which the sign-out page
    // then ends.
    QWebEngineProfile profile(QStringLiteral("tamiro-auth"));
    AuthWindow window(&profile, args.schemes);

    int exitCode = 0;
    QObject::connect(&window, &AuthWindow::callbackReached, &app, [&](const QUrl &callback) {
        const QByteArray line = "callback " + callback.toString(QUrl::FullyEncoded).toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        exitCode = 0;
        window.hide();
        QTimer::singleShot(0, &app, &QApplication::quit);
    });
    QObject::connect(&window, &AuthWindow::closedByUser, &app, [&] {
        exitCode = exitCanceled;
        QTimer::singleShot(0, &app, &QApplication::quit);
    });

    const QString script = qEnvironmentVariable("TAMIRO_AUTH_TEST_SCRIPT");
    const bool closeAfterLoad =
        qEnvironmentVariable("TAMIRO_AUTH_TEST_CLOSE_AFTER_LOAD") == QLatin1String("1");
    QObject::connect(&window, &QWebEngineView::loadFinished, &app, [&](bool) {
        if (!script.isEmpty())
            window.page()->runJavaScript(script);
        if (closeAfterLoad)
            QTimer::singleShot(0, &window, &QWidget::close);
    });

    window.show();
    window.load(url);
    app.exec();
    return exitCode;
}
