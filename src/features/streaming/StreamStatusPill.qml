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
    readonly property string statusLine: texts.labelled("status", screenState.quality, texts.language)
    readonly property string viewersLine: texts.labelled("viewers", String(screenState.viewers), texts.language)
    readonly property string batteryLine: texts.labelled("battery", screenState.batteryPercent + "%", texts.language)
    TextMetrics { id: statusMetrics; text: root.statusLine; font.pixelSize: 13 }
    TextMetrics { id: viewersMetrics; text: root.viewersLine; font.pixelSize: 13 }
    TextMetrics { id: batteryMetrics; text: root.batteryLine; font.pixelSize: 13 }
    FontMetrics { id: lineMetrics; font.pixelSize: 13 }

    contentItem: Item {
        objectName: "statusPillText"
        readonly property string text: root.statusLine + "\n" + root.viewersLine + "\n" + root.batteryLine
        implicitWidth: Math.ceil(Math.max(statusMetrics.advanceWidth, viewersMetrics.advanceWidth,
                                          batteryMetrics.advanceWidth)) + 1
        implicitHeight: Math.ceil(lineMetrics.height) * 3
        PillLine { height: Math.ceil(lineMetrics.height); text: root.statusLine }
        PillLine { y: height; height: Math.ceil(lineMetrics.height); text: root.viewersLine }
        PillLine { y: height * 2; height: Math.ceil(lineMetrics.height); text: root.batteryLine }
    }

    component PillLine: Text {
        width: parent.width
        color: "white"
        font.pixelSize: 13
        elide: Text.ElideRight
    }
}
