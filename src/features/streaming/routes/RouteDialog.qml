import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A dialog about the camera's routes. A confirmation offers cancel and continue (closing it otherwise answers
// nothing); a direct-route dialog offers the manual connection help and OK. Closes when the question is answered.
Dialog {
    id: root

    required property RouteQuestion question
    required property AppTexts texts

    // The manual connection help was asked for; the dialog has closed.
    signal manualHelpRequested()

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    // Kept, because the question goes away once it is answered.
    readonly property bool confirmation: question ? question.confirmation : true
    readonly property string bodyText: question ? question.text : ""

    parent: Overlay.overlay
    anchors.centerIn: parent
    readonly property real dialogWidth: Math.min(420, parent ? parent.width - 32 : 420)
    width: dialogWidth
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: question ? question.title : ""
    header: DialogTitle { popup: root }

    Label {
        objectName: "routeDialogText"
        textFormat: Text.PlainText
        width: root.dialogWidth - root.leftPadding - root.rightPadding
        text: root.bodyText
        wrapMode: Text.WordWrap
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            TextButton {
                objectName: root.confirmation ? "routeDialogCancel" : "routeDialogManual"
                text: root.confirmation ? root.tr("cancel") : root.tr("manualConnectionMethod")
                onClicked: {
                    // Asked first: answering may take the dialog away at once.
                    if (!root.confirmation)
                        root.manualHelpRequested()
                    if (root.question)
                        root.question.answer(!root.confirmation)
                    root.close()
                }
            }
            FilledButton {
                objectName: root.confirmation ? "routeDialogContinue" : "routeDialogOk"
                text: root.confirmation ? root.tr("continue") : root.tr("ok")
                onClicked: {
                    if (root.question)
                        root.question.answer(true)
                    root.close()
                }
            }
        }
    }

    // Closed by Escape or a tap outside: no answer.
    onClosed: if (root.question) root.question.dismiss()

    Connections {
        target: root.question
        function onAnswered() { root.close() }
    }
}
