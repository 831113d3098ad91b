import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The frame of the history's timeline, day details and calendar: a lightly filled, thinly outlined box with its
// title in bold above the content, which fills the panel's inner width (children use Layout.fillWidth).
Rectangle {
    id: root

    property string title
    default property alias content: body.data
    readonly property real padding: 14
    readonly property real innerWidth: width - 2 * padding

    implicitHeight: column.implicitHeight + 2 * padding
    radius: 12
    color: Theme.withOpacity(Theme.primary, 0.035)
    border.width: 1
    border.color: Theme.outlineVariant

    ColumnLayout {
        id: column
        x: root.padding
        y: root.padding
        width: root.innerWidth
        spacing: 12

        Label {
            textFormat: Text.PlainText
            text: root.title
            font.pixelSize: Theme.titleMedium
            font.bold: true
            color: Theme.surfaceForeground
            Layout.fillWidth: true
        }
        ColumnLayout {
            id: body
            spacing: 8
            Layout.fillWidth: true
        }
    }
}
