import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The connecting dialog: a spinner and the message; only its cancel button closes it.
Dialog {
    id: root
    required property LoadingHandle handle
    required property AppTexts texts
    objectName: "connectingDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: true
    closePolicy: Popup.NoAutoClose

    // The flow lets the handle go when its wait ends, which may be while this dialog still fades out.
    property string message
    Component.onCompleted: { message = handle.message; handle.attach() }
    Component.onDestruction: if (handle) handle.detach()
    onClosed: destroy()
    Connections {
        target: root.handle
        function onPopRequested() { root.close() }
    }

    RowLayout {
        spacing: 16
        BusyIndicator { running: true; Layout.preferredWidth: 32; Layout.preferredHeight: 32 }
        Label { textFormat: Text.PlainText; objectName: "connectingMessage"; text: root.message }
    }
    footer: DialogButtonBox {
        TextButton {
            objectName: "connectingCancel"
            text: root.texts.t("cancel", root.texts.language)
            onClicked: if (root.handle) root.handle.cancel()
        }
    }
}
