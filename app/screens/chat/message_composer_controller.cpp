/*
 * Keeps the pending paths in one list that addUrls fills through addAttachment, so several dropped
 * files emit one signal each, and a path added twice is listed twice.
 */
#include "screens/chat/message_composer_controller.h"

namespace tamiro {

void MessageComposerController::addAttachment(const QString &path)
{
    m_files.append(path);
    emit attachmentsChanged();
}

void MessageComposerController::addUrls(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            addAttachment(url.toLocalFile());
    }
}

void MessageComposerController::removeAttachment(const QString &path)
{
    if (m_files.removeOne(path))
        emit attachmentsChanged();
}

void MessageComposerController::clear()
{
    m_files.clear();
    emit attachmentsChanged();
}

// Backslashes count as separators too: "a\b/c.txt" gives "c.txt". A path without separators is
// returned whole, and one that ends in a separator gives "".
QString MessageComposerController::displayName(const QString &path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash < 0 ? p : p.mid(slash + 1);
}

} // namespace tamiro
