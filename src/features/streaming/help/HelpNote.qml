import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A hint under a help page's cards: an icon beside the text, on a tinted, rounded, outlined background.
Rectangle {
    id: root
    required property string icon
    required property string text

    implicitHeight: row.implicitHeight + 28
    radius: 12
    color: Theme.withOpacity(Theme.primary, 0.07)
    border.width: 1
    border.color: Theme.withOpacity(Theme.primary, 0.25)

    RowLayout {
        id: row
        x: 14
        y: 14
        width: root.width - 28
        spacing: 12
        SvgPicture {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 22
            implicitHeight: 22
            source: ":/assets/icons/" + root.icon + ".svg"
            color: Theme.primary
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.text
            wrapMode: Text.WordWrap
            color: Theme.surfaceForeground
            font.pixelSize: Theme.bodyMedium
        }
    }
}
