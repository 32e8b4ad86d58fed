#pragma once

#include "screens/side_list_state.h"

#include "models/message_attachment.h"
#include "providers/provider_container.h"

#include <QtQml/qqmlregistration.h>

namespace tamiro {

// Every file shared in one room ("/rooms/<id>/files"), in the service's order. Opening one asks
// for the attachment viewer (`attachmentRequested`) with the file's name, its kind for the
// viewer and its download address; without a current tenant rows do nothing. While open it
// follows the room's channel: a message sent with files, edited or deleted loads the list again.
class RoomFilesScreenState : public tamiro::SideListState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit RoomFilesScreenState(QObject *parent = nullptr);
    RoomFilesScreenState(ProviderContainer *container, qint64 roomId, QObject *parent = nullptr);
    ~RoomFilesScreenState() override;

    // Rows: attachmentId, name, sizeText, isImage (the MIME type names an image, any case),
    // kind (image, pdf, text, code or other).
    static QVariantMap fileRow(const MessageAttachment &attachment);

    Q_INVOKABLE void open(qint64 attachmentId);

signals:
    void attachmentRequested(const QString &name, const QString &kind, const QString &url);

protected:
    void onStart() override;
    void onRoomEvent(const RealtimeEvent &event) override;

private:
    QList<MessageAttachment> m_files;
    Subscription m_list;
};

} // namespace tamiro
