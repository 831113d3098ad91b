import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The review prompt's dialogs, opened and closed as the prompt says. A dialog closed by Escape or a tap outside
// gives no answer: the prompt is over.
Item {
    id: root

    required property ReviewPrompt prompt
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    Connections {
        target: root.prompt
        function onDialogChanged() {
            const shown = root.prompt.dialog
            for (const dialog of [question, thanks, feedback]) {
                if (dialog.kind === shown)
                    dialog.open()
                else if (dialog.opened || dialog.visible)
                    dialog.close()
            }
        }
    }

    component PromptDialog: Dialog {
        id: dialog
        required property int kind
        required property ReviewPrompt prompt
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 360, 420)
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // Closed from outside (not by an answer that already moved the prompt on).
        onClosed: {
            if (dialog.prompt.dialog === dialog.kind)
                dialog.prompt.dismiss()
        }
    }

    PromptDialog {
        id: question
        objectName: "reviewDialog"
        kind: ReviewPrompt.QuestionDialog
        prompt: root.prompt
        title: root.tr("reviewTitle")
        footer: DialogButtonBox {
            TextButton {
                objectName: "reviewNeedsWork"
                text: root.tr("needsWork")
                onClicked: root.prompt.answerNeedsWork()
            }
            FilledButton {
                objectName: "reviewGood"
                text: root.tr("good")
                onClicked: root.prompt.answerGood()
            }
        }
    }

    PromptDialog {
        id: thanks
        objectName: "thanksDialog"
        kind: ReviewPrompt.ThanksDialog
        prompt: root.prompt
        title: root.tr("thanksTitle")
        Label {
            textFormat: Text.PlainText
            width: parent ? parent.width : implicitWidth
            wrapMode: Text.Wrap
            text: root.tr("thanksBody")
        }
        footer: DialogButtonBox {
            FilledButton {
                objectName: "thanksOk"
                text: root.tr("ok")
                onClicked: root.prompt.dismiss()
            }
        }
    }

    PromptDialog {
        id: feedback
        objectName: "feedbackDialog"
        kind: ReviewPrompt.FeedbackDialog
        prompt: root.prompt
        title: root.tr("feedbackTitle")
        Label {
            textFormat: Text.PlainText
            width: parent ? parent.width : implicitWidth
            wrapMode: Text.Wrap
            text: root.tr("feedbackBody")
        }
        footer: DialogButtonBox {
            TextButton {
                objectName: "feedbackCancel"
                text: root.tr("cancel")
                onClicked: root.prompt.dismiss()
            }
            FilledButton {
                objectName: "feedbackContact"
                icon.source: "qrc:/assets/icons/mail.svg"
                text: root.tr("contact")
                onClicked: root.prompt.contact()
            }
        }
    }
}
