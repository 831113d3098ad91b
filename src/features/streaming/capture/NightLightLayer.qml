import QtQuick
import Velmora.Features

// The screen night light: the whole area in the chosen colour at the night light's brightness (a desktop cannot set
// the display's own brightness, so the colour is dimmed instead). A tap turns it off.
Rectangle {
    id: root

    // The camera screen's state (StreamScreenState).
    required property StreamScreenState cameraState

    readonly property real brightness: Math.max(0.05, Math.min(1, root.cameraState.nightLightBrightness))
    readonly property color lampColor: root.cameraState.nightLightColor

    visible: root.cameraState.screenLightOn
    color: Qt.rgba(root.lampColor.r * root.brightness, root.lampColor.g * root.brightness,
                   root.lampColor.b * root.brightness, 1)

    MouseArea {
        objectName: "nightLightSurface"
        anchors.fill: parent
        onClicked: root.cameraState.turnOffScreenLight()
    }
}
