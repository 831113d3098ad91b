import QtQuick
import QtQuick.Controls

// A short note that shows for a few seconds, inside the sheet that asked for it.
Rectangle {
    id: root

    function show(message) {
        label.text = message
        visible = true
        hideTimer.restart()
    }

    objectName: "snackBar"
    visible: false
    z: 10
    radius: 4
    color: "#323232"
    width: Math.min(label.implicitWidth + 32, parent ? parent.width : 400)
    height: label.implicitHeight + 24
    readonly property string message: label.text

    Label {
        id: label
        anchors.fill: parent
        anchors.margins: 12
        color: "white"
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: root.visible = false
    }
}
