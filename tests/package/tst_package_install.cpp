// The .deb packages as a user installs them: unpacked with dpkg -x into a scratch root, the
// launcher entry and the metainfo checked by the desktop's validators, and the launcher entry's
// program started from that root under X against the unpacked devserver until its window shows.
// The client must find its module relative to itself: no LD_LIBRARY_PATH, no build tree.

#include "test_main.h"
#include "x11_support.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

using namespace tamiro::test;

namespace {

// The desktop entry, the metainfo and the icons are all named after this id, and the entry's Icon
// value must equal it.
const QString kAppId = QStringLiteral(TAMIRO_APP_ID);

struct Run {
    // -1 stands for a program that gave no exit code of its own.
    int exitCode = -1;
    QString output; // stdout and stderr together
};

// Runs a program to its end and returns its exit code and output. Callers put the output in their
// failure message, so it also carries the reason when the program could not be run.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Covers three cases in one result: the program could not be started, it ran longer than two
    // minutes, or it crashed.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QStringLiteral("did not finish: ") + program};
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

} // namespace

// Both packages are unpacked once into m_root, and the tests then only read from there. Just
// launcherEntryStartsTheClient() leaves processes running, which cleanup() ends.
class PackageInstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void layout_data();
    void layout();
    void clientAndDevserverAreSeparatePackages();
    void dependenciesNameTheLinkedLibraries();
    void launcherEntryValidates();
    void metainfoValidates();
    void launcherEntryStartsTheClient();

private:
    QString debPath(const QString &package) const;
    // Paths must be relative, without a leading slash: QTemporaryDir::filePath returns an empty
    // string for an absolute one.
    QString rooted(const QString &path) const { return m_root.filePath(path); }
    QStringList contents(const QString &deb) const;

    QTemporaryDir m_root;
    // Serves as the client's home, so that it neither reads nor changes the settings of the user
    // who runs the tests.
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_client;
    QString m_clientOutput; // what the client printed, kept until cleanup has stopped it
};

QString PackageInstallTest::debPath(const QString &package) const
{
    // CPack names them <package>_<version>_<architecture>.deb.
    const QDir dir(QStringLiteral(TAMIRO_BINARY_DIR "/packages"));
    // The underscore after the package name matters: "tamiro_" does not match the files of
    // "tamiro-devserver_".
    const QStringList found =
        dir.entryList({package + QLatin1Char('_') + QStringLiteral(TAMIRO_PACKAGE_VERSION) +
                       QStringLiteral("_*.deb")},
                      QDir::Files);
    // Returns an empty string for no match and also for several, for example packages of two
    // architectures, rather than picking one by chance.
    return found.size() == 1 ? dir.filePath(found.constFirst()) : QString();
}

// Lists a package's files by piping the tar archive from dpkg-deb into tar -t. If either program
// fails, the list comes out short or empty and the callers' checks fail on it.
QStringList PackageInstallTest::contents(const QString &deb) const
{
    // "./usr/bin/tamiro" and the like, folders left out.
    QStringList files;
    QProcess tar;
    QProcess dpkg;
    // The pipe must be set up before either process is started.
    dpkg.setStandardOutputProcess(&tar);
    dpkg.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--fsys-tarfile"), deb});
    tar.start(QStringLiteral("tar"), {QStringLiteral("-t")});
    // The producer is awaited first: tar reaches the end of its input only when dpkg-deb has
    // finished writing.
    dpkg.waitForFinished(60000);
    tar.waitForFinished(60000);
    for (const QByteArray &line : tar.readAllStandardOutput().split('\n')) {
        // Drops folders, which tar prints with a slash at the end, and the empty piece that
        // split() leaves after the last newline.
        if (!line.isEmpty() && !line.endsWith('/'))
            files << QString::fromUtf8(line);
    }
    return files;
}

void PackageInstallTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(m_home.isValid());
    // Owner-only access, because the client also gets this folder as its XDG_RUNTIME_DIR, which is
    // required to be private to the user.
    QFile::setPermissions(m_home.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Both go into the same root, as on a machine that has both installed. A missing package stops
    // the whole run here with a hint at the script that builds it.
    for (const QString &package : {QStringLiteral("tamiro"), QStringLiteral("tamiro-devserver")}) {
        const QString deb = debPath(package);
        QVERIFY2(!deb.isEmpty(), qPrintable(QStringLiteral("no single %1 package of version %2 "
                                                           "in build/packages (scripts/package.sh)")
                                                .arg(package, TAMIRO_PACKAGE_VERSION)));
        // dpkg -x only extracts the files: it needs no root rights, runs no maintainer scripts and
        // doesn't check dependencies.
        const Run unpacked =
            run(QStringLiteral("dpkg"), {QStringLiteral("-x"), deb, m_root.path()});
        QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.output));
    }
}

