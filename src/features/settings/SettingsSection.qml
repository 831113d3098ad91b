import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The card that groups the controls of one topic: a round icon, the title and, with a help text, a help button;
// then the controls at the card's width.
Rectangle {
    id: root
    property string title
    property string iconName
    property string helpText
    property AppTexts texts
    default property alias content: body.data

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 32
    radius: Theme.cornerRadius
    color: Theme.card
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 20
                color: Theme.primaryContainer
                SvgPicture {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    source: ":/assets/icons/" + root.iconName + ".svg"
                    color: Theme.primaryContainerForeground
                }
            }
            Label {
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: Theme.titleMedium
                font.weight: Font.DemiBold
                color: Theme.surfaceForeground
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            SettingsHelpIcon {
                visible: root.helpText !== ""
                objectName: root.objectName + "Help"
                helpText: root.helpText
                title: root.title
                texts: root.texts
            }
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 8
        }
    }
}
