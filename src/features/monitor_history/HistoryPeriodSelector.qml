pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velmora.Features

// The period of the timeline, one segment always chosen: the chosen one filled, the others outlined.
RowLayout {
    id: root

    required property MonitorEventHistoryState history
    required property AppTexts texts

    spacing: 6

    Repeater {
        model: [
            { hours: 3, key: "last3Hours" },
            { hours: 6, key: "last6Hours" },
            { hours: 12, key: "last12Hours" },
            { hours: 24, key: "last24Hours" }
        ]
        delegate: Item {
            id: segment
            required property var modelData
            readonly property bool chosen: root.history.period === modelData.hours
            readonly property string label: root.texts.t(modelData.key, root.texts.language)

            objectName: "period" + modelData.hours
            implicitHeight: 48
            // Equal segments however long their texts.
            Layout.preferredWidth: 1
            Layout.fillWidth: true

            FilledButton {
                anchors.fill: parent
                visible: segment.chosen
                leftPadding: 6
                rightPadding: 6
                font.pixelSize: 13
                text: segment.label
            }
            OutlinedButton {
                anchors.fill: parent
                visible: !segment.chosen
                leftPadding: 6
                rightPadding: 6
                font.pixelSize: 13
                text: segment.label
                onClicked: root.history.period = segment.modelData.hours
            }
        }
    }
}
