pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velmora.Features

// The viewer's controls sheet: under the grab handle the sound and motion meters (a tap opens the alerts sheet),
// then the buttons in centred rows, each in the look the state gives it. It starts at 0.38 of the page, moves
// between 0.11 and 0.78 and settles at the nearest of 0.11, 0.38 and 0.78 when let go.
DraggableSheet {
    id: root

    required property ViewerScreenState screenState
    required property AppTexts texts

    snapFractions: [0.11, 0.38, 0.78]
    fraction: 0.38

    signal alertsRequested()

    // The full sound and motion meters; a tap on them opens the alerts sheet.
    ViewerTelemetryMeters {
        objectName: "fullMeters"
        // The camera's last levels, faded while they are not current.
        opacity: root.screenState.statusStale ? 0.45 : 1
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredWidth: Math.min(340, root.width - 32)
        soundLevel: root.screenState.soundLevel
        soundThreshold: root.screenState.soundThreshold
        motionScore: root.screenState.motionScore
        motionThreshold: root.screenState.motionThreshold
        soundLabel: root.texts.t("sound", root.texts.language)
        motionLabel: root.texts.t("motion", root.texts.language)
        tappable: true
        onTapped: root.alertsRequested()
    }
    Item { implicitHeight: 12 }
    CentredFlow {
        objectName: "controls"
        Layout.fillWidth: true

        Repeater {
            model: root.screenState.controls
            SheetControlButton {
                // The row's roles: name, labelKey, literalLabel, icon, look.
                required property var model
                objectName: model.name + "Button"
                iconName: model.icon
                label: model.labelKey !== "" ? root.texts.t(model.labelKey, root.texts.language) : model.literalLabel
                look: model.look
                onClicked: root.screenState.activateControl(model.name)
            }
        }
    }
}
