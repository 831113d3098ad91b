import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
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

    // The field's label stands above it and stays while the user types.
    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4
        FieldLabel {
            objectName: "babyNameLabel"
            Layout.fillWidth: true
            text: root.tr("babyName")
        }
        TextField {
            id: field
            objectName: "babyNameField"
            Layout.fillWidth: true
            EnterKey.type: Qt.EnterKeyDone
            onAccepted: root.accept()
        }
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
