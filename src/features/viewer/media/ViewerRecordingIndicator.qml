import QtQuick
import QtQuick.Controls
import Velmora.Features

// While recording: a dark pill with a red border, a red dot and "Recording mm:ss", fading in and out.
Rectangle {
    id: root
    objectName: "recordingIndicator"

    required property string label

    implicitWidth: row.implicitWidth + 28
    implicitHeight: row.implicitHeight + 14
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)
    border.color: "#FF5252"
    border.width: 1.5

    SequentialAnimation on opacity {
        running: root.visible
        loops: Animation.Infinite
        alwaysRunToEnd: false
        NumberAnimation { from: 1.0; to: 0.35; duration: 850; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.35; to: 1.0; duration: 850; easing.type: Easing.InOutQuad }
    }
    onVisibleChanged: if (!visible) opacity = 1.0

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: "#FF5252"
        }
        Label {
            objectName: "recordingLabel"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: "white"
            font.pixelSize: Theme.bodyMedium
            font.weight: Font.DemiBold
        }
    }
}
