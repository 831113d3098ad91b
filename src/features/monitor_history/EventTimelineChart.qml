pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The timeline of the selected day: a sound and a motion bar per time bucket, in a row that scrolls sideways
// (wheel or drag) and jumps to its end, where the newest buckets are, after every layout.
HistoryPanel {
    id: root

    required property EventTimelineState timeline
    required property AppTexts texts
    property string soundLabel
    property string motionLabel

    title: root.texts.t("eventTimeline", root.texts.language)

    Binding {
        target: root.timeline
        property: "availableWidth"
        value: root.innerWidth
    }

    function scrollToEnd() {
        if (row.contentWidth > row.width)
            row.contentX = row.contentWidth - row.width
    }
    // After the events in hand, so the row's new size is in place before the jump.
    function requestScrollToEnd() { scrollLater.restart() }

    Timer {
        id: scrollLater
        interval: 0
        onTriggered: root.scrollToEnd()
    }

    Connections {
        target: root.timeline
        function onScrollToEndRequested() { root.requestScrollToEnd() }
    }

    // Never wider than the panel: on a narrow one the day's text gives way.
    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        HistoryLegendDot { dotColor: Theme.primary; label: root.soundLabel }
        HistoryLegendDot { dotColor: Theme.tertiary; label: root.motionLabel }
        Label {
            objectName: "timelineDay"
            textFormat: Text.PlainText
            text: root.timeline.dayText
            font.pixelSize: 12
            color: Theme.surfaceVariantForeground
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
        Label {
            objectName: "timelineBucketLabel"
            textFormat: Text.PlainText
            text: root.timeline.bucketLabel
            font.pixelSize: 12
            font.bold: true
            color: Theme.surfaceVariantForeground
        }
    }

    Flickable {
        id: row
        objectName: "timelineRow"
        visible: !root.timeline.empty
        Layout.fillWidth: true
        implicitHeight: buckets.implicitHeight + 10
        contentWidth: root.timeline.rowWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onWidthChanged: root.requestScrollToEnd()
        onContentWidthChanged: root.requestScrollToEnd()
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

        // A plain mouse wheel turns vertically; over the row it scrolls the row.
        WheelHandler {
            target: null
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: (event) => {
                const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
                row.contentX = Math.max(0, Math.min(row.contentWidth - row.width, row.contentX - delta / 2))
            }
        }

        Row {
            id: buckets
            Repeater {
                model: root.timeline.buckets
                delegate: TimelineBucketColumn {
                    width: root.timeline.bucketWidth
                    timeline: root.timeline
                }
            }
        }
    }

    Label {
        objectName: "timelineEmpty"
        textFormat: Text.PlainText
        visible: root.timeline.empty
        text: root.texts.t("eventHistoryEmpty", root.texts.language)
        horizontalAlignment: Text.AlignHCenter
        color: Theme.surfaceVariantForeground
        topPadding: 24
        bottomPadding: 24
        Layout.fillWidth: true
    }
}
