import QtQuick
import QtQuick.Controls
import Velmora.Features

// One bucket of the timeline: its sound and motion bars side by side at the bottom of the bar area, its start
// time below reading upward, and its tooltip on hover.
Item {
    id: root

    required property var modelData
    property EventTimelineState timeline
    property real barAreaHeight: 118

    implicitHeight: barAreaHeight + startLabel.implicitWidth + 8

    HoverHandler { id: hover }
    PlainToolTip {
        visible: hover.hovered
        delay: 200
        text: root.modelData.tooltip
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.barAreaHeight - height
        height: root.barAreaHeight
        spacing: 3
        TimelineBar {
            objectName: "soundBar"
            anchors.bottom: parent.bottom
            barColor: Theme.primary
            barHeight: root.modelData.soundHeight
            stub: root.modelData.soundStub
            stubOpacity: root.timeline ? root.timeline.stubOpacity : 0.16
        }
        TimelineBar {
            objectName: "motionBar"
            anchors.bottom: parent.bottom
            barColor: Theme.tertiary
            barHeight: root.modelData.motionHeight
            stub: root.modelData.motionStub
            stubOpacity: root.timeline ? root.timeline.stubOpacity : 0.16
        }
    }

    Label {
        id: startLabel
        objectName: "bucketStart"
        textFormat: Text.PlainText
        text: root.modelData.startLabel
        font.pixelSize: 11
        color: Theme.surfaceVariantForeground
        rotation: -90
        // Turned about its centre: put that centre under the bars, half its length below the bar area.
        x: (root.width - width) / 2
        y: root.barAreaHeight + 6 + (implicitWidth - height) / 2
    }
}
