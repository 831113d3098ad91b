import QtQuick
import QtWebEngine
import Velmora.Features

// A custom media server's own playback page, made only when such a camera's page opens. It may not read local
// files, and it stays on web addresses: any other scheme is refused.
WebEngineView {
    id: root
    objectName: "playbackPage"

    // Set by the viewer's loader once the page is made.
    property ViewerScreenState screenState

    url: screenState ? screenState.playbackPageUrl : ""
    backgroundColor: "black"
    settings.localContentCanAccessFileUrls: false
    settings.localContentCanAccessRemoteUrls: false
    settings.playbackRequiresUserGesture: false
    onNavigationRequested: (request) => {
        if (!root.screenState || !root.screenState.allowsPlaybackNavigation(request.url))
            request.action = WebEngineNavigationRequest.IgnoreRequest
    }
}
