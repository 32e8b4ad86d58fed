#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

class ProviderContainer;

// The online and away sets for the avatars of a conversation. Views call isOnline/isAway
// in bindings that also read `revision`, so they are evaluated again on every change.
class PresenceWatcher : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit PresenceWatcher(QObject *parent = nullptr);

    int revision() const { return m_revision; }
    // A known user (id >= 1) in the online set.
    Q_INVOKABLE bool isOnline(qint64 userId) const;
    // Online and in the away set.
    Q_INVOKABLE bool isAway(qint64 userId) const;

    void setContainer(ProviderContainer *container);
    void setSets(const QSet<qint64> &online, const QSet<qint64> &away);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void changed();

private:
    QPointer<ProviderContainer> m_container;
    QSet<qint64> m_online;
    QSet<qint64> m_away;
    int m_revision = 0;
};

} // namespace tamiro
