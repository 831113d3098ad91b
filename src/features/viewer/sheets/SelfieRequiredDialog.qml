import QtQuick
import QtQuick.Controls
import Velmora.Features

// Videos play only on the camera's selfie camera: this dialog says so and offers to switch. It does not open the
// video sheet afterwards; the play-video control does, once the camera reports its selfie camera.
Dialog {
    id: root
    objectName: "selfieRequiredDialog"

    required property CameraSwitchState cameraSwitch
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    parent: Overlay.overlay
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 32)
    title: root.tr("playVideo")
    onClosed: root.cameraSwitch.selfieDialogClosed()
    padding: 20
    // A plain surface: the style's elevated one needs a hardware scene graph.
    background: Rectangle {
        color: Theme.surface
        radius: 16
    }

    Label {
        objectName: "selfieText"
        textFormat: Text.PlainText
        width: parent.width
        text: root.tr("videoOnlyInSelfie")
        wrapMode: Text.WordWrap
    }
    footer: DialogButtonBox {
        padding: 12
        background: null
        TextButton {
            objectName: "selfieCancel"
            text: root.tr("cancel")
            onClicked: root.close()
        }
        FilledButton {
            objectName: "selfieSwitch"
            text: root.tr("switchCamera")
            icon.source: "qrc:/assets/icons/camera_front.svg"
            onClicked: {
                root.close()
                root.cameraSwitch.switchToSelfie()
            }
        }
    }
}
