// Opens the attachment viewer above everything else in `owner`'s window. Every place that
// lists attachments (the conversation's tiles, a room's file list) opens it through here.
.pragma library

// `attachment` as the message presenter gives it: {name, kind, url, ...}.
function openAttachment(owner, attachment) {
    return openViewer(owner, attachment.name || "", attachment.kind || "", attachment.url || "")
}

function openViewer(owner, fileName, kind, url) {
    const component = Qt.createComponent("qrc:/qt/qml/Tamiro/screens/attachment/AttachmentViewer.qml")
    if (component.status !== 1 /* Component.Ready */) {
        console.warn("[AttachmentViewer] " + component.errorString())
        return null
    }
    const viewer = component.createObject(owner, { "fileName": fileName, "kind": kind, "url": url })
    viewer.open()
    return viewer
}
