// tamiro-devserver: the local tenant service, identity provider and realtime server.

#include "deployment_settings_build.h"
#include "dev_server.h"
#include "test_mode.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <cstdio>

using tamiro::devserver::DevServer;
using tamiro::devserver::DevServerOptions;

// Turns the command line into DevServerOptions, starts a DevServer with them and serves from the
// event loop until it ends. Values are checked before the server starts, so a bad port, address,
// seed name or installer file ends the process with code 2, while a failed start gives 1. The
// installer is handed over before the start, but the version announcement waits until after it,
// because its links contain the origin the server really got. The line on stdout comes last and
// tells a parent process where to connect.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before parsing, because --version prints this name and version and then exits inside
    // process().
    QCoreApplication::setApplicationName(QStringLiteral("tamiro-devserver"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMIRO_APP_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The local tamiro tenant service: REST API under /api/mobile/, the OAuth identity provider "
        "(/oauth/authorize, PKCE), and the realtime server (Pusher protocol 7) on /app/<key>, all "
        "on "
        "one loopback port."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("Port to listen on; 0 picks a free one (default 8787)."),
        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption db(QStringLiteral("db"),
                                QStringLiteral("SQLite database file, or :memory: (default)."),
                                QStringLiteral("file"), QStringLiteral(":memory:"));
    const QCommandLineOption seed(
        QStringLiteral("seed"), QStringLiteral("Fill an empty database with data; only \"demo\"."),
        QStringLiteral("name"));
    const QCommandLineOption appKey(
        QStringLiteral("app-key"),
        QStringLiteral("Realtime application key (default: the build's)."), QStringLiteral("key"));
    const QCommandLineOption appSecret(QStringLiteral("app-secret"),
                                       QStringLiteral("Secret that signs channel authorisations."),
                                       QStringLiteral("secret"));
    const QCommandLineOption clientId(QStringLiteral("client-id"),
                                      QStringLiteral("OAuth client id (default: the build's)."),
                                      QStringLiteral("uuid"));
    const QCommandLineOption latest(QStringLiteral("latest-version"),
                                    QStringLiteral("Announce this latest Windows version."),
                                    QStringLiteral("version"));
    const QCommandLineOption minimum(QStringLiteral("minimum-version"),
                                     QStringLiteral("Announce this minimum Windows version."),
                                     QStringLiteral("version"));
    const QCommandLineOption installer(QStringLiteral("installer"),
                                       QStringLiteral("Serve this file as the update installer."),
                                       QStringLiteral("file"));
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Log every request (method, path, status) to stderr."));
    const QCommandLineOption testMode(
        QStringLiteral("test-mode"),
        QStringLiteral("Enable the test-control routes under /__test/."));
    parser.addOptions({port, address, db, seed, appKey, appSecret, clientId, latest, minimum,
                       installer, testMode, verbose});
    // Does not return for --help, --version or an unknown option: it prints its text and exits the
    // process, so the code below sees only options declared above.
    parser.process(app);

    DevServerOptions options;
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    // The range check has to come before the narrowing to quint16: 70000 parses as a uint, but the
    // cast would wrap it to 4464. Text such as "abc" or "-1" already fails in toUInt. 0 passes and
    // asks for a free port.
    if (!ok || portValue > 65535) {
        std::fprintf(stderr, "tamiro-devserver: invalid port %s\n", qPrintable(parser.value(port)));
        return 2;
    }
    options.port = quint16(portValue);
    options.address = QHostAddress(parser.value(address));
    // QHostAddress parses numeric addresses only and does no name lookup, so "localhost" ends up
    // here as null.
    if (options.address.isNull()) {
        std::fprintf(stderr, "tamiro-devserver: invalid address %s\n",
                     qPrintable(parser.value(address)));
        return 2;
    }
    options.databasePath = parser.value(db);
    if (parser.isSet(seed)) {
        if (parser.value(seed) != QLatin1String("demo")) {
            std::fprintf(stderr, "tamiro-devserver: unknown seed %s (only \"demo\")\n",
                         qPrintable(parser.value(seed)));
            return 2;
        }
        options.seedDemo = true;
    }
    // The key, secret and client id have no parser default, so one that was not given is passed on
    // as an empty string.
    options.appKey = parser.value(appKey);
    options.appSecret = parser.value(appSecret).toUtf8();
    options.oauthClientId = parser.value(clientId);
    // Controls the option for the test routes only; the installer and version calls below go
    // through testMode() whether or not the flag is given.
    options.testControlRoutes = parser.isSet(testMode);
    options.logRequests = parser.isSet(verbose);

    DevServer server;
    if (parser.isSet(latest) || parser.isSet(minimum) || parser.isSet(installer)) {
        if (parser.isSet(installer)) {
            QFile file(parser.value(installer));
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "tamiro-devserver: cannot read %s\n",
                             qPrintable(file.fileName()));
                return 2;
            }
            // Reads the whole file into memory and passes on the bare name, so
            // /tmp/build/setup.exe becomes setup.exe.
            server.testMode().setInstaller(file.readAll(), QFileInfo(file.fileName()).fileName());
        }
    }
    if (!server.start(options)) {
        std::fprintf(stderr, "tamiro-devserver: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    // Must follow start(): with --port 0 the port in origin() is known only once the server
    // listens. Giving just one of the two options still announces both, with the fallbacks below.
    if (parser.isSet(latest) || parser.isSet(minimum)) {
        const QString base = server.origin().toString();
        // Adjacent literals are joined at compile time, so both macros must expand to string
        // literals.
        const QString defaultVersion = QStringLiteral(TAMIRO_APP_VERSION "+" TAMIRO_BUILD_NUMBER);
        server.testMode().setAppVersions(QJsonObject{
            {QStringLiteral("windows"),
             QJsonObject{
                 {QStringLiteral("latest"),
                  parser.isSet(latest) ? parser.value(latest) : defaultVersion},
                 {QStringLiteral("minimum"),
                  parser.isSet(minimum) ? parser.value(minimum) : QStringLiteral("0.0.0")},
                 {QStringLiteral("download_url"),
                  base + QStringLiteral("/downloads/") + server.testMode().installerFileName()},
                 {QStringLiteral("release_notes_url"), base + QStringLiteral("/release-notes")}}}});
    }
    // The startup benchmark reads the first stdout line and matches "listening on" followed by the
    // URL, so keep that wording and print nothing to stdout before it.
    std::printf("tamiro-devserver listening on %s\n", qPrintable(server.origin().toString()));
    // Into a pipe stdout is normally block-buffered, so without the flush the line would stay here
    // while exec() runs and the waiting parent would time out.
    std::fflush(stdout);
    return app.exec();
}
