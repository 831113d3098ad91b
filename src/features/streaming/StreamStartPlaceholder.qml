import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmora.Features

// What the camera screen shows until its camera delivers a picture: a spinner, or the start failure with a back
// button (which the camera screen turns into picture-in-picture, like the system back action).
Item {
    id: root
    objectName: "startPlaceholder"

    required property AppTexts texts
    property string startError
    signal backRequested()

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.startError === ""
        running: visible
        Material.accent: "white"
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: root.startError !== ""
        spacing: 12
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "\u2298"
            font.pixelSize: 48
            color: "#BA1A1A"
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.texts.t("cameraStreamStartFailed", root.texts.language)
            color: "white"
            font.pixelSize: Theme.titleMedium
        }
        Label {
            objectName: "startErrorText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.startError
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            highlighted: true
            text: "\u2190  " + root.texts.t("back", root.texts.language)
            onClicked: root.backRequested()
        }
    }
}
