pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A settings switch with its title and an optional help line below; the stream settings sheets of the camera and
// the viewer use it.
ColumnLayout {
    id: tile
    property string title
    property string help
    property bool checked
    signal toggled(bool on)
    Layout.fillWidth: true
    spacing: 0
    RowLayout {
        Layout.fillWidth: true
        Label { textFormat: Text.PlainText; text: tile.title; font.pixelSize: 16; Layout.fillWidth: true; wrapMode: Text.WordWrap }
        Switch {
            objectName: "switch"
            checked: tile.checked
            onToggled: tile.toggled(checked)
        }
    }
    Label {
        textFormat: Text.PlainText
        visible: tile.help.length > 0
        text: tile.help
        opacity: 0.7
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
}
