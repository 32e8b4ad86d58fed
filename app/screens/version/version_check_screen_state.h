#pragma once

#include "screens/screen_state.h"
#include "screens/version/version_status.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tamiro {

class CancelToken;
class Subscription;

// "/version": the running and the announced versions, a fresh who-am-I on demand, and the
// in-place update with its progress dialog.
class VersionCheckScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentText READ currentText NOTIFY changed)
    Q_PROPERTY(QString latestText READ latestText NOTIFY changed)
    Q_PROPERTY(bool showMinimum READ showMinimum NOTIFY changed)
    Q_PROPERTY(QString minimumText READ minimumText NOTIFY changed)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY changed)
    Q_PROPERTY(bool upToDate READ upToDate NOTIFY changed)
    Q_PROPERTY(QString updateNotice READ updateNotice NOTIFY changed)
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY changed)
    Q_PROPERTY(bool hasReleaseNotes READ hasReleaseNotes NOTIFY changed)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The update dialog: open while updating; the progress from 0 to 1 and its texts.
    Q_PROPERTY(bool updating READ updating NOTIFY updateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY updateChanged)
    Q_PROPERTY(QString percentText READ percentText NOTIFY updateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY updateChanged)

public:
    explicit VersionCheckScreenState(QObject *parent = nullptr);
    // Starts at once in `container`.
    VersionCheckScreenState(ProviderContainer *container, QObject *parent = nullptr);
    ~VersionCheckScreenState() override;

    QString currentText() const { return m_status.currentText; }
    QString latestText() const { return m_status.latestText; }
    bool showMinimum() const { return m_status.showMinimum; }
    QString minimumText() const { return m_status.minimumText; }
    bool updateAvailable() const { return m_status.updateAvailable; }
    bool upToDate() const { return m_status.upToDate; }
    QString updateNotice() const { return m_status.updateNotice; }
    // "今すぐアップデート": a download URL is announced and this platform can install.
    bool canUpdate() const;
    bool hasReleaseNotes() const { return !m_status.releaseNotesUrl.isEmpty(); }
    QString latestVersion() const { return m_status.latestText; }
    bool refreshing() const { return m_refreshing; }
    QString errorText() const { return m_error; }
    bool updating() const { return m_updating; }
    double progress() const { return m_progress; }
    // "N %"; empty while the progress is 0 (the bar is indeterminate then).
    QString percentText() const;
    QString statusText() const { return m_statusText; }

    // Asks the service again who the user is (the announcement comes with it). Does nothing
    // while a refresh is running.
    Q_INVOKABLE void refresh();
    // Opens the release notes in the default browser.
    Q_INVOKABLE void openReleaseNotes();
    // Downloads the announced installer and hands over to it; the process then ends.
    Q_INVOKABLE void startUpdate();
    // The dialog's "キャンセル": stops the download and closes the dialog.
    Q_INVOKABLE void cancelUpdate();
    // The progress the dialog shows (the download reports through this).
    void setProgress(double progress);

signals:
    void changed();
    void updateChanged();

protected:
    void onStart() override;

private:
    QCoro::Task<> doRefresh();
    QCoro::Task<> doUpdate(QString url);
    void recompute();
    void setUpdating(bool updating);

    std::optional<QString> m_current;
    VersionStatus m_status;
    bool m_refreshing = false;
    QString m_error;
    bool m_updating = false;
    double m_progress = 0.0;
    QString m_statusText;
    std::shared_ptr<CancelToken> m_cancel;
    std::unique_ptr<Subscription> m_authSubscription;
};

} // namespace tamiro
