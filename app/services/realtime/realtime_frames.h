#pragma once

// Wire helpers of the realtime client: the frames it writes (members in a fixed order, which
// QJsonObject would sort) and the lenient readers for the frames it receives.

#include "services/realtime/realtime_event.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace tamiro::realtime_detail {

// A JSON value already encoded as text, for nesting into an ordered object.
struct RawJson {
    QByteArray text;
};

// One JSON object member: a plain value or a pre-encoded one.
struct Member {
    Member(QString key, const QJsonValue &value);
    Member(QString key, RawJson raw);
    QString key;
    QByteArray encoded;
};

// `{"k1":v1,"k2":v2,...}` with the members in the given order.
RawJson orderedObject(std::initializer_list<Member> members);

// A JSON value as compact text ("\"a\"", "1", "{...}").
QByteArray encodeValue(const QJsonValue &value);

// A JSON value converted to text: strings as they are, whole numbers without a fraction,
// other scalars and containers in their JSON form, null as "null", undefined as "".
QString valueText(const QJsonValue &value);

// A user id from incoming data: the value as text, parsed as a decimal integer.
std::optional<qint64> readUserId(const QJsonValue &value);

// An incoming frame, decoded leniently.
struct IncomingFrame {
    QString event;   // "" when absent
    QString channel; // "" when absent
    RealtimeEventData data; // decoded when first read
    QByteArray raw;         // the frame as received

    // The whole frame (for members beside "data"), decoded when asked: few events need it.
    QJsonObject root() const;
};

// Decodes one frame. Throws std::runtime_error when the text is not JSON at all; returns
// nullopt when it is JSON but not an object. "data" becomes a map when it is an object or the
// JSON text of one; anything else gives an empty map. The usual frame is read in one pass: the
// outer object is only checked and sliced, and "data" is kept as JSON text, decoded when a
// listener first reads it.
std::optional<IncomingFrame> decodeFrame(const QByteArray &raw);
// The same through a whole QJsonDocument of the frame (what decodeFrame falls back to for
// frames out of the ordinary).
std::optional<IncomingFrame> decodeFrameFully(const QByteArray &raw);

} // namespace tamiro::realtime_detail
