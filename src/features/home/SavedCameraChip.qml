import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A small pill of an icon and a label on one line, cut short when long.
Rectangle {
    id: root

    property string icon
    property string label

    readonly property real maximumWidth: parent ? parent.width : 240
    implicitWidth: Math.min(row.implicitWidth + 16, maximumWidth)
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight
    radius: 13
    color: Theme.withOpacity(Theme.secondary, 0.10)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4
        SvgPicture {
            implicitWidth: 14
            implicitHeight: 14
            source: ":/assets/icons/" + root.icon + ".svg"
            color: Theme.secondary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            color: Theme.surfaceVariantForeground
        }
    }
}
