pragma ComponentBehavior: Bound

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
    }

    Component {
        id: historyPage
        MonitorEventHistoryScreen {}
    }

    Loader {
        anchors.fill: parent
        active: session.screenState !== null
        focus: true
        sourceComponent: StreamScreen {
            screenState: session.screenState
            onStopRequested: root.StackView.view.pop()
            onEventHistoryRequested: (streamId, role, title) => {
                const page = root.StackView.view.push(historyPage, { streamId: streamId, role: role, title: title })
                page.closeRequested.connect(() => root.StackView.view.pop())
            }
        }
    }
}
