import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Asks whether one viewer device may watch. A tap outside does not dismiss it; it closes when the request is
// answered here or withdrawn by the camera.
Dialog {
    id: root
    objectName: "viewerApprovalDialog"

    required property AppTexts texts
    property ViewerApprovalRequest request

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    title: texts.t("viewerRequestTitle", texts.language)

    function ask(next) {
        trust.checked = false
        request = next
        open()
    }

    Connections {
        target: root.request
        function onAnswered() { root.close() }
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            objectName: "approvalMessage"
            textFormat: Text.PlainText
            text: (root.request ? root.request.deviceName : "") + " "
                + root.texts.t("viewerRequestMessage", root.texts.language)
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        CheckBox {
            id: trust
            objectName: "trustDevice"
            text: root.texts.t("neverAskAgainDevice", root.texts.language)
        }
    }

    footer: DialogButtonBox {
        TextButton {
            objectName: "denyViewer"
            text: root.texts.t("deny", root.texts.language)
            onClicked: if (root.request) root.request.deny()
        }
        FilledButton {
            objectName: "allowViewer"
            text: root.texts.t("allow", root.texts.language)
            onClicked: if (root.request) root.request.approve(trust.checked)
        }
    }
}
