import QtQuick
import QtQuick.Controls
import Velmora.Features

// The weight, height and temperature charts: the line painter over at least 54 px per slot, 138 px high; "No
// activity yet." without readings.
ShareableChartCard {
    id: root

    required property var page // kind "line": title, legends, dataKey, empty, low, high, unit, slots, buckets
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
        id: scroll
        visible: !root.page.empty
        anchors.fill: parent
        overview: root.overview
        name: root.page.id
        dataKey: root.page.dataKey
        revision: root.overview.revision
        MetricLinePainter {
            objectName: "linePainter_" + root.page.id
            width: root.overview.lineChartWidth(scroll.width, root.page.slots)
            height: 138
            buckets: root.page.buckets
            low: root.page.low
            high: root.page.high
            unit: root.page.unit
            lineColor: Theme.primary
            gridColor: Theme.outlineVariant
            textColor: Theme.surfaceVariantForeground
            // The value labels stay in view while the slots scroll under them.
            axisLeft: scroll.flickable.contentX / scroll.zoom
            backdropColor: root.color
        }
    }
}
