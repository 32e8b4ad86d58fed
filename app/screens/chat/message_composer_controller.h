#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace tamiro {

// The files waiting to go with the next message, in the order added (local paths). Every
// change emits `attachmentsChanged`.
class MessageComposerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList attachments READ attachments NOTIFY attachmentsChanged)
public:
    using QObject::QObject;

    QStringList attachments() const { return m_files; }

    Q_INVOKABLE void addAttachment(const QString &path);
    // Adds local files given as URLs (a file dialog or a drop); anything that is not a local
    // file is skipped.
    Q_INVOKABLE void addUrls(const QList<QUrl> &urls);
    // Removes that file (its first occurrence).
    Q_INVOKABLE void removeAttachment(const QString &path);
    Q_INVOKABLE void clear();

    // What a chip shows: the last segment of the path.
    Q_INVOKABLE static QString displayName(const QString &path);

signals:
    void attachmentsChanged();

private:
    QStringList m_files;
};

} // namespace tamiro
