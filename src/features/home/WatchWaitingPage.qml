import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A watch-sized window serves only as the display of a camera that a phone hands over: a black page that says it
// is waiting; a tap anywhere on its block checks for a handed-over camera again.
Rectangle {
    id: root
    objectName: "watchWaitingPage"

    required property AppTexts texts
    signal checkRequested()

    color: "black"

    Item {
        id: block
        objectName: "watchWaitingBlock"
        anchors.centerIn: parent
        width: Math.min(parent.width - 16, 220)
        height: column.implicitHeight + 24

        MouseArea {
            objectName: "watchWaitingTap"
            anchors.fill: parent
            onClicked: root.checkRequested()
        }
        ColumnLayout {
            id: column
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 6
            BrandMark {
                Layout.alignment: Qt.AlignHCenter
                size: 40
                withShadow: true
                withFrame: true
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.texts.t("watchWaitingTitle", root.texts.language)
                color: "white"
                font.bold: true
                font.pixelSize: 15
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.texts.t("watchWaitingBody", root.texts.language)
                color: Qt.rgba(1, 1, 1, 0.72)
                font.pixelSize: 12
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.texts.t("checkAgain", root.texts.language)
                color: Qt.rgba(1, 1, 1, 0.5)
                font.pixelSize: 11
            }
        }
    }
}
