pragma ComponentBehavior: Bound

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
    // A saved camera (just paired, or chosen in the list): the viewer opens on it.
    signal viewerRequested(var item)

    PairingFlows {
        id: pairing
        appState: AppShell.appState
    }
    PairingHost {
        anchors.fill: parent
        flows: pairing
        texts: AppShell.texts
        onViewerRequested: item => root.viewerRequested(item)
    }
    // Links from outside and the camera handed over by the watch. The home hub answers homeTabRequested (its Home
    // tab, no coach) once it exists.
    signal homeTabRequested()
    HomeLinkIntake {
        id: links
        flows: pairing
        onViewerRequested: item => root.viewerRequested(item)
        onHomeTabRequested: root.homeTabRequested()
    }
    // After the home's first frame: the link the app started with, then the watch's camera.
    Connections {
        id: firstFrame
        target: root.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            links.start()
        }
    }
    // The viewer is pushed above the home, which shows again when it closes.
    onVisibleChanged: if (visible) links.viewerClosed()
    Connections {
        target: root.Window.window
        function onVisibilityChanged(visibility) {
            links.windowShownChanged(visibility !== Window.Minimized && visibility !== Window.Hidden)
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24
        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            size: 58
        }
        FilledButton {
            objectName: "startCameraButton"
            Layout.alignment: Qt.AlignHCenter
            text: AppShell.texts.t("startStream", AppShell.texts.language)
            onClicked: root.cameraStationRequested()
        }
        // The saved cameras, each opening its viewer. A positioner holds them: Qt 6.4's layouts can read a delegate
        // the repeater has just freed when its model changes (a camera saved by a link).
        Column {
            Layout.alignment: Qt.AlignHCenter
            spacing: 24
            visible: savedCameras.count > 0
            Repeater {
                id: savedCameras
                model: SavedCamerasModel { appState: AppShell.appState }
                TextButton {
                    id: savedCamera
                    required property string name
                    required property var item
                    required property int index
                    objectName: "savedCamera" + savedCamera.index
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    icon.source: "qrc:/assets/icons/videocam.svg"
                    text: savedCamera.name
                    onClicked: root.viewerRequested(savedCamera.item)
                }
            }
        }
        OutlinedButton {
            objectName: "babyTrackerButton"
            Layout.alignment: Qt.AlignHCenter
            text: AppShell.texts.t("babyTracker", AppShell.texts.language)
            onClicked: root.babyTrackerRequested()
        }
        OutlinedButton {
            objectName: "addCameraButton"
            Layout.alignment: Qt.AlignHCenter
            text: AppShell.texts.t("addCamera", AppShell.texts.language)
            onClicked: pairing.showAddDialog()
        }
    }
}
