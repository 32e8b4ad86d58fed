#pragma once

#include "models/tenant_user.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tamiro {

// People of the tenant directory as the start-DM picker lists them; the signed-in user's row
// is marked.
class TenantUserListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by StartDmSheetState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { UserIdRole = Qt::UserRole + 1, NameRole, EmailRole, AvatarUrlRole, IsSelfRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_users.size()); }

    // The people the directory search answered, in its order.
    void setUsers(const QList<TenantUser> &users, std::optional<qint64> selfId);
    QList<TenantUser> users() const { return m_users; }

signals:
    void countChanged();

private:
    QList<TenantUser> m_users;
    std::optional<qint64> m_selfId;
};

} // namespace tamiro
