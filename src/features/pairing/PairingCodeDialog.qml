import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The code dialog of the LAN search: the code (or a QR text or link) for the chosen camera, or a scan. The field
// writes through to the prompt, so its text is there again when the dialog comes back after a scan.
Dialog {
    id: root
    required property PairingCodePrompt prompt
    required property AppTexts texts
    // What the dialog closes with: null (cancel, Escape, a press outside), the field's text, or the scan marker.
    property var answer: null
    objectName: "pairingCodeDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 480)
    modal: true
    visible: true
    title: root.texts.t("pairingCode", root.texts.language)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function closeWith(value) {
        root.answer = value
        root.close()
    }
    onOpened: field.forceActiveFocus()
    onClosed: {
        // This dialog goes first: a dialog shown again after a scan is a new one.
        const asked = root.prompt
        const given = root.answer
        destroy()
        if (asked)
            asked.dialogClosed(given)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: root.texts.t("pairingCodeOrQrHelp", root.texts.language)
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextButton {
            objectName: "pairingCodeScan"
            icon.source: "qrc:/assets/icons/qr_code_2.svg"
            text: root.texts.t("scanQr", root.texts.language)
            onClicked: root.closeWith(root.prompt.scanMarker)
        }
        Label {
            textFormat: Text.PlainText
            text: root.texts.t("pairingCodeOrQr", root.texts.language)
            color: Theme.primary
            font.pixelSize: 12
            Layout.topMargin: 4
        }
        TextField {
            id: field
            objectName: "pairingCodeField"
            Layout.fillWidth: true
            text: root.prompt.text
            onTextEdited: root.prompt.text = text
            onAccepted: root.closeWith(text)
        }
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "pairingCodeCancel"
            text: root.texts.t("cancel", root.texts.language)
            onClicked: root.close()
        }
        FilledButton {
            objectName: "pairingCodeConnect"
            text: root.texts.t("connect", root.texts.language)
            onClicked: root.closeWith(field.text)
        }
    }
}
