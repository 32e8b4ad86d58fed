#include "widgets/tenant_user_list_model.h"

#include "models/parse.h"

namespace tamiro {

int TenantUserListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_users.size());
}

QHash<int, QByteArray> TenantUserListModel::roleNames() const
{
    return {{UserIdRole, "userId"},
            {NameRole, "name"},
            {EmailRole, "email"},
            {AvatarUrlRole, "avatarUrl"},
            {IsSelfRole, "isSelf"}};
}

QVariant TenantUserListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_users.size())
        return {};
    const QJsonObject &user = m_users.at(index.row());
    const std::optional<qint64> id = parseInt(user.value(QStringLiteral("id")));
    switch (role) {
    case UserIdRole:
        return id ? QVariant(*id) : QVariant();
    case NameRole:
        return user.value(QStringLiteral("name")).toString();
    case EmailRole:
        return user.value(QStringLiteral("email")).toString();
    case AvatarUrlRole:
        return user.value(QStringLiteral("avatar_url")).toString();
    case IsSelfRole:
        return id && m_selfId && *id == *m_selfId;
    default:
        return {};
    }
}

void TenantUserListModel::setUsers(const QList<QJsonObject> &users, std::optional<qint64> selfId)
{
    const bool countChanges = users.size() != m_users.size();
    beginResetModel();
    m_users = users;
    m_selfId = selfId;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

} // namespace tamiro
