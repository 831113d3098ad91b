pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Features

// The draggable sheet at the bottom of the camera screen: a grab handle, the sound and motion meters and the
// control buttons. It starts at 0.24 of the page, moves between 0.11 and 0.46 and settles at the nearest of
// 0.11, 0.24 and 0.46 when let go.
Rectangle {
    id: root
    objectName: "controlsSheet"

    required property StreamScreenState screenState
    required property AppTexts texts
    required property real pageHeight

    readonly property list<real> snapFractions: [0.11, 0.24, 0.46]
    property real fraction: 0.24
    property real dragStartFraction: fraction

    signal castRequested()
    signal eventHistoryRequested()
    signal streamSettingsRequested()

    function snapTo(value) {
        let best = snapFractions[0]
        for (const candidate of snapFractions) {
            if (Math.abs(candidate - value) < Math.abs(best - value))
                best = candidate
        }
        fraction = best
    }

    height: pageHeight * fraction
    color: "#D9000000"
    radius: 8
    // Only the top corners are rounded: a square strip covers the bottom ones.
    Rectangle {
        id: squareBottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.min(parent.height, 8)
        color: parent.color
    }

    Behavior on fraction {
        enabled: !drag.active
        NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
    }

    DragHandler {
        id: drag
        objectName: "sheetDrag"
        target: null
        xAxis.enabled: false
        onActiveChanged: {
            if (active)
                root.dragStartFraction = root.fraction
            else
                root.snapTo(root.fraction)
        }
        onTranslationChanged: {
            if (!active || root.pageHeight <= 0)
                return
            const wanted = root.dragStartFraction - translation.y / root.pageHeight
            root.fraction = Math.max(0.11, Math.min(0.46, wanted))
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        clip: true
        contentHeight: content.implicitHeight + 18
        boundsBehavior: Flickable.StopAtBounds
        // Dragging moves the sheet until it is fully up; after that the content scrolls.
        interactive: root.fraction >= 0.46 && contentHeight > height

        ColumnLayout {
            id: content
            width: scroller.width
            spacing: 0

            Rectangle {
                objectName: "grabHandle"
                Layout.alignment: Qt.AlignHCenter
                width: 54
                height: 5
                radius: 2.5
                color: Qt.rgba(1, 1, 1, 0.54)
            }
            Item { implicitHeight: 12 }
            TelemetryMeters {
                objectName: "fullMeters"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(340, content.width)
                soundLevel: root.screenState.meterSoundLevel
                soundThreshold: root.screenState.soundThreshold
                motionScore: root.screenState.motionScore
                motionThreshold: root.screenState.motionThreshold
                soundLabel: root.texts.t("sound", root.texts.language)
                motionLabel: root.texts.t("motion", root.texts.language)
            }
            Item { implicitHeight: 12 }
            Flow {
                id: controls
                objectName: "controls"
                Layout.fillWidth: true
                spacing: 10
                // Flow has no centring of its own: inset each row by half the width it leaves free.
                leftPadding: Math.max(0, (width - rowWidth) / 2)
                property real rowWidth: {
                    let widest = 0
                    let row = 0
                    for (let i = 0; i < visibleChildren.length; ++i) {
                        const child = visibleChildren[i]
                        const next = row === 0 ? child.implicitWidth : row + spacing + child.implicitWidth
                        if (next > width && row > 0) {
                            widest = Math.max(widest, row)
                            row = child.implicitWidth
                        } else {
                            row = next
                        }
                    }
                    return Math.max(widest, row)
                }

                ControlButton {
                    objectName: "pictureInPictureButton"
                    glyph: "\u25F2"
                    label: root.texts.t("pictureInPicture", root.texts.language)
                    onClicked: root.screenState.enterPictureInPicture()
                }
                ControlButton {
                    objectName: "blackScreenButton"
                    glyph: root.screenState.screenBlackout ? "\u25C9" : "\u25CC"
                    label: root.texts.t("blackScreen", root.texts.language)
                    onClicked: root.screenState.toggleScreenBlackout()
                }
                ControlButton {
                    objectName: "switchCameraButton"
                    glyph: root.screenState.selfieMode ? "\u263A" : "\u21C4"
                    label: root.texts.t("switchCamera", root.texts.language)
                    onClicked: root.screenState.switchCamera()
                }
                ControlButton {
                    objectName: "castButton"
                    glyph: root.screenState.castSessionOpen ? "\u25A3" : "\u25A2"
                    label: root.texts.t("cast", root.texts.language)
                    onClicked: root.castRequested()
                }
                ControlButton {
                    objectName: "shareButton"
                    visible: root.screenState.hasSession
                    glyph: "\u2197"
                    label: root.texts.t("share", root.texts.language)
                    onClicked: root.screenState.sharePairing()
                }
                ControlButton {
                    objectName: "eventHistoryButton"
                    glyph: "\u2637"
                    label: root.texts.t("eventHistory", root.texts.language)
                    onClicked: root.eventHistoryRequested()
                }
                ControlButton {
                    objectName: "streamSettingsButton"
                    glyph: "\u2630"
                    label: root.texts.t("streamSettings", root.texts.language)
                    onClicked: root.streamSettingsRequested()
                }
            }
        }
    }

    // A tonal button: icon and text on a light tint of the dark sheet.
    component ControlButton: Button {
        id: button
        property string glyph
        property string label
        text: glyph + "  " + label
        font.pixelSize: 13
        font.capitalization: Font.MixedCase
        font.family: "DejaVu Sans"
        Material.foreground: "white"
        Material.background: Qt.rgba(1, 1, 1, 0.16)
        Material.elevation: 0
        topInset: 0
        bottomInset: 0
    }
}
