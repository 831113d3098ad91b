import QtQuick
import Velmora.Features

// One narrow bar with rounded ends; a count of 0 is a faint stub. Height and colour changes are animated.
Rectangle {
    id: root
    property color barColor
    property real barHeight
    property bool stub
    property real stubOpacity

    width: 8
    radius: 4
    height: barHeight
    color: stub ? Theme.withOpacity(barColor, stubOpacity) : barColor

    Behavior on height { NumberAnimation { duration: 250 } }
    Behavior on color { ColorAnimation { duration: 250 } }
}
