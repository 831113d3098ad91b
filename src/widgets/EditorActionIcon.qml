pragma ComponentBehavior: Bound

import QtQuick

// The two app-bar icons of the editors, drawn so that they need no icon font: "fullImage" (four corner brackets)
// and "delete" (a bin with its lid).
Item {
    id: root

    property string kind: "fullImage"
    property color color: "white"

    implicitWidth: 18
    implicitHeight: 18

    Repeater {
        model: root.kind === "fullImage" ? 4 : 0
        Item {
            id: corner
            required property int index
            readonly property bool atRight: corner.index % 2 === 1
            readonly property bool atBottom: corner.index >= 2
            x: corner.atRight ? root.width - 7 : 0
            y: corner.atBottom ? root.height - 7 : 0
            width: 7
            height: 7
            Rectangle { width: 7; height: 2; y: corner.atBottom ? 5 : 0; color: root.color }
            Rectangle { width: 2; height: 7; x: corner.atRight ? 5 : 0; color: root.color }
        }
    }

    Item {
        anchors.fill: parent
        visible: root.kind === "delete"
        Rectangle { x: 6; y: 1; width: 6; height: 2; color: root.color }
        Rectangle { x: 2; y: 3; width: 14; height: 2; color: root.color }
        Rectangle {
            x: 4; y: 6; width: 10; height: 11
            color: "transparent"
            border.color: root.color
            border.width: 2
        }
        Rectangle { x: 8; y: 8; width: 2; height: 7; color: root.color }
    }
}
