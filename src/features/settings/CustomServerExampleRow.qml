import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One example to copy: its label over the value in selectable monospace, and a copy button. The value is shown as
// plain text, so that a placeholder such as "<server>" is never read as markup.
Rectangle {
    id: root
    property string label
    property string value
    property string copyTooltip
    signal copyRequested()

    implicitHeight: row.implicitHeight + 16
    radius: Theme.cornerRadius
    color: Theme.card
    border.color: Theme.outlineVariant

    RowLayout {
        id: row
        x: 12
        y: 8
        width: root.width - 16
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                textFormat: Text.PlainText
                text: root.label
                font.pixelSize: 12
                color: Theme.primary
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            TextEdit {
                objectName: root.objectName + "Value"
                Layout.fillWidth: true
                text: root.value
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                font.family: "monospace"
                font.pixelSize: Theme.bodyMedium
                color: Theme.surfaceForeground
                selectionColor: Theme.primaryContainer
                selectedTextColor: Theme.primaryContainerForeground
            }
        }
        ToolButton {
            id: copyButton
            objectName: root.objectName + "Copy"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 40
            implicitHeight: 40
            padding: 8
            contentItem: SvgPicture { source: ":/assets/icons/content_copy.svg"; color: Theme.surfaceVariantForeground }
            PlainToolTip {
                visible: copyButton.hovered
                text: root.copyTooltip
            }
            onClicked: root.copyRequested()
        }
    }
}
