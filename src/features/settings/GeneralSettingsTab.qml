pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The general tab: language, units, this device's name with the trusted viewer devices, the current child's
// background audio, the reset of first-time help and the legal pages.
SettingsTabPage {
    id: root
    required property GeneralSettingsState general
    required property TrustedDevicesState trustedDevices
    required property AppTexts texts

    function tr(key) { return root.texts.t(key, root.texts.language) }

    SettingsSection {
        objectName: "languageSection"
        title: root.tr("language")
        iconName: "public"
        texts: root.texts
        SettingsDropdown {
            id: language
            objectName: "languageDropdown"
            options: root.general.languageOptions
            value: root.general.languageValue
            // The control with the focus lets go of it before the whole interface changes its language.
            onChosen: value => {
                language.focus = false
                root.forceActiveFocus()
                root.general.changeLocale(value)
            }
        }
    }
    SettingsSection {
        objectName: "unitsSection"
        title: root.tr("measurementUnits")
        iconName: "straighten"
        helpText: root.tr("measurementUnitsHelp")
        texts: root.texts
        SettingsDropdown {
            objectName: "unitsDropdown"
            label: root.tr("measurementUnits")
            options: root.general.unitOptions
            value: root.general.unitMode
            onChosen: value => root.general.setUnitMode(value)
        }
        Label {
            objectName: "unitsNote"
            textFormat: Text.PlainText
            text: root.general.unitsNote
            color: Theme.surfaceVariantForeground
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
    SettingsSection {
        objectName: "deviceSection"
        title: root.tr("device")
        iconName: "devices"
        texts: root.texts
        Label {
            textFormat: Text.PlainText
            text: root.tr("deviceName")
            font.pixelSize: 12
            color: Theme.primary
        }
        TextField {
            id: deviceName
            objectName: "deviceNameField"
            Layout.fillWidth: true
            // Saved by its button only: Enter in the middle of typing keeps the name as it was.
            text: root.general.initialDeviceName
        }
        OutlinedButton {
            objectName: "saveDeviceName"
            Layout.alignment: Qt.AlignLeft
            icon.source: "qrc:/assets/icons/person.svg"
            text: root.tr("saveDeviceName")
            onClicked: root.general.saveDeviceName(deviceName.text)
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outlineVariant
        }
        SettingsListRow {
            objectName: "trustedDevicesRow"
            iconName: "shield"
            title: root.tr("trustedDevices")
            subtitle: root.trustedDevices.countText
            onClicked: trustedDialog.createObject(root, { trustedDevices: root.trustedDevices, texts: root.texts })
            TextButton {
                objectName: "trustedDevicesClear"
                text: root.tr("clear")
                enabled: root.trustedDevices.count > 0
                onClicked: root.trustedDevices.clear()
            }
        }
    }
    SettingsSection {
        objectName: "backgroundAudioSection"
        title: root.tr("backgroundAudio")
        iconName: "volume_up"
        texts: root.texts
        SettingsSwitchRow {
            switchName: "backgroundAudioSwitch"
            title: root.tr("backgroundAudio")
            value: root.general.backgroundAudio
            onToggledTo: on => root.general.setBackgroundAudio(on)
        }
    }
    SettingsSection {
        objectName: "resetHelpSection"
        title: root.tr("resetFirstTimeHelp")
        iconName: "help"
        helpText: root.tr("resetFirstTimeHelpHelp")
        texts: root.texts
        SettingsListRow {
            objectName: "resetFirstTimeHelpRow"
            iconName: "restart_alt"
            title: root.tr("resetFirstTimeHelp")
            onClicked: resetDialog.createObject(root)
            SvgPicture {
                width: 24
                height: 24
                source: ":/assets/icons/chevron_right.svg"
                color: Theme.surfaceVariantForeground
            }
        }
    }
    SettingsSection {
        objectName: "legalSection"
        title: root.tr("legal")
        iconName: "policy"
        texts: root.texts
        SettingsListRow {
            objectName: "privacyRow"
            iconName: "open_in_new"
            title: root.tr("privacyPolicy")
            onClicked: root.general.openSitePage("privacy.html")
        }
        SettingsListRow {
            objectName: "termsRow"
            iconName: "open_in_new"
            title: root.tr("termsOfUse")
            onClicked: root.general.openSitePage("terms.html")
        }
        SettingsListRow {
            objectName: "websiteRow"
            iconName: "open_in_new"
            title: root.tr("website")
            onClicked: root.general.openSitePage("")
        }
    }

    Component {
        id: trustedDialog
        TrustedDevicesDialog {}
    }
    Component {
        id: resetDialog
        SettingsConfirmDialog {
            objectName: "resetHelpDialog"
            texts: root.texts
            title: root.tr("resetFirstTimeHelpTitle")
            text: root.tr("resetFirstTimeHelpBody")
            confirmText: root.tr("reset")
            onConfirmed: root.general.resetFirstTimeHelp()
        }
    }
}
