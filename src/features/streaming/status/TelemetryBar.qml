import QtQuick

// One level as a bar 8 high on a faint track, red at or over its threshold, else green. The threshold only picks
// the colour; it is not drawn.
Item {
    id: root

    property real value: 0
    property real threshold: 1
    readonly property real shown: Math.max(0, Math.min(1, value))
    readonly property color levelColor: shown >= threshold ? "#E53935" : "#23C483"

    implicitHeight: 8

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(1, 1, 1, 0.24)
    }
    Rectangle {
        objectName: "barFill"
        width: parent.width * root.shown
        height: parent.height
        radius: 8
        color: root.levelColor
    }
}
