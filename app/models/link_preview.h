#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace tamiro {

// The preview card of a link in a message.
class LinkPreview {
    Q_GADGET
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QVariant title READ titleValue CONSTANT)
    Q_PROPERTY(QVariant description READ descriptionValue CONSTANT)
    Q_PROPERTY(QVariant image READ imageValue CONSTANT)
    Q_PROPERTY(QVariant siteName READ siteNameValue CONSTANT)
    Q_PROPERTY(bool hasContent READ hasContent CONSTANT)

public:
    LinkPreview() = default;
    static LinkPreview fromJson(const QJsonObject &json);
    // Reads the record from a source of models/record_source.h (a decoded value or the value
    // a JsonReader is at); the one reader behind fromJson and the readers of the records that
    // hold this one.
    template <class Value> static LinkPreview read(Value &value);

    QString url() const { return m_url; }
    std::optional<QString> title() const { return m_title; }
    std::optional<QString> description() const { return m_description; }
    // An image URL.
    std::optional<QString> image() const { return m_image; }
    std::optional<QString> siteName() const { return m_siteName; }

    // There is something to show: a non-empty title, description or image.
    bool hasContent() const;

    friend bool operator==(const LinkPreview &, const LinkPreview &) = default;

private:
    QVariant titleValue() const;
    QVariant descriptionValue() const;
    QVariant imageValue() const;
    QVariant siteNameValue() const;

    QString m_url;
    std::optional<QString> m_title;
    std::optional<QString> m_description;
    std::optional<QString> m_image;
    std::optional<QString> m_siteName;
};

} // namespace tamiro
