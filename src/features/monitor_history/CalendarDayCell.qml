import QtQuick
import QtQuick.Controls
import Velmora.Features

// One cell of the month grid: the day number over its sound and motion dots (faint when the day has none);
// the selected day filled in the primary colour. An empty leading cell shows nothing and takes no taps.
Rectangle {
    id: root

    required property var modelData
    readonly property bool blank: modelData.day === 0
    readonly property bool selected: modelData.selected

    signal tapped(int day)

    objectName: blank ? "" : "day" + modelData.day
    radius: Theme.cornerRadius
    color: blank ? "transparent" : selected ? Theme.primary : Theme.withOpacity(Theme.primary, 0.04)
    border.width: blank || selected ? 0 : 1
    border.color: Theme.outlineVariant

    Column {
        visible: !root.blank
        anchors.centerIn: parent
        spacing: 4
        Label {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.modelData.day
            font.bold: true
            font.pixelSize: Theme.bodyMedium
            color: root.selected ? Theme.primaryForeground : Theme.surfaceForeground
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4
            Rectangle {
                objectName: "soundDot"
                width: 6
                height: 6
                radius: 3
                color: root.selected ? Theme.primaryForeground : Theme.primary
                opacity: root.modelData.sound ? 1 : 0.18
            }
            Rectangle {
                objectName: "motionDot"
                width: 6
                height: 6
                radius: 3
                color: root.selected ? Theme.primaryForeground : Theme.tertiary
                opacity: root.modelData.motion ? 1 : 0.18
            }
        }
    }

    TapHandler {
        enabled: !root.blank
        onTapped: root.tapped(root.modelData.day)
    }
}
