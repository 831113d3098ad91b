import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One topic of the custom server help: a round icon in the primary container's colours, the title, and the
// explanation under it.
Rectangle {
    id: root
    property string iconName
    property string title
    property string body

    implicitHeight: row.implicitHeight + 32
    radius: Theme.cornerRadius
    color: Theme.card
    border.color: Theme.outlineVariant

    RowLayout {
        id: row
        x: 16
        y: 16
        width: root.width - 32
        spacing: 16
        Rectangle {
            Layout.alignment: Qt.AlignTop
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
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                textFormat: Text.PlainText
                text: root.title
                font.pixelSize: Theme.titleMedium
                color: Theme.surfaceForeground
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                objectName: root.objectName + "Body"
                textFormat: Text.PlainText
                text: root.body
                color: Theme.surfaceVariantForeground
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }
}
