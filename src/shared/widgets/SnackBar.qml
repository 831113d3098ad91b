import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A short note that shows for a few seconds, inside the page or sheet that asked for it. With an action it
// carries a button; a duration of 0 keeps it until the action or a tap closes it. A bar that queues lets a note
// asked for while another shows wait its turn, so that two notes in a row are both read.
Rectangle {
    id: root

    signal actionClicked()

    property bool queues: false
    // The notes waiting, oldest first: [message, actionText, durationMs]. Bounded, so that a burst leaves only
    // its newest few.
    property var waiting: []
    readonly property int mostWaiting: 3

    function show(message, actionText, durationMs) {
        if (queues && visible) {
            waiting = waiting.concat([[message, actionText, durationMs]]).slice(-mostWaiting)
            return
        }
        label.text = message
        action.text = actionText || ""
        visible = true
        hideTimer.interval = durationMs === undefined ? 4000 : durationMs
        if (hideTimer.interval > 0)
            hideTimer.restart()
        else
            hideTimer.stop()
    }
    onVisibleChanged: {
        if (visible || waiting.length === 0)
            return
        const next = waiting[0]
        waiting = waiting.slice(1)
        // The next note once this one has gone, not in the same change.
        Qt.callLater(() => root.show(next[0], next[1], next[2]))
    }

    objectName: "snackBar"
    visible: false
    z: 10
    radius: 4
    color: "#323232"
    width: Math.min(row.implicitWidth + 24, parent ? parent.width : 400)
    height: Math.max(label.implicitHeight, action.visible ? action.implicitHeight : 0) + 24
    readonly property string message: label.text

    TapHandler { onTapped: root.visible = false }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        Label {
            id: label
            textFormat: Text.PlainText
            Layout.fillWidth: true
            color: "white"
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }
        Button {
            id: action
            objectName: "snackBarAction"
            visible: text !== ""
            flat: true
            onClicked: {
                root.visible = false
                root.actionClicked()
            }
        }
    }
    Timer {
        id: hideTimer
        interval: 4000
        onTriggered: root.visible = false
    }
}
