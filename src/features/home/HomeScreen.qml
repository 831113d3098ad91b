pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Velmora.Features

// The home hub, or on a watch-sized window only the page that waits for a camera from the watch. It owns the
// pairing flows and the link intake, opens the camera station and the viewers above itself on the navigation
// stack, and runs its start tasks once after its first frame.
Item {
    id: root
    objectName: "HomeScreen"

    // The navigation stack the hub pushes its pages on (the start-up gate's).
    property var navigation
    readonly property alias homeState: home
    readonly property alias startFlow: starter
    readonly property bool watchWindow: home.isWatchWindow(root.Window.width, root.Window.height)

    HomeScreenState {
        id: home
        appState: AppShell.appState
        texts: AppShell.texts
        links: links
        onReviewPromptDue: review.start()
    }
    ReviewPrompt {
        id: review
        appState: AppShell.appState
        texts: AppShell.texts
        onFinished: home.reviewPromptAnswered()
    }
    PairingFlows {
        id: pairing
        appState: AppShell.appState
    }
    HomeLinkIntake {
        id: links
        flows: pairing
        onViewerRequested: item => root.openViewer(item)
    }
    CameraStartFlow {
        id: starter
        appState: AppShell.appState
        texts: AppShell.texts
        onChildChoiceRequested: children => childChoice.createObject(root, { children: children })
        onCameraStationRequested: root.push("qrc:/Velmora/Features/CameraStationScreen.qml", {})
        onSnackRequested: text => snack.show(text)
    }

    // A page pushed above the home; null without a stack (a home shown on its own).
    function push(url, properties) {
        return root.navigation ? root.navigation.push(url, properties) : null
    }
    // Closes a page the home pushed, if it is still the top one: a late close never takes another page down.
    function closePage(page) {
        if (root.navigation && page && root.navigation.currentItem === page)
            root.navigation.pop()
    }

    // A saved camera (tapped, just paired, or handed over): its viewer, not waited for; the link intake hears when
    // it has gone. What the pairing has to say about it (added, or not saved) shows on the viewer, where the parent
    // is looking by then.
    function openViewer(item, notice) {
        const page = root.push("qrc:/Velmora/Features/ViewerPage.qml", { item: item, notice: notice || "" })
        if (page) {
            // On quit the home goes before the pages above it: then there is no intake left to tell.
            page.StackView.removed.connect(() => {
                if (links)
                    links.viewerClosed()
            })
        } else {
            if (notice)
                snack.show(notice)
            links.viewerClosed()
        }
    }
    // The settings can reset the first-time help, and then the gate replaces this home by the onboarding while
    // the page is open: its way back holds on to the stack, not to this home.
    function openSettings() {
        const page = root.push("qrc:/Velmora/Features/SettingsScreen.qml", {})
        const stack = root.navigation
        if (page)
            page.closeRequested.connect(() => {
                if (stack.currentItem === page)
                    stack.pop()
            })
    }
    function openFaq() {
        const page = root.push("qrc:/Velmora/Features/FaqScreen.qml", {})
        if (page)
            page.closeRequested.connect(() => root.closePage(page))
    }

    HomeHub {
        id: hub
        anchors.fill: parent
        visible: !root.watchWindow
        homeState: home
        flows: pairing
        startFlow: starter
        coachLayer: root
        onViewerRequested: item => root.openViewer(item)
        onSettingsRequested: root.openSettings()
        onFaqRequested: root.openFaq()
        onSnackRequested: text => snack.show(text)
    }
    WatchWaitingPage {
        id: watchPage
        anchors.fill: parent
        visible: root.watchWindow
        texts: AppShell.texts
        onCheckRequested: links._handlePendingWatchStream()
    }
    HomeCoachOverlay {
        anchors.fill: parent
        coach: home.coach
        texts: AppShell.texts
        source: root.watchWindow ? watchPage as Item : hub as Item
        startTarget: hub.coachStartTarget
        emptyListTarget: hub.coachEmptyListTarget
        addButtonTarget: hub.coachAddButtonTarget
    }
    ReviewDialogs {
        prompt: review
        texts: AppShell.texts
    }

    PairingHost {
        anchors.fill: parent
        flows: pairing
        texts: AppShell.texts
        onViewerRequested: (item, notice) => root.openViewer(item, notice)
    }
    SnackBar {
        id: snack
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
    }

    Component {
        id: childChoice
        ChildChoiceDialog {
            texts: AppShell.texts
            onChosen: id => starter.chooseChild(id)
            onCancelled: starter.cancelChildChoice()
        }
    }

    // After the home's first frame: the link the app started with, the watch's camera, then the later tasks.
    Connections {
        id: firstFrame
        target: root.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            home.runStartTasks()
        }
    }
    Connections {
        target: root.Window.window
        function onVisibilityChanged(visibility) {
            links.windowShownChanged(visibility !== Window.Minimized && visibility !== Window.Hidden)
        }
    }
}
