import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro

// A date picker and then a time picker in one modal popup: first a month calendar (only the
// days within the state's range can be chosen, today at first), then hour and minute (the
// current time of day at first). `picked` gives the local date-time; cancelling either step
// gives `cancelled` and changes nothing.
Popup {
    id: picker

    readonly property DateTimePickerState pickerState: DateTimePickerState {}
    // "date" or "time"
    property string step: "date"
    readonly property var calendarLocale: Qt.locale("ja_JP")

    signal picked(var dateTime)
    signal cancelled()

    function start() {
        picker.pickerState.reset()
        picker.step = "date"
        picker.open()
    }
    function cancel() {
        picker.close()
    }

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: 320
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (step !== "done") cancelled()

    background: Rectangle {
        radius: 12
        color: "white"
    }

    contentItem: Column {
        spacing: 10

        // --- the day ---------------------------------------------------------------------------
        Column {
            objectName: "dateStep"
            visible: picker.step === "date"
            width: parent.width
            spacing: 6

            Text {
                text: "日付を選択"
                color: Theme.secondaryText
                font.pixelSize: 12
            }
            Text {
                objectName: "chosenDate"
                text: picker.pickerState.dateTitle
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 20
                font.bold: true
            }
            Item {
                width: parent.width
                height: 32
                ActIcon {
                    objectName: "previousMonth"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: picker.pickerState.canShowPrevious
                    opacity: enabled ? 1 : 0.3
                    iconName: "chevron_right"
                    rotation: 180
                    tooltip: "前の月"
                    onClicked: picker.pickerState.showPreviousMonth()
                }
                Text {
                    objectName: "monthTitle"
                    anchors.centerIn: parent
                    text: picker.pickerState.monthTitle
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                ActIcon {
                    objectName: "nextMonth"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    enabled: picker.pickerState.canShowNext
                    opacity: enabled ? 1 : 0.3
                    iconName: "chevron_right"
                    tooltip: "次の月"
                    onClicked: picker.pickerState.showNextMonth()
                }
            }
            DayOfWeekRow {
                width: parent.width
                locale: picker.calendarLocale
                delegate: Text {
                    text: model.narrowName
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: Theme.secondaryText
                    font.pixelSize: 12
                }
            }
            MonthGrid {
                id: grid
                objectName: "monthGrid"
                width: parent.width
                // Six weeks of rows; the grid shares its height out among them.
                height: 6 * 36
                year: picker.pickerState.year
                month: picker.pickerState.month - 1
                locale: picker.calendarLocale
                delegate: AbstractButton {
                    id: day
                    objectName: "day-" + model.year + "-" + (model.month + 1) + "-" + model.day
                    readonly property bool inMonth: model.month === grid.month
                    readonly property bool chosen: {
                        picker.pickerState.date
                        return picker.pickerState.isChosen(model.year, model.month + 1, model.day)
                    }
                    implicitHeight: 34
                    visible: inMonth
                    enabled: inMonth && picker.pickerState.isSelectable(model.year, model.month + 1, model.day)
                    onClicked: picker.pickerState.select(model.year, model.month + 1, model.day)
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 32
                        height: 32
                        radius: 16
                        color: day.chosen ? Theme.accent
                             : day.hovered && day.enabled ? Qt.rgba(0, 0, 0, 0.06) : "transparent"
                        border.width: model.today && !day.chosen ? 1 : 0
                        border.color: Theme.accent
                    }
                    contentItem: Text {
                        text: model.day
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: day.chosen ? "white" : day.enabled ? Theme.text : Theme.hintText
                        font.pixelSize: 13
                    }
                }
            }
        }

        // --- the time --------------------------------------------------------------------------
        Column {
            objectName: "timeStep"
            visible: picker.step === "time"
            width: parent.width
            spacing: 10

            Text {
                text: "時刻を選択"
                color: Theme.secondaryText
                font.pixelSize: 12
            }
            Text {
                text: picker.pickerState.dateTitle
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 16
                font.bold: true
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                SpinBox {
                    objectName: "hourBox"
                    from: 0
                    to: 23
                    editable: true
                    value: picker.pickerState.hour
                    onValueModified: picker.pickerState.hour = value
                    textFromValue: function(v) { return (v < 10 ? "0" : "") + v }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    color: Theme.text
                    font.pixelSize: 20
                }
                SpinBox {
                    objectName: "minuteBox"
                    from: 0
                    to: 59
                    editable: true
                    value: picker.pickerState.minute
                    onValueModified: picker.pickerState.minute = value
                    textFromValue: function(v) { return (v < 10 ? "0" : "") + v }
                }
            }
        }

        Row {
            anchors.right: parent.right
            spacing: 8
            DialogButton {
                objectName: "pickerCancel"
                text: "キャンセル"
                onClicked: picker.cancel()
            }
            DialogButton {
                objectName: "pickerOk"
                text: "OK"
                filled: true
                onClicked: {
                    if (picker.step === "date") {
                        picker.step = "time"
                    } else {
                        picker.step = "done"
                        const chosen = picker.pickerState.chosen()
                        picker.close()
                        picker.picked(chosen)
                    }
                }
            }
        }
    }
}
