import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 32 : 420)
    title: root.tr("playVideo")
    onClosed: root.cameraSwitch.selfieDialogClosed()

    Label {
        width: parent.width
        text: root.tr("videoOnlyInSelfie")
        wrapMode: Text.WordWrap
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        TextButton {
            objectName: "selfieCancel"
            text: root.tr("cancel")
            Layout.bottomMargin: 12
            onClicked: root.close()
        }
        FilledButton {
            objectName: "selfieSwitch"
            text: root.tr("switchCamera")
            icon.source: "qrc:/assets/icons/camera_front.svg"
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            onClicked: {
                root.close()
                root.cameraSwitch.switchToSelfie()
            }
        }
    }
}
