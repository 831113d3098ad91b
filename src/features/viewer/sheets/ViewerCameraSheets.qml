pragma ComponentBehavior: Bound

import QtQuick
import Velmora.Features

// The viewer's camera sheets and dialogs, opened from their buttons of the controls sheet: night light, lullaby,
// white noise, play video (or the selfie-required dialog), and the camera picker. One instance lives with the
// viewer page, so the sound sheets keep the screen's volumes and timers until the page closes.
Item {
    id: root

    required property ViewerScreenState screenState
    property AppTexts texts

    signal snackBarRequested(string text)

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    NightLightSheetState {
        id: nightLight
        screenState: root.screenState
        onStoreFailed: (text) => root.snackBarRequested(text)
    }
    LullabySheetState {
        id: lullaby
        screenState: root.screenState
        onStoreFailed: (text) => root.snackBarRequested(text)
    }
    WhiteNoiseSheetState { id: whiteNoise; screenState: root.screenState }
    VideoSheetState {
        id: video
        screenState: root.screenState
        onInvalidLinkRejected: root.snackBarRequested(root.tr("invalidYoutubeUrl"))
        onStoreFailed: (text) => root.snackBarRequested(text)
    }
    CameraSwitchState {
        id: cameraSwitch
        screenState: root.screenState
        onPickerRequested: pickerSheet.open()
        onVideoSheetRequested: videoSheet.open()
        onSelfieDialogRequested: selfieDialog.open()
    }

    Connections {
        target: root.screenState
        function onControlRequested(name) {
            switch (name) {
            case "nightLight": nightLightSheet.open(); break
            case "lullaby": lullabySheet.open(); break
            case "whiteNoise": whiteNoiseSheet.open(); break
            case "switchCamera": cameraSwitch.switchCamera(); break
            case "playVideo": cameraSwitch.playVideo(); break
            }
        }
    }

    NightLightSheet { id: nightLightSheet; sheet: nightLight; texts: root.texts }
    SoundSheet {
        id: lullabySheet
        objectName: "lullabySheet"
        sheet: lullaby
        lullabySheet: lullaby
        texts: root.texts
        titleKey: "lullaby"
        stopKey: "stopLullaby"
        playKey: "playLullaby"
        playIcon: "music_note"
    }
    SoundSheet {
        id: whiteNoiseSheet
        objectName: "whiteNoiseSheet"
        sheet: whiteNoise
        texts: root.texts
        titleKey: "whiteNoise"
        stopKey: "stopWhiteNoise"
        playKey: "playWhiteNoise"
        playIcon: "air"
    }
    VideoSheet { id: videoSheet; sheet: video; texts: root.texts }
    CameraPickerSheet { id: pickerSheet; cameraSwitch: cameraSwitch; texts: root.texts }
    SelfieRequiredDialog { id: selfieDialog; cameraSwitch: cameraSwitch; texts: root.texts }
}
