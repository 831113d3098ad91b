import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Features

// What the viewer shows while the camera's picture has not arrived: a spinner, the state of the connection and a
// cancel button that leaves the screen.
Item {
    id: root
    objectName: "connectingStatus"

    required property string message
    required property string cancelText
    /// False on an end state (the camera declined this device): nothing is under way any more.
    property bool busy: true
    signal cancelled()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 16
        BusyIndicator {
            objectName: "connectingSpinner"
            Layout.alignment: Qt.AlignHCenter
            running: root.visible && root.busy
            visible: root.busy
            Material.accent: "white"
        }
        Label {
            objectName: "connectingMessage"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.message
            color: "white"
            font.pixelSize: Theme.titleMedium
        }
        FilledButton {
            objectName: "connectingCancel"
            Layout.alignment: Qt.AlignHCenter
            text: root.cancelText
            onClicked: root.cancelled()
        }
    }
}
