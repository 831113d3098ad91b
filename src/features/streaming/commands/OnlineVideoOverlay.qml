import QtQuick
import QtQuick.Controls
import Velmora.Features

// Shown over the preview while an online video plays on this computer: what plays, and a button that ends it.
// The camera screen shows it only outside picture-in-picture.
Rectangle {
    id: root

    // The camera screen's state (StreamScreenState).
    required property StreamScreenState cameraState
    property AppTexts texts

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    visible: root.cameraState.onlineVideoActive
    color: "black"

    Label {
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.margins: 24
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        color: "white"
        text: root.cameraState.onlineVideoUrl.length > 0
              ? root.tr("playVideo") + "\n" + root.cameraState.onlineVideoUrl
              : root.tr("playVideo")
    }

    FilledButton {
        objectName: "stopVideo"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 12
        icon.source: "qrc:/assets/icons/stop.svg"
        text: root.tr("stopVideo")
        onClicked: root.cameraState.stopOnlineVideo()
    }
}
