pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Velmora.Features

// The viewer screen for one saved camera: the black app bar with its three actions, the picture (video, still
// frame, a custom server's page or the connecting view), the overlays on it and the controls sheet; in
// picture-in-picture only the picture, the alert flash and the compact meters. The state lives in
// ViewerScreenState; this view lays out, binds and forwards taps.
Page {
    id: root
    objectName: "ViewerScreen"

    required property ViewerScreenState screenState
    property AppTexts texts: AppShell.texts

    readonly property bool pip: screenState.inPictureInPicture
    readonly property int content: screenState.pictureContent
    // A watch-sized window shows the compact watch layout instead of everything else (not in picture-in-picture).
    readonly property bool watchLayout: screenState.watchDisplay.showsWatchLayout

    // Leaving the screen (back, or cancel while connecting); the page's owner pops it, which releases the session.
    signal closeRequested()
    signal eventHistoryRequested(string streamId, string role, string title)

    function tr(key) { return texts.t(key, texts.language) }

    // The one way to the alerts sheet: the sheet's alerts button and a tap on the meters come here.
    function openAlertsSheet() {
        alertsSheet.open()
    }
    function openEventHistory() {
        root.eventHistoryRequested(root.screenState.streamId, "viewer", root.tr("eventHistory"))
    }
    function openActiveViewers() {
        const sheet = activeViewersSheet.createObject(root, { viewers: root.screenState.activeViewersSheet(),
                                                              texts: root.texts })
        if (!sheet)
            return
        sheet.closed.connect(() => sheet.destroy())
        sheet.open()
    }

    Component {
        id: activeViewersSheet
        ActiveViewersSheet {}
    }

    ViewerCameraSheets {
        objectName: "cameraSheets"
        screenState: root.screenState
        texts: root.texts
        onSnackBarRequested: (text) => {
            snackBar.show(text)
        }
    }

    ViewerAlertsSheet {
        id: alertsSheet
        objectName: "alertsSheet"
        parent: Overlay.overlay
        screenState: root.screenState
        texts: root.texts
    }
    ViewerSettingsSheet {
        id: settingsSheet
        objectName: "settingsSheet"
        parent: Overlay.overlay
        screenState: root.screenState
        texts: root.texts
    }
    ViewerActivitySheet {
        id: activitySheet
        objectName: "activitySheet"
        parent: Overlay.overlay
        screenState: root.screenState
        texts: root.texts
    }

    background: Rectangle { color: "black" }
    focus: true
    Keys.onEscapePressed: root.closeRequested()
    Keys.onBackPressed: root.closeRequested()

    header: ToolBar {
        objectName: "viewerAppBar"
        visible: !root.pip && !root.watchLayout
        Material.background: "black"
        Material.foreground: "white"
        background: Rectangle { color: "black" }
        RowLayout {
            anchors.fill: parent
            spacing: 0
            ToolButton {
                objectName: "backButton"
                icon.source: "qrc:/assets/icons/arrow_back.svg"
                icon.color: "white"
                ToolTip.visible: hovered
                ToolTip.text: root.tr("back")
                onClicked: root.closeRequested()
            }
            Label {
                objectName: "viewerTitle"
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.screenState.name
                color: "white"
                elide: Text.ElideRight
                font.pixelSize: Theme.titleLarge
            }
            AppBarAction {
                objectName: "activityLogAction"
                iconName: "history"
                tip: root.tr("activityLog")
                onClicked: root.screenState.controlRequested("activityLog")
            }
            AppBarAction {
                objectName: "eventHistoryAction"
                iconName: "insights"
                tip: root.tr("eventHistory")
                onClicked: root.openEventHistory()
            }
            AppBarAction {
                objectName: "streamSettingsAction"
                iconName: "tune"
                tip: root.tr("streamSettings")
                onClicked: root.screenState.controlRequested("streamSettings")
            }
        }
    }

    component AppBarAction: ToolButton {
        id: action
        property string iconName
        property string tip
        icon.source: "qrc:/assets/icons/" + iconName + ".svg"
        icon.color: "white"
        PlainToolTip {
            visible: action.hovered
            text: action.tip
            delay: 300
        }
    }

    Connections {
        target: root.screenState
        function onControlRequested(name) {
            if (name === "alerts")
                root.openAlertsSheet()
            else if (name === "eventHistory")
                root.openEventHistory()
            else if (name === "share")
                shareSheet.open()
            else if (name === "openOnWatch")
                root.screenState.watchHandOff.openOnWatch()
            else if (name === "streamSettings")
                settingsSheet.open()
            else if (name === "activityLog")
                activitySheet.open()
        }
        function onStreamStoppedDialogRequested(title, body, okText) { stoppedDialog.show(title, body, okText) }
        function onStreamStoppedDialogDismissRequested() { stoppedDialog.close() }
        function onCustomMediaOnlyDialogRequested(title, text, okText) { mediaOnlyDialog.show(title, text, okText) }
        function onAlertSnackBarRequested(text) {
            snackBar.show(text)
        }
        // The camera's video error has a bar of its own: an alert or another note never takes its place (nor its
        // "open the video" action).
        function onVideoErrorSnackBarRequested(text, link, actionText, durationMs) {
            videoErrorSnackBar.link = link
            videoErrorSnackBar.show(text, actionText, durationMs)
        }
        // Leaving the foreground with video: every sheet and dialog of the screen closes (the page that holds
        // the screen pops what was pushed above it).
        function onRoutesAboveViewerDismissRequested() { OpenPopups.closeAllUnder(root) }
    }

    Item {
        id: stack
        anchors.fill: parent
        visible: !root.watchLayout

        // 1. The picture area.
        Item {
            id: pictureArea
            objectName: "pictureArea"
            anchors.fill: parent

            Loader {
                objectName: "playbackPageLoader"
                anchors.fill: parent
                // Made only when a custom camera's page opens: nothing of the web engine exists otherwise.
                active: root.content === ViewerScreenState.WebPage
                source: "qrc:/Velmora/Features/ViewerPlaybackPage.qml"
                onLoaded: item.screenState = root.screenState
            }

            // The camera's image effects over the video or the still frame; the frame capture reads this item.
            StreamVideoEffects {
                id: effects
                objectName: "videoBoundary"
                anchors.fill: parent
                visible: root.content === ViewerScreenState.Video || root.content === ViewerScreenState.StillFrame
                rotationQuarterTurns: root.screenState.rotationQuarterTurns
                flipHorizontal: root.screenState.flipHorizontal
                flipVertical: root.screenState.flipVertical
                brightness: root.screenState.brightness
                contrast: root.screenState.contrast
                saturation: root.screenState.saturation
                Component.onCompleted: root.screenState.media.setVideoBoundary(effects)
                Component.onDestruction: root.screenState.media.setVideoBoundary(null)

                VideoOutput {
                    id: video
                    objectName: "viewerVideo"
                    anchors.fill: parent
                    visible: root.content === ViewerScreenState.Video && root.screenState.videoEnabled
                    fillMode: VideoOutput.PreserveAspectFit
                    smooth: false
                    Component.onCompleted: root.screenState.setVideoOutput(video.videoSink)
                    Component.onDestruction: root.screenState.setVideoOutput(null)
                }
                // The previous still frame stays until the next one is decoded.
                StillPictureItem {
                    objectName: "stillFrame"
                    anchors.fill: parent
                    visible: root.content === ViewerScreenState.StillFrame
                    fitInside: true
                    antialiasing: false
                    bytes: root.screenState.stillFrame
                }
            }

            ViewerConnectingStatus {
                anchors.fill: parent
                visible: root.content === ViewerScreenState.Connecting
                message: root.screenState.statusMessage
                busy: !root.screenState.finalState
                cancelText: root.tr("cancel")
                onCancelled: root.closeRequested()
            }
        }

        // 2. The alert flash's place, over the picture also in picture-in-picture: whatever it holds must let
        // touches through (no pointer handlers).
        Rectangle {
            objectName: "alertFlash"
            anchors.fill: parent
            visible: root.screenState.alertFlashVisible
            color: root.screenState.flashColor
        }

        // 3. The overlays, only outside picture-in-picture.
        StatusPill {
            id: pill
            objectName: "statusPill"
            visible: !root.pip && lines.length > 0
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            // Narrow enough to leave the top left to the time and the quality chart.
            width: Math.min(implicitWidth, Math.max(parent.width * 0.45, parent.width - 200))
            // Each value joined to its label's text in the current language.
            readonly property var entries: root.screenState.statusPillLines
            lines: entries.map(line => root.texts.labelled(line.labelKey, line.value, root.texts.language))
            onClicked: root.openActiveViewers()
            // The camera's last values, faded while they are not current.
            opacity: root.screenState.statusStale ? 0.55 : 1
        }

        Column {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 12
            spacing: 8
            visible: !root.pip
            StreamTimeOverlay {
                objectName: "timeOverlay"
                // Stands at the time last seen while the camera is not seen live.
                opacity: root.screenState.statusStale ? 0.55 : 1
                visible: root.screenState.showTimeOverlay
                time: root.screenState.streamTime
            }
            QualityHistoryOverlay {
                objectName: "qualityOverlay"
                visible: root.screenState.showQualityOverlay
                title: root.tr("connectionQuality")
                label: root.screenState.qualityOverlayLabel
                samples: root.screenState.qualityScores
                footer: root.tr("qualityOverTime")
            }
        }

        // The picture is not live: said over it, so that a frozen frame is never taken for the camera's view now.
        Rectangle {
            objectName: "notLiveBadge"
            visible: root.screenState.notLiveText !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.verticalCenter
            anchors.bottomMargin: root.pip ? -height / 2 : 40
            width: Math.min(notLiveLabel.implicitWidth + 32, parent.width - 24)
            height: notLiveLabel.implicitHeight + 20
            radius: 12
            color: Qt.rgba(0.6, 0.05, 0.05, 0.8)
            Label {
                id: notLiveLabel
                objectName: "notLiveText"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width - 32
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.screenState.notLiveText
                color: "white"
                font.pixelSize: root.pip ? 12 : Theme.titleMedium
            }
        }

        Rectangle {
            objectName: "videoOffBadge"
            visible: !root.pip && !root.screenState.videoEnabled
            anchors.centerIn: parent
            width: badgeRow.implicitWidth + 32
            height: badgeRow.implicitHeight + 20
            radius: 12
            color: Qt.rgba(0, 0, 0, 0.6)
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 10
                SvgPicture {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24
                    height: 24
                    source: ":/assets/icons/videocam_off.svg"
                    color: "white"
                }
                Label {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.tr("video")
                    color: "white"
                    font.pixelSize: Theme.titleMedium
                }
            }
        }

        // 4. In picture-in-picture the compact meters (no tap); otherwise the controls sheet.
        ViewerTelemetryMeters {
            objectName: "compactMeters"
            visible: root.pip
            compact: true
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            opacity: root.screenState.statusStale ? 0.45 : 1
            soundLevel: root.screenState.soundLevel
            soundThreshold: root.screenState.soundThreshold
            motionScore: root.screenState.motionScore
            motionThreshold: root.screenState.motionThreshold
        }
        // While recording, and after a snapshot: not in picture-in-picture.
        ViewerRecordingIndicator {
            id: recordingIndicator
            visible: !root.pip && root.screenState.media.recording
            anchors.top: parent.top
            // Under the status pill where a narrow window leaves them side by side no room.
            anchors.topMargin: pill.visible && pill.x < x + width + 8 ? pill.y + pill.height + 8 : 12
            anchors.horizontalCenter: parent.horizontalCenter
            label: root.screenState.media.recordingLabel
        }
        ViewerSnapshotPreview {
            id: snapshotPreview
            visible: !root.pip && root.screenState.media.snapshotPreviewPath !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: controlsSheet.top
            anchors.bottomMargin: 12
            width: Math.min(implicitWidth, parent.width - 24)
            picture: root.screenState.media.snapshotPreview
            savedText: root.tr("snapshotSaved")
            shareText: root.tr("share")
            onShareClicked: root.screenState.media.shareCapture(root.screenState.media.snapshotPreviewPath)
        }

        ViewerControlsSheet {
            id: controlsSheet
            visible: !root.pip
            width: Theme.sheetWidth(parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            pageHeight: stack.height
            screenState: root.screenState
            texts: root.texts
            onAlertsRequested: root.openAlertsSheet()
        }

        SnackBar {
            id: snackBar
            // An alert's own note and the note that it could not be saved come together: both are read.
            queues: true
            anchors.horizontalCenter: parent.horizontalCenter
            // Above the controls and the snapshot card, never over them: a control under a message would take one
            // tap to close the message and a second to act.
            anchors.bottom: snapshotPreview.visible ? snapshotPreview.top : controlsSheet.visible ? controlsSheet.top : parent.bottom
            anchors.bottomMargin: 12
        }
        // The video error stays beside the other notes: above them while one shows.
        SnackBar {
            id: videoErrorSnackBar
            objectName: "videoErrorSnackBar"
            property url link
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: snackBar.visible ? snackBar.top : snackBar.bottom
            anchors.bottomMargin: snackBar.visible ? 8 : 0
            onActionClicked: root.screenState.openVideoLink(link)
        }
    }

    // Made when the layout applies and dropped when it no longer does (given its properties at creation, as a
    // bound component cannot be loaded here).
    Loader {
        id: watchLayoutLoader
        objectName: "watchLayoutLoader"
        anchors.fill: parent
        function follow() {
            if (root.watchLayout && !item)
                setSource("qrc:/Velmora/Features/WatchViewer.qml", { screenState: root.screenState, texts: root.texts,
                                                                      mainVideoSink: video.videoSink })
            else if (!root.watchLayout && item)
                source = ""
        }
        Component.onCompleted: follow()
    }
    onWatchLayoutChanged: watchLayoutLoader.follow()
    Binding {
        target: root.screenState.watchDisplay
        property: "windowSize"
        value: root.Window.window ? Qt.size(root.Window.window.width, root.Window.window.height) : Qt.size(0, 0)
    }

    ViewerShareSheet {
        id: shareSheet
        sheetState: root.screenState.shareSheet
        texts: root.texts
        onShared: {
            snackBar.show(root.tr("copied"))
        }
    }
    ViewerWatchDialogs {
        handOff: root.screenState.watchHandOff
        texts: root.texts
    }
    Connections {
        target: root.screenState.watchHandOff
        function onSnackBarRequested(text) {
            snackBar.show(text)
        }
    }

    // The capture snack bars (a saved recording's with its share action, for longer) and the share of a capture file.
    SnackBar {
        id: captureSnackBar
        objectName: "captureSnackBar"
        property string sharePath
        parent: stack
        anchors.horizontalCenter: parent.horizontalCenter
        // Above the controls and the snapshot card, as the other snack bar.
        anchors.bottom: snapshotPreview.visible ? snapshotPreview.top : controlsSheet.visible ? controlsSheet.top : parent.bottom
        anchors.bottomMargin: 12
        onActionClicked: root.screenState.media.shareCapture(sharePath)
    }
    ShareSheet {
        id: captureShare
        texts: root.texts
        onShared: message => captureSnackBar.show(message)
        onFailed: error => captureSnackBar.show(error)
    }
    Connections {
        target: root.screenState.media
        function onSnackBarRequested(text, sharePath) {
            captureSnackBar.sharePath = sharePath
            captureSnackBar.show(text, sharePath !== "" ? root.tr("share") : "",
                                 sharePath !== "" ? root.screenState.media.shareNoteDurationMs : undefined)
        }
        function onShareRequested(path, text) { captureShare.shareFile(path, text) }
    }

    MessageDialog { id: stoppedDialog; objectName: "streamStoppedDialog" }
    MessageDialog { id: mediaOnlyDialog; objectName: "customMediaOnlyDialog" }

    // A title, a text and one filled OK button.
    component MessageDialog: Dialog {
        id: dialog
        property alias text: body.text
        property alias okText: ok.text
        function show(title, text, okText) {
            dialog.title = title
            dialog.text = text
            dialog.okText = okText
            dialog.open()
        }
        modal: true
        header: DialogTitle { popup: dialog }
        anchors.centerIn: Overlay.overlay
        width: Math.min(420, (parent ? parent.width : 420) - 32)
        Label {
            id: body
            objectName: "dialogText"
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            FilledButton {
                id: ok
                objectName: "dialogOk"
                onClicked: dialog.close()
            }
        }
    }

    // The first frame of the screen is drawn: the connection starts. The window's size is known by then (a watch
    // display says so when it registers).
    Connections {
        target: root.Window.window
        enabled: !firstFrame.done
        function onFrameSwapped() { firstFrame.done = true }
    }
    QtObject {
        id: firstFrame
        property bool done: false
        onDoneChanged: {
            const window = root.Window.window
            if (window)
                root.screenState.setWindowSize(Qt.size(window.width, window.height))
            root.screenState.handleFirstFrame()
        }
    }
}
