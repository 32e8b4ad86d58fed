/*
 * Brings an attachment from its URL to a local file that can be previewed, saved or opened.
 * onStart() tries the cache first and downloads on a miss; both routes end in showFile(), and a
 * failed download or store ends in showError(). Text kinds take one more queued step, loadText(),
 * with its own loading flag and signal. saveTo() and share() use the local file rather than the
 * URL and do nothing until isReady() holds.
 */
#include "screens/attachment/attachment_viewer_state.h"

#include "providers/provider_container.h"
#include "providers/service_providers.h"
#include "screens/attachment/text_preview.h"
#include "services/api_client.h"
#include "services/attachment_fetcher.h"
#include "services/log.h"
#include "services/token_storage.h"

#include <QDesktopServices>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace tamiro {

AttachmentViewerState::AttachmentViewerState(QObject *parent)
    : ScreenState(nullptr, parent)
{
}

AttachmentViewerState::AttachmentViewerState(ProviderContainer *container, const QString &url,
                                             const QString &fileName, const QString &kind,
                                             const QString &cacheDirectory, QObject *parent)
    : ScreenState(nullptr, parent)
    , m_cache(cacheDirectory)
    , m_url(url)
    , m_fileName(fileName)
    , m_kind(kind)
{
    // The container goes in before start(), because a cache miss makes download() read its
    // services from it.
    setContainerObject(container);
    start();
}

AttachmentViewerState::~AttachmentViewerState() = default;

// The inputs are frozen once started: the cache lookup uses the URL and file name, and a later
// store() must use the same pair to land under the same path. Setting an equal value emits
// nothing.
void AttachmentViewerState::setUrl(const QString &url)
{
    if (isStarted() || url == m_url)
        return;
    m_url = url;
    emit inputChanged();
}

void AttachmentViewerState::setFileName(const QString &name)
{
    if (isStarted() || name == m_fileName)
        return;
    m_fileName = name;
    emit inputChanged();
}

void AttachmentViewerState::setKind(const QString &kind)
{
    if (isStarted() || kind == m_kind)
        return;
    m_kind = kind;
    emit inputChanged();
}

// Reduces the kind to the four previews "image", "pdf", "text" and "other". An empty or unknown
// kind ends up as "other".
QString AttachmentViewerState::previewKind() const
{
    if (m_kind == u"image" || m_kind == u"pdf")
        return m_kind;
    // Source code is shown exactly like text, without highlighting.
    if (m_kind == u"text" || m_kind == u"code")
        return QStringLiteral("text");
    return QStringLiteral("other");
}

QUrl AttachmentViewerState::localFile() const
{
    return m_path.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_path);
}

// Sanitising keeps a name such as "a/b.pdf" from pointing into a subfolder: it is suggested as
// "a_b.pdf".
QUrl AttachmentViewerState::suggestedSaveUrl() const
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                               u'/' + AttachmentCache::sanitizeName(m_fileName));
}

void AttachmentViewerState::onStart()
{
    if (const std::optional<QString> cached = m_cache.find(m_url, m_fileName)) {
        showFile(*cached);
        return;
    }
    download();
}

