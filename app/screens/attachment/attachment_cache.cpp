/*
 * Keeps downloaded attachments as plain files and finds them again without any index. The file
 * name computed from URL and display name is the sole link between store() and find(), so both
 * take it from pathFor(), and a change to the naming makes earlier downloads unfindable. store()
 * prepares the directory, clears the path of anything but a regular file, then writes and commits.
 */
#include "screens/attachment/attachment_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace tamiro {

namespace {

// Most file systems allow 255 bytes for a name.
constexpr int kMaxFileNameBytes = 255;
// An extension longer than this is not kept whole when a name is shortened.
constexpr int kMaxKeptExtension = 16;

bool isForbidden(QChar c)
{
    if (c == u'/' || c == u'\\' || c == u':' || c == QChar(0))
        return true;
#ifdef Q_OS_WIN
    if (c.unicode() < 0x20 || QStringView(u"<>\"|?*").contains(c))
        return true;
#endif
    return false;
}

// The longest prefix of `text` whose UTF-8 form fits `bytes`, never ending inside a surrogate
// pair.
QString fitBytes(const QString &text, int bytes)
{
    int used = 0;
    int end = 0;
    while (end < text.size()) {
        // A surrogate pair is measured as one unit of 4 UTF-8 bytes. With 3 bytes left the whole
        // pair is dropped.
        const int width = text.at(end).isHighSurrogate() ? 2 : 1;
        const int size = int(text.mid(end, width).toUtf8().size());
        if (used + size > bytes)
            break;
        used += size;
        end += width;
    }
    return text.left(end);
}

} // namespace

QString AttachmentCache::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/previews");
}

AttachmentCache::AttachmentCache(QString directory)
    : m_directory(std::move(directory))
{
}

quint32 AttachmentCache::urlHash(const QString &url)
{
    quint32 hash = 2166136261u;
    for (const char byte : url.toUtf8()) {
        // The cast keeps bytes above 0x7F from being sign-extended into the upper bits. The
        // multiplication below relies on unsigned wrap-around at 32 bits.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

QString AttachmentCache::sanitizeName(const QString &name)
{
    QString clean = name;
    for (QChar &c : clean)
        if (isForbidden(c))
            c = u'_';
    return clean;
}

QString AttachmentCache::fileNameFor(const QString &url, const QString &name)
{
    const QString prefix = QStringLiteral("preview-%1-").arg(urlHash(url));
    const QString clean = sanitizeName(name);
    // The prefix is ASCII and at most 19 bytes (8 for "preview-", 10 digits, 1 hyphen), so at
    // least 236 bytes remain for the name.
    const int room = kMaxFileNameBytes - int(prefix.toUtf8().size());
    if (clean.toUtf8().size() <= room)
        return prefix + clean;
    // Too long: keep the extension (it decides how the file is opened) and cut the stem.
    const int dot = int(clean.lastIndexOf(u'.'));
    // A dot at position 0 starts no extension, and the length counts the dot. With a 19-byte
    // prefix, 300 ASCII letters plus ".pdf" keep 232 letters: 19 + 232 + 4 = 255.
    const QString extension =
        dot > 0 && clean.size() - dot <= kMaxKeptExtension ? clean.mid(dot) : QString();
    const QString stem = clean.left(clean.size() - extension.size());
    return prefix + fitBytes(stem, room - int(extension.toUtf8().size())) + extension;
}

QString AttachmentCache::pathFor(const QString &url, const QString &name) const
{
    return m_directory + u'/' + fileNameFor(url, name);
}

std::optional<QString> AttachmentCache::find(const QString &url, const QString &name) const
{
    const QString path = pathFor(url, name);
    const QFileInfo info(path);
    // The link test is separate because isFile() follows links. An empty file counts as missing,
    // so it is downloaded again.
    if (info.isSymLink() || !info.isFile() || info.size() == 0)
        return std::nullopt;
    return path;
}

void AttachmentCache::ensureDirectory() const
{
    const QFileInfo info(m_directory);
    if (!info.exists() && !QDir().mkpath(m_directory))
        throw std::runtime_error(
            QStringLiteral("キャッシュを作成できません: %1").arg(m_directory).toStdString());
    // Applied to an existing directory too, so each store() narrows its permissions again. On Unix
    // the owner needs the execute bit to reach files inside.
    if (!QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner))
        throw std::runtime_error(
            QStringLiteral("キャッシュの権限を設定できません: %1").arg(m_directory).toStdString());
}

QString AttachmentCache::store(const QString &url, const QString &name,
                               const QByteArray &bytes) const
{
    ensureDirectory();
    const QString path = pathFor(url, name);
    // QSaveFile writes through a link to its target: whatever is planted here goes first.
    const QFileInfo existing(path);
    // A dangling link reports exists() as false, hence the separate link test. remove() handles
    // links, and removeRecursively() is the fallback for a directory. A regular file is left for
    // commit() to replace.
    if ((existing.isSymLink() || (existing.exists() && !existing.isFile())) &&
        !QFile::remove(path) && !QDir(path).removeRecursively())
        throw std::runtime_error(
            QStringLiteral("キャッシュを置き換えられません: %1").arg(path).toStdString());
    QSaveFile file(path);
    // The order matters: after a failed open or short write commit() is not reached, the temporary
    // file is discarded and an earlier file at the path stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    return path;
}

} // namespace tamiro
