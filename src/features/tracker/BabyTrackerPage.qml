import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The baby tracker as a page of its own with a way back, for as long as the home hub has no tracker tab.
Page {
    id: root
    objectName: "BabyTrackerPage"

    signal closeRequested()

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            ToolButton {
                objectName: "trackerBack"
                icon.source: "qrc:/assets/icons/arrow_back.svg"
                onClicked: root.closeRequested()
            }
            Label {
                text: AppShell.texts.t("babyTracker", AppShell.texts.language)
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                Layout.fillWidth: true
            }
        }
    }

    BabyTrackerScreen {
        anchors.fill: parent
    }
}
