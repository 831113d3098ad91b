import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The alert history of one stream and role: totals, the period, the timeline of the selected day and its events,
// with a calendar to choose another day. It changes nothing and returns nothing when closed.
Page {
    id: root
    objectName: "MonitorEventHistoryScreen"

    required property string streamId
    required property string role
    // The app bar's text is the page's own `title`, given when the page is pushed.
    property AppTexts texts: AppShell.texts
    readonly property string soundLabel: root.texts.t("sound", root.texts.language)
    readonly property string motionLabel: root.texts.t("motion", root.texts.language)

    signal closeRequested()

    MonitorEventHistoryState {
        id: historyState
        objectName: "historyState"
        appState: AppShell.appState
        streamId: root.streamId
        role: root.role
    }

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            ToolButton {
                objectName: "historyBack"
                icon.source: "qrc:/assets/icons/arrow_back.svg"
                icon.color: Theme.surfaceForeground
                onClicked: root.closeRequested()
            }
            Label {
                objectName: "historyTitle"
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    Flickable {
        id: list
        objectName: "historyList"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(list.width - 32, 960)
            x: (list.width - width) / 2
            y: 16
            spacing: 16

            HistoryHeaderCard {
                history: historyState
                texts: root.texts
                Layout.fillWidth: true
            }
            HistoryPeriodSelector {
                history: historyState
                texts: root.texts
                Layout.fillWidth: true
            }
            EventTimelineChart {
                objectName: "timeline"
                timeline: historyState.timeline
                texts: root.texts
                soundLabel: root.soundLabel
                motionLabel: root.motionLabel
                Layout.fillWidth: true
            }
            DayDetailsPanel {
                history: historyState
                texts: root.texts
                soundLabel: root.soundLabel
                motionLabel: root.motionLabel
                Layout.fillWidth: true
                onDayPickerRequested: picker.open()
            }
        }
    }

    DayPickerSheet {
        id: picker
        history: historyState
        texts: root.texts
    }
}
