pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The tracker's history page over the whole window: the month between its chevrons, the month grid with a dot
// on each day that has entries, the selected day and its entry cards (with delete), or a card saying the day
// has none. The page's state comes ready from the tracker screen (child and unit mode of the moment it opened).
Popup {
    id: root
    objectName: "trackerHistoryScreen"

    required property AppTexts texts
    readonly property alias pageState: history

    signal deleteRequested(string entryId)
    signal photoOpened(string path)

    function tr(key) { return root.texts.t(key, root.texts.language) }

    TrackerHistoryScreenState {
        id: history
        appState: AppShell.appState
        texts: root.texts
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 400
    height: parent ? parent.height : 400
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    // A page, not a floating dialog: it is there at once.
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { color: Theme.background }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        ToolBar {
            Layout.fillWidth: true
            implicitHeight: 56
            background: Rectangle { color: Theme.appBarBackground }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 16
                ToolButton {
                    objectName: "historyBack"
                    icon.source: "qrc:/assets/icons/arrow_back.svg"
                    onClicked: root.close()
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: root.tr("trackerHistory")
                    font.pixelSize: Theme.titleLarge
                    color: Theme.surfaceForeground
                    elide: Text.ElideRight
                }
            }
        }

        Flickable {
            id: list
            objectName: "historyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: column.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: column
                width: Math.min(list.width - 32, 640)
                x: (list.width - width) / 2
                y: 16
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    ToolButton {
                        objectName: "historyPreviousMonth"
                        icon.source: "qrc:/assets/icons/chevron_left.svg"
                        icon.color: Theme.surfaceForeground
                        onClicked: history.showPreviousMonth()
                    }
                    Label {
                        objectName: "historyMonth"
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: history.visibleMonthText
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: Theme.titleMedium
                        font.bold: true
                        color: Theme.surfaceForeground
                    }
                    ToolButton {
                        objectName: "historyNextMonth"
                        icon.source: "qrc:/assets/icons/chevron_right.svg"
                        icon.color: Theme.surfaceForeground
                        onClicked: history.showNextMonth()
                    }
                }

                Grid {
                    id: grid
                    objectName: "historyCalendar"
                    Layout.fillWidth: true
                    columns: 7
                    spacing: 6
                    readonly property real cellSize: Math.floor((column.width - 6 * spacing) / 7)
                    Repeater {
                        objectName: "historyCells"
                        model: history.calendarCells
                        delegate: TrackerCalendarDayCell {
                            width: grid.cellSize
                            height: grid.cellSize
                            onTapped: day => history.selectDay(day)
                        }
                    }
                }

                Label {
                    objectName: "historySelectedDay"
                    textFormat: Text.PlainText
                    Layout.topMargin: 8
                    text: history.selectedDayText
                    font.pixelSize: Theme.titleMedium
                    font.weight: Font.DemiBold
                    color: Theme.surfaceForeground
                }
                Rectangle {
                    objectName: "historyNoEntriesCard"
                    visible: history.dayEntries.length === 0
                    Layout.fillWidth: true
                    implicitHeight: noEntries.implicitHeight + 32
                    radius: Theme.cornerRadius
                    color: Theme.card
                    border.color: Theme.outlineVariant
                    Label {
                        id: noEntries
                        textFormat: Text.PlainText
                        anchors.fill: parent
                        anchors.margins: 16
                        text: root.tr("trackerNoEntriesForDay")
                        wrapMode: Text.Wrap
                        color: Theme.surfaceVariantForeground
                    }
                }
                // A positioner holds the repeated items: Qt 6.4's layouts can read a delegate the repeater has just freed.
                Column {
                    Layout.fillWidth: true
                    spacing: 12
                    visible: dayEntries.count > 0
                    Repeater {
                        id: dayEntries
                        objectName: "historyDayEntries"
                        model: history.dayEntries
                        TrackerEntryCard {
                            required property var modelData
                            width: parent ? parent.width : 0
                            entry: modelData
                            texts: root.texts
                            onDeleteRequested: root.deleteRequested(modelData.id)
                            onExpandedToggled: history.setExpanded(modelData.id, !modelData.expanded)
                            onPhotoOpened: path => root.photoOpened(path)
                        }
                    }
                }
            }
        }
    }
}
