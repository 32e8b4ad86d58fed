import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Tamiro
import "../../widgets"

// Writing a new poll: a question, two to ten options and whether several may be chosen.
// "作成" validates and gives the poll through `created`; any other way out gives nothing.
Dialog {
    id: dialog

    readonly property PollDialogState form: PollDialogState {
        onAccepted: (question, options, multiple) => {
            dialog.close()
            dialog.created(question, options, multiple)
        }
    }

    signal created(string question, var options, bool multiple)

    // Opens with an empty form.
    function openFresh() {
        form.reset()
        open()
    }

    title: "アンケート作成"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 20
    topPadding: 8
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)

    background: Rectangle {
        radius: Theme.cardRadius
        color: Theme.surface
    }
    header: Text {
        objectName: "pollDialogTitle"
        text: dialog.title
        textFormat: Text.PlainText
        color: Theme.text
        font.pixelSize: 17
        font.bold: true
        leftPadding: 20
        topPadding: 20
        bottomPadding: 4
    }

    contentItem: Flickable {
        id: flick
        implicitWidth: 320
        implicitHeight: formColumn.implicitHeight
        contentHeight: formColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: formColumn
            width: 320
            spacing: 10

            LabeledField {
                objectName: "questionField"
                width: parent.width
                label: "質問"
                text: dialog.form.question
                maximumLength: dialog.form.maxQuestionLength
                onEdited: value => dialog.form.question = value
            }

            Repeater {
                objectName: "optionRepeater"
                model: dialog.form.optionCount
                Row {
                    id: optionRow
                    required property int index
                    objectName: "optionRow_" + index
                    width: formColumn.width
                    spacing: 4
                    LabeledField {
                        objectName: "optionField_" + optionRow.index
                        width: parent.width - removeButton.width - 4
                        label: "選択肢 " + (optionRow.index + 1)
                        text: dialog.form.options[optionRow.index] || ""
                        maximumLength: dialog.form.maxOptionLength
                        onEdited: value => dialog.form.setOption(optionRow.index, value)
                    }
                    ActIcon {
                        id: removeButton
                        objectName: "removeOption_" + optionRow.index
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        iconName: "chat-close"
                        enabled: dialog.form.canRemoveOption
                        opacity: enabled ? 1 : 0.35
                        onClicked: dialog.form.removeOption(optionRow.index)
                    }
                }
            }

            AbstractButton {
                id: addButton
                objectName: "addOptionButton"
                enabled: dialog.form.canAddOption
                implicitHeight: 32
                implicitWidth: addRow.implicitWidth + 16
                hoverEnabled: true
                onClicked: dialog.form.addOption()
                background: Rectangle {
                    radius: 6
                    color: addButton.hovered && addButton.enabled ? Qt.rgba(0, 0, 0, 0.04) : "transparent"
                }
                contentItem: Item {
                    Row {
                        id: addRow
                        anchors.centerIn: parent
                        spacing: 4
                        opacity: addButton.enabled ? 1 : 0.4
                        IconImage {
                            anchors.verticalCenter: parent.verticalCenter
                            source: "qrc:/qt/qml/Tamiro/assets/icons/chat-add.svg"
                            sourceSize: Qt.size(16, 16)
                            color: Theme.textButton
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: "選択肢を追加"
                            color: Theme.textButton
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: 36
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "複数選択を許可"
                    color: Theme.text
                    font.pixelSize: 14
                }
                Switch {
                    id: multipleSwitch
                    objectName: "multipleSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: dialog.form.multiple
                    onToggled: dialog.form.multiple = checked
                }
            }

            Text {
                objectName: "pollError"
                visible: text !== ""
                width: parent.width
                text: dialog.form.error
                textFormat: Text.PlainText
                color: Theme.danger
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        rightPadding: 20
        bottomPadding: 16
        topPadding: 4
        DialogButton {
            objectName: "createButton"
            text: "作成"
            filled: true
            onClicked: dialog.form.submit()
        }
        DialogButton {
            objectName: "cancelButton"
            text: "キャンセル"
            onClicked: dialog.close()
        }
    }
}
