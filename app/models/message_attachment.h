#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// A file attached to a message; the file itself is fetched by id.
class MessageAttachment {
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString originalName READ originalName CONSTANT)
    Q_PROPERTY(QVariant mimeType READ mimeTypeValue CONSTANT)
    Q_PROPERTY(qint64 sizeBytes READ sizeBytes CONSTANT)
    Q_PROPERTY(bool isImage READ isImage CONSTANT)

public:
    MessageAttachment() = default;
    static MessageAttachment fromJson(const QJsonObject &json);
    // Reads the record from a source of models/record_source.h (a decoded value or the value
    // a JsonReader is at); the one reader behind fromJson and the readers of the records that
    // hold this one.
    template <class Value> static MessageAttachment read(Value &value);

    qint64 id() const { return m_id; }
    QString originalName() const { return m_originalName; }
    std::optional<QString> mimeType() const { return m_mimeType; }
    qint64 sizeBytes() const { return m_sizeBytes; }

    // The MIME type is known and names an image.
    bool isImage() const;

    friend bool operator==(const MessageAttachment &, const MessageAttachment &) = default;

private:
    QVariant mimeTypeValue() const;

    qint64 m_id = 0;
    QString m_originalName;
    std::optional<QString> m_mimeType;
    qint64 m_sizeBytes = 0;
};

} // namespace tamiro
