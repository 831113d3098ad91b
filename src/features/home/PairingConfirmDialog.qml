import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A yes/no question of the pairing flows: open a custom server's page, go on from the direct route to the
// typed address, or try a link's camera again. Closing it any other way answers nothing.
Dialog {
    id: root
    required property PairingQuestion question
    required property AppTexts texts
    readonly property bool custom: question.kind === PairingQuestion.CustomServer
    readonly property bool retry: question.kind === PairingQuestion.LinkUnreachable
    objectName: custom ? "customServerDialog" : retry ? "linkRetryDialog" : "directRouteDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 400, 480)
    modal: true
    visible: true
    title: question.title
    header: DialogTitle { popup: root }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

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
        Label {
            objectName: "pairingConfirmText"
            textFormat: Text.PlainText
            text: root.question.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "pairingConfirmNo"
            text: root.texts.t("cancel", root.texts.language)
            onClicked: root.question.confirm(false)
        }
        FilledButton {
            objectName: "pairingConfirmYes"
            text: root.texts.t(root.custom ? "openCustomViewer" : root.retry ? "tryAgain" : "directManualConnect",
                root.texts.language)
            onClicked: root.question.confirm(true)
        }
    }
}
