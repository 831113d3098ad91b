import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The photo page over the whole window: the file name as title and the picture, centred, to zoom with the wheel
// or a pinch and to pan by dragging; a large broken-image icon when the file is not there.
Popup {
    id: root
    objectName: "attachmentPreviewScreen"

    property AppTexts texts
    property string path
    readonly property string fileName: pageState.fileName
    readonly property bool showsPicture: pageState.exists && picture.status !== Image.Error

    function show(photoPath) {
        root.path = photoPath
        pageState.path = photoPath
        picture.scale = 1
        picture.x = 0
        picture.y = 0
        open()
    }

    TrackerPhotoFile { id: pageState }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 400
    height: parent ? parent.height : 400
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    // A page, not a floating dialog: it is there at once.
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        ToolBar {
            Layout.fillWidth: true
            implicitHeight: 56
            background: Rectangle { color: Theme.appBarBackground }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 16
                ToolButton {
                    objectName: "photoBack"
                    icon.source: "qrc:/assets/icons/arrow_back.svg"
                    onClicked: root.close()
                }
                Label {
                    objectName: "photoTitle"
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: root.fileName
                    elide: Text.ElideMiddle
                    font.pixelSize: Theme.titleLarge
                    color: Theme.surfaceForeground
                }
            }
        }
        Item {
            id: viewport
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            Image {
                id: picture
                objectName: "photoPicture"
                width: viewport.width
                height: viewport.height
                visible: pageState.exists
                source: pageState.exists ? pageState.url : ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
                transformOrigin: Item.Center
            }
            DragHandler {
                target: picture
                enabled: root.showsPicture
            }
            PinchHandler {
                target: picture
                enabled: root.showsPicture
                minimumRotation: 0
                maximumRotation: 0
                minimumScale: 1
                maximumScale: 8
            }
            WheelHandler {
                target: picture
                enabled: root.showsPicture
                property: "scale"
                targetScaleMultiplier: 1.2
                targetTransformAroundCursor: true
            }
            SvgPicture {
                objectName: "photoBroken"
                visible: !root.showsPicture
                anchors.centerIn: parent
                width: 160
                height: 160
                source: ":/assets/icons/broken_image.svg"
                color: Theme.surfaceVariantForeground
            }
        }
    }
}
