import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One summary tile: the type's icon, its label and the number of its entries in the period.
Rectangle {
    id: root
    required property var tile // type, label, icon, count

    implicitHeight: 56
    radius: Theme.cornerRadius
    color: Theme.card
    border.color: Theme.outlineVariant

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8
        SvgPicture {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            source: ":/assets/icons/" + root.tile.icon + ".svg"
            color: Theme.primary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.tile.label
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.surfaceVariantForeground
        }
        Label {
            objectName: "tileCount"
            textFormat: Text.PlainText
            text: root.tile.count
            font.pixelSize: Theme.titleLarge
            font.weight: Font.Bold
            color: Theme.surfaceForeground
        }
    }
}
