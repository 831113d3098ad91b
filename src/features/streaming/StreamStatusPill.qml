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

    contentItem: Text {
        objectName: "statusPillText"
        color: "white"
        font.pixelSize: 13
        maximumLineCount: 3
        elide: Text.ElideRight
        wrapMode: Text.NoWrap
        text: root.texts.t("status", root.texts.language) + ": " + root.screenState.quality + "\n"
            + root.texts.t("viewers", root.texts.language) + ": " + root.screenState.viewers + "\n"
            + root.texts.t("battery", root.texts.language) + ": " + root.screenState.batteryPercent + "%"
    }
}
