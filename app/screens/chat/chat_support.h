#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

// Small services for the conversation's views: open a web link in the browser (only http,
// https and mailto; anything else a message or a preview could carry is ignored), label a
// link preview, the reaction palette, the shortcuts help, and moving the application's router.
class ChatSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ChatSupport(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // Opens the link in the default browser; false when it was not opened.
    Q_INVOKABLE static bool openExternal(const QString &url);
    // The preview's site name, else the host of its URL; "" for neither.
    Q_INVOKABLE static QString previewLabel(const QString &siteName, const QString &url);
    // The six emoji of the reaction palette, in order.
    Q_INVOKABLE static QStringList reactionPalette();
    // The keyboard shortcuts dialog: its title and its monospaced lines.
    Q_INVOKABLE static QString shortcutsTitle();
    Q_INVOKABLE static QString shortcutsText();
    // Goes to `location` through the application's router (nothing before start-up).
    Q_INVOKABLE static void navigate(const QString &location);
};

} // namespace tamiro
