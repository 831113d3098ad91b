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

    // Until the home hub exists: the brand and the camera station for the current child.
    signal cameraStationRequested()
    signal babyTrackerRequested()

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24
        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            size: 58
        }
        Button {
            objectName: "startCameraButton"
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: AppShell.texts.t("startStream", AppShell.texts.language)
            onClicked: root.cameraStationRequested()
        }
        Button {
            objectName: "babyTrackerButton"
            Layout.alignment: Qt.AlignHCenter
            text: AppShell.texts.t("babyTracker", AppShell.texts.language)
            onClicked: root.babyTrackerRequested()
        }
    }
}
