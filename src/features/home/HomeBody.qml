import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The Home tab, laid out from the space it gets: compact when low, the start panel in a fixed column beside the
// saved cameras when wide, else the panel above the list.
Item {
    id: root
    objectName: "homeBody"

    required property HomeScreenState homeState
    required property PairingFlows flows
    required property CameraStartFlow startFlow
    signal viewerRequested(var item)
    signal snackRequested(string text)

    readonly property bool compact: root.homeState.isCompactBody(height)
    readonly property bool sideBySide: root.homeState.isSideBySideBody(width)
    readonly property Item startTarget: panel.startButton
    readonly property Item emptyListTarget: list.emptyAddButton

    GridLayout {
        anchors.fill: parent
        flow: root.sideBySide ? GridLayout.LeftToRight : GridLayout.TopToBottom
        rows: root.sideBySide ? 1 : 2
        columns: root.sideBySide ? 3 : 1
        rowSpacing: 0
        columnSpacing: 0

        StartPanel {
            id: panel
            objectName: "startPanel"
            compact: root.compact
            texts: AppShell.texts
            Layout.preferredWidth: root.sideBySide ? 380 : -1
            Layout.fillWidth: !root.sideBySide
            Layout.fillHeight: root.sideBySide
            onStartRequested: root.startFlow.start()
        }
        Rectangle {
            objectName: "homeDivider"
            visible: root.sideBySide
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Theme.outlineVariant
        }
        SavedCamerasList {
            id: list
            objectName: "savedCamerasList"
            compact: root.compact
            Layout.fillWidth: true
            Layout.fillHeight: true
            onAddRequested: root.flows.showAddDialog()
            onViewerRequested: item => root.viewerRequested(item)
            onSnackRequested: text => root.snackRequested(text)
        }
    }
}
