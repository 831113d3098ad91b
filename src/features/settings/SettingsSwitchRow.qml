import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A switch with its title and an optional line under it. It shows the state's value: a toggle asks for a change
// and the switch follows the state again, so a change that was refused or not confirmed does not stay on screen.
RowLayout {
    id: root
    property string title
    property string subtitle
    property bool value
    property alias switchName: toggle.objectName
    signal toggledTo(bool on)

    Layout.fillWidth: true
    spacing: 8
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        Label {
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: Theme.titleMedium
            color: Theme.surfaceForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            visible: root.subtitle !== ""
            text: root.subtitle
            color: Theme.surfaceVariantForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
    Switch {
        id: toggle
        checked: root.value
        onToggled: {
            const on = checked
            checked = Qt.binding(() => root.value)
            root.toggledTo(on)
        }
    }
}
