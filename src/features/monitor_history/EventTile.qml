import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// One event of the selected day: its kind, time and score against the threshold. Tapping it does nothing.
RowLayout {
    id: root

    required property var modelData
    property string soundLabel
    property string motionLabel

    objectName: "eventTile"
    spacing: 12

    HistoryAvatar {
        icon: root.modelData.sound ? "equalizer" : "directions_run"
        tint: root.modelData.sound ? Theme.primary : Theme.tertiary
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Label {
            objectName: "eventTileTitle"
            textFormat: Text.PlainText
            text: root.modelData.sound ? root.soundLabel : root.motionLabel
            font.pixelSize: Theme.bodyMedium
            font.weight: Font.DemiBold
            color: Theme.surfaceForeground
            Layout.fillWidth: true
        }
        Label {
            objectName: "eventTileSubtitle"
            textFormat: Text.PlainText
            text: root.modelData.subtitle
            font.pixelSize: 12
            color: Theme.surfaceVariantForeground
            Layout.fillWidth: true
        }
    }
    SvgPicture {
        implicitWidth: 20
        implicitHeight: 20
        source: ":/assets/icons/chevron_right.svg"
        color: Theme.outline
    }
}
