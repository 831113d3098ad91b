pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// Entries by type: per type its icon, label, a bar filled to its share of the largest count, and the count.
ShareableChartCard {
    id: root

    required property TrackerOverviewState overview

    title: root.texts.t("trackerTypeGraph", root.texts.language)
    iconName: "pie_chart"
    shareName: "types"
    fileShare: overview.chartShare

    // A positioner holds the rows: Qt 6.4's layouts can read a delegate the repeater has just freed.
    Column {
        width: parent.width
        spacing: 8
        Repeater {
            model: root.overview.typeRows
            RowLayout {
                id: row
                required property var modelData
                objectName: "typeRow_" + modelData.type
                width: parent ? parent.width : 0
                spacing: 8
                SvgPicture {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    source: ":/assets/icons/" + row.modelData.icon + ".svg"
                    color: Theme.primary
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.preferredWidth: 110
                    text: row.modelData.label
                    elide: Text.ElideRight
                    color: Theme.surfaceVariantForeground
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 8
                    radius: 4
                    color: Theme.surfaceContainerHighest
                    Rectangle {
                        objectName: "typeFill"
                        width: parent.width * row.modelData.fraction
                        height: parent.height
                        radius: 4
                        color: Theme.primary
                    }
                }
                Label {
                    textFormat: Text.PlainText
                    Layout.preferredWidth: 32
                    horizontalAlignment: Text.AlignRight
                    text: row.modelData.count
                    font.weight: Font.DemiBold
                    color: Theme.surfaceForeground
                }
            }
        }
    }
}
