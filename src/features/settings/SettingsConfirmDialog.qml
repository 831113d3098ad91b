import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A yes/no question: the filled button answers yes, Cancel no; Escape or a tap outside also count as no.
Dialog {
    id: root

    property string text
    property string confirmText
    property AppTexts texts
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 420)
    modal: true
    visible: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()

    Label {
        textFormat: Text.PlainText
        width: parent ? parent.width : implicitWidth
        wrapMode: Text.Wrap
        text: root.text
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: root.objectName + "Cancel"
            text: root.texts.t("cancel", root.texts.language)
            onClicked: root.close()
        }
        FilledButton {
            objectName: root.objectName + "Confirm"
            text: root.confirmText
            onClicked: {
                root.close()
                root.confirmed()
            }
        }
    }
}