// Runs after each test, also after one that failed halfway, so no client or devserver is left
// behind. Either pointer may be null, as it is for the tests that start nothing.
void PackageInstallTest::cleanup()
{
    // The client goes first, so it never has to run against a devserver that is already gone.
    for (auto *process : {m_client.get(), m_server.get()}) {
        if (process)
            process->disconnect(this); // its last output is of no interest any more
        if (process && process->state() != QProcess::NotRunning) {
            // Asks politely first and kills only after ten seconds. The last wait collects the
            // killed process before its object is deleted.
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished(5000);
        }
    }
    m_client.reset();
    m_server.reset();
}

void PackageInstallTest::layout_data()
{
    QTest::addColumn<QString>("path");
    // Compared in both directions: a program must be executable, and a data file or the module
    // must not be.
    QTest::addColumn<bool>("executable");
    QTest::addColumn<int>("iconSize"); // 0: not a PNG icon

    QTest::newRow("client") << QStringLiteral("usr/bin/tamiro") << true << 0;
    QTest::newRow("sign-in window")
        << QStringLiteral("usr/libexec/tamiro/tamiro-auth") << true << 0;
    QTest::newRow("module") << QStringLiteral("usr/lib/tamiro/libapp.so") << false << 0;
    QTest::newRow("devserver") << QStringLiteral("usr/bin/tamiro-devserver") << true << 0;
    QTest::newRow("launcher entry")
        << QStringLiteral("usr/share/applications/%1.desktop").arg(kAppId) << false << 0;
    QTest::newRow("metainfo") << QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(kAppId)
                              << false << 0;
    QTest::newRow("scalable icon")
        << QStringLiteral("usr/share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId) << false << 0;
    // One row for each size. For 16 the path is usr/share/icons/hicolor/16x16/apps/ followed by
    // the id and ".png", as the first arg() fills both places of %1.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QTest::addRow("icon %d", size)
            << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)
            << false << size;
    }
}

void PackageInstallTest::layout()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    QFETCH(int, iconSize);

    const QFileInfo file(rooted(path));
    QVERIFY2(file.isFile(), qPrintable(path));
    QCOMPARE(file.isExecutable(), executable);
    if (iconSize > 0) {
        const QImage icon(file.filePath());
        // An image that can't be read has the size 0 by 0 and fails here, before any pixel is
        // asked for.
        QCOMPARE(icon.size(), QSize(iconSize, iconSize));
        // Rendered, not blank: the corner is transparent, the middle is the badge's colour.
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        // For the 16 pixel icon this is the pixel at 8, 8.
        QCOMPARE(qAlpha(icon.pixel(iconSize / 2, iconSize / 2)), 255);
    }
}

void PackageInstallTest::clientAndDevserverAreSeparatePackages()
{
    // Read from the packages themselves: in the unpacked root the files of both lie together and
    // could not be told apart.
    const QStringList client = contents(debPath(QStringLiteral("tamiro")));
    const QStringList devserver = contents(debPath(QStringLiteral("tamiro-devserver")));
    QVERIFY(client.contains(QStringLiteral("./usr/bin/tamiro")));
    QVERIFY(!client.contains(QStringLiteral("./usr/bin/tamiro-devserver")));
    // Compares the complete list, so any further file in the devserver's package fails the test.
    QCOMPARE(devserver, QStringList{QStringLiteral("./usr/bin/tamiro-devserver")});
    // Executables only in bin/: the module and the helper lie elsewhere.
    QCOMPARE(client.filter(QRegularExpression(QStringLiteral("^\\./usr/bin/"))),
             QStringList{QStringLiteral("./usr/bin/tamiro")});
    // Built with debug information, packed without it.
    const Run symbols =
        run(QStringLiteral("objdump"),
            {QStringLiteral("-h"), rooted(QStringLiteral("usr/lib/tamiro/libapp.so"))});
    QCOMPARE(symbols.exitCode, 0);
    // objdump -h lists the section names, and unstripped debug information would show up as
    // .debug_info. The exit code is checked first because an error message would not contain that
    // name either.
    QVERIFY(!symbols.output.contains(QStringLiteral(".debug_info")));
}

