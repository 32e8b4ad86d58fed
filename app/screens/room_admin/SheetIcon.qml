import QtQuick
import QtQuick.Controls.impl

// An icon of the administration sheets, tinted.
IconImage {
    property string iconName
    property int size: 18
    property color tint: "#3A4649"

    source: iconName !== "" ? "qrc:/qt/qml/Tamiro/assets/icons/" + iconName + ".svg" : ""
    sourceSize: Qt.size(size, size)
    color: tint
}
