#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// The author of a message as embedded in it; the author's id is the message's userId.
class MessageUser {
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariant avatarUrl READ avatarUrlValue CONSTANT)
    Q_PROPERTY(bool isBot READ isBot CONSTANT)

public:
    MessageUser() = default;
    static MessageUser fromJson(const QJsonObject &json);
    // Reads the record from a source of models/record_source.h (a decoded value or the value
    // a JsonReader is at); the one reader behind fromJson and the readers of the records that
    // hold this one.
    template <class Value> static MessageUser read(Value &value);

    QString name() const { return m_name; }
    std::optional<QString> avatarUrl() const { return m_avatarUrl; }
    bool isBot() const { return m_isBot; }

    friend bool operator==(const MessageUser &, const MessageUser &) = default;

private:
    QVariant avatarUrlValue() const;

    QString m_name;
    std::optional<QString> m_avatarUrl;
    bool m_isBot = false;
};

} // namespace tamiro
