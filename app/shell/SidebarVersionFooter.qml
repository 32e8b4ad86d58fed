import QtQuick
import Tamiro
import "sidebar_palette.js" as Palette

// The running version at the bottom of the sidebar ("v1.0.2+63"); an empty gap while the
// package information is unknown.
Item {
    id: footer

    property string text

    implicitHeight: footer.text.length > 0 ? 22 : 16

    Text {
        objectName: "versionFooter"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: footer.text.length > 0
        text: footer.text
        textFormat: Text.PlainText
        color: Palette.dimText
        font.pixelSize: 10
    }
}
