pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The baby tracker of the current child, as one scrolling list: the child switch, the quick-add panel and the
// activity log. It needs nothing from its host; the home hub embeds it as its tracker tab. The tour's four
// anchors (quick-add panel, history button, chart pager, export button) and the list it scrolls are exposed
// below; rows not built yet stand empty in their places.
Item {
    id: root
    objectName: "BabyTrackerScreen"

    property AppTexts texts: AppShell.texts
    readonly property alias screenState: tracker
    readonly property alias scrollList: list
    readonly property alias quickAddAnchor: quickAdd
    property Item historyButtonAnchor: historyButton
    property Item chartPagerAnchor: overview.pager
    property Item exportButtonAnchor: exportButton
    // Where the tour lays its overlay and what it blurs: the whole window's content when a host gives them (the
    // home hub puts it above its app bar and tab bar), else this screen.
    property Item coachLayer
    property Item coachBackdropSource
    readonly property bool tourShown: coach.visible

    function tr(key) { return root.texts.t(key, root.texts.language) }

    BabyTrackerScreenState {
        id: tracker
        appState: AppShell.appState
        texts: root.texts
        // While the child picker is open its own snack bar tells, above its dimmed backdrop.
        onErrorRaised: message => childPicker.opened ? childPicker.showError(message) : snackBar.show(message)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Flickable {
        id: list
        objectName: "trackerList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(list.width - 32, 960)
            x: (list.width - width) / 2
            y: 16
            spacing: 16

            // 1. The child switch; the history button joins this row at its end.
            RowLayout {
                Layout.fillWidth: true
                TrackerChildSwitch {
                    objectName: "childSwitch"
                    Layout.maximumWidth: column.width
                    childName: tracker.childName
                    onClicked: childPicker.open()
                }
                Item { Layout.fillWidth: true }
                TrackerHistoryButton {
                    id: historyButton
                    objectName: "historyButton"
                    tooltip: root.tr("trackerHistory")
                    onClicked: {
                        tracker.openHistory(historyPage.pageState)
                        historyPage.open()
                    }
                }
            }

            // 2. The quick-add panel.
            Rectangle {
                id: quickAdd
                objectName: "quickAddPanel"
                Layout.fillWidth: true
                implicitHeight: quickAddFlow.implicitHeight + 24
                radius: 16
                color: Theme.withOpacity(Theme.primary, 0.06)
                Flow {
                    id: quickAddFlow
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    Repeater {
                        model: tracker.quickActions
                        TrackerTonalButton {
                            required property var modelData
                            objectName: "quickAdd_" + modelData.action
                            text: modelData.label
                            iconName: modelData.icon
                            onClicked: entryDialog.openFor(modelData.action)
                        }
                    }
                }
            }

            // 3.-6. The summary row, the summary tiles, the chart pager and the type chart.
            TrackerOverview {
                id: overview
                Layout.fillWidth: true
                overview: tracker.overview
                texts: root.texts
                screenWidth: root.width
            }

            // 7. The activity log.
            Label {
                objectName: "activityLogTitle"
                textFormat: Text.PlainText
                text: root.tr("activityLog")
                font.pixelSize: Theme.titleMedium
                font.weight: Font.DemiBold
                color: Theme.surfaceForeground
            }
            Rectangle {
                objectName: "trackerEmptyCard"
                visible: tracker.empty
                Layout.fillWidth: true
                implicitHeight: emptyText.implicitHeight + 32
                radius: Theme.cornerRadius
                color: Theme.card
                border.color: Theme.outlineVariant
                Label {
                    id: emptyText
                    textFormat: Text.PlainText
                    anchors.fill: parent
                    anchors.margins: 16
                    text: root.tr("trackerEmpty")
                    wrapMode: Text.Wrap
                    color: Theme.surfaceVariantForeground
                }
            }
            // A positioner holds the repeated items: Qt 6.4's layouts can read a delegate the repeater has just freed.
            Column {
                Layout.fillWidth: true
                spacing: 16
                visible: activityLog.count > 0
                Repeater {
                    id: activityLog
                    objectName: "activityLog"
                    model: tracker.activityLog
                    TrackerEntryCard {
                        required property var modelData
                        width: parent ? parent.width : 0
                        entry: modelData
                        texts: root.texts
                        onDeleteRequested: tracker.deleteEntry(modelData.id)
                        onExpandedToggled: tracker.setExpanded(modelData.id, !modelData.expanded)
                        onPhotoOpened: path => photoPage.show(path)
                    }
                }
            }

            // 8. The export button.
            TrackerExportButton {
                id: exportButton
                objectName: "exportButton"
                text: root.tr("exportTracker")
                exporting: tracker.exporter.exporting
                onClicked: tracker.exportTracker()
            }
        }
    }

    TrackerEntryDialog {
        id: entryDialog
        texts: root.texts
        onPhotoOpened: path => photoPage.show(path)
        function openFor(action) {
            tracker.openEntryDialog(entryDialog.dialogState, action)
            entryDialog.open()
        }
        onAccepted: tracker.saveEntry(entryDialog.dialogState)
    }

    TrackerChildPicker {
        id: childPicker
        texts: root.texts
        picker: tracker.childPicker
    }

    TrackerHistoryScreen {
        id: historyPage
        texts: root.texts
        onDeleteRequested: entryId => tracker.deleteEntry(entryId)
        onPhotoOpened: path => photoPage.show(path)
    }

    Connections {
        target: tracker.exporter
        function onSnackRequested(message) { snackBar.show(message) }
        function onShareRequested(filePath, text) { shareSheet.shareFile(filePath, text) }
    }

    ShareSheet {
        id: shareSheet
        texts: root.texts
        onShared: message => {
            snackBar.show(message)
            tracker.exporter.shareClosed("")
        }
        onFailed: error => tracker.exporter.shareClosed(error)
        onDismissed: tracker.exporter.shareClosed("")
    }

    AttachmentPreviewScreen {
        id: photoPage
        texts: root.texts
    }

    // The first-run tour: started after the first frame, each step's target scrolled into view first.
    TrackerCoachOverlay {
        id: coach
        anchors.fill: parent
        z: 10
        tour: tracker.tour
        texts: root.texts
        page: root.coachBackdropSource ?? list
        targets: [root.quickAddAnchor, root.historyButtonAnchor, root.chartPagerAnchor, root.exportButtonAnchor]
    }
    Binding {
        target: coach
        property: "parent"
        value: root.coachLayer
        when: root.coachLayer !== null
    }
    Binding {
        target: tracker.tour
        property: "screenShown"
        value: root.visible
    }
    // A screen taken out of the window (its tab let go, waiting to be deleted) is gone: an export that finishes
    // then says nothing and offers nothing. A page pushed above it leaves it in the window.
    Binding {
        target: tracker.exporter
        property: "screenShown"
        value: root.Window.window !== null
    }
    Connections {
        target: root.Window.window
        enabled: !tracker.tour.started
        function onFrameSwapped() { coachStart.start() }
    }
    Timer {
        id: coachStart
        interval: 0
        onTriggered: tracker.tour.maybeStart()
    }
    Connections {
        target: tracker.tour
        function onScrollRequested(step, alignment) {
            const item = coach.targets[step]
            if (!item) {
                tracker.tour.scrollFinished()
                return
            }
            const top = item.mapToItem(list.contentItem, 0, 0).y
            coachScroll.to = tracker.tour.scrollOffset(top, item.height, list.height, list.contentHeight)
            coachScroll.restart()
        }
    }
    NumberAnimation {
        id: coachScroll
        target: list
        property: "contentY"
        duration: 520
        easing.type: Easing.OutCubic
        onFinished: tracker.tour.scrollFinished()
    }

    FileShareFolderDialog {
        objectName: "chartShareFolderDialog"
        share: tracker.overview.chartShare
        copiedText: root.tr("copied")
        onShared: message => snackBar.show(message)
    }

    SnackBar {
        id: snackBar
        objectName: "trackerSnackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
