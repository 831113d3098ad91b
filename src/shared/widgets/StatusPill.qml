pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Features

// A screen's state as a few short lines on a dark rounded box, over the picture; a tap opens the viewers. No
// line draws nothing.
ItemDelegate {
    id: root

    // Each line's whole text ("Status: Live"), in its order.
    property var lines: []
    readonly property real lineHeight: Math.ceil(lineMetrics.height)

    visible: lines.length > 0
    padding: 0
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    Material.foreground: "white"

    background: Rectangle {
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.54)
        clip: true
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Qt.rgba(1, 1, 1, root.down ? 0.18 : (root.hovered ? 0.08 : 0))
        }
    }

    FontMetrics { id: lineMetrics; font.pixelSize: 13 }

    // One paragraph per line, not one text with line breaks: each line takes the direction of its own words, and a
    // value joins its label through a placeholder, so an Arabic line reads "البطارية: 100%" and not "100 :البطارية%".
    contentItem: Item {
        objectName: "statusPillText"
        readonly property string text: root.lines.join("\n")
        implicitWidth: {
            let widest = 0
            for (const line of root.lines)
                widest = Math.max(widest, lineMetrics.advanceWidth(line))
            return Math.ceil(widest) + 1
        }
        // The column's own height: childrenRect follows every child's move as well, and a line that wraps anew
        // while the pill is laid out made it a binding loop.
        implicitHeight: children[0].implicitHeight
        Column {
            width: parent.width
            Repeater {
                model: root.lines
                // A line too long for the pill goes on in a second one rather than losing its end.
                Text {
                    textFormat: Text.PlainText
                    required property string modelData
                    width: parent ? parent.width : 0
                    text: modelData
                    color: "white"
                    font.pixelSize: 13
                    lineHeight: root.lineHeight
                    lineHeightMode: Text.FixedHeight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
    }
}
