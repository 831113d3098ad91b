import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtMultimedia
import Velmora.Features

// A recording's playback page over the whole window on black: the title "recording", a spinner until the file is
// open, then its picture playing, with a floating pause/play button. The page's player exists only while it is
// shown: closing it releases the player.
Popup {
    id: root
    objectName: "videoPlaybackScreen"

    property AppTexts texts: AppShell.texts
    property string path
    readonly property VideoPlaybackState playback: body.item ? body.item.playback : null

    function show(filePath) {
        root.path = filePath
        open()
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 400
    height: parent ? parent.height : 400
    padding: 0
    modal: true
    closePolicy: Popup.CloseOnEscape
    enter: Transition {}
    exit: Transition {}
    background: Rectangle { color: "black" }
    onClosed: root.path = ""

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        PageTitleBar {
            Layout.fillWidth: true
            title: root.texts.t("recording", root.texts.language)
            backName: "videoPlaybackBack"
            onBackClicked: root.close()
        }
        Loader {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.opened && root.path !== ""
            sourceComponent: Item {
                readonly property alias playback: playback
                VideoPlaybackState {
                    id: playback
                    videoOutput: output
                    path: root.path
                }
                VideoOutput {
                    id: output
                    objectName: "videoPlaybackOutput"
                    anchors.fill: parent
                    visible: playback.opened
                }
                BusyIndicator {
                    objectName: "videoPlaybackProgress"
                    anchors.centerIn: parent
                    visible: !playback.opened
                    running: visible
                }
                RoundButton {
                    id: toggle
                    objectName: "videoPlaybackToggle"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    width: 56
                    height: 56
                    radius: 16
                    padding: 16
                    contentItem: SvgPicture {
                        source: playback.playing ? ":/assets/icons/pause.svg" : ":/assets/icons/play_arrow.svg"
                        color: Theme.primaryContainerForeground
                    }
                    background: Rectangle {
                        radius: 16
                        color: toggle.down ? Qt.darker(Theme.primaryContainer, 1.1) : Theme.primaryContainer
                    }
                    onClicked: playback.togglePlay()
                }
            }
        }
    }
}
