import QtQuick
import Tamiro

// Minimise, maximise/restore and close, left to right.
Row {
    id: buttons

    required property WindowController controller

    height: 28

    CaptionButton {
        objectName: "minimizeButton"
        toolTipText: "最小化"
        glyph: "minimize"
        onActivated: buttons.controller.minimize()
    }
    CaptionButton {
        objectName: "maximizeButton"
        toolTipText: buttons.controller.maximized ? "元 の サイズ に 戻す" : "最大化"
        glyph: buttons.controller.maximized ? "restore" : "maximize"
        glyphSize: buttons.controller.maximized ? 14 : 16
        onActivated: buttons.controller.toggleMaximized()
    }
    CaptionButton {
        objectName: "closeButton"
        toolTipText: "閉じる"
        glyph: "close"
        danger: true
        onActivated: buttons.controller.requestClose()
    }
}
