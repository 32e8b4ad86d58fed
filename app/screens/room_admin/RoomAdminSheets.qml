import QtQuick

// The conversation's administration panels, made when asked for and gone when closed: the
// group settings and the member list of the room.
Item {
    id: host

    property double roomId: 0
    // The panel open now (tests), or null.
    property var openSheet: null

    // A notice for the conversation's own snackbar.
    signal notice(string text, int durationMs)
    // A notice that outlives the conversation (the room is gone).
    signal leavingNotice(string text, int durationMs)

    function openSettings() {
        show(settingsComponent)
    }
    function openMembers() {
        show(membersComponent)
    }
    function show(component) {
        if (openSheet || roomId <= 0)
            return
        openSheet = component.createObject(host, { "roomId": host.roomId })
        openSheet.open()
    }
    function release(sheet) {
        if (openSheet === sheet)
            openSheet = null
        sheet.destroy()
    }

    Component {
        id: settingsComponent
        GroupSettingsSheet {
            id: settings
            objectName: "groupSettingsSheet"
            onFinished: (text, leavesRoom) => {
                if (leavesRoom)
                    host.leavingNotice(text, 4000)
                else
                    host.notice(text, 4000)
            }
            onClosed: host.release(settings)
        }
    }
    Component {
        id: membersComponent
        MembersSheet {
            id: members
            objectName: "membersSheet"
            onFinished: text => host.notice(text, 4000)
            onClosed: host.release(members)
        }
    }
}
