import QtQuick
import Tamiro

// The circular user picture: the image when there is one, else the initial (or a fixed label)
// on a coloured disc; a presence dot on the lower right when online or away.
Item {
    id: avatar

    property string name
    property url imageUrl
    property real diameter: 36
    property bool online: false
    property bool away: false
    property string label
    property color backgroundColor: "#CAD2D5"
    property color labelColor: "#3A4649"
    property color ringColor: "white"

    readonly property bool showsImage: imageUrl.toString() !== ""
        && !(picture.item && picture.item.status === RemoteImage.Error)
    readonly property string shownLabel: AvatarStyle.labelText(name, label)

    implicitWidth: diameter
    implicitHeight: diameter
    width: diameter
    height: diameter

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.backgroundColor
        visible: !avatar.showsImage

        Text {
            anchors.centerIn: parent
            text: avatar.shownLabel
            textFormat: Text.PlainText
            color: avatar.labelColor
            font.bold: true
            font.pixelSize: Math.max(1, AvatarStyle.labelPixelSize(avatar.diameter, avatar.label !== ""))
        }
    }

    // Made only for a user with a picture: avatars fill long lists, and most have none.
    Loader {
        id: picture
        anchors.fill: parent
        active: avatar.imageUrl.toString() !== ""
        visible: avatar.showsImage
        sourceComponent: RemoteImage {
            radius: width / 2
            sourceSize: Qt.size(width * Screen.devicePixelRatio, height * Screen.devicePixelRatio)
            source: avatar.imageUrl
        }
    }

    Rectangle {
        objectName: "statusDot"
        readonly property real size: AvatarStyle.statusDotSize(avatar.diameter)
        visible: avatar.online || avatar.away
        width: size
        height: size
        radius: size / 2
        x: avatar.diameter - size
        y: avatar.diameter - size
        color: avatar.away ? "#FBBF24" : "#22C55E"
        border.color: avatar.ringColor
        border.width: AvatarStyle.statusRingWidth(avatar.diameter)
    }
}
