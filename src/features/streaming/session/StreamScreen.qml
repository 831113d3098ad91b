pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtMultimedia
import Velmora.Features

// The camera screen: the full-page preview with its gestures, the overlays on it, the full-screen layers that hide
// everything else, and the controls sheet (or, in picture-in-picture, only the compact meters). The state lives in
// StreamScreenState; this view lays out, binds and forwards taps and gestures.
Page {
    id: root
    objectName: "StreamScreen"

    required property StreamScreenState screenState
    property AppTexts texts: AppShell.texts

    readonly property bool pip: screenState.pictureInPicture
    readonly property bool overlaysShown: !pip && !screenState.covered

    // The stop control; the page's owner closes the screen (which releases the session).
    signal stopRequested()
    signal eventHistoryRequested(string streamId, string role, string title)

    // The sheets and dialogs of the screen, each made when it opens (over a state the screen makes for it) and
    // destroyed when it closes.
    function openSheet(component, properties) {
        const sheet = component.createObject(root, properties)
        if (!sheet)
            return null
        sheet.closed.connect(() => sheet.destroy())
        sheet.open()
        return sheet
    }
    function openActiveViewers() {
        openSheet(activeViewersSheet, { viewers: screenState.activeViewersSheet(), texts: texts })
    }
    function openPairing() {
        const state = screenState._showPairingSheet()
        if (state)
            pairingSheetOpen = openSheet(pairingSheet, { sheet: state, texts: texts }) !== null
    }
    function openCasting() {
        const state = screenState._showCastSheet()
        if (state)
            openSheet(castSheet, { sheet: state, texts: texts })
    }
    function openStreamSettings() {
        const state = screenState._showStreamSettingsSheet()
        if (state)
            openSheet(streamSettingsSheet, { state: state, texts: texts })
    }
    // While the pairing sheet is open its own folder dialog answers its share.
    property bool pairingSheetOpen: false

    Component {
        id: activeViewersSheet
        ActiveViewersSheet {}
    }
    Component {
        id: pairingSheet
        PairingSheet { onClosed: root.pairingSheetOpen = false }
    }
    Component {
        id: castSheet
        CastSheet {}
    }
    Component {
        id: streamSettingsSheet
        StreamVideoSettingsSheet {}
    }
    Component {
        id: routesSheet
        RoutesSheet {}
    }
    Component {
        id: routeDialog
        RouteDialog { onManualHelpRequested: manualHelp.open() }
    }

    background: Rectangle { color: "black" }
    focus: true

    // The system back action never leaves the camera: it enters picture-in-picture.
    Keys.onEscapePressed: root.screenState.handleBackNavigation()
    Keys.onBackPressed: root.screenState.handleBackNavigation()

    Connections {
        target: root.screenState
        function onViewerApprovalRequested(request) { approval.enqueue(request) }
        function onStreamHelpRequested() { help.open() }
        function onSnackBarRequested(text) { snackBar.show(text) }
        function onConnectionModesSheetRequested(sheet) {
            root.openSheet(routesSheet, { routes: sheet, texts: root.texts })
        }
        function onRouteDialogRequested(dialog) {
            root.openSheet(routeDialog, { question: dialog, texts: root.texts })
        }
        function onCameraChooserRequested(cameras) { cameraChooser.openWith(cameras) }
    }

    Item {
        id: stack
        anchors.fill: parent

        // 1. The preview, or the start placeholder until the camera delivers its first picture.
        Item {
            id: previewArea
            objectName: "previewArea"
            anchors.fill: parent

            StreamVideoEffects {
                id: effects
                anchors.fill: parent
                visible: root.screenState.localStream
                rotationQuarterTurns: root.screenState.imageSettings.rotationQuarterTurns
                flipHorizontal: root.screenState.imageSettings.flipHorizontal
                flipVertical: root.screenState.imageSettings.flipVertical
                brightness: root.screenState.imageSettings.brightness
                contrast: root.screenState.imageSettings.contrast
                saturation: root.screenState.imageSettings.saturation

                VideoOutput {
                    id: preview
                    objectName: "cameraPreview"
                    anchors.fill: parent
                    // The picture covers the page (cropped) where the shapes are alike. A landscape camera in a tall
                    // window would show only its middle third that way, and the preview is where the camera is
                    // aimed: then the whole picture shows.
                    readonly property real pictureAspect: sourceRect.height > 0 ? sourceRect.width / sourceRect.height : 0
                    readonly property real pageAspect: height > 0 ? width / height : 0
                    readonly property real coveredShare: pictureAspect > 0 && pageAspect > 0
                        ? Math.min(pictureAspect, pageAspect) / Math.max(pictureAspect, pageAspect) : 1
                    fillMode: coveredShare >= 0.75 ? VideoOutput.PreserveAspectCrop : VideoOutput.PreserveAspectFit
                    Component.onCompleted: root.screenState.setPreviewVideoSink(preview.videoSink)
                    Component.onDestruction: root.screenState.setPreviewVideoSink(null)
                }
            }

            // Night mode dims the picture to a grey: each colour becomes a quarter of the sum of the three.
            ShaderEffectSource {
                id: nightSource
                sourceItem: effects
                hideSource: night.visible
                // Rendered only while the filter shows: an idle copy of every frame costs a whole page's fill.
                live: night.visible
                visible: false
            }
            ShaderEffect {
                id: night
                objectName: "nightModeFilter"
                anchors.fill: parent
                visible: root.screenState.nightMode && root.screenState.localStream
                property variant source: nightSource
                property matrix4x4 colorMatrix: Qt.matrix4x4(0.25, 0.25, 0.25, 0,
                                                             0.25, 0.25, 0.25, 0,
                                                             0.25, 0.25, 0.25, 0,
                                                             0, 0, 0, 1)
                property vector4d colorOffset: Qt.vector4d(0, 0, 0, 0)
                fragmentShader: "qrc:/Velmora/Features/shaders/stream_video_effects.frag.qsb"
            }

            // Zoom and pan, only while the image settings allow pinch zoom; there is no tap action.
            PinchHandler {
                id: pinch
                objectName: "previewPinch"
                enabled: root.screenState.imageSettings.pinchZoomEnabled && root.screenState.localStream
                target: null
                onActiveChanged: {
                    if (active)
                        root.screenState.beginPreviewGesture(centroid.position.x / previewArea.width,
                                                             centroid.position.y / previewArea.height)
                }
                onActiveScaleChanged: if (active) root.screenState.pinchPreview(activeScale)
            }
            DragHandler {
                objectName: "previewPan"
                enabled: root.screenState.imageSettings.pinchZoomEnabled && root.screenState.localStream
                target: null
                maximumPointCount: 1
                onActiveChanged: {
                    if (active)
                        root.screenState.beginPreviewGesture(centroid.position.x / previewArea.width,
                                                             centroid.position.y / previewArea.height)
                }
                onCentroidChanged: {
                    if (active)
                        root.screenState.panPreview(centroid.position.x / previewArea.width,
                                                    centroid.position.y / previewArea.height)
                }
            }

            Rectangle {
                objectName: "zoomBadge"
                visible: root.screenState.imageSettings.pinchZoomEnabled && root.screenState.imageSettings.zoomedIn
                anchors.left: parent.left
                anchors.leftMargin: 12
                y: parent.height - 86 - height
                width: zoomText.implicitWidth + 20
                height: zoomText.implicitHeight + 12
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.54)
                Text {
                    id: zoomText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: root.screenState.imageSettings.zoomBadgeText
                    color: "white"
                    font.weight: Font.ExtraBold
                    font.pixelSize: 14
                }
            }

            StreamStartPlaceholder {
                anchors.fill: parent
                visible: !root.screenState.localStream
                texts: root.texts
                startError: root.screenState.startError
                onBackRequested: root.screenState.handleBackNavigation()
            }
        }

        // 3. The online video playing on this computer, with its stop control.
        Loader {
            objectName: "onlineVideoLayer"
            anchors.fill: parent
            active: !root.pip && root.screenState.onlineVideoActive
            sourceComponent: OnlineVideoOverlay { cameraState: root.screenState; texts: root.texts }
        }

        // 4. The screen light: the night light's colour (at its brightness) over everything; a tap turns it off.
        NightLightLayer {
            objectName: "screenLightLayer"
            anchors.fill: parent
            cameraState: root.screenState
            visible: !root.pip && root.screenState.screenLightOn
            Behavior on color { ColorAnimation { duration: 240 } }
        }

        // 5. The black screen, above the light; a tap clears it here only.
        Rectangle {
            objectName: "blackScreenLayer"
            anchors.fill: parent
            visible: !root.pip && root.screenState.screenBlackout
            color: "black"
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.texts.t("exitBlackScreen", root.texts.language)
                color: Qt.rgba(1, 1, 1, 0.54)
                font.pixelSize: 16
            }
            // A mouse area, not a handler: the tap must not reach the light below.
            MouseArea { anchors.fill: parent; onClicked: root.screenState.clearScreenBlackout() }
        }

        // 6. Stop: the only way off the camera screen.
        RoundButton {
            objectName: "stopButton"
            visible: root.overlaysShown
            // Anchors, not x: a right-to-left language mirrors them.
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 12
            anchors.topMargin: 12
            icon.source: "qrc:/assets/icons/close.svg"
            icon.color: Theme.primary
            Material.background: Qt.rgba(1, 1, 1, 0.85)
            Material.foreground: Theme.primary
            Material.elevation: 0
            ToolTip.visible: hovered
            ToolTip.text: "Stop"
            onClicked: root.stopRequested()
        }

        // 7. The status pill, centred between the stop control and the QR column.
        Item {
            id: pillRow
            visible: root.overlaysShown
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 96
            anchors.rightMargin: 132
            anchors.topMargin: 12
            height: pill.implicitHeight
            StatusPill {
                id: pill
                objectName: "statusPill"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width)
                lines: [root.texts.labelled("status", root.screenState.quality, root.texts.language),
                        root.texts.labelled("viewers", String(root.screenState.viewers), root.texts.language),
                        root.texts.labelled("battery", root.screenState.batteryPercent + "%", root.texts.language)]
                onClicked: root.openActiveViewers()
            }
        }

        // 7a. Under the pill: the cloud route's failure, and what still reaches viewers.
        Rectangle {
            objectName: "cloudRouteNotice"
            visible: root.overlaysShown && root.screenState.cloudRouteNotice !== ""
            anchors.horizontalCenter: pillRow.horizontalCenter
            anchors.top: pillRow.bottom
            anchors.topMargin: 8
            width: noticeText.width + 24
            height: noticeText.implicitHeight + 16
            radius: 8
            color: Qt.rgba(0.73, 0.1, 0.1, 0.88) // the theme's error colour over the picture
            Text {
                id: noticeText
                objectName: "cloudRouteNoticeText"
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: Math.min(implicitWidth, pillRow.width - 24)
                wrapMode: Text.WordWrap
                color: "white"
                font.pixelSize: 13
                text: root.screenState.cloudRouteNotice
            }
        }

        // 8. The clock.
        StreamTimeOverlay {
            objectName: "timeOverlay"
            visible: root.overlaysShown && root.screenState.showTimeOverlay
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.leftMargin: 12
            anchors.topMargin: 68
            time: root.screenState.clockTime
        }

        // 9. The connection-quality card.
        QualityHistoryOverlay {
            objectName: "qualityOverlay"
            visible: root.overlaysShown && root.screenState.showQualityOverlay
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            title: root.texts.t("connectionQuality", root.texts.language)
            label: root.screenState.qualityCardLabel
            samples: root.screenState.qualityScores
            footer: root.texts.t("qualityOverTime", root.texts.language)
        }

        // 10. The route badge over the QR tile.
        Column {
            visible: root.overlaysShown
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            spacing: 8

            RouteBadge {
                objectName: "routeBadge"
                anchors.right: parent.right
                icons: root.screenState.routeIcons
                onTapped: root.screenState.showConnectionModesSheet()
            }
            PairingQrTile {
                objectName: "qrTile"
                anchors.right: parent.right
                screenState: root.screenState
                onTapped: root.openPairing()
            }
        }

        // 11. The controls sheet, or in picture-in-picture only the compact meters.
        TelemetryMeters {
            objectName: "compactMeters"
            visible: root.pip
            compact: true
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 6
            soundLevel: root.screenState.meterSoundLevel
            soundThreshold: root.screenState.soundThreshold
            motionScore: root.screenState.motionScore
            motionThreshold: root.screenState.motionThreshold
        }
        StreamControlsSheet {
            id: sheet
            visible: root.overlaysShown
            width: Theme.sheetWidth(parent.width)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            pageHeight: stack.height
            screenState: root.screenState
            texts: root.texts
            onCastRequested: root.openCasting()
            onStreamSettingsRequested: root.openStreamSettings()
            onEventHistoryRequested: root.eventHistoryRequested(root.screenState.eventHistoryStreamId, "camera",
                                                                root.texts.t("eventHistory", root.texts.language))
        }
    }

    ViewerApprovalDialog {
        id: approval
        texts: root.texts
        property var waiting: []
        // One question at a time; the next one shows when this one has been answered or withdrawn.
        function enqueue(request) {
            waiting.push(request)
            if (!opened && !visible)
                showNext()
        }
        function showNext() {
            while (waiting.length > 0) {
                const next = waiting.shift()
                if (next) {
                    ask(next)
                    return
                }
            }
        }
        onClosed: showNext()
    }

    CameraChooserDialog {
        id: cameraChooser
        cameraState: root.screenState
        texts: root.texts
    }

    ManualConnectionHelpScreen {
        id: manualHelp
        texts: root.texts
    }

    // The share control's folder question (the pairing sheet asks its own while it is open).
    FileShareFolderDialog {
        objectName: "shareFolderDialog"
        share: root.screenState.pairingShare().fileShare
        enabled: !root.pairingSheetOpen
    }
    // The pairing share says itself where the picture and the text went, also when only the text could go.
    Connections {
        target: root.screenState.pairingShare()
        enabled: !root.pairingSheetOpen
        function onShared(message) { snackBar.show(message) }
    }

    StreamHelpDialog {
        id: help
        screenState: root.screenState
        texts: root.texts
    }

    // A short message at the bottom, over everything.
    Rectangle {
        id: snackBar
        objectName: "snackBar"
        visible: opacity > 0
        opacity: 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 32, snackText.implicitWidth + 32)
        height: snackText.implicitHeight + 24
        radius: 4
        color: "#323232"
        function show(text) {
            snackText.text = text
            opacity = 1
            snackTimer.restart()
        }
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Text {
            id: snackText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, snackBar.parent.width - 64)
            wrapMode: Text.WordWrap
            color: "white"
            font.pixelSize: 14
        }
        Timer {
            id: snackTimer
            interval: 4000
            onTriggered: snackBar.opacity = 0
        }
    }
}