void PackageInstallTest::dependenciesNameTheLinkedLibraries()
{
    const Run control =
        run(QStringLiteral("dpkg-deb"),
            {QStringLiteral("-f"), debPath(QStringLiteral("tamiro")), QStringLiteral("Depends")});
    QCOMPARE(control.exitCode, 0);
    // The names are searched as plain text, so versions in brackets and longer names such as
    // libqt6widgets6t64 match too.
    const QString depends = control.output;
    // From dpkg-shlibdeps (none of these is listed by hand): the host, the module and the
    // sign-in window's libraries.
    for (const char *library : {"libc6", "libqt6widgets6", "libqt6quick6", "libqt6network6",
                                "libqt6webenginewidgets6", "libqt6keychain1", "libcmark-gfm"}) {
        QVERIFY2(depends.contains(QLatin1String(library)),
                 qPrintable(QStringLiteral("%1 missing in: %2").arg(library, depends)));
    }
    // Listed by hand: what the module loads at run time.
    QVERIFY(depends.contains(QLatin1String("qml6-module-qtquick-controls")));
    // Platform plugins are loaded by name at run time, so no linked library leads dpkg-shlibdeps
    // to them.
    QVERIFY(depends.contains(QLatin1String("qt6-qpa-plugins")));

    const Run server = run(QStringLiteral("dpkg-deb"),
                           {QStringLiteral("-f"), debPath(QStringLiteral("tamiro-devserver")),
                            QStringLiteral("Depends")});
    QVERIFY(server.output.contains(QLatin1String("libqt6httpserver6")));
    QVERIFY(server.output.contains(QLatin1String("libqt6sql6-sqlite")));
    // The two checks before it make sure there is a real list here: an empty output would pass
    // this one.
    QVERIFY(!server.output.contains(QLatin1String("libqt6webengine")));
}

void PackageInstallTest::launcherEntryValidates()
{
    const QString entry = rooted(QStringLiteral("usr/share/applications/%1.desktop").arg(kAppId));
    const Run validated = run(QStringLiteral(TAMIRO_DESKTOP_FILE_VALIDATE), {entry});
    QVERIFY2(validated.exitCode == 0, qPrintable(validated.output));
    // Hints count too: a clean entry prints nothing.
    QVERIFY2(validated.output.trimmed().isEmpty(), qPrintable(validated.output));

    // A desktop entry has the form of an INI file, so QSettings can read it.
    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup(QStringLiteral("Desktop Entry"));
    // The icon theme has the icon the entry names, and no scheme is claimed.
    QCOMPARE(desktop.value(QStringLiteral("Icon")).toString(), kAppId);
    // An entry without a MimeType line gives an empty string and passes.
    QVERIFY(!desktop.value(QStringLiteral("MimeType"))
                 .toString()
                 .contains(QLatin1String("x-scheme-handler")));
}

void PackageInstallTest::metainfoValidates()
{
    const QString metainfo =
        rooted(QStringLiteral("usr/share/metainfo/%1.metainfo.xml").arg(kAppId));
    // --no-net keeps the result independent of a network connection. Only the exit code is judged,
    // unlike for the launcher entry, whose validator must also print nothing.
    const Run validated = run(QStringLiteral(TAMIRO_APPSTREAMCLI),
                              {QStringLiteral("validate"), QStringLiteral("--no-net"),
                               QStringLiteral("--pedantic"), metainfo});
    QVERIFY2(validated.exitCode == 0, qPrintable(validated.output));

    // It launches the entry that is installed, and names the packaged version.
    QFile file(metainfo);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    // Compared as literal text, so other spacing or a different order of attributes in the XML
    // would fail although the meaning is the same.
    QVERIFY(xml.contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(kAppId)));
    QVERIFY(xml.contains(QStringLiteral("<release version=\"" TAMIRO_PACKAGE_VERSION "\"")));
}

