#pragma once

#include <QHashFunctions>
#include <QString>

namespace tamiro {

// Selects one room's task list with one status filter ("open" or "done"). Equal queries
// share one cached list.
class TaskQuery {
    Q_GADGET
    Q_PROPERTY(qint64 roomId READ roomId CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)

public:
    TaskQuery() = default;
    TaskQuery(qint64 roomId, QString status)
        : m_roomId(roomId)
        , m_status(std::move(status))
    {
    }

    qint64 roomId() const { return m_roomId; }
    QString status() const { return m_status; }

    friend bool operator==(const TaskQuery &, const TaskQuery &) = default;

    friend size_t qHash(const TaskQuery &query, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, query.m_roomId, query.m_status);
    }

private:
    qint64 m_roomId = 0;
    QString m_status;
};

} // namespace tamiro

template <> struct std::hash<tamiro::TaskQuery> {
    size_t operator()(const tamiro::TaskQuery &query) const noexcept { return qHash(query); }
};
