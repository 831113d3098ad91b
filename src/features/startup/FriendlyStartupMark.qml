import QtQuick
import Velmora.Features

// The intro's mark: the brand mark rocking gently among four floating icons (moon, heart, note, crib), on an
// eased 1.8 s swing forth and back. `t` is the eased swing, 0 to 1.
Item {
    id: root
    property real size: 152
    property real t

    implicitWidth: 1.45 * size
    implicitHeight: 1.25 * size

    SequentialAnimation on t {
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1800; easing.type: Easing.InOutCubic }
        NumberAnimation { from: 1; to: 0; duration: 1800; easing.type: Easing.InOutCubic }
    }

    FloatingIntroIcon {
        icon: "nightlight"; tint: "#D89A8F"; side: 0.24 * root.size
        offsetX: -0.48 * root.size; offsetY: -0.32 * root.size + 8 * root.t; angle: 0.16 * root.t - 0.08
    }
    FloatingIntroIcon {
        icon: "favorite"; tint: "#E7A6A6"; side: 0.22 * root.size
        offsetX: 0.5 * root.size; offsetY: -0.22 * root.size - 7 * root.t; angle: 0.1 - 0.14 * root.t
    }
    FloatingIntroIcon {
        icon: "music_note"; tint: Theme.tertiary; side: 0.22 * root.size
        offsetX: -0.42 * root.size; offsetY: 0.33 * root.size - 6 * root.t; angle: 0.12 * root.t + 0.08
    }
    FloatingIntroIcon {
        icon: "crib"; tint: Theme.primary; side: 0.23 * root.size
        offsetX: 0.44 * root.size; offsetY: 0.35 * root.size + 6 * root.t; angle: 0.1 * root.t - 0.12
    }
    BrandMark {
        size: root.size
        withShadow: true
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 6 * root.t - 3
        scale: 0.98 + 0.04 * root.t
        rotation: (0.05 * root.t - 0.025) * 180 / Math.PI
    }
}
