import QtQuick
import QtQuick.Controls
import Velmora.Features

// The camera station as a page of the navigation stack: it opens the camera's session when pushed and releases
// it when popped. Stop pops it; the event history is pushed above it.
Item {
    id: root
    objectName: "CameraStationScreen"

    StreamScreenSession {
        id: session
        appState: AppShell.appState
        onScreenStateChanged: root.showScreen()
    }

    function showScreen() {
        if (session.screenState && !screen.item)
            screen.setSource("qrc:/Velmora/Features/StreamScreen.qml", { screenState: session.screenState })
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
        function onStopRequested() { root.StackView.view.pop() }
        function onEventHistoryRequested(streamId, role, title) { root.openEventHistory(streamId, role, title) }
    }

    // A minimised or hidden window leaves the foreground; losing focus does not.
    Connections {
        target: root.Window.window
        function onVisibilityChanged(visibility) {
            if (session.screenState)
                session.screenState.windowShownChanged(visibility !== Window.Minimized && visibility !== Window.Hidden)
        }
    }

    Component.onCompleted: showScreen()
}
