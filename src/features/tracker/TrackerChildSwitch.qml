import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The current child's name between a child icon and a swap icon; a click opens the child picker.
AbstractButton {
    id: root
    property string childName

    implicitHeight: 56
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    hoverEnabled: true
    background: Rectangle {
        radius: 16
        color: root.down ? Theme.withOpacity(Theme.primary, 0.12)
                         : root.hovered ? Theme.withOpacity(Theme.primary, 0.06) : "transparent"
    }
    contentItem: RowLayout {
        spacing: 12
        SvgPicture {
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            Layout.leftMargin: 8
            source: ":/assets/icons/child_care.svg"
            color: Theme.primary
        }
        Label {
            objectName: "childName"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.childName
            elide: Text.ElideRight
            font.pixelSize: Theme.titleLarge
            font.bold: true
            color: Theme.surfaceForeground
        }
        SvgPicture {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            Layout.rightMargin: 8
            source: ":/assets/icons/swap_horiz.svg"
            color: Theme.surfaceVariantForeground
        }
    }
}
