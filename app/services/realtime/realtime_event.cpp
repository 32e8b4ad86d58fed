/*
 * Keeps event data as text, a decoded map or both, in state shared by copies.
 */
#include "services/realtime/realtime_event.h"

#include <QJsonDocument>

namespace tamiro {

RealtimeEventData::RealtimeEventData(QJsonObject map)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->map = std::move(map);
}

RealtimeEventData RealtimeEventData::fromJsonText(QByteArray text)
{
    RealtimeEventData data;
    data.m_shared = std::make_shared<Shared>();
    data.m_shared->text = std::move(text);
    return data;
}

QJsonObject RealtimeEventData::map() const
{
    if (!m_shared)
        return {};
    // Unreadable text is also parsed only once: "[1]" stores an empty map, which still counts as
    // decoded.
    if (!m_shared->map)
        m_shared->map = QJsonDocument::fromJson(m_shared->text).object();
    return *m_shared->map;
}

QByteArrayView RealtimeEventData::jsonText() const
{
    // The view points into the shared text, so it must not outlive the last copy.
    return m_shared ? QByteArrayView(m_shared->text) : QByteArrayView();
}

} // namespace tamiro
