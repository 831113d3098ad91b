import QtQuick
import QtQuick.Controls
import Velmora.Features

// The day picker: a bottom sheet (at most 640 px wide, centred) holding the calendar. Escape or a click outside
// closes it; the month it showed stays for the next opening.
Popup {
    id: root

    required property MonitorEventHistoryState history
    required property AppTexts texts

    objectName: "dayPicker"
    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, 640) : 400
    x: parent ? (parent.width - width) / 2 : 0
    height: parent ? Math.min(parent.height - 24, flick.contentHeight + topPadding + bottomPadding) : 400
    y: parent ? parent.height - height : 0
    padding: 16

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.32) }

    background: Rectangle {
        color: Theme.surface
        radius: 16
        Rectangle {
            anchors.top: parent.top
            anchors.topMargin: 8
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 4
            radius: 2
            color: Theme.outlineVariant
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: calendar.implicitHeight + 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        CalendarCard {
            id: calendar
            y: 8
            width: flick.width
            history: root.history
            texts: root.texts
            onDaySelected: root.close()
        }
    }
}
