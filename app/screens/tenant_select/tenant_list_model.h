#pragma once

#include "models/tenant.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace tamiro {

// The tenant tiles: one row per tenant in the order the service sent them, with what a tile
// shows already worked out.
class TenantListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by TenantSelectScreenState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        CodeRole = Qt::UserRole + 1,
        NameRole,
        HostTextRole,
        LogoUrlRole,
        UnreadCountRole,
        UnreadTextRole,
        RoleLabelRole,
        OwnerRole,
        HighlightedRole,
    };

    explicit TenantListModel(QObject *parent = nullptr);

    void setHostSuffix(const QString &suffix) { m_hostSuffix = suffix; }
    void setTenants(const QList<Tenant> &tenants);
    const QList<Tenant> &tenants() const { return m_tenants; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "オーナー", "管理者" or "メンバー".
    static QString roleLabel(const QString &role);

signals:
    void countChanged();

private:
    QList<Tenant> m_tenants;
    QString m_hostSuffix;
};

} // namespace tamiro
