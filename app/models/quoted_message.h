#pragma once

#include "models/message_user.h"

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// The excerpt of the message that a message quotes.
class QuotedMessage {
    Q_GADGET
    Q_PROPERTY(QVariant body READ bodyValue CONSTANT)
    Q_PROPERTY(QVariant user READ userValue CONSTANT)

public:
    QuotedMessage() = default;
    static QuotedMessage fromJson(const QJsonObject &json);
    // Reads the record from a source of models/record_source.h (a decoded value or the value
    // a JsonReader is at); the one reader behind fromJson and the readers of the records that
    // hold this one.
    template <class Value> static QuotedMessage read(Value &value);

    std::optional<QString> body() const { return m_body; }
    std::optional<MessageUser> user() const { return m_user; }

    friend bool operator==(const QuotedMessage &, const QuotedMessage &) = default;

private:
    QVariant bodyValue() const;
    QVariant userValue() const;

    std::optional<QString> m_body;
    std::optional<MessageUser> m_user;
};

} // namespace tamiro
