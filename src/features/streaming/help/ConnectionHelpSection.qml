import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A help card: the icon in a filled circle beside the title, the flow of the connection, then numbered steps.
Rectangle {
    id: root
    required property string title
    required property string icon
    required property var flowIcons
    required property var steps

    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.card
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 14
        RowLayout {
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
                    source: ":/assets/icons/" + root.icon + ".svg"
                    color: Theme.primaryContainerForeground
                }
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.title
                wrapMode: Text.WordWrap
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
            }
        }
        ConnectionFlow {
            Layout.fillWidth: true
            icons: root.flowIcons
        }
        Column {
            Layout.fillWidth: true
            Repeater {
                model: root.steps
                NumberedHelpStep {
                    required property string modelData
                    required property int index
                    width: parent.width
                    number: index + 1
                    text: modelData
                }
            }
        }
    }
}
