#pragma once

#include "models/webhook.h"
#include "screens/screen_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

// The incoming webhooks of one room (shown to its owners and admins): the list as the
// service orders it, issuing a new one (whose URL the view then shows), deleting one, and
// copying a URL. The list loads when the section starts and again after each change.
class WebhookSectionState : public tamiro::ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Set before start.
    Q_PROPERTY(qint64 roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    // The failure's text of the last load, "" when it worked.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // [{webhookId, name, url, createdBy, lastUsed}], lastUsed as a relative time.
    Q_PROPERTY(QVariantList webhooks READ webhooksValue NOTIFY changed)

public:
    explicit WebhookSectionState(QObject *parent = nullptr);
    // Starts at once (the first load) in `container`.
    WebhookSectionState(ProviderContainer *container, qint64 roomId, QObject *parent = nullptr);
    ~WebhookSectionState() override;

    qint64 roomId() const { return m_roomId; }
    void setRoomId(qint64 roomId);
    bool loading() const { return m_loading; }
    bool creating() const { return m_creating; }
    QString errorText() const { return m_errorText; }
    QList<Webhook> webhooks() const { return m_webhooks; }

    Q_INVOKABLE void load();
    // Issues a webhook with the trimmed name (blank: nothing happens); `created` follows.
    Q_INVOKABLE void create(const QString &name);
    // Deletes the webhook (the view has asked first), then loads the list again.
    Q_INVOKABLE void remove(qint64 webhookId);
    // Puts the URL on the clipboard and says so.
    Q_INVOKABLE void copyUrl(const QString &url);
    // The body of the delete confirmation for a webhook of this name.
    Q_INVOKABLE static QString deleteQuestion(const QString &name);

    static QVariantMap describeWebhook(const Webhook &webhook);

signals:
    void roomIdChanged();
    void changed();
    // A webhook was issued: the view shows its URL, then loads the list again.
    void created(const QVariantMap &webhook);

protected:
    void onStart() override;

private:
    QCoro::Task<> runLoad(QString tenant);
    QCoro::Task<> runCreate(QString name);
    QVariantList webhooksValue() const;

    qint64 m_roomId = 0;
    bool m_loading = true;
    bool m_creating = false;
    QString m_errorText;
    QList<Webhook> m_webhooks;
};

} // namespace tamiro
