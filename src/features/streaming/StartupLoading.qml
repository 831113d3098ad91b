import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Velmora.Features

// What the camera screen shows instead of its preview while capture is not running: a spinner while it starts,
// or the start failure with a back button. Back asks for a back navigation that the camera screen may refuse (it
// enters picture-in-picture instead, as for the system back action).
Item {
    id: root
    required property string failureText
    required property AppTexts texts

    signal backRequested()

    function tr(key) { return root.texts ? root.texts.t(key, root.texts.language) : key }

    // The theme's error colour (Material baseline).
    readonly property color errorColor: "#BA1A1A"

    BusyIndicator {
        objectName: "startSpinner"
        anchors.centerIn: parent
        visible: root.failureText === ""
        running: visible
    }

    ColumnLayout {
        objectName: "startFailure"
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 420)
        visible: root.failureText !== ""
        spacing: 12
        SvgPicture {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 48
            implicitHeight: 48
            source: ":/assets/icons/videocam_off.svg"
            color: root.errorColor
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.tr("cameraStreamStartFailed")
            font.pixelSize: Theme.titleMedium
            font.weight: Font.Medium
            color: Theme.surfaceForeground
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.failureText
            color: Theme.surfaceVariantForeground
            opacity: 0.8
        }
        FilledButton {
            id: backButton
            objectName: "startFailureBack"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            leftPadding: 20
            rightPadding: 20
            text: root.tr("back")
            contentItem: IconButtonContent {
                icon: "arrow_back"
                text: backButton.text
                font: backButton.font
                color: Theme.primaryForeground
            }
            onClicked: root.backRequested()
        }
    }
}
