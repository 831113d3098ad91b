import QtQuick
import Velmora.Features

// What the camera's light will look like: a dark box tinted with the light's colour by its brightness, a glow that
// pulses (1200 ms each way, without end) and grows with the brightness, and the torch or screen icon in the middle.
Rectangle {
    id: root

    property real brightness: 0.85 // already within 0.05..1
    property color lightColor: "white"
    property bool flashlight: true

    property real pulse: 0
    SequentialAnimation {
        loops: Animation.Infinite
        running: root.visible
        NumberAnimation { target: root; property: "pulse"; from: 0; to: 1; duration: 1200; easing.type: Easing.InOutSine }
        NumberAnimation { target: root; property: "pulse"; from: 1; to: 0; duration: 1200; easing.type: Easing.InOutSine }
    }

    implicitHeight: 150
    radius: 16
    clip: true
    color: Qt.tint("#151515", Qt.rgba(root.lightColor.r, root.lightColor.g, root.lightColor.b, 0.35 * root.brightness))

    Rectangle {
        objectName: "previewGlow"
        anchors.centerIn: parent
        readonly property real size: 60 + 70 * root.brightness + 16 * root.pulse
        width: size
        height: size
        radius: size / 2
        color: root.lightColor
        opacity: (0.25 + 0.3 * root.pulse) * root.brightness
    }
    SvgPicture {
        objectName: "previewIcon"
        anchors.centerIn: parent
        readonly property real size: 32 + 24 * root.brightness
        width: size
        height: size
        source: root.flashlight ? ":/assets/icons/flashlight_on.svg" : ":/assets/icons/light_mode.svg"
        color: root.lightColor
    }
}
