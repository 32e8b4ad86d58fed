/*
 * Serves the tenants to QML as a flat list and works out each tile's texts when a role is read.
 * setTenants() swaps the whole stored list inside a model reset, and data() then answers from it
 * row by row. The host suffix is a separate input that emits no change signal, so set it before
 * rows are shown.
 */
#include "tenant_list_model.h"

#include "format/badge_text.h"

namespace tamiro {

TenantListModel::TenantListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void TenantListModel::setTenants(const QList<Tenant> &tenants)
{
    // An equal list stops here, so news that changes nothing does not make views rebuild their
    // tiles.
    if (tenants == m_tenants)
        return;
    // Taken before the assignment, because afterwards both sizes agree. Swapping three tenants for
    // three others resets the model but emits no countChanged().
    const bool countChanges = tenants.size() != m_tenants.size();
    beginResetModel();
    m_tenants = tenants;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int TenantListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_tenants.size());
}

QVariant TenantListModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes and rows past the end, so at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Tenant &tenant = m_tenants.at(index.row());
    switch (role) {
    case CodeRole:
        return tenant.code();
    case Qt::DisplayRole:
    case NameRole:
        return tenant.name();
    case HostTextRole:
        return tenant.code() + m_hostSuffix;
    case LogoUrlRole:
        return tenant.logoUrl().value_or(QString());
    case UnreadCountRole:
        return tenant.unreadCount();
    case UnreadTextRole:
        return format::unreadBadgeText(tenant.unreadCount());
    case RoleLabelRole:
        return roleLabel(tenant.role());
    case OwnerRole:
        return tenant.role() == QLatin1String("owner");
    case HighlightedRole:
        return tenant.unreadCount() > 0;
    }
    return {};
}

QHash<int, QByteArray> TenantListModel::roleNames() const
{
    return {
        {CodeRole, "code"},
        {NameRole, "name"},
        {HostTextRole, "hostText"},
        {LogoUrlRole, "logoUrl"},
        {UnreadCountRole, "unreadCount"},
        {UnreadTextRole, "unreadText"},
        {RoleLabelRole, "roleLabel"},
        {OwnerRole, "owner"},
        {HighlightedRole, "highlighted"},
    };
}

QString TenantListModel::roleLabel(const QString &role)
{
    if (role == QLatin1String("owner"))
        return QStringLiteral("オーナー");
    if (role == QLatin1String("admin"))
        return QStringLiteral("管理者");
    // Any other role, an empty one included, reads as a plain member.
    return QStringLiteral("メンバー");
}

} // namespace tamiro
