import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A help text under its title, closed by OK. Long texts scroll.
Dialog {
    id: root
    objectName: "settingsInfoDialog"

    property string text
    property AppTexts texts

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 480)
    modal: true
    visible: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: destroy()

    ScrollView {
        width: root.availableWidth
        implicitHeight: Math.min(body.implicitHeight, (root.parent ? root.parent.height : 600) * 0.6)
        contentWidth: root.availableWidth
        Label {
            id: body
            objectName: "settingsInfoText"
            textFormat: Text.PlainText
            width: root.availableWidth
            wrapMode: Text.Wrap
            text: root.text
        }
    }
    footer: DialogButtonBox {
        FilledButton {
            objectName: "settingsInfoOk"
            text: root.texts ? root.texts.t("ok", root.texts.language) : "OK"
            onClicked: root.close()
        }
    }
}
