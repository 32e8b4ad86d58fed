#pragma once

#include "screens/attachment/attachment_cache.h"
#include "screens/screen_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

class AttachmentFetcher;

// One attachment shown in the app: downloads it once into the per-user cache (a later opening
// of the same URL makes no request), then hands the local file to the preview of its kind.
// The signed-in user's token goes along when one is stored; without one the request carries
// no Authorization header. Saving copies the downloaded bytes to a place the user picks;
// sharing hands the file to the desktop's default application for its type.
class AttachmentViewerState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY inputChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY inputChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputChanged)
    Q_PROPERTY(QString previewKind READ previewKind NOTIFY inputChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QUrl localFile READ localFile NOTIFY stateChanged)
    Q_PROPERTY(QUrl suggestedSaveUrl READ suggestedSaveUrl NOTIFY inputChanged)
    Q_PROPERTY(bool textLoading READ isTextLoading NOTIFY textChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString textMessage READ textMessage NOTIFY textChanged)

public:
    explicit AttachmentViewerState(QObject *parent = nullptr);
    // Starts the download at once, in `container`, keeping the cache in `cacheDirectory`.
    AttachmentViewerState(ProviderContainer *container, const QString &url, const QString &fileName,
                          const QString &kind,
                          const QString &cacheDirectory = AttachmentCache::defaultDirectory(),
                          QObject *parent = nullptr);
    ~AttachmentViewerState() override;

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString &name);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    // "image", "pdf", "text" (source code too) or "other".
    QString previewKind() const;

    bool isLoading() const { return m_loading; }
    bool isReady() const { return !m_path.isEmpty(); }
    QString error() const { return m_error; }
    QString localPath() const { return m_path; }
    QUrl localFile() const;
    bool isTextLoading() const { return m_textLoading; }
    QString text() const { return m_text; }
    QString textMessage() const { return m_textMessage; }

    // The file name in the user's download folder: where the save dialog starts.
    QUrl suggestedSaveUrl() const;

    // Writes the downloaded bytes to `target` (replacing a file there) and says so in a
    // notice; a failure is a notice too. Nothing before the file is ready.
    Q_INVOKABLE void saveTo(const QUrl &target);
    // Hands the downloaded file to the desktop's default application for its type.
    Q_INVOKABLE void share();
    // Why the image preview could not decode the file.
    Q_INVOKABLE QString imageErrorText() const;
    // The PDF preview could not show the document.
    Q_INVOKABLE void reportPdfError(const QString &error) const;

signals:
    void inputChanged();
    void stateChanged();
    void textChanged();

protected:
    void onStart() override;

private:
    QCoro::Task<> download();
    void showFile(const QString &path);
    void showError(const QString &error);
    void loadText();

    AttachmentCache m_cache;
    QString m_url;
    QString m_fileName;
    QString m_kind;
    bool m_loading = true;
    QString m_error;
    QString m_path;
    bool m_textLoading = false;
    QString m_text;
    QString m_textMessage;
    AttachmentFetcher *m_fetcher = nullptr;
};

} // namespace tamiro
