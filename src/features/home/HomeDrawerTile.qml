import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One drawer entry: its icon (the filled one while selected), the label (bold while selected, on a tinted
// rounded background), an optional small icon at the end; dense entries are lower.
ItemDelegate {
    id: root

    property string iconName
    property string selectedIconName
    property string label
    property bool selected: false
    property string trailingIcon
    property bool dense: false

    implicitHeight: dense ? 40 : 52
    leftPadding: 24
    rightPadding: 24
    background: Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        radius: height / 2
        color: root.selected ? Theme.secondaryContainer : (root.down ? Theme.surfaceContainerHighest : "transparent")
    }
    contentItem: RowLayout {
        spacing: 16
        SvgPicture {
            implicitWidth: root.dense ? 20 : 24
            implicitHeight: root.dense ? 20 : 24
            source: ":/assets/icons/" + (root.selected && root.selectedIconName ? root.selectedIconName : root.iconName) + ".svg"
            color: root.selected ? Theme.secondaryContainerForeground : Theme.surfaceVariantForeground
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.label
            elide: Text.ElideRight
            font.pixelSize: root.dense ? 13 : Theme.bodyMedium
            font.weight: root.selected ? Font.Bold : Font.Normal
            color: Theme.surfaceForeground
        }
        SvgPicture {
            visible: root.trailingIcon.length > 0
            implicitWidth: 16
            implicitHeight: 16
            source: root.trailingIcon ? ":/assets/icons/" + root.trailingIcon + ".svg" : ""
            color: Theme.surfaceVariantForeground
        }
    }
}
