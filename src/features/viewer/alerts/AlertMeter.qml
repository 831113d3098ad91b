import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One level against its threshold, for the alerts sheet: the label and the level in per cent (red at or over the
// threshold, else green), and under them a track that is green up to the smaller of level and threshold, red from
// the threshold up to the level, with a thin marker at the threshold.
ColumnLayout {
    id: root

    property string label
    property real level: 0
    property real threshold: 1
    readonly property real shownLevel: Math.max(0, Math.min(1, level))
    readonly property real shownThreshold: Math.max(0, Math.min(1, threshold))
    readonly property bool over: shownLevel >= shownThreshold
    readonly property color levelColor: over ? "#E53935" : "#23C483"

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        Label {
            textFormat: Text.PlainText
            text: root.label
            font.pixelSize: Theme.bodyMedium
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
        Label {
            objectName: "meterPercent"
            textFormat: Text.PlainText
            text: Math.round(root.shownLevel * 100) + "%"
            color: root.levelColor
            font.pixelSize: Theme.bodyMedium
            font.weight: Font.Bold
        }
    }
    Item {
        id: track
        Layout.fillWidth: true
        implicitHeight: 10
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: Theme.withOpacity(Theme.outline, 0.2)
        }
        Rectangle {
            objectName: "meterBelow"
            width: track.width * Math.min(root.shownLevel, root.shownThreshold)
            height: parent.height
            radius: 5
            color: "#23C483"
        }
        Rectangle {
            objectName: "meterOver"
            visible: root.over
            x: track.width * root.shownThreshold
            width: track.width * Math.max(0, root.shownLevel - root.shownThreshold)
            height: parent.height
            radius: 5
            color: "#E53935"
        }
        Rectangle {
            objectName: "meterMarker"
            x: track.width * root.shownThreshold - width / 2
            y: -3
            width: 3
            height: parent.height + 6
            radius: 1
            color: Theme.primary
        }
    }
}
