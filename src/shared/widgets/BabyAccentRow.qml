pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Features

// Four bobbing accents (crib, night light, heart, speaker). Even ones move between -3 and +3, odd ones between
// -3 and -9, on a linear 2.2 s swing forth and back, while shown and someone is at the window (DecorativeMotion):
// a row left alone ends its swing and rests.
Item {
    id: root
    property bool compact: false
    property real swing

    readonly property real iconSize: compact ? 34 : 42
    readonly property real gap: compact ? 8 : 12
    // One line when there is room; in a narrower box the accents wrap (Flow keeps one spacing both ways).
    readonly property real lineWidth: 4 * iconSize + 3 * gap
    implicitWidth: lineWidth
    implicitHeight: flow.implicitHeight + 12

    SequentialAnimation on swing {
        running: root.visible && DecorativeMotion.running
        alwaysRunToEnd: true
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 2200 }
        NumberAnimation { from: 1; to: 0; duration: 2200 }
    }

    Flow {
        id: flow
        width: root.width > 0 ? Math.min(root.width, root.lineWidth) : root.lineWidth
        anchors.horizontalCenter: parent.horizontalCenter
        y: 9
        spacing: root.gap
        Repeater {
            model: [
                { icon: "crib", tint: Theme.primary },
                { icon: "nightlight", tint: "#D89A8F" },
                { icon: "favorite", tint: "#E7A6A6" },
                { icon: "volume_up", tint: Theme.tertiary }
            ]
            BabyAccentIcon {
                id: accent
                required property var modelData
                required property int index
                icon: accent.modelData.icon
                tint: accent.modelData.tint
                size: root.iconSize
                transform: Translate { y: 6 * root.swing * (accent.index % 2 === 0 ? 1 : -1) - 3 }
            }
        }
    }
}
