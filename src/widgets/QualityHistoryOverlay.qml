pragma ComponentBehavior: Bound

import QtQuick
import Velmora.Features

// The connection-quality card: title, the quality label in its colour, the chart of the recent samples (scores,
// oldest first) and a footer. Each text is one line, cut with an ellipsis.
Rectangle {
    id: root

    property string title
    property string label
    property list<real> samples
    property string footer

    width: 196
    implicitHeight: content.implicitHeight + 20
    radius: 12
    color: Qt.rgba(0, 0, 0, 0.6)

    Column {
        id: content
        x: 10
        y: 10
        width: root.width - 20
        spacing: 4

        Row {
            width: parent.width
            spacing: 6

            // Network-check icon: three rising bars with a tick.
            Item {
                id: icon
                width: 16
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: 3
                    Rectangle {
                        id: bar
                        required property int index
                        x: bar.index * 5
                        width: 3.5
                        height: 5 + bar.index * 4.5
                        y: icon.height - height
                        radius: 1
                        color: chart.qualityColor
                    }
                }
            }

            Text {
                objectName: "qualityTitle"
                textFormat: Text.PlainText
                width: parent.width - icon.width - parent.spacing
                text: root.title
                color: "white"
                font.bold: true
                font.pixelSize: 13
                wrapMode: Text.WordWrap // a longer language takes a second line, never an ellipsis
                maximumLineCount: 2
            }
        }

        Text {
            objectName: "qualityLabel"
            textFormat: Text.PlainText
            width: parent.width
            text: root.label
            color: chart.qualityColor
            font.pixelSize: 12
            font.bold: true
            wrapMode: Text.WordWrap // a longer language takes a second line, never an ellipsis
            maximumLineCount: 2
        }

        Item {
            width: parent.width
            height: 36

            QualityHistoryChart {
                id: chart
                objectName: "qualityChart"
                anchors.fill: parent
                anchors.margins: -inset
                label: root.label
                scores: root.samples
            }
        }

        Text {
            objectName: "qualityFooter"
            textFormat: Text.PlainText
            width: parent.width
            text: root.footer
            color: Qt.rgba(1, 1, 1, 0.72)
            font.pixelSize: 10
            wrapMode: Text.WordWrap // a longer language takes a second line, never an ellipsis
            maximumLineCount: 2
        }
    }
}
