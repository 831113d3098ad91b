pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora.Features

// The sample picture of the stream settings sheets, drawn through the same effects as the camera's picture, so a
// turn, a flip or a colour change shows at once.
Rectangle {
    id: preview
    property int rotationQuarterTurns: 0
    property bool flipHorizontal: false
    property bool flipVertical: false
    property real brightness: 1
    property real contrast: 1
    property real saturation: 1
    Layout.fillWidth: true
    implicitHeight: 122
    radius: 8
    color: "black"
    clip: true
    StreamVideoEffects {
        objectName: "preview"
        anchors.centerIn: parent
        width: 180
        height: 96
        rotationQuarterTurns: preview.rotationQuarterTurns
        flipHorizontal: preview.flipHorizontal
        flipVertical: preview.flipVertical
        brightness: preview.brightness
        contrast: preview.contrast
        saturation: preview.saturation
        Rectangle {
            anchors.fill: parent
            radius: 8
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#2F7D73" }
                GradientStop { position: 0.55; color: "#7FB6D8" }
                GradientStop { position: 1; color: "#F2B880" }
            }
            SvgPicture {
                anchors.centerIn: parent
                // Off-centre, so a turn or a flip shows at once.
                anchors.horizontalCenterOffset: -40
                anchors.verticalCenterOffset: -12
                width: 44
                height: 44
                source: ":/assets/icons/crib.svg"
                color: "white"
            }
        }
    }
}
