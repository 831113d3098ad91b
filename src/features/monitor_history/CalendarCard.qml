pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The month calendar: the visible month between its chevrons (no limit either way), then a Monday-first grid of
// square day cells. Choosing a day selects it.
HistoryPanel {
    id: root

    required property MonitorEventHistoryState history
    required property AppTexts texts

    signal daySelected()

    title: root.texts.t("eventCalendar", root.texts.language)

    RowLayout {
        Layout.fillWidth: true
        ToolButton {
            objectName: "previousMonth"
            icon.source: "qrc:/assets/icons/chevron_left.svg"
            icon.color: Theme.surfaceForeground
            onClicked: root.history.showPreviousMonth()
        }
        Label {
            objectName: "visibleMonth"
            textFormat: Text.PlainText
            text: root.history.visibleMonthText
            font.pixelSize: Theme.titleMedium
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        ToolButton {
            objectName: "nextMonth"
            icon.source: "qrc:/assets/icons/chevron_right.svg"
            icon.color: Theme.surfaceForeground
            onClicked: root.history.showNextMonth()
        }
    }

    Grid {
        id: grid
        objectName: "calendarGrid"
        columns: 7
        spacing: 6
        readonly property real cellSize: Math.floor((root.innerWidth - 6 * spacing) / 7)
        Layout.fillWidth: true
        Repeater {
            model: root.history.calendarCells
            delegate: CalendarDayCell {
                width: grid.cellSize
                height: grid.cellSize
                onTapped: (day) => {
                    root.history.selectDay(day)
                    root.daySelected()
                }
            }
        }
    }
}
