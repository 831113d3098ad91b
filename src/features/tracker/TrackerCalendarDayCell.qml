import QtQuick
import QtQuick.Controls
import Velmora.Features

// One day of the tracker's month grid: the day number in bold, a small primary dot near the bottom on a day
// with entries; the selected day in the highlight colour framed in primary. An empty leading cell shows nothing
// and takes no taps.
Rectangle {
    id: root

    required property var modelData
    readonly property bool blank: modelData.day === 0
    readonly property bool selected: modelData.selected

    signal tapped(int day)

    objectName: blank ? "" : "trackerDay" + modelData.day
    radius: Theme.cornerRadius
    color: blank ? "transparent" : selected ? Theme.primaryContainer : Theme.withOpacity(Theme.primary, 0.05)
    border.width: selected ? 2 : 0
    border.color: Theme.primary

    Label {
        textFormat: Text.PlainText
        visible: !root.blank
        anchors.centerIn: parent
        text: root.modelData.day
        font.bold: true
        font.pixelSize: Theme.bodyMedium
        color: root.selected ? Theme.primaryContainerForeground : Theme.surfaceForeground
    }
    Rectangle {
        objectName: "entryDot"
        visible: !root.blank && root.modelData.marked
        width: 6
        height: 6
        radius: 3
        color: Theme.primary
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Math.max(3, parent.height * 0.12)
    }

    TapHandler {
        enabled: !root.blank
        onTapped: root.tapped(root.modelData.day)
    }
}
