import QtQuick
import QtQuick.Controls
import Velmora.Features

// The viewer as a page of the navigation stack, for one saved camera: it opens the viewer's session when pushed
// and releases it when popped. Back and cancel pop it; the event history is pushed above it.
Item {
    id: root
    objectName: "ViewerPage"

    // The saved camera (a StreamHistoryItem), given when the page is pushed.
    required property var item
    // What the road here has to say (a camera just added, or one that could not be saved); empty for none.
    property string notice

    ViewerScreenSession {
        id: session
        appState: AppShell.appState
        item: root.item
        onScreenStateChanged: root.showScreen()
    }

    function showScreen() {
        if (session.screenState && !screen.item)
            screen.setSource("qrc:/Velmora/Features/ViewerScreen.qml", { screenState: session.screenState })
    }

    function openEventHistory(streamId, role, title) {
        const page = root.StackView.view.push("qrc:/Velmora/Features/MonitorEventHistoryScreen.qml",
                                              { streamId: streamId, role: role, title: title })
        if (page)
            page.closeRequested.connect(() => root.StackView.view.pop())
    }

    Loader {
        id: screen
        anchors.fill: parent
        focus: true
    }

    Connections {
        target: screen.item
        ignoreUnknownSignals: true
        function onCloseRequested() { root.StackView.view.pop() }
        function onEventHistoryRequested(streamId, role, title) { root.openEventHistory(streamId, role, title) }
    }

    // Leaving the foreground with video: the pages pushed above the viewer close with their sheets and dialogs
    // (the screen closes its own).
    function closePagesAbove() {
        const view = root.StackView.view
        if (!view || view.currentItem === root)
            return
        for (let index = view.depth - 1; index >= 0; --index) {
            const page = view.get(index, StackView.DontLoad)
            if (page === root)
                break
            OpenPopups.closeAllUnder(page)
        }
        view.pop(root, StackView.Immediate)
    }
    Connections {
        target: session.screenState
        function onRoutesAboveViewerDismissRequested() { root.closePagesAbove() }
    }

    // A minimised or hidden window leaves the foreground; losing focus does not.
    Connections {
        target: root.Window.window
        function onVisibilityChanged(visibility) {
            if (session.screenState)
                session.screenState.windowShownChanged(visibility !== Window.Minimized && visibility !== Window.Hidden)
        }
    }

    SnackBar {
        id: noticeBar
        objectName: "viewerPageNotice"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 96
        z: 20
    }

    Component.onCompleted: {
        showScreen()
        if (root.notice)
            noticeBar.show(root.notice)
    }
}
