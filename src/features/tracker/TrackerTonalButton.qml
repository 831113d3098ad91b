import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A tonal button: the icon and label of one quick action on the primary container colour.
AbstractButton {
    id: root
    property string iconName

    implicitHeight: 44
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    leftPadding: 16
    rightPadding: 16
    hoverEnabled: true
    font.pixelSize: Theme.bodyMedium
    font.weight: Font.DemiBold
    background: Rectangle {
        radius: 22
        color: root.down ? Qt.darker(Theme.primaryContainer, 1.12)
                         : root.hovered ? Qt.darker(Theme.primaryContainer, 1.05) : Theme.primaryContainer
    }
    contentItem: RowLayout {
        spacing: 8
        SvgPicture {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            source: root.iconName ? ":/assets/icons/" + root.iconName + ".svg" : ""
            color: Theme.primaryContainerForeground
        }
        Label {
            textFormat: Text.PlainText
            text: root.text
            font: root.font
            color: Theme.primaryContainerForeground
        }
    }
}
