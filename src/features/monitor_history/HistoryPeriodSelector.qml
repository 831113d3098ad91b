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

    // Four fixed segments, not a repeater: Qt 6.4's layouts can read a delegate a repeater has just freed.
    component Segment: Item {
        id: segment
        required property int hours
        required property string key
        readonly property bool chosen: root.history.period === hours
        readonly property string label: root.texts.t(key, root.texts.language)

        objectName: "period" + hours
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
            onClicked: root.history.period = segment.hours
        }
    }

    Segment { hours: 3; key: "last3Hours" }
    Segment { hours: 6; key: "last6Hours" }
    Segment { hours: 12; key: "last12Hours" }
    Segment { hours: 24; key: "last24Hours" }
}
