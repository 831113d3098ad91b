import QtQuick
import Velmora.Features

// A faint rounded tile holding an icon, turned by `angle` (radians) about its centre and moved by `offsetX`,
// `offsetY` from the centre of its parent.
Rectangle {
    id: root
    property string icon
    property color tint
    property real side: 36
    property real offsetX: 0
    property real offsetY: 0
    property real angle: 0

    width: side
    height: side
    x: (parent.width - side) / 2 + offsetX
    y: (parent.height - side) / 2 + offsetY
    rotation: angle * 180 / Math.PI
    radius: Theme.cornerRadius
    color: Theme.withOpacity(tint, 0.14)
    border.width: 1
    border.color: Theme.withOpacity(tint, 0.22)
    antialiasing: true

    SvgPicture {
        anchors.centerIn: parent
        width: root.side * 0.58
        height: root.side * 0.58
        source: root.icon ? ":/assets/icons/" + root.icon + ".svg" : ""
        color: root.tint
    }
}
