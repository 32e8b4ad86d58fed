import QtQuick
import QtQuick.Controls
import QtQuick.Pdf
import Tamiro

// A PDF's pages stacked from top to bottom, 10 pixels apart, on near-white sheets with a soft
// shadow; zoomable from 1x (the page as wide as the view) to 20x with Ctrl and the wheel or a
// pinch. Only the pages in and near the view exist, so only they are rendered and held.
Item {
    id: preview

    property AttachmentViewerState viewModel
    property real zoom: 1
    readonly property real maxZoom: 20
    readonly property real margin: 16
    readonly property real pageWidth: Math.max(1, (width - 2 * margin) * zoom)
    // Past this the page image is scaled rather than rendered bigger: a page rendered at 20x the
    // view's width would take gigabytes.
    readonly property int maxRenderWidth: 4096

    function zoomTo(value, center) {
        const next = Math.max(1, Math.min(maxZoom, value))
        const c = center || Qt.point(pages.width / 2, pages.height / 2)
        const factor = next / zoom
        const x = (pages.contentX + c.x) * factor - c.x
        const y = (pages.contentY + c.y) * factor - c.y
        zoom = next
        pages.contentX = Math.max(0, x)
        pages.contentY = Math.max(0, y)
        pages.returnToBounds()
    }

    clip: true

    PdfDocument {
        id: pdf
        source: preview.viewModel ? preview.viewModel.localFile : ""
        // PdfDocument.Error names the error codes in QML, not the status.
        readonly property bool failed: status === 4
        onFailedChanged: {
            if (failed && preview.viewModel)
                preview.viewModel.reportPdfError(error)
        }
    }

    ListView {
        id: pages
        objectName: "pdfPages"
        anchors.fill: parent
        visible: pdf.status === PdfDocument.Ready
        model: pdf.status === PdfDocument.Ready ? pdf.pageCount : 0
        spacing: 10
        topMargin: preview.margin
        bottomMargin: preview.margin
        contentWidth: preview.pageWidth + 2 * preview.margin
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: false
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        delegate: Item {
            id: slot
            required property int index
            readonly property size points: pdf.pagePointSize(index)
            width: preview.pageWidth + 2 * preview.margin
            height: points.width > 0 ? preview.pageWidth * points.height / points.width
                                     : preview.pageWidth * 1.414

            Rectangle {
                // The soft shadow under the sheet.
                x: preview.margin + 2
                y: 3
                width: preview.pageWidth
                height: slot.height
                radius: 2
                color: Qt.rgba(0, 0, 0, 0.35)
            }
            Rectangle {
                objectName: "pdfPage"
                x: preview.margin
                width: preview.pageWidth
                height: slot.height
                color: "#FAFAFA"

                PdfPageImage {
                    id: page
                    objectName: "pdfPageImage"
                    anchors.fill: parent
                    document: pdf
                    source: pdf.source
                    currentFrame: slot.index
                    asynchronous: true
                    cache: false
                    sourceSize.width: Math.min(parent.width, preview.maxRenderWidth)
                    fillMode: Image.Stretch
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    running: page.status === Image.Loading
                    visible: running
                }
            }
        }
    }

    WheelHandler {
        target: null
        acceptedModifiers: Qt.ControlModifier
        onWheel: event => preview.zoomTo(preview.zoom * Math.pow(1.2, event.angleDelta.y / 120),
                                         Qt.point(point.position.x, point.position.y))
    }
    PinchHandler {
        target: null
        property real startZoom: 1
        onActiveChanged: if (active) startZoom = preview.zoom
        onActiveScaleChanged: preview.zoomTo(startZoom * activeScale, centroid.position)
    }

    BusyIndicator {
        objectName: "pdfProgress"
        anchors.centerIn: parent
        palette.dark: "white"
        running: pdf.status === PdfDocument.Loading
        visible: running
    }
    Text {
        objectName: "pdfError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: pdf.failed
        text: "PDF を 表示できません: " + pdf.error
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "#BDBDBD"
        font.pointSize: 13
    }
}
