import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Velmora.Features

// The camera's state in three lines (label, viewers, battery) on a dark rounded box; a tap opens the viewers.
ItemDelegate {
    id: root

    required property StreamScreenState screenState
    required property AppTexts texts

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

    // Three paragraphs, not one text with line breaks: each line takes the direction of its own words, and a value
    // joins its label through a placeholder, so an Arabic line reads "البطارية: 100%" and not "100 :البطارية%".
    contentItem: Item {
        objectName: "statusPillText"
        readonly property string text: statusLine.text + "\n" + viewersLine.text + "\n" + batteryLine.text
        implicitWidth: Math.max(statusLine.implicitWidth, viewersLine.implicitWidth, batteryLine.implicitWidth)
        implicitHeight: statusLine.implicitHeight * 3
        PillLine {
            id: statusLine
            text: root.texts.labelled("status", root.screenState.quality, root.texts.language)
        }
        PillLine {
            id: viewersLine
            y: statusLine.height
            text: root.texts.labelled("viewers", String(root.screenState.viewers), root.texts.language)
        }
        PillLine {
            id: batteryLine
            y: statusLine.height * 2
            text: root.texts.labelled("battery", root.screenState.batteryPercent + "%", root.texts.language)
        }
    }

    component PillLine: Text {
        width: parent.width
        color: "white"
        font.pixelSize: 13
        elide: Text.ElideRight
    }
}
