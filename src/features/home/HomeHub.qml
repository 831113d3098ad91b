pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// The hub on a normal window: the app bar with the brand, the tab's title and the settings button; the drawer; the
// selected tab's body; the add button floating over the Home tab while a camera is saved; the bottom tab bar.
Page {
    id: root
    objectName: "homeHub"

    required property HomeScreenState homeState
    required property PairingFlows flows
    required property CameraStartFlow startFlow
    readonly property AppTexts texts: AppShell.texts
    readonly property alias drawer: drawer
    // What the first-run coach frames.
    readonly property Item coachStartTarget: root.body ? root.body.startTarget : null
    readonly property Item coachEmptyListTarget: root.body ? root.body.emptyListTarget : null
    // Where the tracker's tour lays its overlay: above this hub, so that it dims the app bar and the tab bar too.
    property Item coachLayer
    readonly property Item coachAddButtonTarget: fab
    signal viewerRequested(var item)
    signal settingsRequested()
    signal faqRequested()
    signal snackRequested(string text)

    background: Rectangle { color: Theme.background }

    header: ToolBar {
        objectName: "appBar"
        implicitHeight: 64
        background: Rectangle { color: Theme.appBarBackground }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 8
            ToolButton {
                objectName: "drawerButton"
                contentItem: SvgPicture { source: ":/assets/icons/menu.svg"; color: Theme.surfaceForeground }
                implicitWidth: 48
                implicitHeight: 48
                padding: 12
                onClicked: drawer.open()
            }
            BrandMark { size: 32 }
            Label {
                objectName: "homeTitle"
                textFormat: Text.PlainText
                text: root.homeState.title
                font.pixelSize: Theme.titleLarge
                color: Theme.surfaceForeground
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "settingsButton"
                contentItem: SvgPicture { source: ":/assets/icons/settings.svg"; color: Theme.surfaceForeground }
                implicitWidth: 48
                implicitHeight: 48
                padding: 12
                ToolTip.visible: hovered
                ToolTip.text: root.texts.t("settings", root.texts.language)
                onClicked: root.settingsRequested()
            }
        }
    }

    // Only the selected tab exists: each is made anew when it is shown and let go when another is chosen, so the
    // recordings list the folders as they are then, the tracker starts at its first period and chart page, and
    // what a tab still had under way (an export, its tour) ends with it. The tabs are loaded by file with their
    // inputs given as they are made, not from components of this file: Qt 6.4's Loader refuses a bound component.
    Loader {
        id: tabBody
        objectName: "homeTabs"
        anchors.fill: parent

        function show(tab: int) {
            switch (tab) {
            case 0:
                tabBody.setSource("HomeBody.qml",
                                  { homeState: root.homeState, flows: root.flows, startFlow: root.startFlow })
                break
            case 1:
                tabBody.setSource("BabyTrackerScreen.qml",
                                  { coachLayer: root.coachLayer, coachBackdropSource: root })
                break
            case 2:
                tabBody.setSource("RecordingsScreen.qml", {})
                break
            case 3:
                tabBody.setSource("WorksWithScreen.qml", {})
                break
            default:
                tabBody.source = ""
            }
        }
    }
    Component.onCompleted: tabBody.show(root.homeState.selectedTab)
    Connections {
        target: root.homeState
        function onSelectedTabChanged() { tabBody.show(root.homeState.selectedTab) }
    }
    readonly property HomeBody body: tabBody.item as HomeBody
    readonly property BabyTrackerScreen tracker: tabBody.item as BabyTrackerScreen
    readonly property WorksWithScreen worksWith: tabBody.item as WorksWithScreen
    // The tracker's tour is over the whole window: while it shows, the drawer cannot be pulled out either.
    readonly property bool trackerTourShown: root.tracker !== null && root.tracker.tourShown
    Connections {
        target: root.body
        function onViewerRequested(item: var) { root.viewerRequested(item) }
        function onSnackRequested(text: string) { root.snackRequested(text) }
    }
    Connections {
        target: root.worksWith
        function onSnackRequested(text: string) { root.snackRequested(text) }
    }

    RoundButton {
        id: fab
        objectName: "addCameraFab"
        visible: root.homeState.showsAddButton
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56
        radius: 16
        contentItem: SvgPicture { source: ":/assets/icons/add.svg"; color: Theme.primaryContainerForeground }
        padding: 16
        background: Rectangle {
            radius: 16
            color: fab.down ? Qt.darker(Theme.primaryContainer, 1.1) : Theme.primaryContainer
        }
        ToolTip.visible: hovered
        ToolTip.text: root.texts.t("addCamera", root.texts.language)
        onClicked: root.flows.showAddDialog()
    }

    footer: ToolBar {
        objectName: "homeTabBar"
        implicitHeight: 72
        background: Rectangle { color: Theme.surfaceContainerHighest }
        RowLayout {
            anchors.fill: parent
            spacing: 0
            Repeater {
                model: 4
                ToolButton {
                    id: tab
                    required property int index
                    readonly property bool selected: root.homeState.selectedTab === tab.index
                    objectName: "homeTab" + tab.index
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    onClicked: root.homeState.selectedTab = tab.index
                    contentItem: ColumnLayout {
                        spacing: 4
                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 64
                            implicitHeight: 32
                            radius: 16
                            color: tab.selected ? Theme.secondaryContainer : "transparent"
                            SvgPicture {
                                anchors.centerIn: parent
                                width: 24
                                height: 24
                                source: ":/assets/icons/" + root.homeState.tabIcon(tab.index, tab.selected) + ".svg"
                                color: tab.selected ? Theme.secondaryContainerForeground : Theme.surfaceVariantForeground
                            }
                        }
                        Label {
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignHCenter
                            Layout.maximumWidth: tab.width - 4
                            text: root.texts.t(root.homeState.tabLabelKey(tab.index), root.texts.language)
                            font.pixelSize: 12
                            font.weight: tab.selected ? Font.Bold : Font.Medium
                            color: Theme.surfaceForeground
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
    }

    HomeDrawer {
        id: drawer
        height: root.height
        interactive: !root.homeState.coach.shown && !root.trackerTourShown
        homeState: root.homeState
        texts: root.texts
        // A tab closes the drawer and switches at once; a page opens only once the drawer has gone.
        onTabChosen: index => {
            drawer.close()
            root.homeState.selectedTab = index
        }
        onFaqChosen: drawer.openAfterClosing(() => root.faqRequested())
        onSettingsChosen: drawer.openAfterClosing(() => root.settingsRequested())
        onSiteChosen: path => drawer.openAfterClosing(() => root.homeState.openExternalSite(path))
    }
}
