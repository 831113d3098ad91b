import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The two-field forms of the pairing flows: the camera's local address with its code, and the manual stream id
// or link with its code. Connect gives both fields; closing it any other way gives nothing.
Dialog {
    id: root
    required property PairingQuestion question
    required property AppTexts texts
    readonly property bool local: question.kind === PairingQuestion.LocalAddress
    objectName: local ? "localAddressDialog" : "manualCodeDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 480)
    modal: true
    visible: true
    title: question.title
    header: DialogTitle { popup: root }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function connect() { root.question.submit(first.text, second.text) }
    onOpened: first.forceActiveFocus()
    onClosed: {
        // This dialog goes first: the question's deletion is queued after it.
        const asked = question
        destroy()
        if (asked)
            asked.release()
    }
    Connections {
        target: root.question
        function onAnswered() { root.close() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Label {
            textFormat: Text.PlainText
            visible: text.length > 0
            text: root.question.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        // Each field's label stands above it and stays while the user types; the address field's hint is its
        // placeholder, which typing replaces.
        Label {
            objectName: root.local ? "localAddressLabel" : "streamOrLinkLabel"
            textFormat: Text.PlainText
            text: root.texts.t(root.local ? "localNetworkAddress" : "streamOrLink", root.texts.language)
            font.pixelSize: 12
            color: Theme.primary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextField {
            id: first
            objectName: root.local ? "localAddressField" : "streamOrLinkField"
            Layout.fillWidth: true
            Layout.topMargin: -8
            placeholderText: root.local ? "192.168.1.50:8787" : ""
            inputMethodHints: root.local ? Qt.ImhUrlCharactersOnly : Qt.ImhNone
        }
        Label {
            objectName: root.local ? "localCodeLabel" : "manualCodeLabel"
            textFormat: Text.PlainText
            text: root.texts.t(root.local ? "pairingCode" : "pairingCodeOptional", root.texts.language)
            font.pixelSize: 12
            color: Theme.primary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        TextField {
            id: second
            objectName: root.local ? "localCodeField" : "manualCodeField"
            Layout.fillWidth: true
            Layout.topMargin: -8
            // Only the address form connects on Enter; the manual fields have no submit action.
            onAccepted: if (root.local) root.connect()
        }
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "pairingFormCancel"
            text: root.texts.t("cancel", root.texts.language)
            onClicked: root.close()
        }
        FilledButton {
            objectName: "pairingFormConnect"
            text: root.texts.t("connect", root.texts.language)
            onClicked: root.connect()
        }
    }
}
