import QtQuick
import QtQuick.Controls
import Velmora.Features

// Asks for a child's name: one field, focused at once, whose Enter saves. `saved` gives the text exactly as
// typed; Cancel, Escape and a click outside give nothing.
Dialog {
    id: root
    objectName: "childNameDialog"

    required property AppTexts texts

    signal saved(string name)

    function tr(key) { return root.texts.t(key, root.texts.language) }
    function begin(dialogTitle, name) {
        root.title = dialogTitle
        field.text = name
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    onOpened: field.forceActiveFocus()
    onAccepted: root.saved(field.text)

    TextField {
        id: field
        anchors.left: parent.left
        anchors.right: parent.right
        objectName: "babyNameField"
        placeholderText: root.tr("babyName")
        EnterKey.type: Qt.EnterKeyDone
        onAccepted: root.accept()
    }

    footer: DialogButtonBox {
        TextButton {
            objectName: "nameCancel"
            text: root.tr("cancel")
            onClicked: root.reject()
        }
        FilledButton {
            objectName: "nameSave"
            text: root.tr("save")
            onClicked: root.accept()
        }
    }
}
