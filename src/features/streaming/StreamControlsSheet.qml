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
        // Dragging moves the sheet until it is fully up; after that the content scrolls. Below that, content
        // that does not fit shows a scroll bar, which (like the mouse wheel) scrolls it at any height.
        interactive: root.fraction >= 0.46 && contentHeight > height
        ScrollBar.vertical: ScrollBar {
            objectName: "controlsScrollBar"
            policy: scroller.contentHeight > scroller.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        WheelHandler {
            enabled: scroller.contentHeight > scroller.height
            orientation: Qt.Vertical
            onWheel: (event) => {
                const limit = scroller.contentHeight - scroller.height
                scroller.contentY = Math.max(0, Math.min(limit, scroller.contentY - event.angleDelta.y / 2))
            }
        }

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
                    iconName: "picture_in_picture"
                    label: root.texts.t("pictureInPicture", root.texts.language)
                    onClicked: root.screenState.enterPictureInPicture()
                }
                ControlButton {
                    objectName: "blackScreenButton"
                    iconName: root.screenState.screenBlackout ? "screen_off" : "screen_on"
                    label: root.texts.t("blackScreen", root.texts.language)
                    onClicked: root.screenState.toggleScreenBlackout()
                }
                ControlButton {
                    objectName: "switchCameraButton"
                    iconName: root.screenState.selfieMode ? "person" : "cameraswitch"
                    label: root.texts.t("switchCamera", root.texts.language)
                    onClicked: root.screenState.switchCamera()
                }
                ControlButton {
                    objectName: "castButton"
                    iconName: root.screenState.castSessionOpen ? "cast_connected" : "cast"
                    label: root.texts.t("cast", root.texts.language)
                    onClicked: root.castRequested()
                }
                ControlButton {
                    objectName: "shareButton"
                    visible: root.screenState.hasSession
                    iconName: "share"
                    label: root.texts.t("share", root.texts.language)
                    onClicked: root.screenState.sharePairing()
                }
                ControlButton {
                    objectName: "eventHistoryButton"
                    iconName: "history"
                    label: root.texts.t("eventHistory", root.texts.language)
                    onClicked: root.eventHistoryRequested()
                }
                ControlButton {
                    objectName: "streamSettingsButton"
                    iconName: "tune"
                    label: root.texts.t("streamSettings", root.texts.language)
                    onClicked: root.streamSettingsRequested()
                }
            }
        }
    }

    // A tonal button of the brand family on the dark sheet: an SVG icon and sentence-case text on a light tint.
    component ControlButton: Button {
        id: button
        property string iconName // an SVG of assets/icons
        property string label
        text: label
        implicitHeight: 40
        leftPadding: 14
        rightPadding: 16
        font.pixelSize: 13
        font.capitalization: Font.MixedCase
        contentItem: IconButtonContent {
            icon: button.iconName
            text: button.label
            color: "white"
            font: button.font
        }
        background: Rectangle {
            radius: Theme.cornerRadius
            color: Qt.rgba(1, 1, 1, button.down ? 0.28 : (button.hovered ? 0.22 : 0.16))
        }
    }
}
