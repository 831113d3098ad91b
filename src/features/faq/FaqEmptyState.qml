import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The card shown when the search lets no question through.
Rectangle {
    id: root
    required property string text

    implicitHeight: row.implicitHeight + 32
    radius: 12
    color: Theme.withOpacity(Theme.primaryContainer, 0.45)

    RowLayout {
        id: row
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12
        SvgPicture {
            implicitWidth: 24
            implicitHeight: 24
            source: ":/assets/icons/search_off.svg"
            color: Theme.surfaceVariantForeground
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.text
            wrapMode: Text.Wrap
            color: Theme.surfaceForeground
        }
    }
}
