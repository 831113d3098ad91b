import QtQuick
import Velmora.Features

// One accent tile: the icon in its colour on a faint tile of that colour.
Rectangle {
    id: root
    property string icon
    property color tint
    property real size: 42

    // Implicit, so that a layout that holds the tile keeps its size.
    implicitWidth: size
    implicitHeight: size
    radius: Theme.cornerRadius
    color: Theme.withOpacity(tint, 0.12)
    border.width: 1
    border.color: Theme.withOpacity(tint, 0.18)

    SvgPicture {
        anchors.centerIn: parent
        width: root.size * 0.52
        height: root.size * 0.52
        source: root.icon ? ":/assets/icons/" + root.icon + ".svg" : ""
        color: root.tint
    }
}
