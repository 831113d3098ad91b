import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Features

// The filled export button: an archive icon, or a small progress circle while an export runs, when it cannot
// be pressed.
FilledButton {
    id: root
    property bool exporting

    enabled: !exporting
    icon.source: exporting ? "" : "qrc:/assets/icons/archive.svg"
    leftPadding: exporting ? 44 : 16

    BusyIndicator {
        objectName: "exportProgress"
        visible: root.exporting
        running: root.exporting
        width: 24
        height: 24
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        // Dark on the pale face of the disabled button.
        Material.accent: Theme.primary
    }
}
