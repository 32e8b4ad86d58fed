#pragma once

#include "models/poll_option.h"

#include "models/parse.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace tamiro {

// A poll attached to a message. Option indexes are positions in `options`, from 0.
class Poll {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QStringList options READ options CONSTANT)
    Q_PROPERTY(bool multiple READ multiple CONSTANT)
    Q_PROPERTY(QVariant closesAt READ closesAtValue CONSTANT)
    // Keyed by the option index in decimal.
    Q_PROPERTY(QVariantMap tally READ tallyValue CONSTANT)

public:
    Poll() = default;
    static Poll fromJson(const QJsonObject &json);

    qint64 id() const { return m_id; }
    QString question() const { return m_question; }
    QStringList options() const { return m_options; }
    // A voter may choose several options.
    bool multiple() const { return m_multiple; }
    std::optional<QDateTime> closesAt() const { return inLocalTime(m_closesAt); }
    // Votes per option index; indexes the service sends beyond `options` are kept as well.
    QMap<qint64, PollOption> tally() const { return m_tally; }

    // The votes of one option; none counted when the tally has no entry for it.
    Q_INVOKABLE tamiro::PollOption optionTally(qint64 index) const;

    // The same poll with a new tally (the answer to a vote).
    Poll withTally(QMap<qint64, PollOption> tally) const;

    friend bool operator==(const Poll &, const Poll &) = default;

private:
    QVariant closesAtValue() const;
    QVariantMap tallyValue() const;

    qint64 m_id = 0;
    QString m_question;
    QStringList m_options;
    bool m_multiple = false;
    std::optional<QDateTime> m_closesAt;
    QMap<qint64, PollOption> m_tally;
};

} // namespace tamiro
