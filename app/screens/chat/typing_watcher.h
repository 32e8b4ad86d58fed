#pragma once

#include "providers/provider_base.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace tamiro {

class ProviderContainer;
class RealtimeService;

// Who is typing in a room, as one line ("A が入力中..."), without the own user. Follows the
// realtime client's typing notices of the room and, while someone is typing, looks again every
// second so expired notices disappear. Hands the room's members, as the room's detail lists
// them, to the realtime client, which then ignores notices from anyone else.
class TypingWatcher : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 roomId READ roomId WRITE setRoomId NOTIFY roomIdChanged)
    Q_PROPERTY(qint64 ownUserId READ ownUserId WRITE setOwnUserId NOTIFY ownUserIdChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit TypingWatcher(QObject *parent = nullptr);
    ~TypingWatcher() override;

    qint64 roomId() const { return m_roomId; }
    void setRoomId(qint64 roomId);
    qint64 ownUserId() const { return m_ownUserId; }
    void setOwnUserId(qint64 userId);
    QString text() const { return m_text; }

    // The container whose realtime client is watched; null: the application's.
    void setContainer(ProviderContainer *container);
    // Looks again now (the 1-second timer does the same while someone is typing).
    void refresh();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void roomIdChanged();
    void ownUserIdChanged();
    void textChanged();

private:
    void attach();
    void watchMembers();

    qint64 m_roomId = 0;
    qint64 m_ownUserId = 0;
    QString m_text;
    QTimer m_timer;
    QPointer<ProviderContainer> m_container;
    std::shared_ptr<RealtimeService> m_realtime;
    QMetaObject::Connection m_connection;
    Subscription m_members;
    bool m_complete = false;
};

} // namespace tamiro
