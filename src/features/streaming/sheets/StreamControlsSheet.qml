pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Features

// The draggable sheet at the bottom of the camera screen: a grab handle, the sound and motion meters and the
// control buttons. It starts at 0.24 of the page, moves between 0.11 and 0.46 and settles at the nearest of
// 0.11, 0.24 and 0.46 when let go.
DraggableSheet {
    id: root

    required property StreamScreenState screenState
    required property AppTexts texts

    snapFractions: [0.11, 0.24, 0.46]
    fraction: 0.24

    signal castRequested()
    signal eventHistoryRequested()
    signal streamSettingsRequested()

    TelemetryMeters {
        objectName: "fullMeters"
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(340, root.width - 32)
        soundLevel: root.screenState.meterSoundLevel
        soundThreshold: root.screenState.soundThreshold
        motionScore: root.screenState.motionScore
        motionThreshold: root.screenState.motionThreshold
        soundLabel: root.texts.t("sound", root.texts.language)
        motionLabel: root.texts.t("motion", root.texts.language)
    }
    Item { implicitHeight: 12 }
    CentredFlow {
        id: controls
        objectName: "controls"
        Layout.fillWidth: true

        SheetControlButton {
            objectName: "pictureInPictureButton"
            iconName: "picture_in_picture"
            label: root.texts.t("pictureInPicture", root.texts.language)
            onClicked: root.screenState.enterPictureInPicture()
        }
        SheetControlButton {
            objectName: "blackScreenButton"
            iconName: root.screenState.screenBlackout ? "screen_off" : "screen_on"
            label: root.texts.t("blackScreen", root.texts.language)
            onClicked: root.screenState.toggleScreenBlackout()
        }
        SheetControlButton {
            objectName: "switchCameraButton"
            iconName: root.screenState.selfieMode ? "person" : "cameraswitch"
            label: root.texts.t("switchCamera", root.texts.language)
            onClicked: root.screenState.switchCamera()
        }
        SheetControlButton {
            objectName: "castButton"
            iconName: root.screenState.castSessionOpen ? "cast_connected" : "cast"
            label: root.texts.t("cast", root.texts.language)
            onClicked: root.castRequested()
        }
        SheetControlButton {
            objectName: "shareButton"
            visible: root.screenState.hasSession
            iconName: "share"
            label: root.texts.t("share", root.texts.language)
            onClicked: root.screenState.sharePairing()
        }
        SheetControlButton {
            objectName: "eventHistoryButton"
            iconName: "history"
            label: root.texts.t("eventHistory", root.texts.language)
            onClicked: root.eventHistoryRequested()
        }
        SheetControlButton {
            objectName: "streamSettingsButton"
            iconName: "tune"
            label: root.texts.t("streamSettings", root.texts.language)
            onClicked: root.streamSettingsRequested()
        }
    }
}
