import QtQuick
import Tamiro
import "../widgets"
import "sidebar_palette.js" as Palette

// A direct message (or group DM) in the sidebar: the partner's small avatar with presence.
RoomRowBase {
    id: dmRow

    property var roomId
    property string avatarUrl
    property bool online: false
    property bool away: false

    objectName: "dm-" + roomId

    UserAvatar {
        objectName: "dmAvatar"
        diameter: 18
        name: dmRow.label
        imageUrl: dmRow.avatarUrl
        online: dmRow.online
        away: dmRow.away
        ringColor: Palette.background
    }
}
