#pragma once

#include <QList>
#include <QVariant>

namespace tamiro {

// The votes for one option of a poll.
class PollOption {
    Q_GADGET
    Q_PROPERTY(qint64 count READ count CONSTANT)
    Q_PROPERTY(QVariantList userIds READ userIdsValue CONSTANT)

public:
    PollOption() = default;
    PollOption(qint64 count, QList<qint64> userIds);

    qint64 count() const { return m_count; }
    // The voters, in the service's order.
    QList<qint64> userIds() const { return m_userIds; }

    friend bool operator==(const PollOption &, const PollOption &) = default;

private:
    QVariantList userIdsValue() const;

    qint64 m_count = 0;
    QList<qint64> m_userIds;
};

} // namespace tamiro
