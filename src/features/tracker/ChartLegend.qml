import QtQuick
import QtQuick.Controls
import Velmora.Features

// A chart legend: a small icon in the series colour and the series' label.
Row {
    id: root
    property var legend: ({}) // label, icon, secondary

    spacing: 4
    SvgPicture {
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        source: ":/assets/icons/" + root.legend.icon + ".svg"
        color: root.legend.secondary ? Theme.tertiary : Theme.primary
    }
    Label {
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        text: root.legend.label
        font.pixelSize: 12
        color: Theme.surfaceVariantForeground
    }
}
