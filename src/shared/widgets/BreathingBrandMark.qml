import QtQuick
import Velmora.Features

// A brand mark (with shadow, no frame) that slowly grows and shrinks: 1.8 s each way, eased; while shown and
// someone is at the window (DecorativeMotion), then it ends its breath and rests.
Item {
    id: root
    property real size: 124

    implicitWidth: size
    implicitHeight: size

    BrandMark {
        id: mark
        anchors.centerIn: parent
        size: root.size
        withShadow: true
        SequentialAnimation on scale {
            running: root.visible && DecorativeMotion.running
            alwaysRunToEnd: true
            loops: Animation.Infinite
            NumberAnimation { from: 0.985; to: 1.035; duration: 1800; easing.type: Easing.InOutCubic }
            NumberAnimation { from: 1.035; to: 0.985; duration: 1800; easing.type: Easing.InOutCubic }
        }
    }
}
