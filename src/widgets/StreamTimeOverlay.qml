import QtQuick
import Velmora.Features

// A compact clock badge over the picture. The caller sets `time` at each update; it is shown in local time.
Rectangle {
    id: root

    property date time
    property alias use24HourClock: clock.use24HourClock

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.55)

    StreamTimeText {
        id: clock
        time: root.time
    }

    TextMetrics {
        id: widest
        font: label.font
        text: clock.widestText
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        // Clock icon: a ring with two hands.
        Item {
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: "white"
                border.width: 1.6
            }
            Rectangle { x: 6.2; y: 3; width: 1.6; height: 4.6; color: "white" }
            Rectangle { x: 6.2; y: 6.2; width: 3.8; height: 1.6; color: "white" }
        }

        Text {
            id: label
            objectName: "timeText"
            textFormat: Text.PlainText
            width: Math.ceil(widest.advanceWidth)
            text: clock.text
            color: "white"
            font.bold: true
            font.pixelSize: 13
            font.family: "DejaVu Sans"
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
