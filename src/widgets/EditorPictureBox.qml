import QtQuick
import Velmora.Features

// The editors' picture area: on black, the still in a box of the picture's aspect, centred with a 12-pixel margin,
// the painter layer over it and every pointer gesture taken on that box; the help text under it.
Rectangle {
    id: root

    required property PictureEditorState editor
    property string helpText
    default property alias overlay: box.data

    color: "black"

    Item {
        id: area
        anchors.fill: parent
        anchors.margins: 12
        anchors.bottomMargin: help.height + 24

        Item {
            id: box
            objectName: "pictureBox"
            readonly property real fitWidth: Math.min(area.width, area.height * root.editor.aspect)
            width: fitWidth
            height: fitWidth / root.editor.aspect
            anchors.centerIn: parent

            StillPictureItem {
                anchors.fill: parent
                radius: 12
                bytes: root.editor.pictureBytes
            }

            MouseArea {
                anchors.fill: parent
                z: 1
                preventStealing: true
                onPressed: mouse => root.editor.pointerPressed(Qt.point(mouse.x, mouse.y), Qt.size(width, height))
                onPositionChanged: mouse => root.editor.pointerMoved(Qt.point(mouse.x, mouse.y), Qt.size(width, height))
                onReleased: mouse => root.editor.pointerReleased(Qt.point(mouse.x, mouse.y), Qt.size(width, height))
                onCanceled: root.editor.pointerCancelled()
            }
        }
    }

    Text {
        id: help
        textFormat: Text.PlainText
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        text: root.helpText
        color: "#BDBDBD"
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 14
    }
}
