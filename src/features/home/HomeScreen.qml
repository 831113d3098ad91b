import QtQuick
import Velmora.Features
import QtQuick.Layouts
import QtQuick.Controls

// The home hub's place: the app bar and the brand, until the hub itself is built.
Page {
    id: root
    objectName: "HomeScreen"

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        objectName: "appBar"
        implicitHeight: 64
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            Label {
                text: "Velmora"
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    BrandMark {
        anchors.centerIn: parent
        size: 58
    }
}
