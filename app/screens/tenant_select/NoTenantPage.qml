import QtQuick
import Tamiro
import "../../widgets"

// "/no-tenant": a signed-in user who belongs to no tenant.
Rectangle {
    color: Theme.pageBackground

    WindowsCaptionBar {
        anchors.fill: parent

        Text {
            objectName: "message"
            anchors.fill: parent
            anchors.margins: 24
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            text: "所属するテナントがありません。\n管理者にお問い合わせください。"
            color: Theme.text
            font.pixelSize: 14
        }
    }
}
