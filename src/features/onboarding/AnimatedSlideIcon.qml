import QtQuick
import Velmora.Features

// A 112-pixel tile with a large icon that floats up by 7 pixels and back on an eased 1.8 s swing.
Rectangle {
    id: root
    property string icon
    property real lift

    implicitWidth: 112
    implicitHeight: 112
    radius: Theme.cornerRadius
    color: Theme.withOpacity(Theme.primary, 0.10)
    border.width: 1
    border.color: Theme.withOpacity(Theme.primary, 0.16)
    transform: Translate { y: root.lift }

    SequentialAnimation on lift {
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: -7; duration: 1800; easing.type: Easing.InOutCubic }
        NumberAnimation { from: -7; to: 0; duration: 1800; easing.type: Easing.InOutCubic }
    }

    SvgPicture {
        anchors.centerIn: parent
        width: 62
        height: 62
        source: root.icon ? ":/assets/icons/" + root.icon + ".svg" : ""
        color: Theme.primary
    }
}
