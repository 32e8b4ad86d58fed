#pragma once

#include "models/message_search_hit.h"

#include <QJsonObject>
#include <QList>
#include <QVariant>

namespace tamiro {

// The answer of the message search: its hits in the order the service ranked them. A missing
// or malformed "messages" list gives no hits; elements that are not maps are skipped.
class MessageSearchResults {
    Q_GADGET
    Q_PROPERTY(QVariantList hits READ hitsValue CONSTANT)

public:
    MessageSearchResults() = default;
    static MessageSearchResults fromJson(const QJsonObject &json);

    QList<MessageSearchHit> hits() const { return m_hits; }

    friend bool operator==(const MessageSearchResults &, const MessageSearchResults &) = default;

private:
    QVariantList hitsValue() const;

    QList<MessageSearchHit> m_hits;
};

} // namespace tamiro
