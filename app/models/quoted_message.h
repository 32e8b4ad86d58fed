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
