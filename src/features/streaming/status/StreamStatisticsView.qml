pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora.Features

// The statistics tab: how much the camera sends (or a viewer receives) per second, minute and hour, for sound,
// video and both. One list row per figure, label at the start and the value larger at the end; a divider starts
// each group. The rows follow every change of the model while the tab is shown.
ListView {
    id: root

    required property StreamStatisticsModel statistics

    model: root.statistics
    clip: true
    topMargin: 8
    bottomMargin: 8
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    delegate: Item {
        id: row

        required property int index
        required property string label
        required property string value
        required property bool startsGroup

        width: ListView.view.width
        height: tile.height + (row.startsGroup ? divider.height : 0)

        Rectangle {
            id: divider
            visible: row.startsGroup
            width: parent.width
            height: 1
            color: Theme.outlineVariant
        }

        // One figure: its label and its value.
        Item {
            id: tile
            objectName: "statTile" + row.index
            y: row.startsGroup ? divider.height : 0
            width: parent.width
            height: 56

            Text {
                objectName: "statLabel"
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: valueText.left
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: row.label
                color: Theme.surfaceForeground
                font.pixelSize: Theme.bodyMedium + 2
                elide: Text.ElideRight
            }

            Text {
                id: valueText
                objectName: "statValue"
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: row.value
                color: Theme.surfaceForeground
                font.pixelSize: Theme.titleLarge
                font.weight: Font.Medium
            }
        }
    }
}
