#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

// The sizes and label of UserAvatar, kept out of QML so they can be checked without a window.
class AvatarStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AvatarStyle(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // The fixed label when given, else the name's first character (a whole code point), "?"
    // for an empty name.
    Q_INVOKABLE static QString labelText(const QString &name, const QString &fixedLabel);
    // 0.55 of the diameter for a fixed label, 0.42 for an initial.
    Q_INVOKABLE static qreal labelPixelSize(qreal diameter, bool fixedLabel);
    // 0.32 of the diameter, kept between 9 and 14 pixels.
    Q_INVOKABLE static qreal statusDotSize(qreal diameter);
    // The ring around the dot: 1.5 pixels on small avatars, 2 otherwise.
    Q_INVOKABLE static qreal statusRingWidth(qreal diameter);
};

} // namespace tamiro
