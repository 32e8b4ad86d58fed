/*
 * Shows one room's files from roomFilesProvider and resolves a tapped row by id against the last
 * list received. The provider listener both stores the list for open() and turns it into rows.
 * Events on the room's channel never edit the rows: they invalidate the provider, and the new list
 * comes back through that same listener.
 */
#include "screens/files/room_files_screen_state.h"

#include "format/attachment_kind.h"
#include "format/size_format.h"
#include "providers/data_providers.h"
#include "services/mobile_api_service.h"
#include "services/realtime/chat_event.h"
#include "services/realtime/realtime_event.h"

namespace tamiro {

RoomFilesScreenState::RoomFilesScreenState(QObject *parent)
    : SideListState({"attachmentId", "name", "sizeText", "isImage", "kind"}, nullptr, parent)
{
}

RoomFilesScreenState::RoomFilesScreenState(ProviderContainer *container, qint64 roomId,
                                           QObject *parent)
    : RoomFilesScreenState(parent)
{
    // Both are set before start(), because onStart() reads the container and the room id.
    setContainerObject(container);
    setRoomId(roomId);
    start();
}

RoomFilesScreenState::~RoomFilesScreenState() = default;

QVariantMap RoomFilesScreenState::fileRow(const MessageAttachment &attachment)
{
    // A missing MIME type counts as empty text, so isImage is false; "IMAGE/PNG" is lowered first
    // and gives true.
    return {
        {QStringLiteral("attachmentId"), attachment.id()},
        {QStringLiteral("name"), attachment.originalName()},
        {QStringLiteral("sizeText"), format::formatBytes(attachment.sizeBytes())},
        {QStringLiteral("isImage"),
         attachment.mimeType().value_or(QString()).toLower().startsWith(u"image/")},
        {QStringLiteral("kind"), format::kindFor(attachment)},
    };
}

void RoomFilesScreenState::onStart()
{
    m_list = container()->listen(
        roomFilesProvider(roomId()),
        [this](const AsyncValue<QList<MessageAttachment>> &value) {
            // A state without a value leaves m_files as it was, so open() keeps working on the
            // last list.
            if (value.hasValue())
                m_files = *value.value();
            show<QList<MessageAttachment>>(value, [](const QList<MessageAttachment> &files) {
                QList<QVariantMap> rows;
                rows.reserve(files.size());
                for (const MessageAttachment &file : files)
                    rows << fileRow(file);
                return rows;
            });
        },
        true);
    followRoom();
}

void RoomFilesScreenState::onRoomEvent(const RealtimeEvent &event)
{
    if (roomIdOfChannel(event.channel) != roomId())
        return;
    const ChatEventKind kind = chatEventKind(event.event);
    bool changes = kind == ChatEventKind::MessageUpdated || kind == ChatEventKind::MessageDeleted;
    // A sent message is decoded to see whether it carries files: with two attachments the list
    // reloads, with none, or when decoding fails, it stays.
    if (kind == ChatEventKind::MessageSent) {
        const std::optional<ChatEvent> decoded = decodeChatEvent(event);
        const auto *sent = decoded ? std::get_if<MessageSentEvent>(&*decoded) : nullptr;
        changes = sent && !sent->message.attachments().isEmpty();
    }
    if (changes)
        container()->invalidate(roomFilesProvider(roomId()));
}

void RoomFilesScreenState::open(qint64 attachmentId)
{
    const std::optional<QString> tenant = this->tenant();
    const std::shared_ptr<MobileApiService> service = api();
    if (!tenant || !service)
        return;
    // An id that is not in the last list emits nothing.
    for (const MessageAttachment &file : std::as_const(m_files)) {
        if (file.id() == attachmentId) {
            emit attachmentRequested(file.originalName(), format::kindFor(file),
                                     service->attachmentUrl(*tenant, attachmentId));
            return;
        }
    }
}

} // namespace tamiro
