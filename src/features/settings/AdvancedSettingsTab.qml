pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The advanced tab: the routing region (chosen, or detected in the background) and beta testing, which asks
// before it is turned on.
SettingsTabPage {
    id: root
    required property AdvancedSettingsState advanced
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 12
        Label {
            textFormat: Text.PlainText
            text: root.tr("routingRegion")
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }
        Label {
            textFormat: Text.PlainText
            text: root.tr("routingRegionHelp")
            color: Theme.surfaceVariantForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        SettingsDropdown {
            objectName: "regionDropdown"
            label: root.tr("routingRegion")
            options: root.advanced.regionOptions
            value: root.advanced.region
            onChosen: value => root.advanced.chooseRegion(value)
        }
        Label {
            objectName: "regionCaption"
            textFormat: Text.PlainText
            text: root.tr(root.advanced.regionAutoDetected ? "routingRegionAutoDetected" : "routingRegionManual")
            font.pixelSize: 12
            color: Theme.surfaceVariantForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        OutlinedButton {
            objectName: "detectRegionButton"
            icon.source: "qrc:/assets/icons/my_location.svg"
            text: root.tr("detectRoutingRegion")
            onClicked: root.advanced.detectRegion()
        }
        Label {
            textFormat: Text.PlainText
            Layout.topMargin: 12
            text: root.tr("betaTesting")
            font.pixelSize: Theme.titleLarge
            color: Theme.surfaceForeground
        }
        SettingsSwitchRow {
            switchName: "betaTestingSwitch"
            title: root.tr("betaTestingEnable")
            subtitle: root.tr("betaTestingHelp")
            value: root.advanced.betaTestingEnabled
            onToggledTo: on => {
                if (on)
                    betaDialog.createObject(root)
                else
                    root.advanced.setBetaTestingEnabled(false)
            }
        }
    }

    Component {
        id: betaDialog
        SettingsConfirmDialog {
            objectName: "betaTestingDialog"
            texts: root.texts
            title: root.tr("betaTesting")
            text: root.tr("betaTestingWarning")
            confirmText: root.tr("continue")
            onConfirmed: root.advanced.setBetaTestingEnabled(true)
        }
    }
}
