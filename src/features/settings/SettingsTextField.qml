import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A labelled text field with its help button inside, at its end. Bind `text` to the state's value for the moments
// the field is filled again; in between the field keeps what the user typed, and every edit is passed on as typed.
ColumnLayout {
    id: root
    property string label
    property string helpText
    property AppTexts texts
    property alias text: input.text
    property alias fieldName: input.objectName
    property alias field: input
    property alias echoMode: input.echoMode
    property alias maximumLength: input.maximumLength
    property alias inputMethodHints: input.inputMethodHints
    readonly property bool rightToLeft: root.texts ? root.texts.rightToLeft : false
    signal edited(string text)
    signal submitted(string text)

    Layout.fillWidth: true
    spacing: 0
    FieldLabel {
        text: root.label
        Layout.fillWidth: true
    }
    TextField {
        id: input
        Layout.fillWidth: true
        leftPadding: root.rightToLeft ? help.width + 4 : 0
        rightPadding: root.rightToLeft ? 0 : help.width + 4
        onTextEdited: root.edited(input.text)
        onAccepted: root.submitted(input.text)
        SettingsHelpIcon {
            id: help
            objectName: input.objectName + "Help"
            anchors.right: parent.right
            y: input.topPadding + (input.height - input.topPadding - input.bottomPadding - height) / 2
            helpText: root.helpText
            title: root.label
            texts: root.texts
        }
    }
}
