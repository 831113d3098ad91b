pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The side drawer: the brand header, the four tabs (the selected one marked), FAQ and settings, and the site's
// privacy, terms and home pages.
Drawer {
    id: root
    objectName: "homeDrawer"

    required property HomeScreenState homeState
    readonly property int selectedTab: homeState.selectedTab
    required property AppTexts texts
    signal tabChosen(int index)
    signal faqChosen()
    signal settingsChosen()
    signal siteChosen(string path)

    // Runs `action` once the drawer has closed, so the next page opens over the hub and not under the drawer.
    property var pendingAction: null
    function openAfterClosing(action) {
        root.pendingAction = action
        root.close()
    }
    onClosed: {
        const action = root.pendingAction
        root.pendingAction = null
        if (action)
            Qt.callLater(action)
    }

    width: Math.min(304, parent ? parent.width * 0.85 : 304)
    edge: Qt.LeftEdge
    background: Rectangle { color: Theme.surface }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0
            Item { implicitHeight: 18 }
            BrandMark {
                Layout.leftMargin: 20
                size: 56
                withShadow: true
            }
            Label {
                textFormat: Text.PlainText
                Layout.leftMargin: 20
                Layout.topMargin: 6
                text: "Velmora"
                font.pixelSize: Theme.titleLarge
                font.weight: Font.Black
                color: Theme.surfaceForeground
            }
            Label {
                textFormat: Text.PlainText
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                text: root.texts.t("brandTagline", root.texts.language)
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.surfaceVariantForeground
            }
            Repeater {
                model: 4
                HomeDrawerTile {
                    required property int index
                    objectName: "drawerTab" + index
                    Layout.fillWidth: true
                    iconName: root.homeState.tabIcon(index, false)
                    selectedIconName: root.homeState.tabIcon(index, true)
                    label: root.texts.t(root.homeState.tabLabelKey(index), root.texts.language)
                    selected: root.selectedTab === index
                    onClicked: root.tabChosen(index)
                }
            }
            MenuSeparator { Layout.fillWidth: true }
            HomeDrawerTile {
                objectName: "drawerFaq"
                Layout.fillWidth: true
                iconName: "help_outline"
                label: root.texts.t("faq", root.texts.language)
                onClicked: root.faqChosen()
            }
            HomeDrawerTile {
                objectName: "drawerSettings"
                Layout.fillWidth: true
                iconName: "settings"
                label: root.texts.t("settings", root.texts.language)
                onClicked: root.settingsChosen()
            }
            MenuSeparator { Layout.fillWidth: true }
            HomeDrawerTile {
                objectName: "drawerPrivacy"
                Layout.fillWidth: true
                iconName: "info"
                label: root.texts.t("privacyPolicy", root.texts.language)
                trailingIcon: "open_in_new"
                dense: true
                onClicked: root.siteChosen("/privacy.html")
            }
            HomeDrawerTile {
                objectName: "drawerTerms"
                Layout.fillWidth: true
                iconName: "edit_note"
                label: root.texts.t("termsOfUse", root.texts.language)
                trailingIcon: "open_in_new"
                dense: true
                onClicked: root.siteChosen("/terms.html")
            }
            HomeDrawerTile {
                objectName: "drawerWebsite"
                Layout.fillWidth: true
                iconName: "public"
                label: root.texts.t("website", root.texts.language)
                trailingIcon: "open_in_new"
                dense: true
                onClicked: root.siteChosen("/")
            }
        }
    }
}
