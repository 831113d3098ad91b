pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The settings page: the app bar with its sideways-scrolling tabs, and the current tab's body. Every per-child
// control edits the current child's settings and saves at once; app-wide controls call the app state directly.
Page {
    id: root
    objectName: "settingsScreen"

    readonly property AppTexts texts: AppShell.texts
    readonly property alias screenState: settings
    signal closeRequested()

    function tr(key) { return root.texts.t(key, root.texts.language) }

    SettingsScreenState {
        id: settings
        appState: AppShell.appState
        texts: AppShell.texts
        onSnackRequested: text => snack.show(text)
    }

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        background: Rectangle { color: Theme.appBarBackground }
        implicitHeight: bar.implicitHeight
        ColumnLayout {
            id: bar
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Layout.leftMargin: 4
                Layout.rightMargin: 16
                ToolButton {
                    objectName: "settingsBack"
                    contentItem: SvgPicture { source: ":/assets/icons/arrow_back.svg"; color: Theme.surfaceForeground }
                    implicitWidth: 48
                    implicitHeight: 48
                    padding: 12
                    onClicked: root.closeRequested()
                }
                Label {
                    objectName: "settingsTitle"
                    textFormat: Text.PlainText
                    text: root.tr("settings")
                    font.pixelSize: Theme.titleLarge
                    color: Theme.surfaceForeground
                    Layout.fillWidth: true
                }
            }
            TabScrollHint {
                objectName: "settingsTabHint"
                Layout.fillWidth: true
                tabBar: TabBar {
                    id: tabs
                    objectName: "settingsTabs"
                    Repeater {
                        model: settings.tabKeys
                        TabButton {
                            id: tab
                            required property string modelData
                            objectName: "settingsTab_" + modelData
                            text: root.tr(modelData)
                            contentItem: ControlText {
                                control: tab
                                accentWhenChecked: true
                                horizontalAlignment: Text.AlignHCenter
                            }
                            font.capitalization: Font.MixedCase
                            width: implicitWidth
                        }
                    }
                }
            }
        }
    }

    // One body per tab; the current tab's is shown.
    Item {
        id: pages
        readonly property string currentKey: settings.tabKeys[tabs.currentIndex] ?? ""
        anchors.fill: parent

        GeneralSettingsTab {
            objectName: "settingsPage_general"
            anchors.fill: parent
            visible: pages.currentKey === "general"
            general: settings.general
            trustedDevices: settings.trustedDevices
            texts: root.texts
        }
        ChildrenSettingsTab {
            objectName: "settingsPage_children"
            anchors.fill: parent
            visible: pages.currentKey === "children"
            childProfiles: settings.childProfiles
            texts: root.texts
        }
        ConnectionsSettingsTab {
            objectName: "settingsPage_connections"
            anchors.fill: parent
            visible: pages.currentKey === "connections"
            connections: settings.connections
            texts: root.texts
            navigation: root.StackView.view
        }
        SmartwatchSettingsTab {
            objectName: "settingsPage_smartwatch"
            anchors.fill: parent
            visible: pages.currentKey === "smartwatch"
            smartwatch: settings.smartwatch
            texts: root.texts
        }
        StorageSettingsTab {
            objectName: "settingsPage_storage"
            anchors.fill: parent
            visible: pages.currentKey === "storage"
            storage: settings.storage
            texts: root.texts
        }
        LullabiesSettingsTab {
            objectName: "settingsPage_lullabies"
            anchors.fill: parent
            visible: pages.currentKey === "lullabies"
            lullabies: settings.lullabies
            texts: root.texts
        }
        AdvancedSettingsTab {
            objectName: "settingsPage_advanced"
            anchors.fill: parent
            visible: pages.currentKey === "advanced"
            advanced: settings.advanced
            texts: root.texts
        }
    }

    SnackBar {
        id: snack
        objectName: "settingsSnackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
