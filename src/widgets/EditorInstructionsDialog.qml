import QtQuick
import QtQuick.Controls
import Velmora.Features

// The help shown each time an editor page opens: a title, the help text and one button that closes it.
Dialog {
    id: root

    property string helpText
    property string okText

    parent: Overlay.overlay
    anchors.centerIn: parent
    // Both widths come from the overlay alone: tying the text to the dialog's own width loops its implicit height.
    readonly property real dialogWidth: Math.min(400, parent ? parent.width - 32 : 400)
    width: dialogWidth
    modal: true

    Label {
        textFormat: Text.PlainText
        width: root.dialogWidth - root.leftPadding - root.rightPadding
        text: root.helpText
        wrapMode: Text.WordWrap
    }

    // A plain footer: DialogButtonBox under the Material style reports a binding loop on its implicit height.
    footer: Item {
        implicitHeight: okButton.implicitHeight + 16
        TextButton {
            id: okButton
            objectName: "instructionsOk"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.okText
            onClicked: root.accept()
        }
    }
}
