import QtQuick
import QtQuick.Controls

// The help shown each time an editor page opens: a title, the help text and one button that closes it.
Dialog {
    id: root

    property string helpText
    property string okText

    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 420)
    modal: true

    contentItem: Label {
        text: root.helpText
        wrapMode: Text.WordWrap
    }

    footer: DialogButtonBox {
        Button {
            objectName: "instructionsOk"
            text: root.okText
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
