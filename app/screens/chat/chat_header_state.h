#pragma once

#include "models/room_detail.h"
#include "providers/provider_container.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace tamiro {

// The conversation's header: title lines, status line and online dot, the actions of the wide
// layout, the narrow layout's menu and where "back" leads. It follows the room detail and the
// online and away sets, so a member added elsewhere or a partner coming online shows at once.
// The conversation owns it and reads the room detail from it (the first load waits until the
// detail has settled).
class ChatHeaderState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ChatScreenState makes its header")
    Q_PROPERTY(qint64 roomId READ roomId NOTIFY roomIdChanged)
    // Set by the view: the window is at least 800 wide.
    Q_PROPERTY(bool wide READ wide WRITE setWide NOTIFY wideChanged)
    Q_PROPERTY(bool roomDetailAvailable READ roomDetailAvailable NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString directPartnerLine READ directPartnerLine NOTIFY changed)
    Q_PROPERTY(QString descriptionLine READ descriptionLine NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool showOnlineDot READ showOnlineDot NOTIFY changed)
    Q_PROPERTY(int memberCount READ memberCount NOTIFY changed)
    Q_PROPERTY(bool showMembersAction READ showMembersAction NOTIFY changed)
    Q_PROPERTY(bool showSettingsAction READ showSettingsAction NOTIFY changed)
    Q_PROPERTY(QString backTarget READ backTarget NOTIFY changed)
    // [{text, value, route}] in menu order; route is "" for entries the screen handles
    // ("members", "settings", "poll").
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)
    // The room detail as a gadget (invalid while not available), for the sheets.
    Q_PROPERTY(QVariant roomDetail READ roomDetailValue NOTIFY changed)

public:
    explicit ChatHeaderState(QObject *parent = nullptr);

    qint64 roomId() const { return m_roomId; }
    void setRoomId(qint64 roomId);
    bool wide() const { return m_wide; }
    void setWide(bool wide);

    // Follows the room detail of the room and the presence sets, until destroyed.
    void watch(ProviderContainer &container);
    // The room detail has been read or has failed.
    bool isDetailSettled() const { return m_detailSettled; }

    bool roomDetailAvailable() const { return m_detail.has_value(); }
    std::optional<RoomDetail> roomDetail() const { return m_detail; }
    QString title() const;
    QString directPartnerLine() const;
    QString descriptionLine() const;
    QString subtitle() const;
    bool showOnlineDot() const;
    int memberCount() const;
    bool showMembersAction() const;
    bool showSettingsAction() const;
    QString backTarget() const;
    QVariantList menuEntries() const;

signals:
    void roomIdChanged();
    void wideChanged();
    // Anything the header shows.
    void changed();
    // The room's members changed (or the detail came or went): rows and mention candidates
    // depend on them.
    void membersChanged();
    // The first read of the room detail has finished, with or without a detail.
    void detailSettled();

private:
    void setRoomDetail(std::optional<RoomDetail> detail);
    QVariant roomDetailValue() const;

    qint64 m_roomId = 0;
    bool m_wide = true;
    bool m_detailSettled = false;
    std::optional<RoomDetail> m_detail;
    QSet<qint64> m_online;
    QSet<qint64> m_away;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tamiro
