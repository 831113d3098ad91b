pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The tracker's summary of the selected period: the title with the period chip and its menu, the summary tiles,
// the chart pager and the chart of entries by type.
ColumnLayout {
    id: root

    required property TrackerOverviewState overview
    required property AppTexts texts
    // The tiles' columns follow the width of the whole screen, not of this column inside its margins.
    required property real screenWidth
    readonly property alias pager: pager

    function tr(key) { return root.texts.t(key, root.texts.language) }

    spacing: 16

    // 3. Title and period chip.
    RowLayout {
        Layout.fillWidth: true
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.tr("trackerSummary")
            font.pixelSize: Theme.titleMedium
            font.weight: Font.DemiBold
            color: Theme.surfaceForeground
        }
        AbstractButton {
            id: chip
            objectName: "periodChip"
            implicitHeight: 32
            implicitWidth: implicitContentWidth + 24
            hoverEnabled: true
            onClicked: periodMenu.visible ? periodMenu.close() : periodMenu.open()
            background: Rectangle {
                radius: 8
                color: chip.hovered ? Theme.withOpacity(Theme.primary, 0.08) : "transparent"
                border.color: Theme.outline
            }
            contentItem: Row {
                spacing: 6
                leftPadding: 12
                SvgPicture {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18
                    height: 18
                    source: ":/assets/icons/schedule.svg"
                    color: Theme.primary
                }
                Label {
                    objectName: "periodLabel"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.overview.periodLabel
                    color: Theme.surfaceForeground
                }
            }
            Menu {
                id: periodMenu
                objectName: "periodMenu"
                y: chip.height
                // A press on the chip is not outside: its click closes the open menu instead of reopening it.
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                Repeater {
                    model: root.overview.periodMenu
                    MenuItem {
                        id: item
                        required property var modelData
                        objectName: "period_" + modelData.period
                        text: modelData.label
                        // The selected one has a check; the others an empty space of the same width.
                        leftPadding: 12
                        // The label leaves room on its left for the check, which takes the label's colour.
                        contentItem: ControlText {
                            control: item
                            leftPadding: 28
                            SvgPicture {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 20
                                height: 20
                                opacity: item.modelData.selected ? 1 : 0
                                source: ":/assets/icons/check.svg"
                                color: parent.color
                            }
                        }
                        // Closed before the choice rebuilds the menu's items, this one among them.
                        onTriggered: {
                            const chosen = item.modelData.period
                            periodMenu.close()
                            root.overview.selectedPeriod = chosen
                        }
                    }
                }
            }
        }
    }

    // 4. Summary tiles.
    // A positioner, not a grid layout: the tiles are rebuilt on every change, and Qt 6.4's layouts can read a
    // delegate the repeater has just freed.
    Grid {
        id: summaryTiles
        objectName: "summaryTiles"
        Layout.fillWidth: true
        columns: root.overview.tileColumns(root.screenWidth)
        columnSpacing: 8
        rowSpacing: 8
        readonly property real tileWidth: (width - (columns - 1) * columnSpacing) / columns
        // One form for all tiles, so that a row of tiles keeps one height.
        readonly property bool stacked: {
            let widest = 0
            for (let i = 0; i < tileRepeater.count; ++i) {
                const tile = tileRepeater.itemAt(i)
                if (tile)
                    widest = Math.max(widest, tile.rowWidth)
            }
            return widest > tileWidth
        }
        Repeater {
            id: tileRepeater
            model: root.overview.tiles
            SummaryTile {
                required property var modelData
                objectName: "tile_" + modelData.type
                tile: modelData
                width: summaryTiles.tileWidth
                stacked: summaryTiles.stacked
            }
        }
    }

    // 5. The chart pager.
    TrackerGraphPager {
        id: pager
        objectName: "chartPager"
        Layout.fillWidth: true
        overview: root.overview
        texts: root.texts
    }

    // 6. Entries by type.
    TrackerTypeChart {
        objectName: "typeChart"
        Layout.fillWidth: true
        overview: root.overview
        texts: root.texts
    }
}
