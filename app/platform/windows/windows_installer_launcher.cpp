// The installer hand-over on Windows: the installer's signature (when the build names a
// publisher), the hidden script host, and the exit that lets the installer replace the client.

#include "deployment_settings_build.h"
#include "platform/installer_launcher.h"
#include "services/updater/update_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <iterator>
#include <string>

// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on

namespace tamiro {

namespace {

// The signer's subject name of a file whose Authenticode signature WinVerifyTrust accepts;
// throws UpdateError when it does not.
QString trustedSigner(const QString &path)
{
    // fileInfo keeps a bare pointer into this string, so it must live until the second
    // WinVerifyTrust call is done.
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // Keeps the verification state open in hWVTStateData after the call, so that the signer can be
    // read from it below.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;

    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    QString signer;
    if (status == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA *provider = WTHelperProvDataFromStateData(data.hWVTStateData);
        // Index 0 with FALSE picks the first signer itself, not a countersigner such as a
        // timestamp; certificate 0 of its chain is the signing certificate.
        CRYPT_PROVIDER_SGNR *sgnr =
            provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        CRYPT_PROVIDER_CERT *cert = sgnr ? WTHelperGetProvCertFromChain(sgnr, 0) : nullptr;
        if (cert && cert->pCert) {
            wchar_t name[512];
            const DWORD length = CertGetNameStringW(cert->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0,
                                                    nullptr, name, DWORD(std::size(name)));
            // The length includes the terminating null: a three-letter name gives 4 and three
            // characters are copied, while 1 means no name. The signer then stays empty, which
            // verifyInstaller() rejects as a mismatch.
            if (length > 1)
                signer = QString::fromWCharArray(name, int(length - 1));
        }
    }
    // Releases the state opened by the verify call. It is needed after a failed verification too,
    // so it comes before the throw.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);

    // LONG is signed; the cast makes a status such as -2146762496 read as 0x800b0100 in the
    // message.
    if (status != ERROR_SUCCESS)
        throw UpdateError(QStringLiteral("インストーラの署名を確認できません (0x") +
                          QString::number(quint32(status), 16) + QLatin1Char(')'));
    return signer;
}

class WindowsInstallerLauncher final : public InstallerLauncher {
public:
    explicit WindowsInstallerLauncher(QString publisher)
        : m_publisher(std::move(publisher))
    {
    }

    void verifyInstaller(const QString &installerPath) override
    {
        if (m_publisher.isEmpty())
            return;
        const QString signer = trustedSigner(installerPath);
        // The whole display name must match exactly, including case and spaces.
        if (signer != m_publisher)
            throw UpdateError(QStringLiteral("インストーラの発行元が違います: ") + signer);
    }

    void startScript(const QString &scriptPath) override
    {
        QProcess process;
        process.setProgram(QStringLiteral("wscript.exe"));
        process.setArguments({QDir::toNativeSeparators(scriptPath)});
        // The flag is added with OR so that the creation flags Qt has already chosen survive.
        process.setCreateProcessArgumentsModifier(
            [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
        // The detached script host goes on running after this process ends. Success means only
        // that it was started, not that the script worked.
        if (!process.startDetached())
            throw UpdateError(QStringLiteral("アップデータ起動失敗: ") + process.errorString());
    }

    // Only asks the event loop to end, so control returns to the caller and the code after the
    // call still runs.
    void exitProcess(int code) override { QCoreApplication::exit(code); }

private:
    QString m_publisher;
};

} // namespace

std::shared_ptr<InstallerLauncher> InstallerLauncher::forThisPlatform()
{
    return std::make_shared<WindowsInstallerLauncher>(
        QString::fromUtf8(TAMIRO_INSTALLER_PUBLISHER));
}

} // namespace tamiro
