import QtQuick
import QtQuick.Controls.impl
import Tamiro
import "sidebar_palette.js" as Palette

// One group list of the sidebar (favourites or the others) in its own order. A row is dragged
// by the grip that shows while the pointer is over it; dropping it saves the new order.
Column {
    id: list

    required property SidebarState sidebarState
    required property var model
    property bool favorites: false
    readonly property real rowHeight: 30

    width: parent ? parent.width : 0

    Repeater {
        model: list.model

        delegate: Item {
            id: draggable

            required property int index
            required property var roomId
            required property string displayName
            required property bool selected
            required property bool hasUnread
            required property bool favorite
            required property bool muted
            required property bool showBadge
            required property string badgeText

            property real dragOffset: 0
            readonly property bool dragging: grip.active

            objectName: "group-" + roomId
            width: list.width
            height: list.rowHeight
            z: dragging ? 10 : 0

            // Where the row would land, counted before it is taken out (0 to count).
            function dropIndex() {
                let target = draggable.index + Math.round(draggable.dragOffset / list.rowHeight)
                target = Math.max(0, Math.min(list.model.count - 1, target))
                return target > draggable.index ? target + 1 : target
            }

            Rectangle {
                objectName: "dragShadow"
                visible: draggable.dragging
                anchors.fill: row
                anchors.margins: 6
                anchors.topMargin: 9
                anchors.bottomMargin: 1
                radius: 6
                color: "#000000"
                opacity: 0.35
                transform: Translate { y: draggable.dragOffset }
            }

            RoomRowBase {
                id: row
                width: parent.width
                height: parent.height
                label: draggable.displayName
                selected: draggable.selected
                hasUnread: draggable.hasUnread
                favorite: draggable.favorite
                muted: draggable.muted
                showBadge: draggable.showBadge
                badgeText: draggable.badgeText
                raised: draggable.dragging
                scale: draggable.dragging ? 1.02 : 1.0
                transform: Translate { y: draggable.dragOffset }
                Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
                onTapped: list.sidebarState.openRoom(draggable.roomId)

                Text {
                    anchors.centerIn: parent
                    text: "#"
                    color: row.foreground
                    font.pixelSize: 14
                    font.bold: true
                }
            }

            // The grip near the left edge; dragging starts only here.
            Item {
                id: handle
                objectName: "dragHandle"
                x: 6
                width: 14
                height: parent.height
                opacity: row.hovered || draggable.dragging ? 0.85 : 0
                transform: Translate { y: draggable.dragOffset }
                Behavior on opacity { NumberAnimation { duration: 100 } }

                IconImage {
                    anchors.centerIn: parent
                    source: "qrc:/qt/qml/Tamiro/assets/icons/drag_indicator.svg"
                    sourceSize: Qt.size(14, 14)
                    color: Palette.lightText
                }
                HoverHandler {
                    cursorShape: draggable.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                }
                DragHandler {
                    id: grip
                    target: null
                    xAxis.enabled: false
                    onTranslationChanged: if (active) draggable.dragOffset = translation.y
                    onActiveChanged: {
                        if (active)
                            return
                        const to = draggable.dropIndex()
                        const from = draggable.index
                        draggable.dragOffset = 0
                        list.sidebarState.moveGroup(list.favorites, from, to)
                    }
                }
            }
        }
    }
}
