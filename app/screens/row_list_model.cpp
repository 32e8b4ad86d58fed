/*
 * Serves rows of maps to views, tying role numbers to map keys by position: role Qt::UserRole + 1
 * + i reads the key m_roles[i]. data() and roleNames() must use the same offset.
 */
#include "screens/row_list_model.h"

namespace tamiro {

RowListModel::RowListModel(QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(std::move(roles))
{
}

int RowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    const int key = role - (Qt::UserRole + 1);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        key < 0 || key >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(QString::fromLatin1(m_roles.at(key)));
}

QHash<int, QByteArray> RowListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i));
    return names;
}

void RowListModel::setRows(QList<QVariantMap> rows)
{
    // An equal list causes no reset, which would make attached views rebuild their rows.
    if (rows == m_rows)
        return;
    // Compared before the move, since the old size is gone afterwards.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QVariant RowListModel::value(int row, const QString &key) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).value(key) : QVariant();
}

} // namespace tamiro
