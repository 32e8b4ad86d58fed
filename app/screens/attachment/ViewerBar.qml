import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl

// The viewer's black title bar: back, the file name, and the save and share buttons (enabled
// once the file is there).
Rectangle {
    id: bar

    property string title
    property bool actionsEnabled: false

    signal backRequested()
    signal saveRequested()
    signal shareRequested()

    height: 56
    color: "black"

    component BarButton: AbstractButton {
        id: button
        property string iconName
        property string tooltip
        implicitWidth: 40
        implicitHeight: 40
        hoverEnabled: true
        ToolTip.visible: hovered && tooltip !== ""
        ToolTip.text: tooltip
        ToolTip.delay: 400
        background: Rectangle {
            radius: 20
            color: button.down ? Qt.rgba(1, 1, 1, 0.2)
                 : button.hovered ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        }
        contentItem: Item {
            IconImage {
                anchors.centerIn: parent
                source: "qrc:/qt/qml/Tamiro/assets/icons/" + button.iconName + ".svg"
                sourceSize: Qt.size(22, 22)
                color: button.enabled ? "white" : "#666666"
            }
        }
    }

    BarButton {
        id: back
        objectName: "viewerBack"
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "chat-back"
        tooltip: "戻る"
        onClicked: bar.backRequested()
    }
    Text {
        objectName: "viewerTitle"
        anchors.left: back.right
        anchors.leftMargin: 8
        anchors.right: actions.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        color: "white"
        font.pointSize: 14
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        BarButton {
            objectName: "viewerSave"
            iconName: "chat-download"
            tooltip: "ダウンロード"
            enabled: bar.actionsEnabled
            onClicked: bar.saveRequested()
        }
        BarButton {
            objectName: "viewerShare"
            iconName: "share"
            tooltip: "共有"
            enabled: bar.actionsEnabled
            onClicked: bar.shareRequested()
        }
    }
}
