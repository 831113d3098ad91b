pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The saved cameras: a tap opens the viewer (nothing is saved again), a long press starts picking cameras for
// deletion under a selection bar; without any camera, the sleeping baby and a button that adds one.
Item {
    id: root

    property bool compact: false
    readonly property AppTexts texts: AppShell.texts
    readonly property alias model: cameras
    readonly property alias selection: picked
    // The empty view's add button, for the first-run coach to frame.
    readonly property alias emptyAddButton: emptyAdd
    signal addRequested()
    signal viewerRequested(var item)
    signal snackRequested(string text)

    SavedCamerasModel {
        id: cameras
        appState: AppShell.appState
        texts: root.texts
    }
    SavedCameraSelection {
        id: picked
        model: cameras
        onSnackRequested: text => root.snackRequested(text)
    }

    Rectangle {
        id: selectionBar
        objectName: "selectionBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: picked.selectionMode ? 56 : 0
        opacity: picked.selectionMode ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 180 } }
        color: Theme.secondaryContainer
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            ToolButton {
                objectName: "selectionClose"
                contentItem: SvgPicture { source: ":/assets/icons/close.svg"; color: Theme.secondaryContainerForeground }
                implicitWidth: 48
                implicitHeight: 48
                padding: 12
                ToolTip.visible: hovered
                ToolTip.text: root.texts.t("cancel", root.texts.language)
                onClicked: picked.clear()
            }
            Label {
                objectName: "selectionCount"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.texts.fill(root.texts.t("camerasSelected", root.texts.language), { count: picked.count },
                                      root.texts.language)
                font.pixelSize: Theme.titleMedium
                color: Theme.secondaryContainerForeground
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "selectAllButton"
                contentItem: SvgPicture { source: ":/assets/icons/select_all.svg"; color: Theme.secondaryContainerForeground }
                implicitWidth: 48
                implicitHeight: 48
                padding: 12
                ToolTip.visible: hovered
                ToolTip.text: root.texts.t("selectAll", root.texts.language)
                onClicked: picked.selectAll()
            }
            ToolButton {
                objectName: "deleteSelectedButton"
                contentItem: SvgPicture { source: ":/assets/icons/delete.svg"; color: Theme.secondaryContainerForeground }
                implicitWidth: 48
                implicitHeight: 48
                padding: 12
                ToolTip.visible: hovered
                ToolTip.text: root.texts.t("delete", root.texts.language)
                onClicked: confirmation.createObject(root, { count: picked.count })
            }
        }
    }

    ListView {
        id: list
        objectName: "savedCamerasView"
        visible: cameras.count > 0
        anchors.top: selectionBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        bottomMargin: 88 // the floating add button never covers the last row
        model: cameras
        delegate: SavedCameraRow {
            width: ListView.view.width
            compact: root.compact
            texts: root.texts
            selectionMode: picked.selectionMode
            selected: picked.count > 0 && picked.isSelected(streamId)
            onTapped: {
                if (picked.selectionMode)
                    picked.toggle(streamId)
                else
                    root.viewerRequested(item)
            }
            onLongPressed: picked.toggle(streamId)
        }
    }

    Flickable {
        objectName: "emptySavedCameras"
        visible: cameras.count === 0
        anchors.fill: parent
        contentHeight: Math.max(height, empty.implicitHeight + 32)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: empty
            width: Math.min(parent.width - 40, 420)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(16, (parent.height - implicitHeight) / 2)
            spacing: root.compact ? 8 : 14
            SleepingBabyPicture {
                objectName: "sleepingBaby"
                compact: root.compact
                running: root.visible && cameras.count === 0
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.texts.t("emptyHistory", root.texts.language)
                font.pixelSize: Theme.titleMedium
                font.weight: Font.DemiBold
                color: Theme.surfaceForeground
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.texts.t("connectCameraSteps", root.texts.language)
                color: Theme.surfaceVariantForeground
            }
            FilledButton {
                id: emptyAdd
                objectName: "emptyAddCameraButton"
                Layout.fillWidth: true
                implicitHeight: root.compact ? 44 : 56
                icon.source: "qrc:/assets/icons/family_restroom.svg"
                text: root.texts.t("addCamera", root.texts.language)
                onClicked: root.addRequested()
            }
        }
    }

    Component {
        id: confirmation
        DeleteCamerasDialog {
            texts: root.texts
            onConfirmed: picked.deleteSelected()
        }
    }
}
