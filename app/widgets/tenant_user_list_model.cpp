/*
 * Shows a list of people to QML as a flat model. setUsers() replaces the people and the signed-in
 * user's id together in one model reset, and data() derives the self mark from the two on each
 * read.
 */
#include "widgets/tenant_user_list_model.h"

namespace tamiro {

int TenantUserListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has none to count.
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
    const TenantUser &user = m_users.at(index.row());
    switch (role) {
    case UserIdRole:
        return user.id();
    case NameRole:
        return user.name();
    case EmailRole:
        return user.email();
    case AvatarUrlRole:
        return user.avatarUrl().value_or(QString());
    case IsSelfRole:
        // Without a selfId no row is marked, and a user with id 0 is not marked even if selfId is
        // 0 too.
        return user.id() != 0 && m_selfId && user.id() == *m_selfId;
    default:
        return {};
    }
}

void TenantUserListModel::setUsers(const QList<TenantUser> &users, std::optional<qint64> selfId)
{
    // Compared before the old list is replaced; the signal waits until after the reset, so
    // listeners read the new count.
    const bool countChanges = users.size() != m_users.size();
    beginResetModel();
    m_users = users;
    m_selfId = selfId;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

} // namespace tamiro