void PackageInstallTest::launcherEntryStartsTheClient()
{
    // Skipped rather than failed, so the other checks of the packages can run on a machine without
    // a display.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server (run under xvfb-run -a)");
    X11 x;
    QVERIFY(x.isValid());

    // The program the launcher entry runs, looked up in the unpacked root's bin/ the way a
    // desktop looks it up in PATH.
    QSettings desktop(rooted(QStringLiteral("usr/share/applications/%1.desktop").arg(kAppId)),
                      QSettings::IniFormat);
    const QString exec = desktop.value(QStringLiteral("Desktop Entry/Exec")).toString();
    // Takes only the first word of Exec, so a line like "tamiro %U" gives "tamiro" and the
    // placeholder is not taken for part of the file name.
    const QString program =
        rooted(QStringLiteral("usr/bin/") + exec.section(QLatin1Char(' '), 0, 0));
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(exec));

    m_server = std::make_unique<QProcess>();
    // Port 0 lets the system choose a free port, so a devserver that is already running doesn't
    // get in the way. The real port is read from the output below.
    m_server->start(rooted(QStringLiteral("usr/bin/tamiro-devserver")),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--seed"),
                     QStringLiteral("demo")});
    QVERIFY(m_server->waitForStarted(10000));
    QVERIFY(m_server->waitForReadyRead(30000));
    // Only the first line is read, so the devserver must announce its address there. The bracketed
    // part is the origin handed to the client.
    const QRegularExpressionMatch listening =
        QRegularExpression(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"))
            .match(QString::fromUtf8(m_server->readLine()));
    QVERIFY(listening.hasMatch());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The window is searched for through X11, so the client must not choose another platform
    // plugin.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // A library path inherited from the test run could hide that the installed client doesn't find
    // its module by itself.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    const QString home = m_home.path();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    // Points at a socket that doesn't exist, so the client can't reach the services of the session
    // in which the tests run.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/tamiro-package-bus"));
    env.insert(QStringLiteral("TAMIRO_DEV_SERVICE_ORIGIN"), listening.captured(1));
    m_client = std::make_unique<QProcess>();
    m_client->setProcessEnvironment(env);
    m_client->setProcessChannelMode(QProcess::MergedChannels);
    // A reference, not a copy: the handler below goes on adding to the member while the later
    // checks wait for text in it.
    QString &output = m_clientOutput;
    // Having this object as the receiver is what lets cleanup() cut the connection with
    // disconnect(this).
    connect(m_client.get(), &QProcess::readyRead, this,
            [this] { m_clientOutput += QString::fromUtf8(m_client->readAll()); });
    m_client->start(program, {});
    QVERIFY(m_client->waitForStarted(10000));

    xcb_window_t window = 0;
    // Also ends when the client has exited, so a crash at start is reported at once with its
    // output and not after a minute.
    QTRY_VERIFY_WITH_TIMEOUT((window = x.findWindow(QStringLiteral("タミロ"))) != 0 ||
                                 m_client->state() == QProcess::NotRunning,
                             60000);
    QVERIFY2(window != 0, qPrintable(output));
    // A window can exist without being shown; it has to be mapped as well.
    QVERIFY(x.isViewable(window));
    // The desktop ties the window to its launcher entry.
    const QByteArray wmClass =
        desktop.value(QStringLiteral("Desktop Entry/StartupWMClass")).toString().toUtf8();
    // Without this, an entry that lacks StartupWMClass would give an empty name to search for.
    QVERIFY(!wmClass.isEmpty());
    QVERIFY2(x.windowClass(window).contains(wmClass), x.windowClass(window).join(' ').constData());
    // Against the devserver, on the sign-in screen.
    QTRY_VERIFY_WITH_TIMEOUT(output.contains(QStringLiteral("[main] location /login")), 30000);

    // The module it runs is the packaged one, found relative to the unpacked executable.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(m_client->processId()));
    // On Linux this lists the files mapped into the process, so it shows which module was really
    // loaded. It has to be read while the client is running.
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    // The kernel lists resolved paths, so a temporary folder reached through a symbolic link would
    // not match without canonicalFilePath().
    const QString module =
        QFileInfo(rooted(QStringLiteral("usr/lib/tamiro/libapp.so"))).canonicalFilePath();
    QVERIFY2(mapped.contains(module), qPrintable(module));
    QVERIFY(!mapped.contains(QStringLiteral(TAMIRO_BINARY_DIR "/bin/data/libapp.so")));
    // Checked last, so a client that showed its window and then ended does not pass.
    QCOMPARE(m_client->state(), QProcess::Running);
}

TAMIRO_TEST_MAIN_CORE(PackageInstallTest)
#include "tst_package_install.moc"
