import QtQuick
import Velmora.Features

// A 42-pixel strip at one edge of a tab bar: a chevron over a gradient into the surface colour. Lets every touch
// through (it has no input handlers).
Item {
    id: root
    property bool leftEdge: true

    Rectangle {
        width: 42
        height: parent.height
        x: root.leftEdge ? 0 : parent.width - width
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.leftEdge ? Theme.surface : Theme.withOpacity(Theme.surface, 0) }
            GradientStop { position: 1; color: root.leftEdge ? Theme.withOpacity(Theme.surface, 0) : Theme.surface }
        }
        SvgPicture {
            anchors.centerIn: parent
            width: 28
            height: 28
            source: root.leftEdge ? ":/assets/icons/chevron_left.svg" : ":/assets/icons/chevron_right.svg"
            color: Theme.primary
        }
    }
}
