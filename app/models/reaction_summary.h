#pragma once

#include <QJsonObject>
#include <QString>

namespace tamiro {

// How often one emoji was given to a message.
class ReactionSummary {
    Q_GADGET
    Q_PROPERTY(QString emoji READ emoji CONSTANT)
    Q_PROPERTY(qint64 count READ count CONSTANT)

public:
    ReactionSummary() = default;
    static ReactionSummary fromJson(const QJsonObject &json);
    // Reads the record from a source of models/record_source.h (a decoded value or the value
    // a JsonReader is at); the one reader behind fromJson and the readers of the records that
    // hold this one.
    template <class Value> static ReactionSummary read(Value &value);

    QString emoji() const { return m_emoji; }
    qint64 count() const { return m_count; }

    friend bool operator==(const ReactionSummary &, const ReactionSummary &) = default;

private:
    QString m_emoji;
    qint64 m_count = 0;
};

} // namespace tamiro
