#pragma once

#include "models/notification_settings.h"
#include "screens/screen_state.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace tamiro {

class Subscription;

// "/settings": the user's seven notification switches for the current tenant. A flipped switch
// shows its new value at once, every switch waits while it is saved, and a refused save puts
// it back.
class NotificationSettingsScreenState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // The switches in display order: maps with key, title and subtitle.
    Q_PROPERTY(QVariantList switches READ switches CONSTANT)
    // Whether each switch is on, by key.
    Q_PROPERTY(QVariantMap values READ values NOTIFY changed)
    // "タミロ v1.0.2+63"; "タミロ" when the version cannot be read.
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)

public:
    explicit NotificationSettingsScreenState(QObject *parent = nullptr);
    // Starts at once in `container`.
    NotificationSettingsScreenState(ProviderContainer *container, QObject *parent = nullptr);
    ~NotificationSettingsScreenState() override;

    bool loading() const;
    QString errorText() const;
    bool saving() const { return m_saving; }
    QVariantList switches() const;
    QVariantMap values() const;
    QString footerText() const { return m_footerText; }
    // What the switches show: the local copy once there is one, else the loaded settings.
    std::optional<NotificationSettings> shown() const;

    // A switch was flipped.
    Q_INVOKABLE void toggle(const QString &key, bool value);

signals:
    void changed();

protected:
    void onStart() override;

private:
    QCoro::Task<> doToggle(QString key, bool value);

    std::optional<NotificationSettings> m_loaded;
    bool m_loading = true;
    QString m_loadError;
    std::optional<NotificationSettings> m_local;
    bool m_saving = false;
    QString m_footerText = QStringLiteral("タミロ");
    std::unique_ptr<Subscription> m_subscription;
};

} // namespace tamiro
