import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// "/rooms/<id>/tasks": the room's tasks with one status filter, a tick per task, pull to
// refresh, and the add button that opens the create dialog.
SideListPage {
    id: root

    property double roomId: 0
    // The application's router, when the shell hands it over; otherwise the one of the
    // application scope is used.
    property var router: null
    property TaskListScreenState viewModel: TaskListScreenState {
        roomId: root.roomId
    }
    readonly property alias listView: list

    function navigate(location) {
        if (root.router)
            root.router.go(location)
        else
            ChatSupport.navigate(location)
    }
    function openCreateDialog() {
        const dialog = createDialog.createObject(root, {
            "roomId": root.roomId, "filter": root.viewModel.filter
        })
        dialog.closed.connect(dialog.destroy)
        dialog.open()
        return dialog
    }

    objectName: "taskListScreen"
    title: "タスク"
    emptyText: "タスクはありません"
    listState: viewModel
    onBackRequested: navigate("/rooms/" + root.roomId)

    headerExtra: Item {
        objectName: "filterSegments"
        implicitWidth: segments.width
        implicitHeight: segments.height
        width: implicitWidth
        height: implicitHeight

        Row {
            id: segments
            Repeater {
                model: [{ label: "未完了", value: "open" }, { label: "完了", value: "done" },
                        { label: "全て", value: "all" }]
                delegate: AbstractButton {
                    id: segment
                    objectName: "segment-" + modelData.value
                    readonly property bool selected: root.viewModel.filter === modelData.value
                    implicitWidth: 96
                    implicitHeight: 32
                    hoverEnabled: true
                    onClicked: root.viewModel.filter = modelData.value
                    background: Item {
                        readonly property color fill: segment.selected ? Theme.accent
                            : segment.hovered ? "#F3F4F6" : "white"
                        Rectangle {
                            anchors.fill: parent
                            radius: index === 1 ? 0 : 16
                            color: parent.fill
                        }
                        // Squares off the inner side of the two outer segments.
                        Rectangle {
                            visible: index !== 1
                            x: index === 0 ? parent.width / 2 : 0
                            width: parent.width / 2
                            height: parent.height
                            color: parent.fill
                        }
                    }
                    contentItem: Text {
                        text: modelData.label
                        textFormat: Text.PlainText
                        color: segment.selected ? "white" : Theme.text
                        font.pixelSize: 13
                        font.weight: segment.selected ? Font.DemiBold : Font.Normal
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
        // The outline and the lines between the segments.
        Rectangle {
            anchors.fill: segments
            radius: 16
            color: "transparent"
            border.color: Theme.inputBorder
        }
        Repeater {
            model: 2
            Rectangle {
                x: (index + 1) * 96
                width: 1
                height: segments.height
                color: Theme.inputBorder
            }
        }
    }

    Connections {
        target: root.viewModel
        function onNotice(text, durationMs) { root.snackbar.show(text, durationMs) }
    }

    ListView {
        id: list
        objectName: "taskList"
        anchors.fill: parent
        topMargin: 12
        bottomMargin: 80
        leftMargin: 12
        rightMargin: 12
        spacing: 6
        clip: true
        model: root.viewModel.rows
        boundsBehavior: Flickable.DragAndOvershootBounds
        // Pulled down far enough and let go: load the list again.
        onDragEnded: if (contentY < -(topMargin + 64)) root.viewModel.refresh()
        header: Item {
            width: ListView.view ? ListView.view.width - 24 : 0
            height: root.viewModel.refreshing ? 40 : 0
            BusyIndicator {
                objectName: "refreshRing"
                anchors.centerIn: parent
                width: 28
                height: 28
                running: root.viewModel.refreshing
                visible: running
            }
        }
        delegate: TaskTile {
            width: ListView.view.width - 24
            taskId: model.taskId
            title: model.title
            done: model.done
            hasAssignee: model.hasAssignee
            assigneeName: model.assigneeName
            assigneeAvatar: model.assigneeAvatar
            dueText: model.dueText
            overdue: model.overdue
            onToggleRequested: root.viewModel.toggle(taskId)
        }
    }

    RoundButton {
        id: addButton
        objectName: "addTaskButton"
        parent: root
        z: 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        width: 56
        height: 56
        hoverEnabled: true
        ToolTip.visible: hovered
        ToolTip.text: "タスク追加"
        ToolTip.delay: 400
        onClicked: root.openCreateDialog()
        background: Rectangle {
            radius: 16
            color: addButton.down ? Qt.darker(Theme.accent, 1.1) : Theme.accent
        }
        contentItem: Item {
            IconImage {
                anchors.centerIn: parent
                source: "qrc:/qt/qml/Tamiro/assets/icons/chat-add.svg"
                sourceSize: Qt.size(24, 24)
                color: "white"
            }
        }
    }

    Component {
        id: createDialog
        TaskCreateDialog {}
    }
}
