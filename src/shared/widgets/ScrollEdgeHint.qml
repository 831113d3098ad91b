import QtQuick
import Velmora.Features

// A strip at one edge of a tab bar, as wide as the bar's inset there: a chevron on the surface colour, beside the
// tabs, never over them. Lets every touch through (it has no input handlers).
Item {
    id: root
    property bool leftEdge: true
    property real edgeWidth: 32

    Rectangle {
        id: strip
        width: root.edgeWidth
        height: parent.height
        x: root.leftEdge ? 0 : parent.width - width
        color: Theme.surface
        SvgPicture {
            anchors.centerIn: parent
            width: 24
            height: 24
            source: root.leftEdge ? ":/assets/icons/chevron_left.svg" : ":/assets/icons/chevron_right.svg"
            color: Theme.primary
        }
    }
}
