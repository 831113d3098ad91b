pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtMultimedia
import Velmora.Features

// The viewer's compact layout for a watch-sized window, on black: the picture filling the screen (or, with only
// the meters, a gradient), the alert flash, the listening and display-mode buttons at the top right, the meters
// panel at the bottom and the short hint of the last tap. The picture's video is shown here while the layout is
// up; `mainVideoSink` gets it back when the layout goes.
Rectangle {
    id: root
    objectName: "watchViewer"

    required property ViewerScreenState screenState
    property AppTexts texts
    property QtObject mainVideoSink

    readonly property WatchDisplayState watch: screenState.watchDisplay
    readonly property bool contrast: watch.highContrast

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    color: "black"

    Component.onCompleted: root.screenState.setVideoOutput(watchVideo.videoSink)
    Component.onDestruction: root.screenState.setVideoOutput(root.mainVideoSink)

    // 1. The picture.
    Rectangle {
        objectName: "watchGradient"
        anchors.fill: parent
        visible: root.watch.picture === WatchDisplayState.Gradient
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.primary }
            GradientStop { position: 1; color: "black" }
        }
        SvgPicture {
            anchors.centerIn: parent
            width: 56
            height: 56
            source: ":/assets/icons/child_care.svg"
            color: "white"
        }
    }
    StreamVideoEffects {
        anchors.fill: parent
        visible: root.watch.picture === WatchDisplayState.StillFrame || root.watch.picture === WatchDisplayState.Video
        rotationQuarterTurns: root.screenState.rotationQuarterTurns
        flipHorizontal: root.screenState.flipHorizontal
        flipVertical: root.screenState.flipVertical
        brightness: root.screenState.brightness
        contrast: root.screenState.contrast
        saturation: root.screenState.saturation

        VideoOutput {
            id: watchVideo
            objectName: "watchVideo"
            anchors.fill: parent
            visible: root.watch.picture === WatchDisplayState.Video
            fillMode: VideoOutput.PreserveAspectCrop
            smooth: false
        }
        // The previous still frame stays until the next one is decoded.
        StillPictureItem {
            objectName: "watchStillFrame"
            anchors.fill: parent
            visible: root.watch.picture === WatchDisplayState.StillFrame
            fitInside: false
            antialiasing: false
            bytes: root.screenState.stillFrame
        }
    }
    ColumnLayout {
        objectName: "watchConnecting"
        anchors.centerIn: parent
        width: parent.width - 32
        visible: root.watch.picture === WatchDisplayState.Connecting
        spacing: 8
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            running: parent.visible
            Material.accent: "white"
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.screenState.statusMessage
            color: "white"
            font.pixelSize: 12
            font.weight: root.contrast ? Font.Bold : Font.Normal
        }
    }

    // 2. The alert flash lets touches through.
    Rectangle {
        objectName: "watchAlertFlash"
        anchors.fill: parent
        visible: root.screenState.alertFlashVisible
        color: root.screenState.flashColor
    }

    component TinyAction: AbstractButton {
        id: action
        property string iconName
        property bool active
        implicitWidth: 36
        implicitHeight: 36
        background: Rectangle {
            radius: width / 2
            color: action.active ? Theme.primary : Qt.rgba(0, 0, 0, 0.6)
        }
        contentItem: Item {
            SvgPicture {
                anchors.centerIn: parent
                width: root.contrast ? 22 : 18
                height: width
                source: ":/assets/icons/" + action.iconName + ".svg"
                color: "white"
            }
        }
    }

    component TelemetryRow: RowLayout {
        id: row
        property string glyph
        property string label
        property real value
        property real threshold
        readonly property color tint: root.watch.rowColor(value, threshold)
        spacing: 6
        SvgPicture {
            Layout.preferredWidth: root.contrast ? 18 : 14
            Layout.preferredHeight: Layout.preferredWidth
            source: ":/assets/icons/" + row.glyph + ".svg"
            color: row.tint
        }
        Text {
            textFormat: Text.PlainText
            text: row.label
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: root.contrast ? 13 : 12
            font.weight: root.contrast ? Font.DemiBold : Font.Normal
            Layout.maximumWidth: 64
        }
        ViewerTelemetryBar {
            value: Math.max(0, Math.min(1, row.value))
            threshold: row.threshold
            Layout.fillWidth: true
        }
        Text {
            objectName: "watchPercent"
            textFormat: Text.PlainText
            text: Math.round(Math.max(0, Math.min(1, row.value)) * 100) + "%"
            color: row.tint
            horizontalAlignment: Text.AlignRight
            font.pixelSize: root.contrast ? 13 : 12
            font.weight: Font.Bold
            Layout.preferredWidth: 36
        }
    }

    readonly property color panelColor: Qt.rgba(0, 0, 0, root.contrast ? 0.78 : 0.54)

    // 3. The buttons, the meters and the hint.
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 6
            TinyAction {
                objectName: "watchListenButton"
                iconName: root.watch.listening ? "volume_up" : "volume_off"
                active: root.watch.listening
                onClicked: root.watch.tapListen()
            }
            TinyAction {
                objectName: "watchModeButton"
                iconName: root.watch.displayModeIcon
                active: true
                onClicked: root.watch.cycleDisplayMode()
            }
        }
        Item { Layout.fillHeight: true }
        Rectangle {
            objectName: "watchMeters"
            visible: root.watch.showMeters
            Layout.fillWidth: true
            implicitHeight: meters.implicitHeight + 16
            radius: 10
            color: root.panelColor
            ColumnLayout {
                id: meters
                anchors.fill: parent
                anchors.margins: 8
                spacing: 6
                TelemetryRow {
                    objectName: "watchSoundRow"
                    visible: root.watch.showSoundMeter
                    glyph: "graphic_eq"
                    label: root.tr("sound")
                    value: root.screenState.soundLevel
                    threshold: root.screenState.soundThreshold
                    Layout.fillWidth: true
                }
                TelemetryRow {
                    objectName: "watchMotionRow"
                    visible: root.watch.showMotionMeter
                    glyph: "directions_run"
                    label: root.tr("motion")
                    value: root.screenState.motionScore
                    threshold: root.screenState.motionThreshold
                    Layout.fillWidth: true
                }
            }
        }
        Rectangle {
            objectName: "watchHint"
            visible: root.watch.hint !== ""
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            implicitWidth: hintText.implicitWidth + 20
            implicitHeight: hintText.implicitHeight + 8
            radius: height / 2
            color: root.panelColor
            Text {
                id: hintText
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 20)
                text: root.watch.hint
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 12
            }
        }
    }
}