QCoro::Task<> AttachmentViewerState::download()
{
    // The object can be destroyed while the coroutine waits for the token, so no member is touched
    // after the await until this pointer has been checked. The services are held in local shared
    // pointers and outlive the wait regardless.
    QPointer<AttachmentViewerState> self(this);
    const std::shared_ptr<TokenStorage> tokens = container()->read(tokenStorageProvider);
    const std::shared_ptr<ApiClient> client = container()->read(apiClientProvider);
    std::optional<QString> token;
    try {
        token = co_await tokens->readToken();
    } catch (...) {
        // Unreadable store: the request goes without a token, as when none is stored.
    }
    if (!self)
        co_return;
    // Parented to this object, so the fetcher is deleted with it. Both signals are connected
    // before fetch() is called, so no early result is missed.
    m_fetcher = new AttachmentFetcher(&client->http(), this);
    connect(m_fetcher, &AttachmentFetcher::fetched, this, [this](const QByteArray &bytes) {
        // store() throws when it cannot write. The exception is turned into an error state here
        // because it must not travel out through Qt's signal delivery.
        try {
            showFile(m_cache.store(m_url, m_fileName, bytes));
        } catch (const std::exception &error) {
            showError(QString::fromStdString(error.what()));
        }
    });
    connect(m_fetcher, &AttachmentFetcher::failed, this,
            [this](const AttachmentFetcher::Error &error) { showError(error.message); });
    // The fetcher reads the token again only when there is one to send.
    std::shared_ptr<TokenStorage> sendWith;
    if (token && !token->isEmpty())
        sendWith = tokens;
    m_fetcher->fetch(QUrl(m_url), sendWith);
}

void AttachmentViewerState::showFile(const QString &path)
{
    // The path is set before the signal, so whoever reacts to stateChanged() can already read
    // localFile().
    m_path = path;
    m_loading = false;
    emit stateChanged();
    if (previewKind() == u"text") {
        // Raised before the read is queued, so the UI sees the text as loading in between. If this
        // object is destroyed first, Qt drops the queued call.
        m_textLoading = true;
        emit textChanged();
        // Read after the progress ring had its chance to show.
        QMetaObject::invokeMethod(this, &AttachmentViewerState::loadText, Qt::QueuedConnection);
    }
}

void AttachmentViewerState::showError(const QString &error)
{
    logLine(QStringLiteral("AttachmentViewer"), QStringLiteral("download failed: ") + error);
    // m_path is not touched, so localFile() stays empty after a failed download.
    m_error = error;
    m_loading = false;
    emit stateChanged();
}

void AttachmentViewerState::loadText()
{
    const PreviewText preview = loadPreviewText(m_path);
    // A missing text or message becomes an empty string, and both are set before the one
    // textChanged() that announces them.
    m_text = preview.text.value_or(QString());
    m_textMessage = preview.message.value_or(QString());
    m_textLoading = false;
    emit textChanged();
}

void AttachmentViewerState::saveTo(const QUrl &target)
{
    if (!isReady() || target.isEmpty())
        return;
    const QString path = target.isLocalFile() ? target.toLocalFile() : target.toString();
    QFile source(m_path);
    if (!source.open(QIODevice::ReadOnly)) {
        showNotice(QStringLiteral("ダウンロード失敗: ") + source.errorString());
        return;
    }
    // The whole attachment is held in memory while it is copied, so saving needs about as much
    // memory as the file is large.
    const QByteArray bytes = source.readAll();
    QSaveFile file(path);
    // The target is replaced on commit() alone, so a failed save leaves an existing file there as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        showNotice(QStringLiteral("ダウンロード失敗: ") + file.errorString());
        return;
    }
    showNotice(QStringLiteral("保存しました: ") + path);
}

void AttachmentViewerState::share()
{
    if (!isReady())
        return;
    // Hands the file to the desktop's default application for its type. A false result is shown as
    // a notice and leaves the viewer's state unchanged.
    if (!QDesktopServices::openUrl(localFile()))
        showNotice(QStringLiteral("共有失敗: ") +
                   QStringLiteral("このファイルを開くアプリがありません"));
}

QString AttachmentViewerState::imageErrorText() const
{
    // Decodes the image once more just to learn the reason for a failure, so each call costs a
    // full read. An image that decodes gives an empty string.
    QImageReader reader(m_path);
    if (!reader.read().isNull())
        return QString();
    return reader.errorString();
}

// The error goes to the log alone: m_error stays as it is and no signal is emitted.
void AttachmentViewerState::reportPdfError(const QString &error) const
{
    logLine(QStringLiteral("PdfPreview"), QStringLiteral("error: ") + error);
}

} // namespace tamiro
