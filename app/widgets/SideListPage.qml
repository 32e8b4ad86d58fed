import QtQuick
import QtQuick.Controls
import Tamiro

// The frame of a room's side view (tasks, pinned messages, files): a white title bar with a
// back arrow and the title (and, when given, a control beneath it), then the body in one of its
// states: a progress ring while loading, the error text, the empty text in grey, or the list
// this page is given as its content.
Rectangle {
    id: page

    property string title
    property string emptyText
    // The view-model (a SideListState): loading, errorText, empty.
    property var listState: null
    // Beneath the title, e.g. a filter.
    property Component headerExtra: null
    default property alias content: body.data
    readonly property alias snackbar: snackbar
    readonly property bool showsList: listState !== null && !listState.loading
                                      && listState.errorText === "" && !listState.empty

    signal backRequested()

    color: Theme.pageBackground

    Rectangle {
        id: bar
        width: parent.width
        height: titleRow.height + (extra.item ? extra.item.height + 10 : 0) + 1
        color: "white"
        z: 1

        Item {
            id: titleRow
            width: parent.width
            height: 56
            ActIcon {
                id: back
                objectName: "backButton"
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                iconName: "chat-back"
                tooltip: "戻る"
                onClicked: page.backRequested()
            }
            Text {
                objectName: "pageTitle"
                anchors.left: back.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: page.title
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 17
                font.bold: true
            }
        }
        Loader {
            id: extra
            anchors.top: titleRow.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: page.headerExtra
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.divider
        }
    }

    Item {
        id: area
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            id: body
            anchors.fill: parent
            visible: page.showsList
        }
        BusyIndicator {
            objectName: "loadingRing"
            anchors.centerIn: parent
            running: visible
            visible: page.listState !== null && page.listState.loading
        }
        Text {
            objectName: "errorText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 48)
            visible: page.listState !== null && page.listState.errorText !== ""
            text: page.listState ? page.listState.errorText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
            font.pixelSize: 14
        }
        Text {
            objectName: "emptyText"
            anchors.centerIn: parent
            visible: page.listState !== null && page.listState.empty
            text: page.emptyText
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: 14
        }
    }

    Snackbar {
        id: snackbar
    }
}
