/*
 * Shows how the running version stands against the announced one, refreshes that announcement and
 * runs the in-place update. Once started, recompute() rebuilds the status from m_current, the
 * sign-in state and m_refreshing, and both sign-in changes and refreshes lead to it. An update
 * runs apart from this in doUpdate(), which reports through updateChanged(). m_cancel ties a
 * running download to the cancel button and to the destructor.
 */
#include "screens/version/version_check_screen_state.h"

#include "platform/package_info.h"
#include "providers/auth_providers.h"
#include "providers/provider_container.h"
#include "providers/updater_providers.h"
#include "providers/version_providers.h"
#include "screens/login/account_access.h"
#include "services/api_client.h"
#include "services/auth_snapshot.h"
#include "services/updater/update_error.h"
#include "services/updater/windows_auto_updater.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

#include <cmath>

namespace tamiro {

namespace {

const QString kDownloading = QStringLiteral("ダウンロード中...");
const QString kStarting = QStringLiteral("インストーラ起動中... ( 自動で再起動します )");

std::optional<AppVersionInfo> announcedWindows(ProviderContainer &c)
{
    // A sign-in state without a value and a snapshot without versions both count as no
    // announcement.
    const AsyncValue<AuthSnapshot> state = c.read(authStateProvider);
    if (!state.hasValue() || !state.value()->appVersions)
        return std::nullopt;
    return state.value()->appVersions->windows();
}

} // namespace

VersionCheckScreenState::VersionCheckScreenState(QObject *parent)
    : ScreenState(nullptr, parent)
{
    // Gives the properties texts before the start: "取得中..." for the running version and "不明" for
    // the latest.
    m_status = VersionStatus::of(std::nullopt, std::nullopt, false);
}

VersionCheckScreenState::VersionCheckScreenState(ProviderContainer *container, QObject *parent)
    : VersionCheckScreenState(parent)
{
    setContainerObject(container);
    start();
}

VersionCheckScreenState::~VersionCheckScreenState()
{
    // A download of a screen that is gone stops with it.
    if (m_cancel)
        m_cancel->cancel();
}

void VersionCheckScreenState::onStart()
{
    ProviderContainer &c = *container();
    // Without package information m_current stays empty, and the status then claims neither an
    // update nor being up to date.
    if (const std::optional<PackageInfo> package = c.read(packageInfoProvider))
        m_current = package->versionWithBuild();
    m_authSubscription = std::make_unique<Subscription>(
        c.listen(authStateProvider, [this](const AsyncValue<AuthSnapshot> &) { recompute(); }));
    // Fills the status from what is known now, without relying on listen() to report the present
    // value.
    recompute();
}

void VersionCheckScreenState::recompute()
{
    const std::optional<AppVersionInfo> windows =
        container() ? announcedWindows(*container()) : std::nullopt;
    m_status = VersionStatus::of(m_current, windows, m_refreshing);
    emit changed();
}

bool VersionCheckScreenState::canUpdate() const
{
    // The download URL is filled only when an update is available, so this also requires a newer
    // version.
    return !m_status.downloadUrl.isEmpty() && container() &&
           container()->read(autoUpdaterProvider) != nullptr;
}

QString VersionCheckScreenState::percentText() const
{
    if (m_progress == 0.0)
        return QString();
    // 0.456 gives "46 %", and anything above 1 is held at "100 %". A tiny progress such as 0.004
    // shows "0 %", not the empty text.
    return QString::number(std::lround(std::clamp(m_progress, 0.0, 1.0) * 100)) +
           QStringLiteral(" %");
}

void VersionCheckScreenState::refresh()
{
    if (m_refreshing || !container())
        return;
    doRefresh();
}

QCoro::Task<> VersionCheckScreenState::doRefresh()
{
    QPointer self(this);
    // Set before the first suspension, so a second refresh() finds the flag and returns.
    m_refreshing = true;
    m_error.clear();
    recompute();
    try {
        const AuthResult me = co_await account::fetchMe(*container());
        if (!self || !container())
            co_return;
        account::setLoggedIn(*container(), me);
    } catch (...) {
        if (!self)
            co_return;
        m_error = describe(std::current_exception());
    }
    // Success and a caught failure both arrive here. A sign-in change during setLoggedIn() may
    // have recomputed with the flag still set, so the status is built once more.
    m_refreshing = false;
    recompute();
}

void VersionCheckScreenState::openReleaseNotes()
{
    if (hasReleaseNotes())
        QDesktopServices::openUrl(QUrl(m_status.releaseNotesUrl));
}

void VersionCheckScreenState::startUpdate()
{
    if (m_updating || !canUpdate())
        return;
    // The URL is passed as a copy, since a recompute() during the download can replace m_status.
    doUpdate(m_status.downloadUrl);
}

void VersionCheckScreenState::setProgress(double progress)
{
    m_progress = progress;
    if (progress >= 1.0)
        m_statusText = kStarting;
    emit updateChanged();
}

void VersionCheckScreenState::setUpdating(bool updating)
{
    m_updating = updating;
    emit updateChanged();
}

QCoro::Task<> VersionCheckScreenState::doUpdate(QString url)
{
    QPointer self(this);
    // This shared pointer in the coroutine frame keeps the updater alive until the download ends.
    const std::shared_ptr<WindowsAutoUpdater> updater = container()->read(autoUpdaterProvider);
    m_cancel = std::make_shared<CancelToken>();
    // Progress and text are set before setUpdating(), whose signal then shows the dialog with
    // nothing left from an earlier run.
    m_progress = 0.0;
    m_statusText = kDownloading;
    setUpdating(true);
    const std::shared_ptr<CancelToken> cancel = m_cancel;
    // Holds a guarded pointer, so progress that arrives after the screen is gone is dropped.
    auto onProgress = [self](double value) {
        if (self)
            self->setProgress(value);
    };
    try {
        co_await updater->downloadAndInstall(url, cancel, onProgress);
        co_return; // the process is ending
    } catch (const UpdateError &error) {
        if (!self)
            co_return;
        m_cancel.reset();
        setUpdating(false);
        // A cancelled download ends quietly, whether the error is flagged as cancelled or only
        // says so in its text.
        if (!error.cancelled() && !error.text().contains(QStringLiteral("キャンセル")))
            showNotice(QStringLiteral("アップデート失敗: ") + error.text());
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        m_cancel.reset();
        setUpdating(false);
        showFailure(QStringLiteral("アップデート失敗: "), std::current_exception());
    }
}

void VersionCheckScreenState::cancelUpdate()
{
    if (m_cancel)
        m_cancel->cancel();
    // Closes the dialog at once, without waiting for downloadAndInstall() to end.
    setUpdating(false);
}

} // namespace tamiro
