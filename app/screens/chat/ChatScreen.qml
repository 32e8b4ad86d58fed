import QtQuick
import QtQuick.Controls
import Tamiro
import "../../widgets"
import "../room_admin"
import "../attachment/attachment_viewer.js" as Viewer

// "/rooms/<id>": one room's conversation. The header, the timeline (newest at the bottom,
// growing upwards, older pages fetched near the top), the quote strip, who is typing, and the
// composer. The view-model does the work; this lays it out and forwards what the user does.
Rectangle {
    id: root

    property double roomId: 0 // ids are 64-bit: a QML int would cut them at 2^31
    property double messageId: 0
    // The application's router, when the shell hands it over; otherwise the one of the
    // application scope is used.
    property var router: null
    property ChatScreenState viewModel: ChatScreenState {
        roomId: root.roomId
        messageId: root.messageId
    }

    // The header asked for the members or group settings; this screen opens their panels.
    signal membersRequested(var roomDetail)
    signal settingsRequested(var roomDetail)
    // A notice that outlives this screen (the group was deleted), for whoever hosts it.
    signal notice(string text, int durationMs)

    readonly property alias timelineView: list
    readonly property alias snackbarItem: snackbar
    readonly property alias adminSheets: adminSheets

    color: "white"

    function navigate(location) {
        if (!location)
            return
        if (root.router)
            root.router.go(location)
        else
            ChatSupport.navigate(location)
    }
    function openPollDialog() {
        if (!root.pollDialog)
            root.pollDialog = pollDialogComponent.createObject(root)
        root.pollDialog.openFresh()
    }
    function showSnackbar(text, duration) {
        snackbar.show(text, duration || 0)
    }

    // Keeps the view-model's layout in step with the window (wide from 800 pixels).
    Binding {
        target: root.viewModel.header
        property: "wide"
        value: (root.Window.window ? root.Window.window.width : root.width) >= 800
    }

    Component.onCompleted: root.viewModel.start()
    onMembersRequested: adminSheets.openMembers()
    onSettingsRequested: adminSheets.openSettings()

    Connections {
        target: root.viewModel
        function onNotice(text, durationMs) { root.showSnackbar(text, durationMs) }
        function onPollDialogRequested() { root.openPollDialog() }
        function onScrollToRowRequested(row, animated) { list.scrollToRow(row, animated) }
    }

    PresenceWatcher {
        id: presenceWatcher
    }

    ChatHeader {
        id: header
        objectName: "chatHeader"
        width: parent.width
        chat: root.viewModel.header
        onNavigateRequested: location => root.navigate(location)
        onMenuEntryChosen: value => {
            if (value === "poll")
                root.openPollDialog()
            else if (value === "members")
                root.membersRequested(root.viewModel.header.roomDetail)
            else if (value === "settings")
                root.settingsRequested(root.viewModel.header.roomDetail)
        }
        onMembersRequested: root.membersRequested(root.viewModel.header.roomDetail)
        onSettingsRequested: root.settingsRequested(root.viewModel.header.roomDetail)
    }

    Item {
        id: messageArea
        objectName: "messageArea"
        anchors.top: header.bottom
        anchors.bottom: bottomPanel.top
        width: parent.width
        clip: true

        BusyIndicator {
            objectName: "loadingIndicator"
            anchors.centerIn: parent
            running: root.viewModel.loading
            visible: root.viewModel.loading
        }

        Text {
            objectName: "emptyText"
            anchors.centerIn: parent
            visible: !root.viewModel.loading && list.count === 0
            text: "まだメッセージはありません"
            color: Theme.secondaryText
            font.pixelSize: 14
        }

        ListView {
            id: list
            objectName: "timeline"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            topMargin: 8
            bottomMargin: 8
            visible: !root.viewModel.loading && count > 0
            verticalLayoutDirection: ListView.BottomToTop
            model: root.viewModel.timeline
            reuseItems: false
            cacheBuffer: 400
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                onPressedChanged: if (pressed) list.anchoredRow = -1
            }

            delegate: TimelineRow {
                width: ListView.view.width
                chat: root.viewModel
                presence: presenceWatcher
                onAttachmentOpened: attachment => Viewer.openAttachment(root, attachment)
            }

            // At the top (the oldest end): the progress row of an older page.
            footer: Item {
                width: ListView.view.width
                height: root.viewModel.loadingOlder ? 40 : 0
                BusyIndicator {
                    objectName: "olderProgress"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    running: root.viewModel.loadingOlder
                    visible: running
                }
            }

            // The row a jump brought into view, kept there while its highlight shows: an older
            // page that arrives meanwhile (the jump may well land near the oldest row) grows the
            // list above it, and the view would otherwise keep its offset rather than the row.
            // Let go when the user scrolls or the highlight ends; -1 when none.
            property int anchoredRow: -1

            // Within 80 pixels of the oldest loaded row, ask for the page before it. Not while a
            // jump's scroll animation runs: its end point would be stale once the page lands.
            function maybeLoadOlder() {
                if (root.viewModel.loading || !root.viewModel.hasMore || root.viewModel.loadingOlder || count === 0)
                    return
                if (scrollAnimation.running)
                    return
                const fromTop = contentY - originY + topMargin
                if (fromTop <= 80)
                    root.viewModel.loadOlder()
            }
            property bool repositioning: false
            function keepAnchoredRow() {
                if (anchoredRow < 0 || anchoredRow >= count || scrollAnimation.running || repositioning)
                    return
                // Positioning lays rows out, which changes the content height again.
                repositioning = true
                positionViewAtIndex(anchoredRow, ListView.Center)
                repositioning = false
            }
            onContentYChanged: maybeLoadOlder()
            onContentHeightChanged: {
                keepAnchoredRow()
                Qt.callLater(maybeLoadOlder)
            }
            onCountChanged: {
                keepAnchoredRow()
                Qt.callLater(maybeLoadOlder)
            }
            onMovementStarted: anchoredRow = -1

            // New messages come in at row 0 and push the anchored row up by as many.
            Connections {
                target: list.model
                function onRowsInserted(parent, first, last) {
                    if (list.anchoredRow >= 0 && first <= list.anchoredRow)
                        list.anchoredRow += last - first + 1
                }
                function onModelReset() { list.anchoredRow = -1 }
            }
            Connections {
                target: root.viewModel
                function onHighlightedMessageIdChanged() {
                    if (root.viewModel.highlightedMessageId === 0)
                        list.anchoredRow = -1
                }
            }

            function scrollToRow(row, animated) {
                if (row < 0 || row >= count)
                    return
                anchoredRow = -1
                scrollAnimation.stop()
                anchoredRow = row
                const from = contentY
                positionViewAtIndex(row, ListView.Center)
                const to = contentY
                if (animated && from !== to) {
                    contentY = from
                    scrollAnimation.from = from
                    scrollAnimation.to = to
                    scrollAnimation.start()
                }
            }
            NumberAnimation {
                id: scrollAnimation
                target: list
                property: "contentY"
                duration: 350
                easing.type: Easing.OutCubic
                // Land on the row itself (rows drawn on the way may have changed the estimate it
                // started from), then let the near-top rule have its say.
                onStopped: {
                    list.keepAnchoredRow()
                    Qt.callLater(list.maybeLoadOlder)
                }
            }
        }
    }

    Column {
        id: bottomPanel
        anchors.bottom: parent.bottom
        width: parent.width

        QuotePreview {
            objectName: "quotePreview"
            visible: root.viewModel.hasQuoteTarget
            width: parent.width
            text: {
                const target = root.viewModel.quoteTarget
                if (!target)
                    return ""
                const author = target.user ? target.user.name : ""
                const body = target.body !== undefined && target.body !== null ? target.body : ""
                return author + ": " + body
            }
            onCloseRequested: root.viewModel.clearQuoteTarget()
        }

        TypingIndicator {
            objectName: "typingIndicator"
            width: parent.width
            roomId: root.roomId
            ownUserId: root.viewModel.selfUserId
        }

        MessageComposer {
            id: composer
            objectName: "composer"
            width: parent.width
            composer: root.viewModel.composer
            onPollRequested: root.openPollDialog()
            onToastRequested: text => root.showSnackbar(text, 2000)
        }
    }

    Snackbar {
        id: snackbar
        objectName: "snackbar"
        anchors.bottom: bottomPanel.top
        anchors.bottomMargin: 12
        z: 10
    }

    // Below 800 pixels a swipe from the left edge goes back: DMs to "/dm", others to "/rooms".
    SwipeBackOverlay {
        objectName: "swipeBack"
        enabled: !root.viewModel.header.wide
        onBack: root.navigate(root.viewModel.header.backTarget)
    }

    // Made the first time it is asked for: opening the conversation does not wait for it.
    property PollDialog pollDialog: null
    Component {
        id: pollDialogComponent
        PollDialog {
            objectName: "pollDialog"
            onCreated: (question, options, multiple) => root.viewModel.createPoll(question, options, multiple)
        }
    }

    RoomAdminSheets {
        id: adminSheets
        roomId: root.roomId
        onNotice: (text, durationMs) => root.showSnackbar(text, durationMs)
        onLeavingNotice: (text, durationMs) => root.notice(text, durationMs)
    }
}
