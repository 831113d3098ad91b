pragma ComponentBehavior: Bound
import QtQuick
import Velmora.Features

// How a connection travels: equal-width rounded, outlined tiles, one per icon, with a forward arrow between two
// neighbours (none after the last).
Item {
    id: root
    required property var icons

    readonly property int count: icons ? icons.length : 0
    readonly property real arrowWidth: 26
    readonly property real tileWidth: count > 0 ? (width - (count - 1) * arrowWidth) / count : 0
    implicitHeight: 46

    Row {
        Repeater {
            model: root.icons
            Row {
                id: step
                required property string modelData
                required property int index
                Rectangle {
                    objectName: "flowTile"
                    width: root.tileWidth
                    height: 46
                    radius: Theme.cornerRadius
                    color: Theme.withOpacity(Theme.primary, 0.06)
                    border.width: 1
                    border.color: Theme.outlineVariant
                    SvgPicture {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        source: ":/assets/icons/" + step.modelData + ".svg"
                        color: Theme.primary
                    }
                }
                Item {
                    objectName: "flowArrow"
                    visible: step.index < root.count - 1
                    width: visible ? root.arrowWidth : 0
                    height: 46
                    SvgPicture {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        source: ":/assets/icons/arrow_forward.svg"
                        color: Theme.withOpacity(Theme.primary, 0.75)
                    }
                }
            }
        }
    }
}
