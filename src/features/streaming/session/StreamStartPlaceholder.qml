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
        objectName: "startSpinner"
        anchors.centerIn: parent
        visible: root.startError === ""
        running: visible
        Material.accent: "white"
    }

    ColumnLayout {
        objectName: "startFailure"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: root.startError !== ""
        spacing: 12
        SvgPicture {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 48
            implicitHeight: 48
            source: ":/assets/icons/videocam_off.svg"
            color: "#BA1A1A" // the theme's error colour (Material baseline)
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.texts.t("cameraStreamStartFailed", root.texts.language)
            color: "white"
            font.pixelSize: Theme.titleMedium
        }
        Label {
            objectName: "startErrorText"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.startError
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        FilledButton {
            objectName: "startFailureBack"
            Layout.alignment: Qt.AlignHCenter
            icon.source: "qrc:/assets/icons/arrow_back.svg"
            text: root.texts.t("back", root.texts.language)
            onClicked: root.backRequested()
        }
    }
}
