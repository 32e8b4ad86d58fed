#include "platform/sign_in_browser.h"

#include "services/api_error.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <memory>

namespace tamiro {

namespace {
// The user types a password and maybe a second factor in the window; this only bounds a
// helper that hangs.
constexpr std::chrono::minutes kWindowTimeout{30};

QString executableName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tamiro-auth.exe");
#else
    return QStringLiteral("tamiro-auth");
#endif
}
} // namespace

HelperProcessSignInBrowser::HelperProcessSignInBrowser(QString program)
    : m_program(program.isEmpty() ? defaultProgram() : std::move(program))
{
}

QString HelperProcessSignInBrowser::defaultProgram()
{
    const QString fromEnv = qEnvironmentVariable("TAMIRO_AUTH_PROGRAM");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QDir dir(QCoreApplication::applicationDirPath());
    // Beside the client, one folder up (tests' executables), or in an installed tree's libexec/.
    for (const QString &candidate :
         {dir.filePath(executableName()), dir.filePath(QStringLiteral("../") + executableName()),
          dir.filePath(QStringLiteral("../libexec/tamiro/") + executableName())}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return dir.filePath(executableName());
}

QCoro::Task<QUrl> HelperProcessSignInBrowser::authenticate(QUrl url, QString callbackScheme)
{
    auto process = std::unique_ptr<QProcess, void (*)(QProcess *)>(new QProcess, [](QProcess *p) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(1000);
        }
        p->deleteLater();
    });
    process->setReadChannel(QProcess::StandardOutput);
    // Its diagnostics go where ours go.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList args{QStringLiteral("--scheme"), callbackScheme,
                           url.toString(QUrl::FullyEncoded)};
    if (!co_await qCoro(process.get()).start(m_program, args))
        throw PlatformError(QStringLiteral("UNAVAILABLE"),
                            QStringLiteral("Cannot start the sign-in window: ") +
                                process->errorString());
    if (!co_await qCoro(process.get()).waitForFinished(kWindowTimeout))
        throw PlatformError(QStringLiteral("TIMEOUT"),
                            QStringLiteral("The sign-in window did not finish"));

    if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == exitCanceled)
        throw PlatformError(QStringLiteral("CANCELED"), QStringLiteral("User canceled"));

    const QList<QByteArray> lines = process->readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith("callback "))
            continue;
        const QUrl callback(QString::fromUtf8(trimmed.mid(9)), QUrl::StrictMode);
        if (process->exitCode() == 0 && callback.isValid() &&
            callback.scheme().compare(callbackScheme, Qt::CaseInsensitive) == 0)
            co_return callback;
    }
    throw PlatformError(QStringLiteral("FAILED"),
                        QStringLiteral("The sign-in window ended without an answer (exit code %1)")
                            .arg(process->exitCode()));
}

} // namespace tamiro
