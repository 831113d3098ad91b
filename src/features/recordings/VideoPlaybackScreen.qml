import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// A recording's playback page over the whole window on black: the title "recording", a spinner until the file is
// open, then its picture playing, with a floating pause/play button. The page's player exists only while it is
// shown: closing it releases the player.
Popup {
    id: root
    objectName: "videoPlaybackScreen"

    property AppTexts texts: AppShell.texts
    property string path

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
    onOpened: body.setSource("qrc:/Velmora/Features/VideoPlaybackBody.qml", { path: root.path })
    onClosed: {
        body.source = ""
        root.path = ""
    }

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
            objectName: "videoPlaybackBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
