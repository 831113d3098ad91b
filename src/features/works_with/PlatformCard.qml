import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One platform as a tappable outlined strip: its icon in a tinted square, its name (with a slightly tilted
// coming-soon badge where it is not out yet) and an open-in-new mark at the end.
AbstractButton {
    id: root

    required property string name
    required property string iconName
    required property bool comingSoon
    required property string comingSoonText

    hoverEnabled: true
    background: Rectangle {
        radius: 16
        color: root.down ? Theme.withOpacity(Theme.primary, 0.10)
                         : (root.hovered ? Theme.withOpacity(Theme.primary, 0.05) : Theme.card)
        border.color: Theme.outlineVariant
    }
    RowLayout {
        anchors.fill: parent
        spacing: 14
        Rectangle {
            Layout.leftMargin: 14
            implicitWidth: 44
            implicitHeight: 44
            radius: 12
            color: Theme.primaryContainer
            SvgPicture {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: ":/assets/icons/" + root.iconName + ".svg"
                color: Theme.primaryContainerForeground
            }
        }
        Label {
            objectName: "platformName"
            textFormat: Text.PlainText
            text: root.name
            font.pixelSize: Theme.titleMedium
            font.weight: Font.Bold
            color: Theme.surfaceForeground
            elide: Text.ElideRight
            Layout.minimumWidth: 0
        }
        Rectangle {
            objectName: "comingSoonBadge"
            visible: root.comingSoon
            rotation: -4
            implicitWidth: badge.implicitWidth + 14
            implicitHeight: badge.implicitHeight + 6
            radius: 8
            color: Theme.tertiary
            Label {
                id: badge
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: root.comingSoonText
                font.pixelSize: 11
                font.weight: Font.Bold
                color: Theme.primaryForeground
            }
        }
        Item { Layout.fillWidth: true }
        SvgPicture {
            Layout.rightMargin: 14
            implicitWidth: 20
            implicitHeight: 20
            source: ":/assets/icons/open_in_new.svg"
            color: Theme.surfaceVariantForeground
        }
    }
}
