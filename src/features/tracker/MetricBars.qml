pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Velmora.Features

// The milk and diaper charts: per slot its value label, one or two bars and the slot label; "No activity yet."
// when nothing was logged. Heights, colours' roles and labels come from the overview.
ShareableChartCard {
    id: root

    required property var page // kind "bars": title, legends, dataKey, empty, dual, bars [...]
    required property TrackerOverviewState overview

    title: page.title
    iconName: page.icon
    legends: page.legends
    shareName: page.id
    expand: true
    fileShare: overview.chartShare

    Label {
        objectName: "noActivity"
        textFormat: Text.PlainText
        visible: root.page.empty
        anchors.centerIn: parent
        text: root.texts.t("noActivityYet", root.texts.language)
        color: Theme.surfaceVariantForeground
    }
    AutoEndHorizontalScroll {
        visible: !root.page.empty
        anchors.fill: parent
        overview: root.overview
        name: root.page.id
        dataKey: root.page.dataKey
        revision: root.overview.revision
        Row {
            height: 130
            spacing: 4
            Repeater {
                model: root.page.bars
                Column {
                    id: slot
                    required property var modelData
                    objectName: "metricSlot"
                    width: 48
                    anchors.bottom: parent.bottom
                    spacing: 4
                    Label {
                        objectName: "valueLabel"
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: slot.modelData.valueLabel
                        font.pixelSize: 10
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.surfaceVariantForeground
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: 76
                        spacing: 3
                        Rectangle {
                            objectName: "primaryBar"
                            anchors.bottom: parent.bottom
                            width: 12
                            height: slot.modelData.primaryHeight
                            radius: 3
                            color: slot.modelData.primaryActive ? Theme.primary : Theme.surfaceContainerHighest
                            Behavior on height { NumberAnimation { duration: 220 } }
                            Behavior on color { ColorAnimation { duration: 220 } }
                        }
                        Rectangle {
                            objectName: "secondaryBar"
                            visible: root.page.dual
                            anchors.bottom: parent.bottom
                            width: 12
                            height: slot.modelData.secondaryHeight
                            radius: 3
                            color: slot.modelData.secondaryActive ? Theme.tertiary : Theme.surfaceContainerHighest
                            Behavior on height { NumberAnimation { duration: 220 } }
                            Behavior on color { ColorAnimation { duration: 220 } }
                        }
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
