import QtQuick
import Velmora.Features

// A round avatar holding an icon in its colour.
Rectangle {
    id: root
    property string icon
    property color tint: Theme.primary
    property color fill: Theme.withOpacity(tint, 0.12)
    property real size: 40

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: fill

    SvgPicture {
        anchors.centerIn: parent
        width: root.size * 0.55
        height: root.size * 0.55
        source: ":/assets/icons/" + root.icon + ".svg"
        color: root.tint
    }
}
