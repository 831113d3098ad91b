pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The connections tab: the FAQ, the LAN server's port, the direct route's defaults and the custom streaming
// server, whose own controls show only while it is enabled. The password and the token are typed obscured and
// go only to the state.
SettingsTabPage {
    id: root
    required property ConnectionsSettingsState connections
    required property AppTexts texts
    // The navigation stack the settings page is on: the FAQ opens above the page.
    property var navigation

    function tr(key) { return root.texts.t(key, root.texts.language) }

    function openFaq() {
        const stack = root.navigation
        const page = stack ? stack.push("qrc:/Velmora/Features/FaqScreen.qml", {}) : null
        if (page)
            page.closeRequested.connect(() => {
                if (stack.currentItem === page)
                    stack.pop()
            })
    }

    OutlinedButton {
        objectName: "openFaqButton"
        icon.source: "qrc:/assets/icons/help_outline.svg"
        text: root.tr("openFaq")
        onClicked: root.openFaq()
    }
    SettingsSection {
        objectName: "localNetworkSection"
        title: root.tr("localNetwork")
        iconName: "router"
        texts: root.texts
        SettingsTextField {
            fieldName: "localNetworkPortField"
            label: root.tr("localNetworkPort")
            helpText: root.tr("localNetworkPortHelp")
            texts: root.texts
            // Filled again whenever the stored port changes, and after each submit.
            text: root.connections.portText
            inputMethodHints: Qt.ImhDigitsOnly
            onEdited: text => root.connections.typePort(text)
            onSubmitted: text => root.connections.submitPort(text)
        }
    }
    SettingsSection {
        objectName: "directConnectionSection"
        title: root.tr("directConnectionDefaults")
        iconName: "wifi_tethering"
        helpText: root.tr("directConnectionDefaultsUnsupportedHelp")
        texts: root.texts
        SettingsTextField {
            fieldName: "directSsidField"
            label: root.tr("directConnectionSsid")
            helpText: root.tr("directConnectionSsidHelp")
            texts: root.texts
            // Filled again only when another child becomes current.
            text: root.connections.networkName
            maximumLength: root.connections.networkNameMaxLength
            onEdited: text => root.connections.typeNetworkName(text)
        }
        SettingsTextField {
            fieldName: "directPasswordField"
            label: root.tr("directConnectionPassword")
            helpText: root.tr("directConnectionPasswordHelp")
            texts: root.texts
            text: root.connections.networkPassword
            echoMode: TextInput.Password
            maximumLength: root.connections.networkPasswordMaxLength
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            onEdited: text => root.connections.typeNetworkPassword(text)
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.outlineVariant
        }
        // Information only: the row itself does nothing when pressed.
        SettingsListRow {
            objectName: "directManualConnectRow"
            iconName: "wifi_tethering"
            title: root.tr("directManualConnect")
            hoverEnabled: false
            focusPolicy: Qt.NoFocus
            background: Item {}
            SettingsHelpIcon {
                objectName: "directManualConnectHelp"
                helpText: root.tr("directManualConnectHelp")
                title: root.tr("directManualConnect")
                texts: root.texts
            }
        }
    }
    SettingsSection {
        objectName: "customServerSection"
        title: root.tr("customStreamingServer")
        iconName: "dns"
        helpText: root.tr("customStreamingServerWarning")
        texts: root.texts
        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            SvgPicture {
                implicitWidth: 24
                implicitHeight: 24
                source: ":/assets/icons/dns.svg"
                color: Theme.surfaceVariantForeground
            }
            SettingsSwitchRow {
                switchName: "customServerSwitch"
                title: root.tr("enableCustomStreamingServer")
                value: root.connections.customServerEnabled
                onToggledTo: on => root.connections.setCustomServerEnabled(on)
            }
        }
        // Hidden while the server is off; what is stored for it stays.
        ColumnLayout {
            objectName: "customServerFields"
            visible: root.connections.customServerEnabled
            Layout.fillWidth: true
            spacing: 8
            OutlinedButton {
                objectName: "customServerHelpButton"
                Layout.alignment: Qt.AlignLeft
                icon.source: "qrc:/assets/icons/help_outline.svg"
                text: root.tr("customStreamingServerHelpButton")
                onClicked: serverHelp.open()
            }
            SettingsDropdown {
                id: serverType
                objectName: "serverTypeDropdown"
                label: root.tr("customStreamingServerType")
                options: root.connections.serverTypeOptions
                value: root.connections.serverType
                onChosen: value => root.connections.chooseServerType(value)
                // Room for the help button between the text and the dropdown's arrow.
                readonly property real endRoom: (serverType.indicator ? serverType.indicator.width + serverType.spacing : 0)
                                                + serverTypeHelp.width
                leftPadding: serverType.padding + (serverType.mirrored ? serverType.endRoom : 0)
                rightPadding: serverType.padding + (serverType.mirrored ? 0 : serverType.endRoom)
                SettingsHelpIcon {
                    id: serverTypeHelp
                    objectName: "serverTypeDropdownHelp"
                    anchors.right: parent.right
                    anchors.rightMargin: serverType.padding + (serverType.indicator ? serverType.indicator.width : 0)
                    y: serverType.topPadding + (serverType.availableHeight - height) / 2
                    helpText: root.tr("customStreamingServerTypeHelp")
                    title: root.tr("customStreamingServerType")
                    texts: root.texts
                }
            }
            SettingsTextField {
                fieldName: "customPublishUrlField"
                label: root.tr("customStreamingPublishUrl")
                helpText: root.tr("customStreamingPublishUrlHelp")
                texts: root.texts
                text: root.connections.publishUrl
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                onEdited: text => root.connections.typePublishUrl(text)
            }
            SettingsTextField {
                fieldName: "customPlaybackUrlField"
                label: root.tr("customStreamingPlaybackUrl")
                helpText: root.tr("customStreamingPlaybackUrlHelp")
                texts: root.texts
                text: root.connections.playbackUrl
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                onEdited: text => root.connections.typePlaybackUrl(text)
            }
            SettingsTextField {
                fieldName: "customTokenField"
                label: root.tr("customStreamingBearerToken")
                helpText: root.tr("customStreamingBearerTokenHelp")
                texts: root.texts
                text: root.connections.bearerToken
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onEdited: text => root.connections.typeBearerToken(text)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                SettingsHelpIcon {
                    objectName: "customSslHelp"
                    helpText: root.tr("customStreamingUseSslHelp")
                    title: root.tr("customStreamingUseSsl")
                    texts: root.texts
                }
                SettingsSwitchRow {
                    switchName: "customSslSwitch"
                    title: root.tr("customStreamingUseSsl")
                    value: root.connections.useSsl
                    onToggledTo: on => root.connections.setUseSsl(on)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                SettingsHelpIcon {
                    objectName: "customLowLatencyHelp"
                    helpText: root.tr("customStreamingLowLatencyHelp")
                    title: root.tr("customStreamingLowLatency")
                    texts: root.texts
                }
                SettingsSwitchRow {
                    switchName: "customLowLatencySwitch"
                    title: root.tr("customStreamingLowLatency")
                    value: root.connections.lowLatency
                    onToggledTo: on => root.connections.setLowLatency(on)
                }
            }
        }
    }

    CustomServerHelpScreen {
        id: serverHelp
        objectName: "customServerHelp"
        texts: root.texts
    }
}
