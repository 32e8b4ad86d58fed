import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"

// "/rooms/<id>/pinned": the room's pinned messages; tapping one goes back to the conversation
// and brings that message into view.
SideListPage {
    id: root

    property double roomId: 0
    // The application's router, when the shell hands it over; otherwise the one of the
    // application scope is used.
    property var router: null
    property PinnedScreenState viewModel: PinnedScreenState {
        roomId: root.roomId
    }
    readonly property alias listView: list

    function navigate(location) {
        if (root.router)
            root.router.go(location)
        else
            ChatSupport.navigate(location)
    }

    objectName: "pinnedScreen"
    title: "ピン留め"
    emptyText: "ピン留めされたメッセージはありません"
    listState: viewModel
    onBackRequested: navigate("/rooms/" + root.roomId)

    ListView {
        id: list
        objectName: "pinnedList"
        anchors.fill: parent
        topMargin: 12
        bottomMargin: 12
        leftMargin: 12
        rightMargin: 12
        spacing: 6
        clip: true
        model: root.viewModel.rows
        delegate: PinnedCard {
            width: ListView.view.width - 24
            authorName: model.authorName
            avatarUrl: model.avatarUrl
            bodyText: model.bodyText
            pinnedText: model.pinnedText
            onClicked: root.viewModel.open(model.messageId)
        }
    }
}
