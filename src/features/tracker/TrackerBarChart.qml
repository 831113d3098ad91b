pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora.Features

// The activity chart: one bar per slot with its count above and its label below, heights from the overview.
ShareableChartCard {
    id: root

    required property var page // kind "activity": title, icon, dataKey, bars [label, count, height, active]
    required property TrackerOverviewState overview

    title: page.title
    iconName: page.icon
    shareName: page.id
    fileShare: overview.chartShare

    AutoEndHorizontalScroll {
        width: parent.width
        height: 140
        overview: root.overview
        name: root.page.id
        dataKey: root.page.dataKey
        revision: root.overview.revision
        Row {
            objectName: "activityBars"
            height: 140
            spacing: 2
            Repeater {
                model: root.page.bars
                Column {
                    id: slot
                    required property var modelData
                    objectName: "activityBar"
                    width: 40
                    anchors.bottom: parent.bottom
                    spacing: 4
                    Label {
                        textFormat: Text.PlainText
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: slot.modelData.count
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: slot.modelData.active ? Theme.primary : Theme.surfaceVariantForeground
                    }
                    Rectangle {
                        objectName: "bar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 14
                        height: slot.modelData.height
                        radius: 4
                        color: slot.modelData.active ? Theme.primary : Theme.surfaceContainerHighest
                        Behavior on height { NumberAnimation { duration: 220 } }
                    }
                    Label {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: slot.modelData.label
                        font.pixelSize: 10
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Theme.surfaceVariantForeground
                    }
                }
            }
        }
    }
}
