import QtQuick
import QtQuick.Controls
import Velmora.Features

// A small dot in the colour of one kind of alert, then its label.
Row {
    id: root
    property color dotColor
    property string label
    spacing: 6

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 10
        height: 10
        radius: 5
        color: root.dotColor
    }
    Label {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font.pixelSize: 12
        color: Theme.surfaceVariantForeground
    }
}
