import QtQuick
import Velmora.Features

// A recording's thumbnail: the dark teal box with a white video camera. It opens no player: a long list of
// recordings would hold as many media pipelines.
Rectangle {
    id: root
    objectName: "videoThumbnail"
    radius: 6
    color: "#12312D"
    SvgPicture {
        anchors.centerIn: parent
        width: 28
        height: 28
        source: ":/assets/icons/videocam.svg"
        color: "white"
    }
}
