import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A snapshot over the whole window on black: the title "snapshot" and the picture, centred, to zoom with the
// wheel or a pinch and to pan by dragging; a broken-image icon when it cannot be decoded.
Popup {
    id: root
    objectName: "imagePreviewScreen"

    property AppTexts texts: AppShell.texts
    property url source
    readonly property bool showsPicture: picture.status === Image.Ready
    readonly property alias picture: picture

    function show(url) {
        picture.scale = 1
        picture.x = 0
        picture.y = 0
        root.source = url
        open()
    }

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
    background: Rectangle { color: "black" }
    onClosed: root.source = ""

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        PageTitleBar {
            Layout.fillWidth: true
            title: root.texts.t("snapshot", root.texts.language)
            backName: "imagePreviewBack"
            onBackClicked: root.close()
        }
        Item {
            id: viewport
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            Image {
                id: picture
                objectName: "imagePreviewPicture"
                width: viewport.width
                height: viewport.height
                source: root.source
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
                objectName: "imagePreviewWheel"
                target: picture
                enabled: root.showsPicture
                property: "scale"
                targetScaleMultiplier: 1.2
                targetTransformAroundCursor: true
            }
            SvgPicture {
                objectName: "imagePreviewBroken"
                visible: picture.status === Image.Error
                anchors.centerIn: parent
                width: 120
                height: 120
                source: ":/assets/icons/broken_image.svg"
                color: "#9E9E9E"
            }
        }
    }
}
