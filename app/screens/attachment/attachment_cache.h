#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tamiro {

// Where the attachment viewer keeps what it downloaded: one file per URL in a directory of the
// user's own (created readable by its owner only, so no other account on the machine can read
// an attachment or plant a file under a name the viewer would show), written to a temporary
// file and moved into place only when complete, so a failed download never looks finished.
class AttachmentCache {
public:
    // The per-user cache location + "/previews".
    static QString defaultDirectory();

    explicit AttachmentCache(QString directory = defaultDirectory());

    QString directory() const { return m_directory; }

    // "preview-" + a stable hash of the URL + "-" + the sanitised name.
    static QString fileNameFor(const QString &url, const QString &name);
    // Slash, backslash, colon and NUL become "_" (and, on Windows, the other characters it
    // forbids); the name is shortened, keeping its extension, so that the whole file name stays
    // within what file systems allow.
    static QString sanitizeName(const QString &name);
    // FNV-1a over the URL's UTF-8 bytes: the same number in every run.
    static quint32 urlHash(const QString &url);

    QString pathFor(const QString &url, const QString &name) const;
    // The complete earlier download of `url`, if there is one (a non-empty regular file).
    std::optional<QString> find(const QString &url, const QString &name) const;
    // Writes `bytes` as the download of `url` and gives its path; throws std::runtime_error
    // (with the reason) when the directory or the file cannot be written.
    QString store(const QString &url, const QString &name, const QByteArray &bytes) const;

private:
    void ensureDirectory() const;

    QString m_directory;
};

} // namespace tamiro
