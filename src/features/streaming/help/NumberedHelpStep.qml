import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One step of a help card: its number in a filled circle, then the text. Every step but the first has 10 pixels
// of space above it.
Item {
    id: root
    required property int number
    required property string text

    readonly property real gap: number > 1 ? 10 : 0
    implicitHeight: gap + row.implicitHeight
    implicitWidth: row.implicitWidth

    RowLayout {
        id: row
        y: root.gap
        width: root.width
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 26
            implicitHeight: 26
            radius: 13
            color: Theme.primary
            Label {
                objectName: "stepNumber"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: root.number
                color: Theme.primaryForeground
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.topMargin: 3
            text: root.text
            wrapMode: Text.WordWrap
            color: Theme.surfaceForeground
            font.pixelSize: Theme.bodyMedium
        }
    }
}
