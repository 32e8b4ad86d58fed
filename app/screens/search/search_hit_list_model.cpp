/*
 * Turns search hits into rows for a view, keeping each hit beside its prepared texts. setHits()
 * replaces everything in one reset, data() only looks values up, and hit() gives the original back
 * for navigation.
 */
#include "screens/search/search_hit_list_model.h"

#include "screens/search/search_hit_text.h"

namespace tamiro {

SearchHitListModel::SearchHitListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SearchHitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchHitListModel::data(const QModelIndex &index, int role) const
{
    // Rejects stale or out-of-range indexes, so the at() below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.title;
    case BodyRole:
        return row.hit.body();
    case TimeRole:
        return row.time;
    case UserNameRole:
        return row.hit.userName();
    case AvatarUrlRole:
        return row.hit.userAvatarUrl().value_or(QString());
    case CanOpenRole:
        return row.canOpen;
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchHitListModel::roleNames() const
{
    return {{TitleRole, "title"},       {BodyRole, "body"},           {TimeRole, "time"},
            {UserNameRole, "userName"}, {AvatarUrlRole, "avatarUrl"}, {CanOpenRole, "canOpen"}};
}

void SearchHitListModel::setHits(const QList<MessageSearchHit> &hits)
{
    // Taken before the rows are cleared, so a new answer with as many hits resets the rows without
    // signalling a count change.
    const int before = count();
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(hits.size());
    // A row can open exactly when searchHitLocation() yields a location, the same function the
    // search screen navigates with.
    for (const MessageSearchHit &hit : hits)
        m_rows.append(
            Row{hit, searchHitTitle(hit), searchHitTime(hit), searchHitLocation(hit).has_value()});
    endResetModel();
    if (count() != before)
        emit countChanged();
}

std::optional<MessageSearchHit> SearchHitListModel::hit(int row) const
{
    if (row < 0 || row >= count())
        return std::nullopt;
    // Returned as a copy, so the caller's hit outlives a later setHits().
    return m_rows.at(row).hit;
}

} // namespace tamiro
