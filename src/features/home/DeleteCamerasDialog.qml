import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Asks before the selected cameras go: Delete answers yes, Cancel no; Escape or an outside tap answer nothing.
Dialog {
    id: root
    objectName: "deleteCamerasDialog"

    required property AppTexts texts
    required property int count
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 420)
    modal: true
    visible: true
    title: texts.t("deleteCameras", texts.language)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()

    Label {
        textFormat: Text.PlainText
        width: parent ? parent.width : implicitWidth
        wrapMode: Text.Wrap
        text: root.texts.fill(root.texts.t("deleteCamerasConfirm", root.texts.language), { count: root.count },
                              root.texts.language)
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "deleteCamerasCancel"
            text: root.texts.t("cancel", root.texts.language)
            onClicked: root.close()
        }
        FilledButton {
            objectName: "deleteCamerasConfirm"
            icon.source: "qrc:/assets/icons/delete.svg"
            text: root.texts.t("delete", root.texts.language)
            onClicked: {
                root.close()
                root.confirmed()
            }
        }
    }
}
