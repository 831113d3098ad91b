import QtQuick
import QtQuick.Controls
import QtMultimedia
import Velmora.Features

// The body of the playback page: a spinner until the file is open, then its picture, and the floating pause/play
// button. Made when the page opens and destroyed when it closes, and with it the player.
Item {
    id: root

    required property string path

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
