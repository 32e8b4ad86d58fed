import QtQuick
import Tamiro

// The running version at the bottom of the settings page ("タミロ v1.0.2+63").
Text {
    objectName: "versionFooter"
    horizontalAlignment: Text.AlignHCenter
    topPadding: 16
    bottomPadding: 16
    color: Theme.secondaryText
    font.pixelSize: 11
}
