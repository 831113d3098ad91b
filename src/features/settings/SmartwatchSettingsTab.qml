pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The smartwatch tab: what the viewer shows on a watch-sized window, for the current child.
SettingsTabPage {
    id: root
    required property SmartwatchSettingsState smartwatch
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: root.tr("smartwatch")
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }
        Label {
            textFormat: Text.PlainText
            text: root.tr("smartwatchHelp")
            color: Theme.surfaceVariantForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            text: root.tr("watchDisplayMode")
            font.pixelSize: Theme.titleMedium
            color: Theme.surfaceForeground
        }
        Segments {
            objectName: "watchDisplayMode"
            options: root.smartwatch.displayModeOptions
            current: root.smartwatch.displayMode
            onChosen: value => root.smartwatch.chooseDisplayMode(value)
        }
    }
    Column {
        width: parent ? parent.width : implicitWidth
        spacing: 8
        Repeater {
            model: root.smartwatch.switches
            SettingsSwitchRow {
                id: row
                required property var modelData
                width: parent ? parent.width : 0
                switchName: "watchSwitch_" + row.modelData.field
                title: row.modelData.title
                subtitle: row.modelData.help
                value: row.modelData.on
                onToggledTo: on => root.smartwatch.setSwitch(row.modelData.field, on)
            }
        }
    }
}
